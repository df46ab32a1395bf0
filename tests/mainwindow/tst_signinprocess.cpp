#include "fakeservice.h"
#include "tavoprocess.h"
#include "testneeds.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

// The built tavo against the fake service: signed out it holds no sound
// library; a person signs in on the real sign-in page (keys typed with
// xdotool) and is signed in, the sound library made ready meanwhile.
class TestSignInProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void signedOutWithoutSoundLibrary();
    void signInThroughLoginPage();

private:
    FakeService m_service;
    TavoProcess m_tavo;
};

namespace {

const QString kEmail = QStringLiteral("Ada@Example.test");
const QString kPassword = QStringLiteral("correct horse battery");
const QString kToken = QStringLiteral("seed-token-7f3a9c2e");

} // namespace

void TestSignInProcess::initTestCase()
{
    TAVO_NEED(!qEnvironmentVariableIsEmpty("DISPLAY") && QFile::exists("/usr/bin/xdotool"),
              "a display and xdotool");
    QVERIFY2(m_service.open(), qPrintable(m_service.errorString()));
}

// The sign-in page and the hidden capture window built after it need no
// sound and no HTML: neither the program's media library, Qt's sound stack
// nor the HTML parser is mapped.
void TestSignInProcess::signedOutWithoutSoundLibrary()
{
    TavoProcess tavo;
    QVERIFY2(tavo.start(QStringLiteral(TAVO_PROGRAM), m_service.baseUrl(), m_service.socketUrl(),
                        m_service.caFile()),
             qPrintable(tavo.errorString()));
    QVERIFY(tavo.waitForLog("MainWindow: sign-in page shown"));
    QVERIFY(tavo.waitForLog("Globals: capture window ready"));
    QVERIFY(!tavo.mainWindow().isEmpty());
    QFile maps(QStringLiteral("/proc/%1/maps").arg(tavo.mainPid()));
    QVERIFY2(maps.open(QIODevice::ReadOnly), qPrintable(maps.fileName()));
    const QByteArray mapped = maps.readAll();
    // The check would pass on a process that maps nothing at all.
    QVERIFY(mapped.contains("libtavo_main.so"));
    for (const char *library :
         {"libtavo_media.so", "libQt5Multimedia.so", "libpulse.so", "libgumbo.so"})
        QVERIFY2(!mapped.contains(library), library);
    tavo.stop();
}

void TestSignInProcess::signInThroughLoginPage()
{
    QVERIFY2(m_tavo.start(QStringLiteral(TAVO_PROGRAM), m_service.baseUrl(), m_service.socketUrl(),
                          m_service.caFile()),
             qPrintable(m_tavo.errorString()));
    QVERIFY(m_tavo.waitForLog("MainWindow: sign-in page shown"));
    // The e-mail in mixed case: the service's spelling names the user.
    QVERIFY2(m_tavo.signIn(kEmail, kPassword, QStringLiteral("tst_signinprocess")),
             qPrintable(m_tavo.errorString()));

    const bool signedIn = m_tavo.waitForLog("MainWindow: main form page current");
    m_tavo.keepLog(QStringLiteral("tst_signinprocess"));
    QVERIFY2(signedIn, "see artefacts/tst_signinprocess/logs.txt");
    QVERIFY(m_tavo.log().contains("MainWindow::onAuthorized online"));
    // The start-up data of the sign-in reply is handled once.
    QVERIFY(m_tavo.waitForLog("MainForm: appInitAPI finished"));
    QCOMPARE(m_tavo.log().count("MainForm: appInitAPI finished"), 1);

    // Signed in by the sign-in call alone: the program had no token, and the
    // sign-in reply carries the start-up data.
    QStringList paths;
    for (const QJsonValue &request : m_service.requests())
        paths << request.toObject().value("path").toString();
    QVERIFY2(paths.contains(QStringLiteral("/auth/login")), qPrintable(paths.join(' ')));
    QVERIFY2(!paths.contains(QStringLiteral("/auth/init")), qPrintable(paths.join(' ')));
    const QByteArray text = m_tavo.log();
    QVERIFY(!text.contains(kPassword.toUtf8()));
    QVERIFY(!text.contains(kToken.toUtf8()));
    // The sign-in started the sound library's warm-up off the GUI thread.
    QVERIFY(m_tavo.waitForLog("MediaWarmUp: sound and video ready"));
}

QTEST_MAIN(TestSignInProcess)
#include "tst_signinprocess.moc"
