#include "api/enqueueapirequest.h"
#include "api/logsendapi.h"
#include "servicecall.h"

#include <QTest>

using namespace servicecall;

// The log archive upload: one form part whose file name carries the user's
// address, encoded so that it cannot break the part's header.
class TestLogSendApi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(open(m_service), qPrintable(m_service.errorString())); }
    void archivePart_data();
    void archivePart();
    void emptyArchiveIsRefused();

private:
    FakeService m_service;
};

void TestLogSendApi::archivePart_data()
{
    QTest::addColumn<QString>("baseName");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("plain address") << "ada@example.test"
                                   << "logs-ada@example.test.zip";
    QTest::newRow("quotes") << "a\"b@example.test"
                            << "logs-a%22b@example.test.zip";
    QTest::newRow("line breaks and a header")
        << "ada@example.test\r\nContent-Type: text/html"
        << "logs-ada@example.test%0D%0AContent-Type: text%2Fhtml.zip";
    QTest::newRow("slashes") << "../../etc/x"
                             << "logs-%2E%2E%2F.%2E%2Fetc%2Fx.zip";
    QTest::newRow("non-ASCII stays") << "éva@example.test"
                                     << "logs-éva@example.test.zip";
}

void TestLogSendApi::archivePart()
{
    QFETCH(QString, baseName);
    QFETCH(QString, fileName);
    QCOMPARE(LogSendAPI::archiveFileName(baseName), fileName);
    const QByteArray archive("PK\x03\x04\x00\x01 archive bytes", 21);
    LogSendAPI api;
    Outcome outcome(&api);
    enqueueApiRequest(&api, archive, baseName);
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.finished.count(), 1);

    const QJsonObject request = lastRequest(m_service);
    QCOMPARE(request.value("path").toString(), QStringLiteral("/tech/log-tracker"));
    QVERIFY(FakeService::header(request, "Content-Type").startsWith("multipart/form-data"));
    const QJsonArray logUploads
        = m_service.data().value("stored").toObject().value("logUploads").toArray();
    const QJsonObject stored = logUploads.last().toObject();
    QCOMPARE(stored.value("parts").toInt(), 1);
    QCOMPARE(stored.value("filename").toString(), fileName);
    const QJsonObject headers = stored.value("headers").toObject();
    QCOMPARE(headers.value("content-type").toString(), QStringLiteral("application/zip"));
    QCOMPARE(headers.keys(), (QStringList {"content-disposition", "content-type"}));
    QCOMPARE(QByteArray::fromBase64(stored.value("dataBase64").toString().toLatin1()), archive);
}

void TestLogSendApi::emptyArchiveIsRefused()
{
    LogSendAPI api;
    Outcome outcome(&api);
    enqueueApiRequest(&api, QByteArray(), QStringLiteral("ada@example.test"));
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.error.count(), 1);
    QCOMPARE(api.statusCode(), 417);
    QCOMPARE(api.errorName(), QStringLiteral("base_name"));
}

QTEST_MAIN(TestLogSendApi)
#include "tst_logsendapi.moc"
