// The built tavo restarting itself: on a display without the RECORD
// extension its input hook cannot start, so after the silent retries the
// program asks what to do; Retry starts a new process, which takes over the
// profile's single instance while the old one quits.
//
// The test runs on an X server of its own (started by main() before the
// application, so that the test's own connection and xdotool use it too).
#include "artefacts.h"
#include "fakeservice.h"
#include "mainroad.h"
#include "ownxserver.h"
#include "tavoprocess.h"
#include "testneeds.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTest>

namespace {

const QString kTest = QStringLiteral("tst_apprestart");

bool isAlive(qint64 pid)
{
    return pid > 0 && QFile::exists(QStringLiteral("/proc/%1").arg(pid));
}

// The visible windows titled "Tavo ..." and the pid of each.
QList<QPair<QString, qint64>> tavoWindows()
{
    QList<QPair<QString, qint64>> windows;
    bool ok = false;
    const QByteArray ids
        = TavoProcess::xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                QStringLiteral("--name"), QStringLiteral("^Tavo ")},
                               &ok);
    for (const QByteArray &id : ids.trimmed().split('\n')) {
        if (id.isEmpty())
            continue;
        const qint64 pid
            = TavoProcess::xdotool({QStringLiteral("getwindowpid"), QString::fromLatin1(id)})
                  .trimmed()
                  .toLongLong();
        windows.append({QString::fromLatin1(id), pid});
    }
    return windows;
}

} // namespace

class TestAppRestart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void retryRestartsTheProgram();

private:
    FakeService m_service;
    TavoProcess m_tavo;
};

void TestAppRestart::initTestCase()
{
    TAVO_NEED(qEnvironmentVariableIsSet("TAVO_RESTART_DISPLAY")
                  && QFile::exists("/usr/bin/xdotool"),
              "an X server of its own (Xvfb) and xdotool");
    QVERIFY2(m_service.open(), qPrintable(m_service.errorString()));
}

void TestAppRestart::cleanup()
{
    m_tavo.keepLog(kTest);
    m_tavo.stop();
}

void TestAppRestart::retryRestartsTheProgram()
{
    QVERIFY2(m_tavo.start(QStringLiteral(TAVO_PROGRAM), m_service.baseUrl(), m_service.socketUrl(),
                          m_service.caFile()),
             qPrintable(m_tavo.errorString()));
    const qint64 first = m_tavo.mainPid();
    QVERIFY(isAlive(first));

    // Four silent retries a second apart, then the question.
    QVERIFY2(m_tavo.waitForLog(", showing dialog..."), "see artefacts/tst_apprestart/logs.txt");
    QCOMPARE(m_tavo.log().count(", retrying..."), 4);
    QString box;
    QVERIFY(QTest::qWaitFor(
        [&] {
            box = QString::fromLatin1(
                TavoProcess::xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                      QStringLiteral("--name"),
                                      QStringLiteral("^KeyMouseEvents Error$")})
                    .trimmed()
                    .split('\n')
                    .first());
            return !box.isEmpty();
        },
        10000));
    // The box is up once its two buttons (of one colour) show.
    QImage picture;
    QVector<QRect> buttons;
    QVERIFY(QTest::qWaitFor(
        [&] {
            picture = QGuiApplication::primaryScreen()->grabWindow(box.toULongLong()).toImage();
            const QRect lower(0, picture.height() / 2, picture.width(), picture.height() / 2);
            const QRgb fill = MainRoad::commonColour(picture, lower, {qRgb(255, 255, 255)});
            buttons = MainRoad::blocksOfColour(picture, fill, lower);
            return buttons.size() == 2;
        },
        10000));
    picture.save(artefactPath(kTest, QStringLiteral("hook-failed.png")));
    // Without XTEST the pointer is warped onto Retry, the first button, and
    // the click is sent to the box as an event.
    const QPoint retry = buttons.first().center();
    bool sent = false;
    TavoProcess::xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), box,
                          QString::number(retry.x()), QString::number(retry.y()),
                          QStringLiteral("click"), QStringLiteral("--window"), box,
                          QStringLiteral("1")},
                         &sent);
    QVERIFY(sent);

    // The old process goes; a new one finds the restart marker, takes over
    // the instance and shows its window.
    QVERIFY2(QTest::qWaitFor([&] { return !isAlive(first); }, 30000),
             "the first process did not quit");
    QVERIFY2(m_tavo.waitForLog("restart detected..."), "see artefacts/tst_apprestart/logs.txt");
    QList<QPair<QString, qint64>> windows;
    QVERIFY(QTest::qWaitFor(
        [&] {
            windows = tavoWindows();
            return !windows.isEmpty();
        },
        30000));
    const qint64 second = windows.first().second;
    QVERIFY(second != first);
    QVERIFY(isAlive(second));
    QCOMPARE(m_tavo.log().count("MainWindow: sign-in page shown"), 2);

    // It is the profile's primary instance: it is the one a second start's
    // "--quit" reaches.
    m_tavo.stop();
    QVERIFY2(QTest::qWaitFor([&] { return !isAlive(second); }, 30000),
             "the restarted process did not take the instance's messages");
}

// An X server without RECORD (and without XTEST or a window manager) for
// the whole test program.
int main(int argc, char **argv)
{
    OwnXServer server;
    server.start({QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x800x24"),
                  QStringLiteral("-extension"), QStringLiteral("RECORD")},
                 "TAVO_RESTART_DISPLAY");
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestAppRestart test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_apprestart.moc"
