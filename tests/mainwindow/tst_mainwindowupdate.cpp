#include "formfixture.h"
#include "logcapture.h"
#include "servicecall.h"

#include "api/accesstokenstore.h"
#include "capture_frame/captureframe.h"
#include "entities/requests/appinitapi.h"
#include "mainwindow/mainform.h"
#include "mainwindow/mainwindow.h"
#include "settings/updatecontroller.h"
#include "tasks/currenttaskbar.h"
#include "widgets/clickablelabel.h"

#include <QFile>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

using namespace servicecall;

namespace {

const QVersionNumber kOffered(9, 0, 0);
const QString kNotice = QStringLiteral("New version 9.0.0");

UpdateController *updater()
{
    return Globals::instance().updateController();
}

// How long the event loop runs for a quit that is to come (it ends as soon
// as the quit does; a busy machine takes seconds to start the update
// program), and for one that is not.
constexpr int kQuitMs = 60000;
constexpr int kNoQuitMs = 300;

// Runs the event loop around `act` for up to ms: true when something quit
// it (a started update does), false when it ran out.
bool quitsWithin(const std::function<void()> &act, int ms)
{
    // Gone with the call: a later loop is not ended by this one's time.
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, qApp, [] { QCoreApplication::exit(3); });
    QTimer::singleShot(0, qApp, act);
    timeout.start(ms);
    return QCoreApplication::exec() == 0;
}

} // namespace

// The main window's update hooks offscreen: when a found update installs at
// once and when it waits in the status line, the hide hook, the click on the
// notice, a failed start, the periodic check, and the change log.
class TestMainWindowUpdate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void autoUpdateDecision_data();
    void autoUpdateDecision();
    void hideHookAfterTimerStops();
    void signOutKeepsUpdateWaiting();
    void hideHookAndNoticeClick_data();
    void hideHookAndNoticeClick();
    void noticeLeavesTheFormWhole();
    void failedStartWaitsForNextCheck();
    void periodicCheck();
    void changelog_data();
    void changelog();
    void changelogNotOverCapture();

private:
    // A bare window (shown or not), or one signed in with a running timer.
    MainWindow *makeWindow(bool visible);
    MainWindow *signedIn();
    MainWindow *signedInWithTimer();
    bool updateProgramRan() const { return QFile::exists(m_programs.filePath("ran")); }
    ClickableLabel *notice() const
    {
        return m_window->findChild<ClickableLabel *>(QStringLiteral("updateLabel"));
    }
    FakeService m_service;
    QTemporaryDir m_programs;
    std::unique_ptr<MainWindow> m_window;
};

void TestMainWindowUpdate::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Vantoral"));
    QCoreApplication::setApplicationName(QStringLiteral("tavo"));
    FormFixture::registerFonts();
    FormFixture::useFontPixelSize(15);
    QVERIFY2(open(m_service), qPrintable(m_service.errorString()));
    QVERIFY(Service::setSocketBaseUrl(m_service.socketUrl()));
    QVERIFY(m_programs.isValid());
    updater()->setToolFolder(m_programs.path());
}

// A stand-in update program that leaves its arguments in "ran".
void TestMainWindowUpdate::init()
{
    QFile program(m_programs.filePath("hopvane"));
    QVERIFY(program.open(QIODevice::WriteOnly | QIODevice::Truncate));
    program.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >\"$(dirname \"$0\")/ran\"\n");
    program.close();
    QVERIFY(program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

void TestMainWindowUpdate::cleanup()
{
    m_window.reset();
    removeAccessToken();
    Globals::instance().options()->accessToken().clear();
    QSettings settings;
    settings.remove(QStringLiteral("updateFailed"));
    settings.remove(QStringLiteral("forceHiddenStart"));
    QFile::remove(m_programs.filePath("ran"));
}

MainWindow *TestMainWindowUpdate::makeWindow(bool visible)
{
    m_window = std::make_unique<MainWindow>();
    if (visible)
        m_window->show();
    return m_window.get();
}

MainWindow *TestMainWindowUpdate::signedIn()
{
    const QString group = AppInitAPI::userGroup(QStringLiteral("ada@example.test"));
    QSettings().setValue(group + QStringLiteral("/agreeToScreenshot"), true);
    Options *options = Globals::instance().options();
    setAccessToken(options->accessToken(), kSeedToken);
    MainWindow *window = makeWindow(true);
    window->initAppFromApi();
    if (!QTest::qWaitFor([window] { return window->isSignedIn(); }, 15000))
        return nullptr;
    return window;
}

MainWindow *TestMainWindowUpdate::signedInWithTimer()
{
    MainWindow *window = signedIn();
    if (!window)
        return nullptr;
    auto *form = qobject_cast<MainForm *>(window->findChild<MainForm *>());
    auto *tasks = form->findChild<QListView *>(QStringLiteral("ticketsListView"));
    if (!QTest::qWaitFor([tasks] { return tasks->model()->rowCount() > 4; }, 20000)) {
        qWarning("no tasks listed");
        return nullptr;
    }
    QTest::qWait(200);
    const QRect card = tasks->visualRect(tasks->model()->index(3, 0));
    QTest::mouseClick(tasks->viewport(), Qt::LeftButton, {}, card.center());
    auto *button = form->findChild<CurrentTaskBar *>()->findChild<QPushButton *>(
        QStringLiteral("startStopButton"));
    if (!QTest::qWaitFor([button] { return button->isVisible() && button->isEnabled(); }, 5000)) {
        qWarning("no start button");
        return nullptr;
    }
    QTest::mouseClick(button, Qt::LeftButton);
    if (!QTest::qWaitFor([window] { return window->isTimerRunning(); }, 5000))
        return nullptr;
    return window;
}

void TestMainWindowUpdate::autoUpdateDecision_data()
{
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("timer");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<bool>("installs");
    QTest::newRow("hidden") << false << false << false
                            << "MainWindow is hidden, timer is not active, autoupdate seems ok, "
                               "can autoupdate"
                            << true;
    QTest::newRow("visible") << true << false << false
                             << "MainWindow is visible, timer is not active, autoupdate seems ok, "
                                "can't autoupdate"
                             << false;
    QTest::newRow("hidden, earlier update failed")
        << false << false << true
        << "MainWindow is hidden, timer is not active, autoupdate has failed, can't autoupdate"
        << false;
    QTest::newRow("hidden, timer runs")
        << false << true << false
        << "MainWindow is hidden, timer is active, autoupdate seems ok, can't autoupdate" << false;
}

void TestMainWindowUpdate::autoUpdateDecision()
{
    QFETCH(bool, visible);
    QFETCH(bool, timer);
    QFETCH(bool, failed);
    QFETCH(QString, logLine);
    QFETCH(bool, installs);
    MainWindow *window = timer ? signedInWithTimer() : makeWindow(visible);
    QVERIFY(window);
    if (timer && !visible)
        window->hide(); // nothing was found yet: the hide starts nothing
    QCOMPARE(window->isVisible(), visible);
    if (failed)
        QSettings().setValue(QStringLiteral("updateFailed"), true);

    LogCapture log;
    QCOMPARE(
        quitsWithin([] { emit updater()->updateFound(kOffered); }, installs ? kQuitMs : kNoQuitMs),
        installs);
    QVERIFY2(log.contains(logLine), qPrintable(log.lines().join('\n')));
    QCOMPARE(log.count(QStringLiteral("update found")), 1);
    QCOMPARE(log.contains(QStringLiteral("should update now...")), installs);
    QTRY_COMPARE(updateProgramRan(), installs);
    // The program after the update starts hidden as this one was.
    QCOMPARE(QSettings().value(QStringLiteral("forceHiddenStart"), false).toBool(), installs);
    QCOMPARE(notice()->isVisibleTo(window), !installs);
    QCOMPARE(notice()->text(), installs ? QString() : kNotice);
}

// An update found while the timer runs waits for the first hide after the
// timer has stopped.
void TestMainWindowUpdate::hideHookAfterTimerStops()
{
    MainWindow *window = signedInWithTimer();
    QVERIFY(window);
    QVERIFY(!quitsWithin([] { emit updater()->updateFound(kOffered); }, kNoQuitMs));
    QVERIFY(!quitsWithin([window] { window->hide(); }, kNoQuitMs));
    QVERIFY(!updateProgramRan());

    window->show();
    auto *form = qobject_cast<MainForm *>(window->findChild<MainForm *>());
    form->startStopTimer();
    QVERIFY(!window->isTimerRunning());
    QVERIFY(quitsWithin([window] { window->hide(); }, kQuitMs));
    QTRY_VERIFY(updateProgramRan());
    QVERIFY(QSettings().value(QStringLiteral("forceHiddenStart")).toBool());
}

// A sign-out changes the page in view without hiding the window: an update
// found meanwhile keeps waiting for a hide.
void TestMainWindowUpdate::signOutKeepsUpdateWaiting()
{
    MainWindow *window = signedIn();
    QVERIFY(window);
    QVERIFY(!quitsWithin([] { emit updater()->updateFound(kOffered); }, kNoQuitMs));
    QVERIFY(!quitsWithin([window] { window->onLogout(); }, kNoQuitMs));
    QVERIFY(!updateProgramRan());
    QVERIFY(window->isVisible());
    QVERIFY(!window->isSignedIn());
    QVERIFY(quitsWithin([window] { window->hide(); }, kQuitMs));
    QTRY_VERIFY(updateProgramRan());
}

void TestMainWindowUpdate::hideHookAndNoticeClick_data()
{
    QTest::addColumn<bool>("click");
    QTest::newRow("window hidden") << false;
    QTest::newRow("notice clicked") << true;
}

// Found while the window is in view: the notice waits in the status line
// until it is clicked or the window is hidden.
void TestMainWindowUpdate::hideHookAndNoticeClick()
{
    QFETCH(bool, click);
    MainWindow *window = makeWindow(true);
    window->resize(500, 300);
    QVERIFY(!quitsWithin([] { emit updater()->updateFound(kOffered); }, kNoQuitMs));
    ClickableLabel *label = notice();
    QVERIFY(label->isVisible());
    QCOMPARE(label->text(), kNotice);
    QCOMPARE(label->textColor(), QColor(Qt::blue));
    QCOMPARE(label->cursor().shape(), Qt::ArrowCursor);
    if (!click) {
        const QImage picture = FormFixture::keepPicture(*window, "tst_mainwindowupdate", "notice");
        const QRect text = label->geometry().translated(label->parentWidget()->mapTo(window, {}));
        bool blue = false;
        for (int x = text.left(); x <= text.right() && !blue; ++x)
            for (int y = text.top(); y <= text.bottom() && !blue; ++y) {
                const QColor c = picture.pixelColor(x, y);
                blue = c.blue() > 200 && c.red() < 80 && c.green() < 80;
            }
        QVERIFY2(blue, "no blue text in the notice");
    }
    QVERIFY(!updateProgramRan());

    if (click)
        QVERIFY(quitsWithin([label] { QTest::mouseClick(label, Qt::LeftButton); }, kQuitMs));
    else
        QVERIFY(quitsWithin([window] { window->hide(); }, kQuitMs));
    QTRY_VERIFY(updateProgramRan());
    QCOMPARE(QSettings().value(QStringLiteral("forceHiddenStart"), false).toBool(), !click);
    QVERIFY(!label->isVisibleTo(window));
    QVERIFY(label->text().isEmpty());
}

// A start that fails keeps the program with its offer; the version counts
// as failed: neither a hide nor a later check that finds it again starts it,
// a check that finds a later version does.
// The notice's line below the page stack takes room of its own: at the
// window's smallest size it must not cover the bottom of the form (the
// avatar button that opens the settings page).
void TestMainWindowUpdate::noticeLeavesTheFormWhole()
{
    MainWindow *window = signedIn();
    QVERIFY(window);
    const QSize smallest = window->minimumSize();
    const QRect screenArea = window->screen()->availableGeometry();
    window->setGeometry(
        QRect(QPoint(screenArea.left(), screenArea.bottom() - smallest.height() + 1), smallest));
    auto *form = window->findChild<MainForm *>();
    QVERIFY(form);
    auto *avatar = form->findChild<QWidget *>(QStringLiteral("avatarLabel"));
    QVERIFY(avatar);
    QWidget *statusLine = window->findChild<QWidget *>(QStringLiteral("statusWidget"));
    QVERIFY(statusLine);
    // What a click at the middle of the avatar's bottom edge reaches.
    const auto reached = [window, avatar] {
        const QPoint point
            = avatar->mapTo(window, QPoint(avatar->width() / 2, avatar->height() - 2));
        QWidget *hit = window->childAt(point);
        return hit == avatar || avatar->isAncestorOf(hit);
    };
    QTRY_VERIFY(reached());

    QVERIFY(!quitsWithin([] { emit updater()->updateFound(kOffered); }, kNoQuitMs));
    QVERIFY(notice()->isVisible());
    QTRY_VERIFY(statusLine->geometry().top() >= form->mapTo(window, QPoint(0, form->height())).y());
    QVERIFY2(form->height() >= form->minimumHeight(),
             qPrintable(QStringLiteral("%1 < %2").arg(form->height()).arg(form->minimumHeight())));
    QVERIFY(reached());
    // The form's own notice sits whole at the form's bottom, above the line.
    auto *bar = form->findChild<ClickableLabel *>(QStringLiteral("notificationBar"));
    QVERIFY(bar);
    QTRY_VERIFY(bar->isVisible());
    QVERIFY2(form->rect().contains(bar->geometry()),
             qPrintable(QStringLiteral("notice at %1,%2 %3x%4 in a form of %5x%6")
                            .arg(bar->x())
                            .arg(bar->y())
                            .arg(bar->width())
                            .arg(bar->height())
                            .arg(form->width())
                            .arg(form->height())));
    QCOMPARE(bar->geometry().bottom(), form->rect().bottom());
    QCOMPARE(window->childAt(bar->mapTo(window, bar->rect().center())), bar);
    // The window grew by the line and cannot be made smaller than the form
    // and the line together.
    QCOMPARE(window->minimumWidth(), smallest.width());
    QVERIFY(window->minimumHeight() >= smallest.height() + statusLine->height());
    // ... and stays on its screen's height: placed at the bottom, it moved up.
    const QRect area = window->screen()->availableGeometry();
    QVERIFY2(window->geometry().top() >= area.top() && window->geometry().bottom() <= area.bottom(),
             qPrintable(QStringLiteral("window %1,%2 %3x%4 on a screen area of %5x%6")
                            .arg(window->x())
                            .arg(window->y())
                            .arg(window->width())
                            .arg(window->height())
                            .arg(area.width())
                            .arg(area.height())));

    // Once the notice goes, the window may shrink to its old smallest size.
    emit updater()->updateNotFound();
    QVERIFY(!statusLine->isVisible());
    QCOMPARE(window->minimumSize(), smallest);
}

void TestMainWindowUpdate::failedStartWaitsForNextCheck()
{
    QVERIFY(QFile::remove(m_programs.filePath("hopvane")));
    MainWindow *window = makeWindow(false);
    LogCapture log;
    QVERIFY(!quitsWithin([] { emit updater()->updateFound(kOffered); }, kNoQuitMs));
    QCOMPARE(log.count(QStringLiteral("starting hopvane failed")), 1);
    QVERIFY(!QSettings().contains(QStringLiteral("forceHiddenStart")));
    QCOMPARE(notice()->text(), kNotice);
    QVERIFY(notice()->isVisibleTo(window));

    window->show();
    QVERIFY(!quitsWithin([window] { window->hide(); }, kNoQuitMs));
    QCOMPARE(log.count(QStringLiteral("application update started")), 1);

    window->hide();
    emit updater()->updateFound(kOffered);
    QCOMPARE(log.count(QStringLiteral("application update started")), 1);
    QCOMPARE(notice()->text(), kNotice);
    QVERIFY(!quitsWithin([] { emit updater()->updateFound(QVersionNumber(99, 1)); }, kNoQuitMs));
    QCOMPARE(log.count(QStringLiteral("application update started")), 2);
    emit updater()->updateNotFound();
    QVERIFY(!notice()->isVisibleTo(window));
    QVERIFY(notice()->text().isEmpty());
}

void TestMainWindowUpdate::periodicCheck()
{
    MainWindow *window = makeWindow(true);
    auto *timer = window->findChild<QTimer *>(QStringLiteral("updateCheckTimer"));
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 600000);
    QCOMPARE(timer->timerType(), Qt::VeryCoarseTimer);
    QVERIFY(!timer->isSingleShot());

    // No maintenance tool in the folder: the check ends in an error, which
    // leaves the status line alone.
    QSignalSpy error(updater(), &UpdateController::checkUpdateError);
    timer->start(10);
    QTRY_VERIFY_WITH_TIMEOUT(error.count() > 0, 5000);
    timer->stop();
    QVERIFY(!notice()->isVisibleTo(window));
}

void TestMainWindowUpdate::changelog_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("closes");
    QTest::newRow("left release on the overlay") << "left" << true;
    QTest::newRow("right release on the overlay") << "right" << false;
    QTest::newRow("change log closed") << "close" << true;
}

void TestMainWindowUpdate::changelog()
{
    QFETCH(QString, how);
    QFETCH(bool, closes);
    MainWindow *window = makeWindow(true);
    window->setGeometry(100, 100, 600, 400);
    QFile resource(QStringLiteral(":/assets/changelog"));
    QVERIFY(resource.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(resource.readAll());
    QVERIFY(!text.trimmed().isEmpty());

    window->showChangelog();
    QPointer<QWidget> overlay = window->findChild<QWidget *>(QStringLiteral("changelogOverlay"));
    QPointer<QWidget> log = window->findChild<QWidget *>(QStringLiteral("changelogWindow"));
    QVERIFY(overlay && log);
    const QRect screen = window->screen()->geometry();
    QVERIFY(overlay->isVisible() && overlay->isFullScreen());
    QCOMPARE(overlay->geometry(), screen);
    QVERIFY(qAbs(overlay->windowOpacity() - 0.5) < 0.01); // kept in steps of 1/255
    QCOMPARE(overlay->windowType(), Qt::Dialog);
    QVERIFY(overlay->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(log->isVisible());
    QCOMPARE(log->windowType(), Qt::Dialog);
    QVERIFY(log->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!(log->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(log->windowTitle(), QStringLiteral("Tavo 0.1.469 Changelog"));
    const QSize size(scaledPx(700), scaledPx(600));
    QCOMPARE(log->geometry(),
             QRect(screen.topLeft()
                       + QPoint(screen.width() / 2 - size.width() / 2,
                                screen.height() / 2 - size.height() / 2),
                   size));
    auto *edit = log->findChild<QPlainTextEdit *>();
    QVERIFY(edit && edit->isReadOnly());
    QCOMPARE(edit->toPlainText(), text);

    // The screen as a person sees it: the window, half darkened, the change
    // log on top.
    QTest::qWait(50);
    const QImage dark = overlay->grab().toImage();
    QCOMPARE(dark.pixelColor(dark.width() / 2, 5), QColor(Qt::black));
    QImage seen(screen.size(), QImage::Format_RGB32);
    seen.fill(QColor(0x80, 0x80, 0x80));
    {
        QPainter p(&seen);
        p.drawImage(window->geometry().topLeft() - screen.topLeft(), window->grab().toImage());
        p.setOpacity(overlay->windowOpacity());
        p.drawImage(0, 0, dark);
        p.setOpacity(1);
        p.drawImage(log->geometry().topLeft() - screen.topLeft(), log->grab().toImage());
    }
    QVERIFY(seen.save(artefactPath("tst_mainwindowupdate", "changelog.png")));
    // Grey 0x80 under black at half opacity.
    QVERIFY(qAbs(seen.pixelColor(5, 5).red() - 0x40) <= 2);
    QCOMPARE(seen.pixelColor(log->geometry().center() - screen.topLeft()).lightness() > 200, true);

    if (how == "close") {
        log->close();
    } else {
        const Qt::MouseButton button = how == "left" ? Qt::LeftButton : Qt::RightButton;
        QTest::mousePress(overlay, button, {}, QPoint(5, 5));
        QTest::mouseRelease(overlay, button, {}, QPoint(5, 5));
    }
    if (closes) {
        QTRY_VERIFY(!overlay && !log);
    } else {
        QTest::qWait(100);
        QVERIFY(overlay && log && overlay->isVisible() && log->isVisible());
    }
}

// The settings page's change log button does nothing while the capture
// window is up.
void TestMainWindowUpdate::changelogNotOverCapture()
{
    MainWindow *window = signedIn();
    QVERIFY(window);
    auto *avatar = window->findChild<ClickableLabel *>(QStringLiteral("avatarLabel"));
    QVERIFY(avatar);
    QTRY_VERIFY(avatar->isVisible());
    QTest::mouseClick(avatar, Qt::LeftButton);
    auto *button = window->findChild<QPushButton *>(QStringLiteral("changelogPushButton"));
    QVERIFY(button);
    QTRY_VERIFY(button->isVisible());
    const auto changelogShown = [window] {
        return window->findChild<QWidget *>(QStringLiteral("changelogWindow")) != nullptr;
    };

    CaptureFrame *frame = Globals::instance().captureFrame();
    frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    QTest::mouseClick(button, Qt::LeftButton); // shown at once when it shows
    QVERIFY(!changelogShown());
    QVERIFY(!window->findChild<QWidget *>(QStringLiteral("changelogOverlay")));

    frame->hide();
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(changelogShown());
    window->findChild<QWidget *>(QStringLiteral("changelogWindow"))->close();
    QTRY_VERIFY(!changelogShown());
}

QTEST_MAIN(TestMainWindowUpdate)
#include "tst_mainwindowupdate.moc"
