// The tray icon and its menu, the unread badge and its blink, and the title.
#include "mainwindow.h"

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

void MainWindow::buildTray()
{
    GlobalActions *actions = Globals::instance().actions();
    connect(actions->showMainWindowAction(), &QAction::triggered, this,
            &MainWindow::onRaiseMainWindow);
    connect(actions->quitAction(), &QAction::triggered, qApp, &QCoreApplication::quit);

    m_trayMenu = new QMenu(this);
    m_trayMenu->addAction(actions->showMainWindowAction());
    m_trayMenu->addAction(actions->startStopAction());
    m_trayMenu->addAction(actions->screenshotAction());
    m_trayMenu->addAction(actions->captureVideoAction());
    m_trayMenu->addAction(actions->continuousRecordingAction());
    m_trayMenu->addAction(actions->saveLastRecordingAction());
    m_trayMenu->addSeparator();
    m_trayMenu->addAction(actions->quitAction());

    m_trayIcon = new QSystemTrayIcon(m_appIcon, this);
    m_trayIcon->setContextMenu(m_trayMenu);
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, &MainWindow::onTrayIconActivated);
    Globals::instance().setStartStopActionEnabled(false);

    // Where a saved file went, beside the tray as desktops show notices.
    m_noticeBubble = new NoticeBubble(this);
    connect(&Globals::instance(), &Globals::noticeRequested, m_noticeBubble,
            [this](const QString &title, const QString &text) {
                m_noticeBubble->showNotice(title, text);
            });
}

void MainWindow::onTrayIconActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::Trigger)
        onRaiseMainWindow();
}

void MainWindow::setNotificationCount(int notificationCount)
{
    if (notificationCount == m_notificationCount)
        return;
    m_notificationCount = notificationCount;
    emit requestTrayIconBlink();
}

void MainWindow::onBlinkTimeout()
{
    m_badgeShown = !m_badgeShown;
    updateTrayIcon();
}

void MainWindow::onBlinkEnd()
{
    m_badgeShown = true;
    m_blinkTimer.stop();
    updateTrayIcon();
}

void MainWindow::checkTrayIcon()
{
    if (m_trayIcon->isVisible())
        return;
    qDebug() << "detected tray icon missing, attempting to show it again...";
    m_trayIcon->hide();
    m_trayIcon->show();
    updateTrayIcon();
}

void MainWindow::resetWindowIcon()
{
    QApplication::setWindowIcon(m_appIcon);
}

void MainWindow::updateTrayIcon()
{
    if (m_closing || !m_mainForm)
        return;
    Globals &hub = Globals::instance();
    const QIcon &base = hub.isTracking() ? m_trackingIcon : m_appIcon;
    TrayBadge::State state;
    state.count = m_notificationCount + hub.settings()->failedHotKeysCount();
    state.badgeShown = m_badgeShown;
    state.separateChatIcon = hub.settings()->separateChatTrayIcon();
    state.windowRatio = devicePixelRatioF();
    const TrayBadge::Pictures pictures = TrayBadge::pictures(base, m_appIcon, state);
    if (pictures.resetWindow)
        resetWindowIcon();
    m_trayIcon->setIcon(pictures.tray);
    if (!pictures.window.isNull())
        QApplication::setWindowIcon(pictures.window);
}

void MainWindow::updateTitle()
{
    QString userPart;
    const QString name = Globals::instance().options()->currentUser().name();
    if (!name.isEmpty() && m_mainForm)
        userPart = tr(". User: %1").arg(name);
    const QString title = QStringLiteral("Tavo ") + Globals::appVersion() + userPart;
    if (m_mainForm) {
        const QString worked
            = tr("Worked today: %1. Month: %2")
                  .arg(formatSeconds(todaySeconds()), formatSeconds(monthSeconds()));
        // The user's name comes from the service: never let it read as markup.
        QString tooltip = QStringLiteral("%1. %2").arg(title, worked);
        if (Qt::mightBeRichText(tooltip))
            tooltip = QStringLiteral("<html>%1</html>").arg(tooltip.toHtmlEscaped());
        // Called twice a second while a timer runs; a tray host may hear of
        // every change.
        if (m_trayIcon->toolTip() != tooltip)
            m_trayIcon->setToolTip(tooltip);
    }
    setWindowTitle(title);
}
