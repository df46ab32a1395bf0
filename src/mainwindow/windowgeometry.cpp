#include "mainwindow/windowgeometry.h"

#include "core/globals.h"
#include "core/screenhelpers.h"
#include "core/settingswriter.h"
#include "mainwindow/windowplacement.h"
#include "widgets/uimetrics.h"

#include <QDebug>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QStyle>
#include <QWindow>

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

WindowGeometry::WindowGeometry(QMainWindow *window)
    : QObject(window)
    , m_window(window)
{ }

QScreen *WindowGeometry::screenForRect(const QRect &rect) const
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    const int primary = screens.indexOf(QGuiApplication::primaryScreen());
    const int index = WindowPlacement::screenIndexForRect(rect, screenGeometries(), primary);
    return index >= 0 ? screens.at(index) : QGuiApplication::primaryScreen();
}

QRect WindowGeometry::fitRectToScreen(const QRect &rect) const
{
    QScreen *screen = screenForRect(rect);
    return screen ? WindowPlacement::fitRectToArea(rect, screen->availableGeometry()) : rect;
}

QRect WindowGeometry::defaultGeometry(const QRect &rect) const
{
    QScreen *primary = QGuiApplication::primaryScreen();
    return WindowPlacement::defaultRect(rect, mainWindowSize,
                                        primary ? primary->availableGeometry() : QRect());
}

void WindowGeometry::save()
{
    m_remembered = m_window->geometry();
}

void WindowGeometry::restore()
{
    m_window->setGeometry(m_remembered);
}

void WindowGeometry::readSettings()
{
    const SettingsWriter &store = SettingsWriter::shared();
    const QString group = kGroup + QLatin1Char('/');
    m_remembered = store.value(group + QStringLiteral("geometry"), QRect()).toRect();
    qInfo() << "MainWindow::readSettings geometry:" << m_remembered;
    if (m_remembered.isNull()) {
        m_remembered = defaultGeometry(m_remembered);
        qInfo() << "MainWindow::readSettings new geometry:" << m_remembered;
    }
    // Frame and title bar must fit on the screen too.
    const int titleBar = m_window->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    QRect withTitle = m_remembered.adjusted(0, -titleBar, 0, 0);
    withTitle = fitRectToScreen(withTitle);
    m_remembered = withTitle.adjusted(0, titleBar, 0, 0);
    restore();
    qInfo() << "MainWindow::readSettings adjusted geometry:" << m_remembered;
    logScreens();
    m_showMinimizedNotification
        = store.value(group + QStringLiteral("showMinimizedNotification"), true).toBool();
}

void WindowGeometry::writeSettings() const
{
    SettingsWriter::Values store;
    store.put(QStringLiteral("appVersion"), Globals::appVersion());
    store.put(QStringLiteral("firstRun"), false);
    const QString group = kGroup + QLatin1Char('/');
    store.put(group + QStringLiteral("geometry"), m_remembered);
    store.put(group + QStringLiteral("maximized"), m_window->isMaximized());
    store.put(group + QStringLiteral("showMinimizedNotification"), m_showMinimizedNotification);
    SettingsWriter::shared().write(store);
    qInfo() << "MainWindow::writeSettings geometry:" << m_window->geometry();
}

bool WindowGeometry::takeMinimizedNotification()
{
    const bool show = m_showMinimizedNotification;
    m_showMinimizedNotification = false;
    return show;
}

void WindowGeometry::logScreens()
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
        watchScreen(i, s);
    }
}

void WindowGeometry::watchScreen(int i, QScreen *s)
{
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
                << "logicalDotsPerInchChanged changed" << s->geometry() << s->orientation() << "dpi"
                << dpi;
    });
}

// Both buttons in one change of the hints, made on the window as it is:
// setWindowFlags would reparent it, which hides it, makes its native window
// anew and restyles every widget in it.
void WindowGeometry::setSizeButtons(bool on)
{
    const Qt::WindowFlags buttons = Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
    const Qt::WindowFlags flags = m_window->windowFlags();
    const Qt::WindowFlags wanted = on ? flags | buttons : flags & ~buttons;
    if (wanted == flags)
        return;
    m_window->overrideWindowFlags(wanted);
    if (QWindow *window = m_window->windowHandle())
        window->setFlags(wanted);
}

void WindowGeometry::sizeForSignIn()
{
    save();
    setSizeButtons(false);
    m_window->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    const QSize size(scaledPx(735), scaledPx(520));
    m_formMinimum = QSize();
    m_window->setMinimumSize(size);
    m_window->setMaximumSize(size);
    QScreen *screen = screenForRect(m_remembered);
    const QRect area = screen ? screen->geometry() : QRect(QPoint(), size);
    m_window->setGeometry(WindowPlacement::centredOn(area, size));
    m_signInSized = true;
}

void WindowGeometry::sizeForMainForm(QWidget *form)
{
    m_signInSized = false;
    QMainWindow *w = m_window;
    const QRect defaults = defaultGeometry(w->geometry());
    setSizeButtons(true);
    w->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    w->setMinimumSize(defaults.size());
    w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);

    QScreen *screen
        = w->geometry().isNull() ? QGuiApplication::primaryScreen() : screenForRect(w->geometry());
    const int available = screen ? screen->availableGeometry().height() : defaults.height();
    if (available < defaults.height()) {
        const QSize minimum(defaults.width(), available - px40);
        w->setMinimumSize(minimum);
        qDebug() << "Mainwindow::oversize " << defaults.size() << minimum;
        if (form)
            form->setMinimumSize(minimum);
        w->resize(minimum);
        m_formMinimum = minimum;
    } else {
        w->resize(m_remembered.size());
        w->setMinimumSize(defaults.size());
        m_formMinimum = defaults.size();
    }
    applyMainFormMinimum();
}

void WindowGeometry::setStatusLineHeight(int height)
{
    m_statusLineHeight = qMax(0, height);
    applyMainFormMinimum();
}

void WindowGeometry::applyMainFormMinimum()
{
    if (m_formMinimum.isEmpty())
        return;
    const QSize minimum(m_formMinimum.width(), m_formMinimum.height() + m_statusLineHeight);
    // Read before the new minimum grows the window downwards on its own.
    const QRect before = m_window->geometry();
    m_window->setMinimumSize(minimum);
    if (before.height() < minimum.height())
        m_window->setGeometry(
            fitRectToScreen(QRect(before.topLeft(), QSize(before.width(), minimum.height()))));
}

void WindowGeometry::hideRemembering()
{
    m_stateBeforeHide = m_window->windowState();
    m_window->hide();
}

void WindowGeometry::raise()
{
    restore();
    if (m_stateBeforeHide & Qt::WindowMaximized) {
        qInfo() << "it was maximized";
        m_window->showMaximized();
    } else if (m_stateBeforeHide & Qt::WindowMinimized) {
        qInfo() << "it was minimized";
        m_window->showNormal();
    } else {
        m_window->show();
    }
    m_window->setWindowState((m_window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    m_window->activateWindow();
    m_window->raise();
}

bool WindowGeometry::bringToFront()
{
    QMainWindow *w = m_window;
    if (!w->isVisible())
        return false;
    if (!w->isActiveWindow()) {
        w->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        w->setWindowFlag(Qt::WindowStaysOnTopHint, false);
        w->show();
    }
    w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    w->activateWindow();
    w->raise();
    return true;
}

bool WindowGeometry::wantsRaiseWhenHidden() const
{
    const Qt::WindowStates state = m_window->windowState();
    return state == Qt::WindowMinimized || state == Qt::WindowActive
        || state == (Qt::WindowActive | Qt::WindowMinimized);
}

void WindowGeometry::toggleMaximized()
{
    if (m_window->isMaximized())
        m_window->showNormal();
    else
        m_window->showMaximized();
}
