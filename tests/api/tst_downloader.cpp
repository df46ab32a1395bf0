#include "api/downloader.h"
#include "fakeservice.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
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
    void downloadsShareOneConnection();
    void streamsIntoADevice_data();
    void streamsIntoADevice();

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
    QCOMPARE(Downloader().timeoutMs(), 8000); // as the program makes them

    // One download gets no reply at all; the other gets a piece every 100 ms
    // for longer than the time-out.
    constexpr int timeoutMs = 600;
    const QByteArray dripped("0123456789abcdefghijklmnopqrstuv");
    QVERIFY(m_service.script(QJsonObject {{"path", "/files/stall"}, {"delayMs", 30000}}));
    QVERIFY(
        m_service.script(QJsonObject {{"path", "/files/drip"},
                                      {"body", QString::fromLatin1(dripped)},
                                      {"drip", QJsonObject {{"chunks", 8}, {"intervalMs", 100}}}}));
    Downloader stalled, dripping;
    stalled.setTimeoutMs(timeoutMs);
    dripping.setTimeoutMs(timeoutMs);
    Events stalledSeen(&stalled), drippingSeen(&dripping);
    QByteArray stalledBytes, drippedBytes;
    QElapsedTimer clock;
    clock.start();
    stalled.download(QUrl(m_service.baseUrl() + "/files/stall"), &stalledBytes);
    dripping.download(QUrl(m_service.baseUrl() + "/files/drip"), &drippedBytes);
    QTRY_VERIFY(stalledSeen.done());
    QVERIFY(clock.elapsed() >= timeoutMs);
    QCOMPARE(stalledSeen.log,
             (QStringList {QStringLiteral("error %1").arg(int(QNetworkReply::TimeoutError)),
                           "finished"}));
    QCOMPARE(int(stalled.errorCode()), int(QNetworkReply::TimeoutError));
    QTRY_VERIFY(drippingSeen.done());
    QCOMPARE(drippingSeen.log, (QStringList {"progress", "finished"}));
    QCOMPARE(drippedBytes, dripped);
    QVERIFY(clock.elapsed() >= 7 * 100);
}

// Each download makes a downloader of its own, as the picture cache does;
// they go out on one TLS connection, not a handshake each.
void TestDownloader::downloadsShareOneConnection()
{
    QVERIFY(
        m_service.script(QJsonObject {{"path", "/files/shared/*"}, {"body", "x"}, {"times", 0}}));
    QVERIFY(m_service.clearRequests());
    for (int i = 0; i < 3; ++i) {
        Downloader downloader;
        Events seen(&downloader);
        QByteArray bytes;
        downloader.download(QUrl(m_service.baseUrl() + "/files/shared/" + QString::number(i)),
                            &bytes);
        QTRY_VERIFY(seen.done());
        QCOMPARE(bytes, QByteArray("x"));
    }
    const QJsonArray requests = m_service.requests();
    QCOMPARE(requests.size(), 3);
    QSet<int> connections;
    for (const QJsonValue &request : requests)
        connections.insert(request.toObject().value("connection").toInt());
    QCOMPARE(connections.size(), 1);
    QVERIFY(!connections.contains(0));
}

void TestDownloader::streamsIntoADevice_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<int>("written"); // at least
    using E = QNetworkReply::NetworkError;
    QTest::newRow("whole body") << qint64(-1) << true << int(E::NoError) << 32;
    QTest::newRow("exactly the limit") << qint64(32) << true << int(E::NoError) << 32;
    QTest::newRow("one byte over the limit")
        << qint64(31) << true << int(E::ContentAccessDenied) << 0;
    QTest::newRow("device refuses the bytes")
        << qint64(-1) << false << int(E::UnknownContentError) << 0;
}

// The body goes into the device piece by piece while it arrives; too much
// of it, or a device that takes nothing, ends the download as an error.
void TestDownloader::streamsIntoADevice()
{
    QFETCH(qint64, limit);
    QFETCH(bool, writable);
    QFETCH(int, errorCode);
    QFETCH(int, written);
    const QByteArray body("0123456789abcdefghijklmnopqrstuv");
    static int row = 0;
    const QString path = QStringLiteral("/files/stream/%1").arg(++row);
    QVERIFY(
        m_service.script(QJsonObject {{"path", path},
                                      {"body", QString::fromLatin1(body)},
                                      {"drip", QJsonObject {{"chunks", 4}, {"intervalMs", 150}}}}));
    QBuffer device;
    QVERIFY(device.open(writable ? QIODevice::WriteOnly : QIODevice::ReadOnly));
    Downloader downloader;
    Events seen(&downloader);
    if (!writable)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Downloader: cannot write"));
    if (errorCode == int(QNetworkReply::ContentAccessDenied))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Downloader: more than 31 bytes"));
    downloader.download(QUrl(m_service.baseUrl() + path), &device, limit);
    if (errorCode == int(QNetworkReply::NoError)) {
        // The first pieces are in the device before the last has come.
        QTRY_VERIFY(device.data().size() > 0);
        QVERIFY(!seen.done());
    }
    QTRY_VERIFY(seen.done());
    QCOMPARE(seen.log.count("finished"), 1);
    QCOMPARE(int(downloader.errorCode()), errorCode);
    QCOMPARE(seen.log.contains(QStringLiteral("error %1").arg(errorCode)),
             errorCode != int(QNetworkReply::NoError));
    QVERIFY(device.data().size() >= written);
    if (errorCode == int(QNetworkReply::NoError))
        QCOMPARE(device.data(), body);
    else
        QVERIFY(device.data().size() <= 31);
}

QTEST_MAIN(TestDownloader)
#include "tst_downloader.moc"
