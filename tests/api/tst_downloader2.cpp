// The tagged downloader against the fake service: tags in the order the
// downloads finish, errors, the transfer time-out and refused schemes.

#include "api/downloader2.h"
#include "fakeservice.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {

using Tag = Downloader2::UserData;

// Every signal of a downloader as (tag, body or "error"), in order.
struct Outcomes
{
    explicit Outcomes(Downloader2 *d)
    {
        QObject::connect(d, &Downloader2::finished, [this](const QByteArray &data, Tag tag) {
            seen.append({tag, data});
        });
        QObject::connect(d, &Downloader2::downloadError, [this](Tag tag) {
            seen.append({tag, QByteArray("error")});
        });
    }
    QVector<QPair<Tag, QByteArray>> seen;
};

int first = 1, second = 2;

} // namespace

class TestDownloader2 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tagsComeBackInFinishingOrder();
    void failures_data();
    void failures();
    void stalledTransferTimesOut();

private:
    FakeService m_service;
};

void TestDownloader2::initTestCase()
{
    QVERIFY2(m_service.open(), qPrintable(m_service.errorString()));
}

void TestDownloader2::tagsComeBackInFinishingOrder()
{
    QVERIFY(m_service.script(
        QJsonObject {{"path", "/files/slow"}, {"body", "slow"}, {"delayMs", 300}}));
    QVERIFY(m_service.script(QJsonObject {{"path", "/files/fast"}, {"body", "fast"}}));
    QVERIFY(m_service.script(QJsonObject {{"path", "/files/plain"}, {"body", "plain"}}));
    Downloader2 downloader;
    QCOMPARE(downloader.timeoutMs(), 8000);
    Outcomes outcomes(&downloader);
    downloader.start(QUrl(m_service.baseUrl() + "/files/slow"), &first);
    downloader.start(QUrl(m_service.baseUrl() + "/files/fast"), &second);
    QTRY_COMPARE(outcomes.seen.size(), 2);
    downloader.start(QUrl(m_service.baseUrl() + "/files/plain"));
    QTRY_COMPARE(outcomes.seen.size(), 3);
    QCOMPARE(outcomes.seen.at(0), qMakePair(Tag(&second), QByteArray("fast")));
    QCOMPARE(outcomes.seen.at(1), qMakePair(Tag(&first), QByteArray("slow")));
    // Without a tag, a null one.
    QCOMPARE(outcomes.seen.at(2), qMakePair(Tag(nullptr), QByteArray("plain")));
}

void TestDownloader2::failures_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QJsonObject>("script");
    QTest::newRow("404") << "/files/missing" << QJsonObject {{"status", 404}, {"body", "gone"}};
    QTest::newRow("500") << "/files/broken" << QJsonObject {{"status", 500}, {"body", "oops"}};
    QTest::newRow("dropped") << "/files/dropped" << QJsonObject {{"drop", true}, {"times", 0}};
    QTest::newRow("untrusted certificate") << "untrusted" << QJsonObject();
    QTest::newRow("file scheme") << "file:///etc/hostname" << QJsonObject();
    QTest::newRow("ftp scheme") << "ftp://127.0.0.1/x" << QJsonObject();
}

void TestDownloader2::failures()
{
    QFETCH(QString, address);
    QFETCH(QJsonObject, script);
    QString url = m_service.baseUrl() + address;
    if (address == QLatin1String("untrusted"))
        url = m_service.untrustedUrl() + "/files/a.bin";
    else if (address.contains(QLatin1Char(':')))
        url = address;
    if (!script.isEmpty()) {
        script.insert("path", address);
        QVERIFY(m_service.script(script));
    }
    if (!url.startsWith(QLatin1String("http")))
        QTest::ignoreMessage(
            QtWarningMsg,
            qPrintable(
                QStringLiteral("Downloader2: not fetching %1 (only http and https)").arg(url)));
    Downloader2 downloader;
    Outcomes outcomes(&downloader);
    downloader.start(QUrl(url), &first);
    QVERIFY(outcomes.seen.isEmpty()); // never from inside start()
    QTRY_COMPARE(outcomes.seen.size(), 1);
    QTest::qWait(20);
    QCOMPARE(outcomes.seen.size(), 1); // no finished() after the error
    QCOMPARE(outcomes.seen.at(0), qMakePair(Tag(&first), QByteArray("error")));
}

void TestDownloader2::stalledTransferTimesOut()
{
    constexpr int timeoutMs = 400;
    QVERIFY(m_service.script(QJsonObject {{"path", "/files/stall"}, {"delayMs", 30000}}));
    // Pieces every 100 ms keep a download alive past the time-out.
    const QByteArray dripped("0123456789abcdefghijklmnopqrstuv");
    QVERIFY(
        m_service.script(QJsonObject {{"path", "/files/drip"},
                                      {"body", QString::fromLatin1(dripped)},
                                      {"drip", QJsonObject {{"chunks", 8}, {"intervalMs", 100}}}}));
    Downloader2 downloader;
    downloader.setTimeoutMs(timeoutMs);
    Outcomes outcomes(&downloader);
    QElapsedTimer clock;
    clock.start();
    downloader.start(QUrl(m_service.baseUrl() + "/files/stall"), &first);
    downloader.start(QUrl(m_service.baseUrl() + "/files/drip"), &second);
    QTRY_COMPARE(outcomes.seen.size(), 2);
    QCOMPARE(outcomes.seen.at(0), qMakePair(Tag(&first), QByteArray("error")));
    QCOMPARE(outcomes.seen.at(1), qMakePair(Tag(&second), dripped));
    QVERIFY(clock.elapsed() >= 700);
}

QTEST_MAIN(TestDownloader2)
#include "tst_downloader2.moc"
