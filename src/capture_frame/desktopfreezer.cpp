#include "capture_frame/desktopfreezer.h"

#include "core/globals.h"
#include "core/screenhelpers.h"
#include "platform/pipewire/waylandcapture.h"

#include <QApplication>
#include <QDebug>
#include <QDesktopWidget>
#include <QFutureWatcher>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QtConcurrent>

DesktopFreezer::DesktopFreezer(QObject *parent)
    : QObject(parent)
    , m_timeout(new QTimer(this))
    , m_lastGrabGeometry(virtualDesktopGeometry())
{
    m_timeout->setSingleShot(true);
    connect(m_timeout, &QTimer::timeout, this, [this] {
        qWarning() << "CaptureFrame::start the Wayland screenshot did not arrive within"
                   << m_timeoutMs << "ms; using a black picture";
        // The worker may still deliver: its result is dropped.
        if (m_watcher)
            m_watcher->disconnect(this);
        finish(black(m_desktop.size()));
    });
}

DesktopFreezer::~DesktopFreezer() = default;

QRect DesktopFreezer::showPicture(const QPixmap &picture, const QSize &windowSize, double dpr,
                                  const QRect &screen)
{
    QPixmap shown = picture;
    shown.setDevicePixelRatio(dpr);
    const int w = qRound(picture.width() / dpr);
    const int h = qRound(picture.height() / dpr);
    const int x = (screen.left() + screen.right()) / 2 - (w - 1) / 2;
    const int y = (screen.top() + screen.bottom()) / 2 - (h - 1) / 2;

    QPixmap background(QSize(qRound(windowSize.width() * dpr), qRound(windowSize.height() * dpr)));
    background.setDevicePixelRatio(dpr);
    if (windowSize != picture.size())
        background.fill(Qt::black);
    qDebug() << "restoring pixmap" << picture << "@" << QPoint(x, y);
    {
        QPainter painter(&background);
        painter.drawPixmap(QPoint(x, y), shown);
    }
    m_frozenScreen = background;
    return QRect(x, y, w, h);
}

void DesktopFreezer::clearPicture()
{
    m_frozenScreen.fill(Qt::transparent);
}

bool DesktopFreezer::noteDesktop(const QRect &desktop)
{
    m_geometryChanged = desktop != m_lastGrabGeometry;
    if (m_geometryChanged)
        qInfo() << "screen geometry since last grab has changed from" << m_lastGrabGeometry << "to"
                << desktop;
    m_lastGrabGeometry = desktop;
    return m_geometryChanged;
}

QPixmap DesktopFreezer::black(const QSize &size)
{
    QPixmap pixmap(size.isValid() ? size : QSize(1, 1));
    pixmap.fill(Qt::black);
    return pixmap;
}

QPixmap DesktopFreezer::grabX11(const QRect &desktop)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen) {
        qDebug() << "CaptureFrame::start qApp->primaryScreen() == null";
        return black(desktop.size());
    }
    const QDesktopWidget *desktopWidget = QApplication::desktop();
    if (!desktopWidget) {
        qDebug() << "CaptureFrame::start desktopWidget == null";
        return black(desktop.size());
    }
    const WId id = desktopWidget->winId();
    if (id == 0) {
        qDebug() << "CaptureFrame::start winId == 0";
        return black(desktop.size());
    }
    // A menu that has just closed (the tray menu whose entry opened the
    // capture) leaves its pixels in the windows it covered until they are
    // painted again. This program's windows are painted now: their pictures
    // go to the server on the same connection before the grab, so the grab
    // holds them as they are.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible())
            window->repaint();
    return screen->grabWindow(id, desktop.x(), desktop.y(), desktop.width(), desktop.height());
}

bool DesktopFreezer::request(const QRect &desktop, bool wayland, Done done)
{
    if (isBusy())
        return false;
    m_desktop = desktop;
    if (!wayland) {
        done(m_x11Grab(desktop));
        return true;
    }
    m_done = std::move(done);
    auto *watcher = new QFutureWatcher<QPixmap>(this);
    m_watcher = watcher;
    connect(watcher, &QFutureWatcher<QPixmap>::finished, this, [this, watcher] {
        m_timeout->stop();
        QPixmap picture = watcher->result();
        if (picture.isNull()) {
            qWarning()
                << "CaptureFrame::start the Wayland screenshot failed; using a black picture";
            picture = black(m_desktop.size());
        }
        finish(picture);
    });
    connect(watcher, &QFutureWatcher<QPixmap>::finished, watcher, &QObject::deleteLater);
    const WaylandSession session = Globals::waylandSession();
    watcher->setFuture(
        QtConcurrent::run([session] { return WaylandCapture::screenshot(session); }));
    m_timeout->start(m_timeoutMs);
    return true;
}

void DesktopFreezer::finish(const QPixmap &picture)
{
    Done done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(picture);
}
