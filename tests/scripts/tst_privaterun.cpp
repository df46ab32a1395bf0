// scripts/run as a person uses it, on an X server of the test's own (no
// compositing manager, a tray host): the built program against the
// script's own service, signed in, a screenshot saved and one copied, the
// video capture and the continuous recording region pickers opened, then
// Ctrl+C in the terminal. What shows is kept as pictures under
// artefacts/tst_privaterun/ and probed:
// - a saved or copied screenshot says where it went (the notice bubble);
// - without a compositing manager the region pickers show the desktop
//   (shaded), not black;
// - the run leaves nothing in HOME, the XDG folders or TMPDIR (listed before
//   and after), and keeps its log and its desktop where it says.
#include "artefacts.h"
#include "ownxserver.h"
#include "tavoprocess.h"
#include "testneeds.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

const QString kTest = QStringLiteral("tst_privaterun");

// Every path below the user's folders of this test, with the size of each
// file: what a run may not change.
QStringList listing(const QString &skip)
{
    QStringList entries;
    for (const char *name :
         {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "TMPDIR"}) {
        const QString root = qEnvironmentVariable(name);
        if (root.isEmpty())
            continue;
        QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.startsWith(skip))
                continue;
            const QFileInfo info = it.fileInfo();
            entries << QStringLiteral("%1 %2").arg(path).arg(info.isDir() ? -1 : info.size());
        }
    }
    entries.sort();
    entries.removeDuplicates();
    return entries;
}

QImage grabRoot()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
        QImage::Format_RGB32);
}

int brightness(QRgb c)
{
    return qRed(c) + qGreen(c) + qBlue(c);
}

// Of the bright pixels of before (a grid over area), the share that after
// shows shaded: darker than before, yet neither black nor near it. A window
// that shades the desktop keeps it visible; one that shows black does not,
// and a desktop without the window is not darker.
double shadedShare(const QImage &before, const QImage &after, const QRect &area)
{
    int bright = 0;
    int shaded = 0;
    for (int y = area.top(); y <= area.bottom(); y += 7) {
        for (int x = area.left(); x <= area.right(); x += 7) {
            const int was = brightness(before.pixel(x, y));
            if (was < 600)
                continue;
            ++bright;
            const int now = brightness(after.pixel(x, y));
            if (now > 150 && now < was - 60)
                ++shaded;
        }
    }
    return bright == 0 ? 0 : double(shaded) / bright;
}

} // namespace

class TestPrivateRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void savedAndCopiedScreenshotsSayWhere();
    void videoPickerShowsTheDesktop();
    void continuousPickerShowsTheDesktop();
    void nothingLeftOutsideTheRun();

private:
    QString state() const;
    QByteArray log() const;
    bool waitForLog(const QByteArray &text, int timeoutMs = 30000) const;
    QString waitForWindow(const QString &pattern, int timeoutMs = 30000) const;
    bool selectRegion(const QRect &region) const;
    // Presses keys until the capture window has opened once more (the hot
    // keys are grabbed a moment after the main form shows) and has the focus.
    bool openCapture(const QString &keys);
    bool waitForNoNotice() const;
    // The notice bubble once it shows text it did not show before.
    QImage waitForNotice(const QImage &previous, QRect *where);
    void interrupt();

    QTemporaryDir m_kept;
    QStringList m_before;
    QProcess m_run;
    QString m_window;
    QRect m_windowRect;
    QProcess m_tray;
};

QString TestPrivateRun::state() const
{
    const QString tmp = qEnvironmentVariable("TMPDIR", QStringLiteral("/tmp"));
    const QStringList runs
        = QDir(tmp).entryList({QStringLiteral("tavo-run.*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    return runs.isEmpty() ? QString() : tmp + QLatin1Char('/') + runs.first();
}

QByteArray TestPrivateRun::log() const
{
    QFile file(state() + QStringLiteral("/data/Vantoral/Tavo/logs.txt"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool TestPrivateRun::waitForLog(const QByteArray &text, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return log().contains(text); }, timeoutMs);
}

QString TestPrivateRun::waitForWindow(const QString &pattern, int timeoutMs) const
{
    QString window;
    (void)QTest::qWaitFor(
        [&] {
            const QByteArray ids
                = TavoProcess::xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--name"), pattern});
            window = QString::fromLatin1(ids.trimmed().split('\n').first());
            return !window.isEmpty();
        },
        timeoutMs);
    return window;
}

bool TestPrivateRun::selectRegion(const QRect &region) const
{
    bool ok = false;
    TavoProcess::xdotool({"mousemove", "--sync", QString::number(region.left()),
                          QString::number(region.top()), "mousedown", "1"},
                         &ok);
    for (int step = 1; ok && step <= 5; ++step) {
        const QPoint at = region.topLeft() + (region.bottomRight() - region.topLeft()) * step / 5;
        TavoProcess::xdotool(
            {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())}, &ok);
        QTest::qWait(50);
    }
    const int modes = log().count("CaptureFrame::setMode");
    TavoProcess::xdotool({"mouseup", "1"});
    // The window takes the region (a new mode) before keys act on it.
    return ok
        && QTest::qWaitFor([&] { return log().count("CaptureFrame::setMode") > modes; }, 10000);
}

bool TestPrivateRun::openCapture(const QString &keys)
{
    const int opened = log().count("CaptureFrame focus in");
    for (int tries = 0; tries < 10; ++tries) {
        TavoProcess::xdotool({"key", keys});
        if (QTest::qWaitFor([&] { return log().count("CaptureFrame focus in") > opened; }, 3000))
            return true;
    }
    return false;
}

bool TestPrivateRun::waitForNoNotice() const
{
    return QTest::qWaitFor(
        [] {
            return TavoProcess::xdotool(
                       {"search", "--onlyvisible", "--name", QStringLiteral("^Notice - Tavo$")})
                .trimmed()
                .isEmpty();
        },
        15000);
}

// The notice as the screen shows it once it has painted itself (its top
// edge is opaque white): a window the server has only just mapped shows,
// for a moment, what was under it. Without one in time, the last picture
// taken, or a null image when no notice window was there at all.
QImage TestPrivateRun::waitForNotice(const QImage &previous, QRect *where)
{
    QImage picture;
    (void)QTest::qWaitFor(
        [&] {
            const QByteArray ids = TavoProcess::xdotool(
                {"search", "--onlyvisible", "--name", QStringLiteral("^Notice - Tavo$")});
            const QString id = QString::fromLatin1(ids.trimmed().split('\n').first());
            if (id.isEmpty())
                return false;
            *where = TavoProcess::geometry(id);
            picture = QGuiApplication::primaryScreen()->grabWindow(id.toULongLong()).toImage();
            return !picture.isNull() && picture != previous
                && QColor(picture.pixel(picture.width() / 2, 3)) == QColor(Qt::white);
        },
        15000);
    return picture;
}

void TestPrivateRun::initTestCase()
{
    TAVO_NEED(qEnvironmentVariableIsSet("TAVO_PRIVATE_RUN_DISPLAY")
                  && QFile::exists("/usr/bin/xdotool") && QFile::exists("/usr/bin/setsid")
                  && QFile::exists("/usr/bin/trayer"),
              "an X server of its own (Xvfb), xdotool, setsid and trayer");
    QVERIFY(m_kept.isValid());
    // A tray host, as a desktop has one (the continuous recording is
    // switched on from the tray menu).
    m_tray.start(QStringLiteral("/usr/bin/trayer"),
                 {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24"});
    QVERIFY(m_tray.waitForStarted());
    // The test's own font cache is made before the listing.
    QImage warm(40, 20, QImage::Format_RGB32);
    QPainter(&warm).drawText(2, 15, QStringLiteral("Tavo"));
    m_before = listing(m_kept.path());
    QVERIFY2(!m_before.isEmpty() || QDir(qEnvironmentVariable("HOME")).exists(), "no HOME");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAVO_RUN_PROGRAM"), QStringLiteral(TAVO_PROGRAM));
    env.insert(QStringLiteral("TAVO_RUN_KEEP"), m_kept.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_run.setProcessEnvironment(env);
    m_run.setProcessChannelMode(QProcess::SeparateChannels);
    // A session of its own, as a terminal starts the script: Ctrl+C reaches
    // the script and every process it started.
    m_run.start(QStringLiteral("/usr/bin/setsid"),
                {QStringLiteral(TAVO_SOURCE_DIR "/scripts/run")});
    QVERIFY(m_run.waitForStarted());

    QVERIFY2(waitForLog("MainWindow: sign-in page shown", 90000),
             qPrintable(QStringLiteral("no sign-in page; the script said: ")
                        + QString::fromLocal8Bit(m_run.readAllStandardError())));
    m_window = waitForWindow(QStringLiteral("^Tavo "));
    QVERIFY(!m_window.isEmpty());
    // There is no window manager: the test gives the window the focus.
    QVERIFY(QTest::qWaitFor(
        [&] {
            TavoProcess::xdotool({"windowfocus", m_window});
            return TavoProcess::xdotool({"getwindowfocus"}).trimmed() == m_window.toLatin1();
        },
        10000));
    bool typed = false;
    TavoProcess::xdotool({"type", "--delay", "20", "ada@example.test"}, &typed);
    TavoProcess::xdotool({"key", "Tab"});
    TavoProcess::xdotool({"type", "--delay", "20", "correct horse battery"});
    TavoProcess::xdotool({"key", "Return"});
    QVERIFY(typed);
    QVERIFY2(waitForLog("MainWindow: main form page current"), "not signed in");
    m_windowRect = TavoProcess::geometry(m_window);
    QVERIFY(m_windowRect.isValid());
    grabRoot().save(artefactPath(kTest, QStringLiteral("signed-in.png")));
}

void TestPrivateRun::cleanupTestCase()
{
    if (m_run.state() != QProcess::NotRunning) {
        ::kill(-pid_t(m_run.processId()), SIGINT);
        if (!m_run.waitForFinished(30000)) {
            ::kill(-pid_t(m_run.processId()), SIGKILL);
            m_run.waitForFinished(5000);
        }
    }
    m_tray.kill();
    m_tray.waitForFinished(5000);
}

void TestPrivateRun::interrupt()
{
    const QString kept = artefactPath(kTest, QStringLiteral("logs-while-running.txt"));
    QFile::remove(kept);
    QFile::copy(state() + QStringLiteral("/data/Vantoral/Tavo/logs.txt"), kept);
    ::kill(-pid_t(m_run.processId()), SIGINT);
    QVERIFY2(m_run.waitForFinished(60000), "the script did not end on Ctrl+C");
}

// Save and copy in the screenshot window: each tells where the picture went.
void TestPrivateRun::savedAndCopiedScreenshotsSayWhere()
{
    const QRect region(m_windowRect.left() + 40, m_windowRect.top() + 80, 300, 200);
    TavoProcess::xdotool({"mousemove", "--sync", "600", "500"});
    QVERIFY2(openCapture("alt+2"), "the capture window did not open"); // the account's hot key
    QVERIFY(selectRegion(region));
    TavoProcess::xdotool({"key", "ctrl+s"});
    QVERIFY2(waitForLog("CaptureFrame: screenshot saved to"), "nothing was saved");

    // The file is on the run's own desktop.
    const QRegularExpression saved(QStringLiteral("screenshot saved to \"?([^\"\\n]+\\.png)"));
    const QRegularExpressionMatch match = saved.match(QString::fromUtf8(log()));
    QVERIFY(match.hasMatch());
    const QString path = match.captured(1);
    QCOMPARE(QFileInfo(path).absolutePath(), state() + QStringLiteral("/home/Desktop"));
    QVERIFY(QFileInfo(path).size() > 0);

    QRect where;
    const QImage savedNotice = waitForNotice(QImage(), &where);
    grabRoot().save(artefactPath(kTest, QStringLiteral("5-saved-notice-screen.png")));
    QVERIFY2(!savedNotice.isNull(), "no notice after saving: see 5-saved-notice-screen.png");
    savedNotice.save(artefactPath(kTest, QStringLiteral("5-saved-notice.png")));
    // Bottom right of the screen, opaque white, wide enough for the path.
    const QSize screen = QGuiApplication::primaryScreen()->size();
    QVERIFY2(where.right() > screen.width() * 3 / 4 && where.bottom() > screen.height() * 3 / 4,
             qPrintable(QStringLiteral("the notice is at %1,%2").arg(where.x()).arg(where.y())));
    QCOMPARE(QColor(savedNotice.pixel(savedNotice.width() / 2, 3)), QColor(Qt::white));
    QVERIFY(QFontMetrics(QApplication::font()).horizontalAdvance(QFileInfo(path).fileName())
            < where.width());

    // Copy: the notice changes to say the picture is on the clipboard.
    QVERIFY2(openCapture("alt+2"), "the capture window did not open again");
    QVERIFY(selectRegion(region.translated(20, 20)));
    TavoProcess::xdotool({"key", "ctrl+c"});
    QVERIFY2(waitForLog("CaptureFrame::screenshot to buffer"), "nothing was copied");
    const QImage copiedNotice = waitForNotice(savedNotice, &where);
    grabRoot().save(artefactPath(kTest, QStringLiteral("5-copied-notice-screen.png")));
    QVERIFY2(!copiedNotice.isNull(), "no notice after copying");
    copiedNotice.save(artefactPath(kTest, QStringLiteral("5-copied-notice.png")));
    QVERIFY(copiedNotice.size() != savedNotice.size() || copiedNotice != savedNotice);
}

// The video capture window over a desktop without a compositing manager:
// the desktop shows through its shade.
void TestPrivateRun::videoPickerShowsTheDesktop()
{
    TavoProcess::xdotool({"mousemove", "--sync", "5", "5"});
    QVERIFY2(waitForNoNotice(), "the notice stays");
    const QImage before = grabRoot();
    QVERIFY2(openCapture("ctrl+shift+grave"), // the account's video hot key
             "the video capture window did not open");
    QImage after;
    const QRect area = m_windowRect.adjusted(0, 0, 0, -m_windowRect.height() / 3);
    const bool shown = QTest::qWaitFor(
        [&] {
            after = grabRoot();
            return shadedShare(before, after, area) > 0.9;
        },
        10000);
    after.save(artefactPath(kTest, QStringLiteral("6-video-picker.png")));
    QVERIFY2(shown,
             qPrintable(QStringLiteral("%1 of the window shows shaded: see 6-video-picker.png")
                            .arg(shadedShare(before, after, area))));
    const QPoint probe = area.center();
    const int closed = log().count("CaptureFrame::setMode");
    TavoProcess::xdotool({"key", "Escape"});
    QVERIFY(QTest::qWaitFor([&] { return log().count("CaptureFrame::setMode") > closed; }, 10000));
    // Gone: the window's pixels are as bright as before again.
    QVERIFY(QTest::qWaitFor([&] { return grabRoot().pixel(probe) == before.pixel(probe); }, 10000));
}

// The continuous recording's region picker, opened from the tray menu.
void TestPrivateRun::continuousPickerShowsTheDesktop()
{
    // The tray host's shown window (its other windows are not mapped); the
    // program's icon is the only one in it.
    QRect icon;
    for (const QByteArray &id :
         TavoProcess::xdotool({"search", "--onlyvisible", "--class", "trayer"})
             .trimmed()
             .split('\n')) {
        const QRect r = TavoProcess::geometry(QString::fromLatin1(id));
        if (r.width() * r.height() > icon.width() * icon.height())
            icon = r;
    }
    QVERIFY2(icon.width() >= 16 && icon.height() >= 16, "no tray host window");
    const QImage before = grabRoot();
    TavoProcess::xdotool({"mousemove", "--sync", QString::number(icon.right() - icon.height() / 2),
                          QString::number(icon.center().y()), "click", "3"});
    // The menu is up once the screen changes below the tray.
    QImage menu;
    const bool opened = QTest::qWaitFor(
        [&] {
            menu = grabRoot();
            return menu.copy(0, icon.bottom() + 1, menu.width(), 200)
                != before.copy(0, icon.bottom() + 1, before.width(), 200);
        },
        10000);
    menu.save(artefactPath(kTest, QStringLiteral("6-tray-menu.png")));
    QVERIFY2(opened, "no tray menu: see 6-tray-menu.png");
    // From the end of the menu: Quit, then (past the separator and the
    // hidden "save" item) the continuous recording.
    TavoProcess::xdotool({"key", "Up"});
    TavoProcess::xdotool({"key", "Up"});
    TavoProcess::xdotool({"key", "Return"});
    TavoProcess::xdotool({"mousemove", "--sync", "5", "600"});
    QImage after;
    const QRect area = m_windowRect.adjusted(0, 0, 0, -m_windowRect.height() / 3);
    const bool shown = QTest::qWaitFor(
        [&] {
            after = grabRoot();
            return shadedShare(before, after, area) > 0.9;
        },
        15000);
    after.save(artefactPath(kTest, QStringLiteral("6-continuous-picker.png")));
    QVERIFY2(log().contains("MainWindow::onContinuousRecord"), "the picker was not asked for");
    QVERIFY2(shown,
             qPrintable(QStringLiteral("%1 of the window shows shaded: see 6-continuous-picker.png")
                            .arg(shadedShare(before, after, area))));
    TavoProcess::xdotool({"key", "Escape"});
}

// Ctrl+C: the script ends, says where it kept the log and the desktop, and
// the user's folders are as they were.
void TestPrivateRun::nothingLeftOutsideTheRun()
{
    interrupt();
    const QString said = QString::fromLocal8Bit(m_run.readAllStandardError());
    const QRegularExpression keptAt(QStringLiteral("saved on its desktop: (\\S+)"));
    const QRegularExpressionMatch match = keptAt.match(said);
    QVERIFY2(match.hasMatch(), qPrintable(said));
    const QString kept = match.captured(1);
    QVERIFY(kept.startsWith(m_kept.path()));
    QVERIFY(QFile::exists(kept + QStringLiteral("/logs.txt")));
    QVERIFY(QFile(kept + QStringLiteral("/logs.txt")).size() > 0);
    const QStringList pictures
        = QDir(kept + QStringLiteral("/Desktop")).entryList({QStringLiteral("Tavo_*.png")});
    QCOMPARE(pictures.size(), 1);

    const QStringList after = listing(m_kept.path());
    QStringList added;
    QStringList gone;
    for (const QString &entry : after)
        if (!m_before.contains(entry))
            added << entry;
    for (const QString &entry : m_before)
        if (!after.contains(entry))
            gone << entry;
    QVERIFY2(added.isEmpty() && gone.isEmpty(),
             qPrintable(QStringLiteral("new: %1\ngone: %2")
                            .arg(added.join(QLatin1Char('\n')), gone.join(QLatin1Char('\n')))));
}

// An X server with RECORD and XTEST (the program's input hook and xdotool)
// and no compositing manager, for the whole test program.
int main(int argc, char **argv)
{
    OwnXServer server;
    server.start({QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                  QStringLiteral("+extension"), QStringLiteral("RECORD"),
                  QStringLiteral("+extension"), QStringLiteral("XTEST")},
                 "TAVO_PRIVATE_RUN_DISPLAY");
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestPrivateRun test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_privaterun.moc"
