#include "api/downloader.h"
#include "fakeservice.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

namespace {

// Every signal of a downloader as one line, in order.
struct Events
{
    explicit Events(Downloader *d)
    {
        QObject::connect(d, &Downloader::error, [this](QNetworkReply::NetworkError code) {
            log << QStringLiteral("error %1").arg(int(code));
        });
        // Only reports with bytes count; runs of them are one line.
        QObject::connect(d, &Downloader::updateProgress, [this](qlonglong got) {
            if (got > 0 && (log.isEmpty() || log.last() != QLatin1String("progress")))
                log << "progress";
        });
        QObject::connect(d, &Downloader::finished, [this] { log << "finished"; });
    }
    bool done() const { return log.contains(QStringLiteral("finished")); }
    QStringList log;
};

} // namespace

class TestDownloader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void outcomes_data();
    void outcomes();
    void stalledDownloadTimesOutProgressKeepsItAlive();

private:
    FakeService m_service;
};

void TestDownloader::initTestCase()
{
    QVERIFY2(m_service.open(), qPrintable(m_service.errorString()));
}

void TestDownloader::outcomes_data()
{
    QTest::addColumn<QString>("address"); // below the session, or a whole URL
    QTest::addColumn<QJsonObject>("script");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<QByteArray>("bytes");
    using E = QNetworkReply::NetworkError;
    const QString notFound = QStringLiteral("error %1").arg(int(E::ContentNotFoundError));
    QTest::newRow("picture") << "/files/a.bin" << QJsonObject {{"bodyBase64", QString("AAECA/8=")}}
                             << QStringList {"progress", "finished"} << int(E::NoError)
                             << QByteArray::fromBase64("AAECA/8=");
    QTest::newRow("404 keeps the error page")
        << "/files/missing" << QJsonObject {{"status", 404}, {"body", "<p>gone</p>"}}
        << QStringList {notFound, "progress", "finished"} << int(E::ContentNotFoundError)
        << QByteArray("<p>gone</p>");
    QTest::newRow("empty body") << "/files/empty" << QJsonObject {{"body", ""}}
                                << QStringList {"finished"} << int(E::NoError) << QByteArray();
    QTest::newRow("dropped")
        << "/files/dropped" << QJsonObject {{"drop", true}, {"times", 0}}
        << QStringList {QStringLiteral("error %1").arg(int(E::RemoteHostClosedError)), "finished"}
        << int(E::RemoteHostClosedError) << QByteArray();
    QTest::newRow("untrusted certificate")
        << "untrusted" << QJsonObject()
        << QStringList {QStringLiteral("error %1").arg(int(E::SslHandshakeFailedError)), "finished"}
        << int(E::SslHandshakeFailedError) << QByteArray();
    QTest::newRow("file scheme")
        << "file:///etc/hostname" << QJsonObject()
        << QStringList {QStringLiteral("error %1").arg(int(E::ProtocolUnknownError)), "finished"}
        << int(E::ProtocolUnknownError) << QByteArray();
}

void TestDownloader::outcomes()
{
    QFETCH(QString, address);
    QFETCH(QJsonObject, script);
    QFETCH(QStringList, events);
    QFETCH(int, errorCode);
    QFETCH(QByteArray, bytes);
    QString url = m_service.baseUrl() + address;
    if (address == QLatin1String("untrusted"))
        url = m_service.untrustedUrl() + "/files/a.bin";
    else if (address.contains(QLatin1Char(':')))
        url = address;
    if (!script.isEmpty()) {
        script.insert("path", address);
        QVERIFY(m_service.script(script));
    }
    Downloader downloader;
    Events seen(&downloader);
    QByteArray target("previous content");
    if (address.startsWith(QLatin1String("file:")))
        QTest::ignoreMessage(QtWarningMsg,
                             "Downloader: not fetching file:///etc/hostname (only http and https)");
    downloader.download(QUrl(url), &target);
    QVERIFY(seen.log.isEmpty()); // never from inside download()
    QTRY_VERIFY(seen.done());
    QTest::qWait(20);
    // A reply that arrives in one piece may report its bytes on either side
    // of its HTTP error: progress counts as seen, not where.
    const auto withoutProgress = [](QStringList log) {
        log.removeAll(QStringLiteral("progress"));
        return log;
    };
    QCOMPARE(withoutProgress(seen.log), withoutProgress(events));
    QCOMPARE(seen.log.contains("progress"), events.contains("progress"));
    QCOMPARE(int(downloader.errorCode()), errorCode);
    QCOMPARE(target, bytes);
}

void TestDownloader::stalledDownloadTimesOutProgressKeepsItAlive()
{
    QVERIFY(m_service.script(QJsonObject {{"path", "/files/stall"}, {"delayMs", 30000}}));
    QVERIFY(m_service.script(
        QJsonObject {{"path", "/files/drip"},
                     {"body", "0123456789abcdefghij"},
                     {"drip", QJsonObject {{"chunks", 5}, {"intervalMs", 2500}}}}));
    Downloader stalled, dripping;
    Events stalledSeen(&stalled), drippingSeen(&dripping);
    QByteArray stalledBytes, drippedBytes;
    QElapsedTimer clock;
    clock.start();
    stalled.download(QUrl(m_service.baseUrl() + "/files/stall"), &stalledBytes);
    dripping.download(QUrl(m_service.baseUrl() + "/files/drip"), &drippedBytes);
    QTRY_VERIFY_WITH_TIMEOUT(stalledSeen.done(), 12000);
    const qint64 after = clock.elapsed();
    QVERIFY2(after >= 7900 && after < 9500, qPrintable(QString::number(after)));
    QCOMPARE(stalledSeen.log,
             (QStringList {QStringLiteral("error %1").arg(int(QNetworkReply::TimeoutError)),
                           "finished"}));
    QTRY_VERIFY_WITH_TIMEOUT(drippingSeen.done(), 15000);
    QCOMPARE(drippingSeen.log, (QStringList {"progress", "finished"}));
    QCOMPARE(drippedBytes, QByteArray("0123456789abcdefghij"));
    QVERIFY(clock.elapsed() >= 10000);
}

QTEST_MAIN(TestDownloader)
#include "tst_downloader.moc"
