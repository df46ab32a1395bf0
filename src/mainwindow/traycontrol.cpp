#include "mainwindow/traycontrol.h"

#include "core/globalactions.h"
#include "core/globals.h"
#include "core/options.h"
#include "core/settings.h"
#include "core/texthelpers.h"
#include "entities/user.h"
#include "mainwindow/traybadge.h"
#include "widgets/noticebubble.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QMenu>
#include <QTextDocument>

TrayControl::TrayControl(QWidget *window, Session session)
    : QObject(window)
    , m_window(window)
    , m_session(std::move(session))
    , m_appIcon(QStringLiteral(":/assets/images/logo_new.ico"))
    , m_trackingIcon(QStringLiteral(":/assets/images/tavowork.ico"))
{
    m_blinkTimer.setInterval(500);
    m_blinkEndTimer.setInterval(5000);
    m_blinkEndTimer.setSingleShot(true);
    connect(&m_blinkTimer, &ClockTimer::timeout, this, &TrayControl::onBlinkTimeout);
    connect(&m_blinkEndTimer, &ClockTimer::timeout, this, &TrayControl::onBlinkEnd);
    m_watchdog.setInterval(1000);
    connect(&m_watchdog, &ClockTimer::timeout, this, &TrayControl::checkIcon);

    GlobalActions *actions = Globals::instance().actions();
    m_menu = new QMenu(window);
    m_menu->addAction(actions->showMainWindowAction());
    m_menu->addAction(actions->startStopAction());
    m_menu->addAction(actions->screenshotAction());
    m_menu->addAction(actions->captureVideoAction());
    m_menu->addAction(actions->continuousRecordingAction());
    m_menu->addAction(actions->saveLastRecordingAction());
    m_menu->addSeparator();
    m_menu->addAction(actions->quitAction());

    m_icon = new QSystemTrayIcon(m_appIcon, window);
    m_icon->setContextMenu(m_menu);

    // Where a saved file went, beside the tray as desktops show notices.
    m_noticeBubble = new NoticeBubble(window);
    connect(&Globals::instance(), &Globals::noticeRequested, m_noticeBubble,
            [this](const QString &title, const QString &text) {
                m_noticeBubble->showNotice(title, text);
            });
}

void TrayControl::setClock(AnimationClock *clock)
{
    // A running timer goes on, from now, on the new clock.
    for (ClockTimer *timer : {&m_blinkTimer, &m_blinkEndTimer, &m_watchdog}) {
        const bool active = timer->isActive();
        timer->setClock(clock);
        if (active)
            timer->start();
    }
}

bool TrayControl::setNotificationCount(int count)
{
    if (count == m_notificationCount)
        return false;
    m_notificationCount = count;
    return true;
}

void TrayControl::startBlink()
{
    m_badgeShown = false;
    m_blinkTimer.start();
    m_blinkEndTimer.start();
}

void TrayControl::showIcon()
{
    m_icon->show();
    if (!m_watchdog.isActive())
        m_watchdog.start();
}

void TrayControl::restartWatchdog()
{
    if (m_watchdog.isActive())
        m_watchdog.start();
}

void TrayControl::close()
{
    m_closing = true;
    m_blinkTimer.stop();
    m_blinkEndTimer.stop();
    m_watchdog.stop();
}

void TrayControl::onBlinkTimeout()
{
    m_badgeShown = !m_badgeShown;
    updateIcon();
}

void TrayControl::onBlinkEnd()
{
    m_badgeShown = true;
    m_blinkTimer.stop();
    updateIcon();
}

void TrayControl::checkIcon()
{
    if (m_icon->isVisible())
        return;
    qDebug() << "detected tray icon missing, attempting to show it again...";
    m_icon->hide();
    m_icon->show();
    updateIcon();
}

void TrayControl::updateIcon()
{
    if (m_closing || !m_session.present())
        return;
    Globals &hub = Globals::instance();
    const QIcon &base = hub.isTracking() ? m_trackingIcon : m_appIcon;
    TrayBadge::State state;
    state.count = m_notificationCount + hub.settings()->failedHotKeysCount();
    state.badgeShown = m_badgeShown;
    state.separateChatIcon = hub.settings()->separateChatTrayIcon();
    state.windowRatio = m_window->devicePixelRatioF();
    const TrayBadge::Pictures pictures = TrayBadge::pictures(base, m_appIcon, state);
    if (pictures.resetWindow)
        QApplication::setWindowIcon(m_appIcon);
    m_icon->setIcon(pictures.tray);
    if (!pictures.window.isNull())
        QApplication::setWindowIcon(pictures.window);
}

void TrayControl::updateTitle()
{
    const bool session = m_session.present();
    QString userPart;
    const QString name = Globals::instance().options()->currentUser().name();
    if (!name.isEmpty() && session)
        userPart = QCoreApplication::translate("MainWindow", ". User: %1").arg(name);
    const QString title = QStringLiteral("Tavo ") + Globals::appVersion() + userPart;
    if (session) {
        const QString worked
            = QCoreApplication::translate("MainWindow", "Worked today: %1. Month: %2")
                  .arg(formatSeconds(m_session.todaySeconds()),
                       formatSeconds(m_session.monthSeconds()));
        // The user's name comes from the service: never let it read as markup.
        QString tooltip = QStringLiteral("%1. %2").arg(title, worked);
        if (Qt::mightBeRichText(tooltip))
            tooltip = QStringLiteral("<html>%1</html>").arg(tooltip.toHtmlEscaped());
        // Called twice a second while a timer runs; a tray host may hear of
        // every change.
        if (m_icon->toolTip() != tooltip)
            m_icon->setToolTip(tooltip);
    }
    m_window->setWindowTitle(title);
}
