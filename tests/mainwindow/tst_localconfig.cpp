#include "api/serviceconstants.h"
#include "logcapture.h"
#include "mainwindow/localconfig.h"

#include <QDir>
#include <QFile>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// "config.ini" in the data folders replaces the service addresses and may
// add a certificate to trust.
class TestLocalConfig : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void addresses_data();
    void addresses();
    void foundInDataFolder();
    void trustsCaFile();
    void caFileKeepsSystemRoots();

private:
    static void write(const QString &path, const QByteArray &text);
};

namespace {

const QString kApiDefault = QStringLiteral("https://api.default.test/v2");
const QString kSocketDefault = QStringLiteral("https://rt.default.test");

} // namespace

void TestLocalConfig::write(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

void TestLocalConfig::init()
{
    QVERIFY(Service::setApiBaseUrl(kApiDefault));
    QVERIFY(Service::setSocketBaseUrl(kSocketDefault));
}

void TestLocalConfig::addresses_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("api");
    QTest::addColumn<QString>("socket");
    QTest::addColumn<QString>("logged");
    QTest::newRow("both, one slash each")
        << QByteArray("api_url=https://127.0.0.1:8443/s/x/\nsocket_url=https://127.0.0.1:8443/\n")
        << "https://127.0.0.1:8443/s/x"
        << "https://127.0.0.1:8443"
        << "readLocalConfig: using another API url: https://127.0.0.1:8443/s/x";
    QTest::newRow("two slashes keep one")
        << QByteArray("api_url=https://h.test/v2//\n") << "https://h.test/v2/" << kSocketDefault
        << "readLocalConfig: using another API url: ";
    QTest::newRow("socket only") << QByteArray("socket_url=https://rt.other.test\n") << kApiDefault
                                 << "https://rt.other.test"
                                 << "readLocalConfig: using another SOCKET url: "
                                    "https://rt.other.test";
    QTest::newRow("empty values ignored")
        << QByteArray("api_url=\nsocket_url=\n") << kApiDefault << kSocketDefault << "";
    QTest::newRow("plain http elsewhere refused")
        << QByteArray("api_url=http://api.evil.test/v2\n") << kApiDefault << kSocketDefault
        << "Ignoring the API url";
    QTest::newRow("plain http on loopback")
        << QByteArray("api_url=http://localhost:8080/v2\n") << "http://localhost:8080/v2"
        << kSocketDefault << "using another API url";
}

void TestLocalConfig::addresses()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, api);
    QFETCH(QString, socket);
    QFETCH(QString, logged);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    write(path, ini);
    LogCapture log;
    QVERIFY(readLocalConfig(path));
    QCOMPARE(Service::apiBaseUrl(), api);
    QCOMPARE(Service::socketBaseUrl(), socket);
    const QString text = log.lines().join(QLatin1Char('\n'));
    if (logged.isEmpty())
        QVERIFY2(!text.contains(QStringLiteral("readLocalConfig")), qPrintable(text));
    else
        QVERIFY2(text.contains(logged), qPrintable(text));
}

void TestLocalConfig::foundInDataFolder()
{
    // Nothing there: the addresses stay.
    readLocalConfig();
    QCOMPARE(Service::apiBaseUrl(), kApiDefault);

    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    write(folder + QStringLiteral("/config.ini"), "api_url=https://found.test/v2/\n");
    readLocalConfig();
    QCOMPARE(Service::apiBaseUrl(), QStringLiteral("https://found.test/v2"));
    QFile::remove(folder + QStringLiteral("/config.ini"));
}

void TestLocalConfig::trustsCaFile()
{
    const QString ca = QStringLiteral(TAVO_SOURCE_DIR "/tests/mainwindow/data/test-ca.pem");
    const QList<QSslCertificate> wanted = QSslCertificate::fromPath(ca);
    QCOMPARE(wanted.size(), 1);
    QVERIFY(!QSslConfiguration::defaultConfiguration().caCertificates().contains(wanted.first()));

    QTemporaryDir dir;
    QVERIFY(QFile::copy(ca, dir.filePath(QStringLiteral("ca.pem"))));
    // Relative to the file's own folder.
    write(dir.filePath(QStringLiteral("config.ini")), "ca_file=ca.pem\n");
    QVERIFY(readLocalConfig(dir.filePath(QStringLiteral("config.ini"))));
    QVERIFY(QSslConfiguration::defaultConfiguration().caCertificates().contains(wanted.first()));

    // A file without certificates changes nothing and says so.
    write(dir.filePath(QStringLiteral("config.ini")), "ca_file=config.ini\n");
    LogCapture log;
    const int before = QSslConfiguration::defaultConfiguration().caCertificates().size();
    QVERIFY(readLocalConfig(dir.filePath(QStringLiteral("config.ini"))));
    QCOMPARE(QSslConfiguration::defaultConfiguration().caCertificates().size(), before);
    QVERIFY(log.contains(QStringLiteral("no certificate in")));
}

// The extra certificates come on top of the system's roots: a CA file for a
// local service must not leave the real service's certificate untrusted.
void TestLocalConfig::caFileKeepsSystemRoots()
{
    const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
    QVERIFY2(!system.isEmpty(), "this machine has no system CA certificates");
    const QString ca = QStringLiteral(TAVO_SOURCE_DIR "/tests/mainwindow/data/test-ca.pem");
    QTemporaryDir dir;
    write(dir.filePath(QStringLiteral("config.ini")), "ca_file=" + ca.toUtf8() + "\n");
    QVERIFY(readLocalConfig(dir.filePath(QStringLiteral("config.ini"))));

    const QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    const QList<QSslCertificate> trusted = configuration.caCertificates();
    QVERIFY(trusted.contains(QSslCertificate::fromPath(ca).value(0)));
    int missing = 0;
    for (const QSslCertificate &root : system)
        missing += trusted.contains(root) ? 0 : 1;
    QVERIFY2(missing == 0,
             qPrintable(QStringLiteral("%1 of %2 system roots no longer trusted")
                            .arg(missing)
                            .arg(system.size())));
    // Read twice, each root is still listed once.
    QVERIFY(readLocalConfig(dir.filePath(QStringLiteral("config.ini"))));
    const QList<QSslCertificate> again = QSslConfiguration::defaultConfiguration().caCertificates();
    QCOMPARE(again.size(), trusted.size());
}

QTEST_GUILESS_MAIN(TestLocalConfig)
#include "tst_localconfig.moc"
