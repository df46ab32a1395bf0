#include "qtplayerbackend.h"

#include <QAbstractVideoSurface>
#include <QMediaPlayer>
#include <QTimer>
#include <QVideoFrame>

namespace {

// State and Status are handed over by value: they must stay Qt's.
static_assert(int(PlayerBackend::StoppedState) == QMediaPlayer::StoppedState
              && int(PlayerBackend::PlayingState) == QMediaPlayer::PlayingState
              && int(PlayerBackend::PausedState) == QMediaPlayer::PausedState);
static_assert(int(PlayerBackend::UnknownMediaStatus) == QMediaPlayer::UnknownMediaStatus
              && int(PlayerBackend::NoMedia) == QMediaPlayer::NoMedia
              && int(PlayerBackend::LoadingMedia) == QMediaPlayer::LoadingMedia
              && int(PlayerBackend::LoadedMedia) == QMediaPlayer::LoadedMedia
              && int(PlayerBackend::StalledMedia) == QMediaPlayer::StalledMedia
              && int(PlayerBackend::BufferingMedia) == QMediaPlayer::BufferingMedia
              && int(PlayerBackend::BufferedMedia) == QMediaPlayer::BufferedMedia
              && int(PlayerBackend::EndOfMedia) == QMediaPlayer::EndOfMedia
              && int(PlayerBackend::InvalidMedia) == QMediaPlayer::InvalidMedia);

// The back end has its first picture or sound ready, or gave up.
bool settled(QMediaPlayer::MediaStatus status)
{
    return status != QMediaPlayer::LoadingMedia && status != QMediaPlayer::UnknownMediaStatus;
}

} // namespace

// The player's one video output: it turns frames into images for the
// listener of the moment, so that what shows them changes without touching
// the pipeline. Frames the listener does not want are dropped unconverted.
class QtPlayerBackend::FrameSink : public QAbstractVideoSurface
{
public:
    explicit FrameSink(QtPlayerBackend *backend)
        : m_backend(backend)
    { }

    QList<QVideoFrame::PixelFormat>
    supportedPixelFormats(QAbstractVideoBuffer::HandleType type) const override
    {
        if (type != QAbstractVideoBuffer::NoHandle)
            return {};
        return {QVideoFrame::Format_RGB32, QVideoFrame::Format_ARGB32,
                QVideoFrame::Format_ARGB32_Premultiplied, QVideoFrame::Format_RGB24,
                QVideoFrame::Format_RGB565};
    }

    bool present(const QVideoFrame &source) override
    {
        Listener *listener = m_backend->m_listener;
        if (!listener
            || !listener->acceptFrame(source.startTime() >= 0 ? source.startTime() / 1000 : -1))
            return true;
        QVideoFrame frame(source);
        if (!frame.map(QAbstractVideoBuffer::ReadOnly))
            return false;
        const QImage::Format format = QVideoFrame::imageFormatFromPixelFormat(frame.pixelFormat());
        QImage image;
        if (format != QImage::Format_Invalid)
            image
                = QImage(frame.bits(), frame.width(), frame.height(), frame.bytesPerLine(), format)
                      .copy();
        frame.unmap();
        if (image.isNull())
            return false;
        // The listener may have gone while the picture was converted.
        if (m_backend->m_listener)
            m_backend->m_listener->frame(image);
        return true;
    }

private:
    QtPlayerBackend *m_backend;
};

QtPlayerBackend::QtPlayerBackend()
    : m_player(new QMediaPlayer(nullptr, QMediaPlayer::VideoSurface))
    , m_sink(new FrameSink(this))
{
    m_player->setVideoOutput(m_sink);
    QObject::connect(m_player, &QMediaPlayer::stateChanged, m_player,
                     [this](QMediaPlayer::State state) {
                         if (m_listener)
                             m_listener->backendState(State(state));
                     });
    QObject::connect(m_player, &QMediaPlayer::positionChanged, m_player, [this](qint64 position) {
        if (m_listener)
            m_listener->backendPosition(position);
    });
    QObject::connect(m_player, &QMediaPlayer::mediaStatusChanged, m_player,
                     [this](QMediaPlayer::MediaStatus status) {
                         if (m_listener)
                             m_listener->backendStatus(Status(status));
                     });
    QObject::connect(m_player, &QMediaPlayer::durationChanged, m_player, [this](qint64 duration) {
        if (m_listener)
            m_listener->backendDuration(duration);
    });
    QObject::connect(m_player, QOverload<QMediaPlayer::Error>::of(&QMediaPlayer::error), m_player,
                     [this](QMediaPlayer::Error error) {
                         if (m_listener && error != QMediaPlayer::NoError)
                             m_listener->backendError(int(error));
                     });
}

QtPlayerBackend::~QtPlayerBackend()
{
    m_listener = nullptr;
    // The pipeline lets go of its output before the output goes.
    if (m_player) {
        m_player->disconnect();
        delete m_player;
    }
    delete m_sink;
}

void QtPlayerBackend::setListener(Listener *listener)
{
    m_listener = listener;
}

void QtPlayerBackend::setMedia(const QUrl &url)
{
    m_player->setMedia(url.isEmpty() ? QMediaContent() : QMediaContent(url));
}

void QtPlayerBackend::play()
{
    m_player->play();
}

void QtPlayerBackend::pause()
{
    m_player->pause();
}

void QtPlayerBackend::stop()
{
    m_player->stop();
}

void QtPlayerBackend::setPosition(qint64 ms)
{
    m_player->setPosition(ms);
}

qint64 QtPlayerBackend::position() const
{
    return m_player->position();
}

qint64 QtPlayerBackend::duration() const
{
    return m_player->duration();
}

PlayerBackend::State QtPlayerBackend::state() const
{
    return State(m_player->state());
}

PlayerBackend::Status QtPlayerBackend::mediaStatus() const
{
    return Status(m_player->mediaStatus());
}

void QtPlayerBackend::setNotifyInterval(int ms)
{
    m_player->setNotifyInterval(ms);
}

int QtPlayerBackend::notifyInterval() const
{
    return m_player->notifyInterval();
}

QString QtPlayerBackend::errorString() const
{
    return m_player->errorString();
}

void QtPlayerBackend::retire(int ms)
{
    m_listener = nullptr;
    QObject::connect(m_player, &QMediaPlayer::mediaStatusChanged, m_player,
                     [this](QMediaPlayer::MediaStatus status) {
                         if (settled(status))
                             dispose();
                     });
    QObject::connect(m_player, QOverload<QMediaPlayer::Error>::of(&QMediaPlayer::error), m_player,
                     [this] { dispose(); });
    QTimer::singleShot(ms, m_player, [this] { dispose(); });
}

void QtPlayerBackend::dispose()
{
    if (m_disposing)
        return;
    m_disposing = true;
    QObject::connect(m_player, &QObject::destroyed, [this] {
        m_player = nullptr;
        delete this;
    });
    m_player->deleteLater();
}
