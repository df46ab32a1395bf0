#include "artefacts.h"
#include "fakeservice.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>


// The built tavo against the fake service: a person signs in on the real
// sign-in page (keys typed with xdotool) and reaches the main form.
class TestSignInProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void signInThroughLoginPage();

private:
    // xdotool with its arguments; its standard output.
    QByteArray xdotool(const QStringList &arguments, bool *ok = nullptr);
    QByteArray log() const;
    bool waitForLog(const QString &text, int timeoutMs = 30000) const;
    FakeService m_service;
    QString m_dataDir;
    QTemporaryDir m_runtime;
    QProcess m_tavo;
};

namespace {

const QString kXdotool = QStringLiteral("/usr/bin/xdotool");
const QString kEmail = QStringLiteral("Ada@Example.test");
const QString kPassword = QStringLiteral("correct horse battery");
const QString kToken = QStringLiteral("seed-token-7f3a9c2e");

} // namespace

void TestSignInProcess::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !QFile::exists(kXdotool)) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("needs a display and xdotool");
        QSKIP("needs a display and xdotool");
    }
    QVERIFY2(m_service.open(), qPrintable(m_service.errorString()));
    // The program finds the service through config.ini in its data folder,
    // and trusts the service's CA from there.
    m_dataDir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Vantoral/Tavo");
    QVERIFY(QDir().mkpath(m_dataDir));
    QFile config(m_dataDir + QStringLiteral("/config.ini"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(QStringLiteral("[General]\napi_url=%1/\nsocket_url=%2\nca_file=%3\n")
                     .arg(m_service.baseUrl(), m_service.socketUrl(), m_service.caFile())
                     .toUtf8());
}

void TestSignInProcess::cleanup()
{
    if (m_tavo.state() != QProcess::NotRunning) {
        QProcess quit; // to this test's instance only
        quit.setProcessEnvironment(m_tavo.processEnvironment());
        quit.start(QStringLiteral(TAVO_PROGRAM), {QStringLiteral("--quit")});
        quit.waitForFinished(15000);
        if (!m_tavo.waitForFinished(15000)) {
            m_tavo.kill();
            m_tavo.waitForFinished();
        }
    }
}

QByteArray TestSignInProcess::xdotool(const QStringList &arguments, bool *ok)
{
    QProcess p;
    p.start(kXdotool, arguments);
    const bool done = p.waitForFinished(30000) && p.exitCode() == 0;
    if (ok)
        *ok = done;
    return p.readAllStandardOutput();
}

QByteArray TestSignInProcess::log() const
{
    QFile file(m_dataDir + QStringLiteral("/logs.txt"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool TestSignInProcess::waitForLog(const QString &text, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return log().contains(text.toUtf8()); }, timeoutMs);
}

void TestSignInProcess::signInThroughLoginPage()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // An instance group of its own: other tests start tavo at the same time.
    QVERIFY(m_runtime.isValid());
    QFile::setPermissions(m_runtime.path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    m_tavo.setProcessEnvironment(env);
    m_tavo.setProcessChannelMode(QProcess::ForwardedChannels);
    m_tavo.start(QStringLiteral(TAVO_PROGRAM), {});
    QVERIFY(m_tavo.waitForStarted());
    QVERIFY(waitForLog(QStringLiteral("MainWindow: sign-in page shown")));

    // The main process is the launcher's child; its window carries its pid.
    QString child;
    QVERIFY(QTest::qWaitFor([&] {
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(m_tavo.processId()));
        if (children.open(QIODevice::ReadOnly))
            child = QString::fromLatin1(children.readAll()).trimmed().section(QLatin1Char(' '), 0, 0);
        return !child.isEmpty();
    }, 10000));
    bool ok = false;
    const QByteArray ids = xdotool({QStringLiteral("search"), QStringLiteral("--sync"),
                                    QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                    child, QStringLiteral("--name"), QStringLiteral("^Tavo ")},
                                   &ok);
    QVERIFY2(ok, ids.constData());
    const QString window = QString::fromLatin1(ids.split('\n').first().trimmed());
    // Typing starts once the window has the keyboard focus and has settled.
    QVERIFY(QTest::qWaitFor([&] {
        xdotool({QStringLiteral("windowfocus"), window});
        return xdotool({QStringLiteral("getwindowfocus")}).trimmed() == window.toLatin1();
    }, 10000));
    QTest::qWait(1000);
    const WId id = window.toULongLong();
    // The e-mail field has the focus; Tab goes on to the password.
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), kEmail});
    xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), kPassword});
    QTest::qWait(300);
    QVERIFY(QGuiApplication::primaryScreen()->grabWindow(id).save(
        artefactPath(QStringLiteral("tst_signinprocess"), QStringLiteral("login-page.png"))));
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});

    const bool signedIn = waitForLog(QStringLiteral("MainWindow::onAuthorized online"));
    QFile::remove(artefactPath(QStringLiteral("tst_signinprocess"), QStringLiteral("logs.txt")));
    QFile::copy(m_dataDir + QStringLiteral("/logs.txt"),
                artefactPath(QStringLiteral("tst_signinprocess"), QStringLiteral("logs.txt")));
    QVERIFY2(signedIn, "see artefacts/tst_signinprocess/logs.txt");
    QVERIFY(log().contains("MainWindow: appInitAPI finished"));

    // Signed in by the sign-in call alone: no start-up call after it. (A
    // start-up call before it is the program trying a token that another
    // test left in the shared secret store.)
    bool login = false, initAfterLogin = false;
    for (const QJsonValue &request : m_service.requests()) {
        const QString path = request.toObject().value("path").toString();
        login |= path == QLatin1String("/auth/login");
        initAfterLogin |= login && path == QLatin1String("/auth/init");
    }
    QVERIFY(login);
    QVERIFY(!initAfterLogin);
    const QByteArray text = log();
    QVERIFY(!text.contains(kPassword.toUtf8()));
    QVERIFY(!text.contains(kToken.toUtf8()));
}

QTEST_MAIN(TestSignInProcess)
#include "tst_signinprocess.moc"
