// Geometry, window states and events, and the stored window settings.
#include "mainwindow.h"

#include "api/socketio.h"
#include "capture_frame/captureframe.h"
#include "core/globals.h"
#include "core/screenhelpers.h"
#include "core/settings.h"
#include "mainwindow/windowplacement.h"
#include "widgets/uimetrics.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QScreen>
#include <QSettings>
#include <QStyle>

namespace {

const QString kGroup = QStringLiteral("MainWindow");

QList<QRect> screenGeometries()
{
    QList<QRect> rects;
    for (QScreen *screen : QGuiApplication::screens())
        rects.append(screen->geometry());
    return rects;
}

} // namespace

QScreen *MainWindow::screenForRect(const QRect &rect) const
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    const int primary = screens.indexOf(QGuiApplication::primaryScreen());
    const int index = WindowPlacement::screenIndexForRect(rect, screenGeometries(), primary);
    return index >= 0 ? screens.at(index) : QGuiApplication::primaryScreen();
}

QRect MainWindow::fitRectToScreen(const QRect &rect) const
{
    QScreen *screen = screenForRect(rect);
    return screen ? WindowPlacement::fitRectToArea(rect, screen->availableGeometry()) : rect;
}

QRect MainWindow::defaultGeometry(const QRect &rect) const
{
    QScreen *primary = QGuiApplication::primaryScreen();
    return WindowPlacement::defaultRect(rect, mainWindowSize,
                                        primary ? primary->availableGeometry() : QRect());
}

void MainWindow::saveGeometry()
{
    m_rememberedGeometry = geometry();
}

void MainWindow::restoreGeometry()
{
    setGeometry(m_rememberedGeometry);
}

void MainWindow::readSettings()
{
    QSettings store;
    store.beginGroup(kGroup);
    m_rememberedGeometry = store.value(QStringLiteral("geometry"), QRect()).toRect();
    qInfo() << "MainWindow::readSettings geometry:" << m_rememberedGeometry;
    if (m_rememberedGeometry.isNull()) {
        m_rememberedGeometry = defaultGeometry(m_rememberedGeometry);
        qInfo() << "MainWindow::readSettings new geometry:" << m_rememberedGeometry;
    }
    // Frame and title bar must fit on the screen too.
    const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    QRect withTitle = m_rememberedGeometry.adjusted(0, -titleBar, 0, 0);
    withTitle = fitRectToScreen(withTitle);
    m_rememberedGeometry = withTitle.adjusted(0, titleBar, 0, 0);
    restoreGeometry();
    qInfo() << "MainWindow::readSettings adjusted geometry:" << m_rememberedGeometry;
    logScreens();
    m_showMinimizedNotification
        = store.value(QStringLiteral("showMinimizedNotification"), true).toBool();
    store.endGroup();
}

void MainWindow::logScreens()
{
    if (QScreen *p = QGuiApplication::primaryScreen()) {
        qInfo() << "primary screen geometry:" << p->geometry()
                << "available virtual geometry:" << p->availableVirtualGeometry() << "orientation"
                << p->orientation() << "physical size" << p->physicalSize() << "dpr"
                << p->devicePixelRatio() << "available geometry:" << p->availableGeometry()
                << "virtual geometry:" << p->virtualGeometry();
    }
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i) {
        QScreen *s = screens.at(i);
        qInfo() << "screen" << i << "(" << s->name() << ")" << s->geometry()
                << "virtual:" << s->virtualGeometry() << "available" << s->availableGeometry()
                << "orientation" << s->orientation() << "physical size" << s->physicalSize()
                << "dpr" << s->devicePixelRatio() << "phys dpi" << s->physicalDotsPerInchX()
                << "log dpi" << s->logicalDotsPerInchX() << "os ui scaling"
                << screenScaleFactor(screenAt(s->geometry().topLeft()));
        s->setOrientationUpdateMask(Qt::PrimaryOrientation | Qt::LandscapeOrientation
                                    | Qt::PortraitOrientation | Qt::InvertedLandscapeOrientation
                                    | Qt::InvertedPortraitOrientation);
        connect(s, &QScreen::geometryChanged, this, [i, s](const QRect &g) {
            qInfo() << "screen" << i << "(" << s->name() << ")"
                    << "geometry changed" << g << s->orientation()
                    << "virtual geometry:" << s->virtualGeometry()
                    << "available geometry:" << s->availableGeometry();
        });
        connect(s, &QScreen::virtualGeometryChanged, this, [this, i, s](const QRect &g) {
            qInfo() << "screen" << i << "(" << s->name() << ")"
                    << "virtual geometry changed" << s->geometry() << s->orientation()
                    << "virtual geometry:" << g << "available geometry:" << s->availableGeometry();
            emit virtualScreenGeometryChanged();
        });
        connect(s, &QScreen::orientationChanged, this, [i, s](Qt::ScreenOrientation o) {
            qInfo() << "screen" << i << "(" << s->name() << ")"
                    << "orientation changed" << s->geometry() << o
                    << "virtual geometry:" << s->virtualGeometry()
                    << "available geometry:" << s->availableGeometry();
        });
        connect(s, &QScreen::physicalSizeChanged, this, [i, s](const QSizeF &size) {
            qInfo() << "screen" << i << "(" << s->name() << ")"
                    << "physicalSizeChanged changed" << s->geometry() << s->orientation()
                    << "physical size" << size;
        });
        connect(s, &QScreen::physicalDotsPerInchChanged, this, [i, s](qreal dpi) {
            qInfo() << "screen" << i << "(" << s->name() << ")"
                    << "physicalDotsPerInchChanged changed" << s->geometry() << s->orientation()
                    << "dpi" << dpi;
        });
        connect(s, &QScreen::logicalDotsPerInchChanged, this, [i, s](qreal dpi) {
            qInfo() << "screen" << i << "(" << s->name() << ")"
                    << "logicalDotsPerInchChanged changed" << s->geometry() << s->orientation()
                    << "dpi" << dpi;
        });
    }
}

void MainWindow::writeSettings()
{
    QSettings store;
    store.setValue(QStringLiteral("appVersion"), Globals::appVersion());
    store.setValue(QStringLiteral("firstRun"), false);
    store.beginGroup(kGroup);
    store.setValue(QStringLiteral("geometry"), m_rememberedGeometry);
    store.setValue(QStringLiteral("maximized"), isMaximized());
    store.setValue(QStringLiteral("showMinimizedNotification"), m_showMinimizedNotification);
    store.endGroup();
    qInfo() << "MainWindow::writeSettings geometry:" << geometry();
}

// --- Window events ----------------------------------------------------------

void MainWindow::moveEvent(QMoveEvent *event)
{
    if (isVisible())
        saveGeometry();
    QMainWindow::moveEvent(event);
    emit moved(event->pos() - event->oldPos());
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    saveGeometry();
    QMainWindow::resizeEvent(event);
    emit resized(size());
}

void MainWindow::showEvent(QShowEvent *event)
{
    qDebug() << "MainWindow showEvent";
    QMainWindow::showEvent(event);
    m_shownOnce = true;
    refreshAfterActivation();
}

void MainWindow::hideEvent(QHideEvent *event)
{
    QMainWindow::hideEvent(event);
    updateOnHide();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    qDebug() << "MainWindow closeEvent";
    m_inUse = false;
    if (QWidget *page = settingsPage(); page && page->isVisible()) {
        Settings *settings = Globals::instance().settings();
        settings->save();
        settings->uploadToServer();
    }
    if (!Globals::instance().captureFrame()->isVisible())
        saveGeometry();
    if (Globals::instance().settings()->closeToTray()) {
        hideToTray();
        event->ignore();
        return;
    }
    event->accept();
    QCoreApplication::quit();
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    switch (event->type()) {
    case QEvent::ActivationChange:
        reportActivityIfInUse();
        // Back after a while: the lists catch up.
        if (isActiveWindow())
            refreshAfterActivation();
        break;
    case QEvent::WindowStateChange:
        if (windowState() & Qt::WindowMinimized) {
            event->accept();
            onMinimized();
        }
        break;
    case QEvent::LanguageChange:
        retranslateUi();
        break;
    default:
        break;
    }
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this) {
        if (event->type() == QEvent::FocusIn)
            qDebug() << "MainWindow focus in";
        else if (event->type() == QEvent::FocusOut)
            qDebug() << "MainWindow focus out";
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- Hiding and raising -----------------------------------------------------

void MainWindow::onMinimized()
{
    saveGeometry();
    if (Globals::instance().settings()->minimizeToTray()) {
        hideToTray();
        return;
    }
    if (!(windowState() & Qt::WindowMinimized))
        showMinimized();
    showFloatingPanelIfAllowed();
}

void MainWindow::onMaximized()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void MainWindow::hideToTray()
{
    m_stateBeforeHide = windowState();
    hide();
    if (m_showMinimizedNotification) {
        m_showMinimizedNotification = false;
        m_trayIcon->showMessage(
            tr("Minimized to tray"),
            tr("Tavo is still running in system tray.\nYou can change this from settings page."),
            QSystemTrayIcon::Information, 10000);
    }
    showFloatingPanelIfAllowed();
}

void MainWindow::onRaiseMainWindow()
{
    restoreGeometry();
    if (m_stateBeforeHide & Qt::WindowMaximized) {
        qInfo() << "it was maximized";
        showMaximized();
    } else if (m_stateBeforeHide & Qt::WindowMinimized) {
        qInfo() << "it was minimized";
        showNormal();
    } else {
        show();
    }
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    activateWindow();
    raise();
    m_inUse = true;
    m_socket->sendActivity(true);
}

void MainWindow::onRaiseMainWindowWithChat()
{
    if (isVisible()) {
        if (!isActiveWindow()) {
            setWindowFlag(Qt::WindowStaysOnTopHint, true);
            setWindowFlag(Qt::WindowStaysOnTopHint, false);
            show();
        }
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        activateWindow();
        raise();
        return;
    }
    const Qt::WindowStates state = windowState();
    if (state == Qt::WindowMinimized || state == Qt::WindowActive
        || state == (Qt::WindowActive | Qt::WindowMinimized))
        onRaiseMainWindow();
}
