#include "capture/pipewirescreendev.h"

#include "capture/pipewireglobals.h"
#include "capture/pipewirescreendevprivate.h"
#include "session/desktoplayout.h"
#include "session/muttersession.h"
#include "session/portalsession.h"
#include "session/uniqueid.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>

namespace {

const QString screenMedia = QStringLiteral("screen://pipewire");

QGuiApplication *guiApp()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance());
}

} // namespace

PipewireScreenDev::PipewireScreenDev(int fps, std::function<bool()> isGnome,
                                     std::function<bool()> keepPipewire, QObject *parent)
    : QObject(parent)
    , m_isGnome(std::move(isGnome))
    , m_keepPipewire(std::move(keepPipewire))
{
    initialize(fps, false);
}

PipewireScreenDev::PipewireScreenDev(std::function<bool()> isGnome,
                                     std::function<bool()> keepPipewire)
    : QObject(nullptr)
    , m_isGnome(std::move(isGnome))
    , m_keepPipewire(std::move(keepPipewire))
    , m_screenshotLock(PipewireGlobals::mtx2)
{
    m_thread = new QThread;
    moveToThread(m_thread);
    m_thread->start(QThread::InheritPriority);
    initialize(60, true);
}

PipewireScreenDev::~PipewireScreenDev()
{
    if (m_thread) {
        m_thread->quit();
        m_thread->wait();
    }
    uninit();
    PipewireGlobals::deviceDestroyed(m_keepPipewire());
    delete d;
    d = nullptr;
    delete m_thread;
    qDebug() << "PipewireScreenDev::~PipewireScreenDev()";
    if (m_screenshotLock.owns_lock())
        m_screenshotLock.unlock();
}

void PipewireScreenDev::initialize(int fps, bool screenshot)
{
    qRegisterMetaType<QList<StreamInfo>>();
    d = new PipewireScreenDevPrivate(this);
    d->screenshot = screenshot;
    d->live = !screenshot;
    d->fps = FracFps(fps, 1);
    if (QGuiApplication *app = guiApp()) {
        const QList<QScreen *> screens = QGuiApplication::screens();
        for (int i = 0; i < screens.size(); ++i)
            watchScreen(screens[i], i);
        connect(app, &QGuiApplication::screenAdded, this, &PipewireScreenDev::screenAdded);
        connect(app, &QGuiApplication::screenRemoved, this, &PipewireScreenDev::screenRemoved);
    }
    PipewireGlobals::deviceCreated();
    init();
}

void PipewireScreenDev::watchScreen(QScreen *screen, int index)
{
    connect(screen, &QScreen::geometryChanged, this, [this, index] { srceenResized(index); });
}

int PipewireScreenDev::state() const
{
    return d->state();
}

FracFps PipewireScreenDev::fps() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->fps;
}

QString PipewireScreenDev::media() const
{
    return screenMedia;
}

QStringList PipewireScreenDev::medias() const
{
    return {screenMedia};
}

QString PipewireScreenDev::description(const QString &media) const
{
    return media == screenMedia ? tr("PipeWire Screen") : QString();
}

int PipewireScreenDev::defaultStream(const QString &mimeType) const
{
    return mimeType == QLatin1String("video/x-raw") ? 0 : -1;
}

Caps PipewireScreenDev::caps(int stream) const
{
    Q_UNUSED(stream)
    return Caps();
}

QList<int> PipewireScreenDev::streams() const
{
    return {0};
}

QRect PipewireScreenDev::virtualGeometry()
{
    return DesktopLayout::virtualGeometry();
}

QPixmap PipewireScreenDev::pixmap()
{
    if (d->screenshot) {
        // Another screenshot may set up while this one waits for its frames.
        if (m_screenshotLock.owns_lock())
            m_screenshotLock.unlock();
        d->waitForFrames();
        m_screenshotLock.lock();
    }
    if (d->state() == Failed)
        return {};
    return d->composeDesktop();
}

bool PipewireScreenDev::grabPixmap(QPixmap &pixmap, const QRect &rect)
{
    return d->grab(pixmap, rect);
}

void PipewireScreenDev::setFps(const FracFps &fps)
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (d->fps == fps)
            return;
        d->fps = fps;
    }
    emit fpsChanged(fps);
}

void PipewireScreenDev::resetFps()
{
    setFps(FracFps(30000, 1001));
}

bool PipewireScreenDev::init()
{
    const bool gnome = m_isGnome();
    if (!gnome)
        d->deviceId = UniqueId::next();
    const auto mode
        = d->screenshot ? ScreenCastSession::Mode::Screenshot : ScreenCastSession::Mode::Live;
    const PipewireGlobals::SessionFactory factory = PipewireGlobals::sessionFactory();
    ScreenCastSession *session = nullptr;
    if (factory)
        session = factory(gnome, mode);
    else if (gnome)
        session = new MutterSession(mode);
    else
        session = new PortalSession(mode);
    session->moveToThread(thread());
    session->setParent(this);
    d->session = session;
    connect(session, &ScreenCastSession::ready, this, &PipewireScreenDev::sessionReady);
    connect(session, &ScreenCastSession::failed, this, &PipewireScreenDev::sessionFailed);
    if (!session->start()) {
        d->fail({});
        return false;
    }
    return true;
}

bool PipewireScreenDev::uninit()
{
    d->uninitPipewire();
    if (d->session) {
        d->session->close();
        delete d->session;
        d->session = nullptr;
    }
    return true;
}

void PipewireScreenDev::screenAdded(QScreen *screen)
{
    watchScreen(screen, QGuiApplication::screens().indexOf(screen));
    emit mediasChanged(medias());
}

void PipewireScreenDev::screenRemoved(QScreen *screen)
{
    Q_UNUSED(screen)
    emit mediasChanged(medias());
}

void PipewireScreenDev::srceenResized(int screen)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screen >= 0 && screen < screens.size())
        emit sizeChanged(screenMedia, screens[screen]->size());
}

// The session's answer arrives once; its streams go to PipeWire.
void PipewireScreenDev::sessionReady()
{
    if (!d->session || d->loop)
        return;
    d->streams = d->session->streams();
    d->remoteFd = d->session->takeRemoteFd();
    if (auto *mutter = qobject_cast<MutterSession *>(d->session))
        d->gnomeStreamPath = mutter->streamPath();
    if (!d->initPipewire()) {
        d->fail({});
        return;
    }
    d->markSessionStarted();
}

void PipewireScreenDev::sessionFailed()
{
    d->fail({});
}
