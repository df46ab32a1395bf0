#include "api/serviceconstants.h"

#include <QRegularExpression>
#include <QTest>
#include <QUrl>

class TestServiceConstants : public QObject
{
    Q_OBJECT

private slots:
    void onlySecureAddressesReplaceTheBuiltIn_data();
    void onlySecureAddressesReplaceTheBuiltIn();
};

void TestServiceConstants::onlySecureAddressesReplaceTheBuiltIn_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("https") << "https://api.example.test/v2" << true;
    QTest::newRow("https port") << "https://10.1.2.3:8443/v2" << true;
    QTest::newRow("http loopback") << "http://127.0.0.1:8080/v2" << true;
    QTest::newRow("http localhost") << "http://localhost:8080" << true;
    QTest::newRow("http ipv6 loopback") << "http://[::1]:8080" << true;
    QTest::newRow("wss") << "wss://rt.example.test" << true;
    QTest::newRow("http remote") << "http://api.example.test/v2" << false;
    QTest::newRow("http lookalike") << "http://127.0.0.1.example.test/v2" << false;
    QTest::newRow("ws remote") << "ws://rt.example.test" << false;
    QTest::newRow("ftp") << "ftp://api.example.test" << false;
    QTest::newRow("no scheme") << "api.example.test/v2" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
}

void TestServiceConstants::onlySecureAddressesReplaceTheBuiltIn()
{
    QFETCH(QString, url);
    QFETCH(bool, accepted);
    const QString api = Service::apiBaseUrl();
    const QString socket = Service::socketBaseUrl();
    if (!accepted)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Ignoring the")));
    QCOMPARE(Service::setApiBaseUrl(url), accepted);
    QCOMPARE(Service::apiBaseUrl(), accepted ? url : api);
    if (!accepted)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Ignoring the")));
    QCOMPARE(Service::setSocketBaseUrl(url), accepted);
    QCOMPARE(Service::socketBaseUrl(), accepted ? url : socket);
}

QTEST_APPLESS_MAIN(TestServiceConstants)
#include "tst_serviceconstants.moc"
