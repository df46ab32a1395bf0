#include "mediaplayer.h"

#include "medialibrary.h"
#include "mediarenderer.h"

#include <QDebug>
#include <QImage>
#include <QTimer>
#include <QUrl>

namespace {

QUrl urlOf(const QString &file)
{
    const QUrl url(file);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")
        || scheme == QLatin1String("file"))
        return url;
    return QUrl::fromLocalFile(file);
}

// The back end has its first picture or sound ready, or gave up.
bool settled(PlayerBackend::Status status)
{
    return status != PlayerBackend::LoadingMedia && status != PlayerBackend::UnknownMediaStatus;
}

// Stands in when the sound and video library cannot be loaded: every file
// and every start ends in an error that says so, reported from the event
// loop as the library's own errors are.
class UnavailableBackend : public PlayerBackend
{
public:
    explicit UnavailableBackend(QString failure)
        : m_failure(std::move(failure))
    { }

    void setListener(Listener *listener) override { m_listener = listener; }
    void setMedia(const QUrl &url) override
    {
        if (!url.isEmpty())
            fail();
    }
    void play() override { fail(); }
    void pause() override { }
    void stop() override { }
    void setPosition(qint64) override { }
    qint64 position() const override { return 0; }
    qint64 duration() const override { return 0; }
    State state() const override { return StoppedState; }
    Status mediaStatus() const override { return NoMedia; }
    void setNotifyInterval(int ms) override { m_notifyInterval = ms; }
    int notifyInterval() const override { return m_notifyInterval; }
    QString errorString() const override { return m_failure; }
    void retire(int) override { delete this; }

private:
    // The resource error of Qt Multimedia's players.
    static constexpr int ResourceError = 1;

    void fail()
    {
        QTimer::singleShot(0, &m_context, [this] {
            if (m_listener)
                m_listener->backendError(ResourceError);
        });
    }

    QString m_failure;
    Listener *m_listener = nullptr;
    int m_notifyInterval = 1000;
    QObject m_context;
};

std::unique_ptr<PlayerBackend> createBackend()
{
    QString failure;
    if (const MediaModule *module = MediaLibrary::module(&failure))
        return module->createPlayer();
    return std::make_unique<UnavailableBackend>(failure);
}

} // namespace

// The back end's reports, handed on to the player. Pictures are wanted
// only with a renderer, and none while the next file waits.
class MediaPlayer::Reports final : public PlayerBackend::Listener
{
public:
    explicit Reports(MediaPlayer *player)
        : m_player(player)
    { }

    void backendState(PlayerBackend::State state) override { m_player->onBackendState(state); }
    void backendPosition(qint64 position) override { m_player->onBackendPosition(position); }
    void backendStatus(PlayerBackend::Status status) override { m_player->onBackendStatus(status); }
    void backendDuration(qint64 duration) override { emit m_player->durationChanged(duration); }
    void backendError(int code) override { m_player->onBackendError(code); }
    bool acceptFrame(qint64 ms) override
    {
        if (m_player->m_filePending)
            return false;
        return m_player->onFrameTime(ms);
    }
    void frame(const QImage &picture) override { m_player->onFrame(picture); }

private:
    MediaPlayer *m_player;
};

MediaPlayer::MediaPlayer(QObject *parent)
    : QObject(parent)
    , m_reports(std::make_unique<Reports>(this))
    , m_backend(createBackend())
    , m_startWatch(new QTimer(this))
    , m_settleWatch(new QTimer(this))
{
    m_settleWatch->setSingleShot(true);
    m_settleWatch->setInterval(5000);
    connect(m_settleWatch, &QTimer::timeout, this, [this] {
        qWarning() << "MediaPlayer: the load did not settle within" << m_settleWatch->interval()
                   << "ms";
        loadSettled();
    });
    m_startWatch->setSingleShot(true);
    m_startWatch->setInterval(15000);
    connect(m_startWatch, &QTimer::timeout, this, [this] {
        if (m_state != PlayerState::Stopped || m_errorReported)
            return;
        if (!m_startRetried) {
            // The back end now and then never finishes loading a good file;
            // loading it afresh starts it.
            qWarning() << "MediaPlayer: no start after" << m_startWatch->interval()
                       << "ms, loading the file again";
            m_startRetried = true;
            m_backend->stop();
            m_backend->setMedia(QUrl());
            loadBackend(m_file);
            m_startWatch->start();
            m_backend->play();
            return;
        }
        qWarning() << "MediaPlayer: no start after" << m_startWatch->interval() << "ms";
        reportError(tr("The media did not start"));
        m_backend->stop();
    });
    m_backend->setListener(m_reports.get());
}

MediaPlayer::~MediaPlayer()
{
    setRenderer(nullptr);
    // The back end goes with this object; no reports after this point.
    m_backend->setListener(nullptr);
    if (m_loading)
        retireLoadingBackend();
}

void MediaPlayer::retireLoadingBackend()
{
    m_backend.release()->retire(m_settleWatch->interval());
}

void MediaPlayer::setFile(const QString &file)
{
    stop();
    m_framePosition = -1;
    m_errorReported = false;
    m_file = file;
    if (m_loading) {
        m_filePending = true;
        return;
    }
    loadBackend(file);
}

void MediaPlayer::loadBackend(const QString &file)
{
    m_filePending = false;
    m_backend->setMedia(file.isEmpty() ? QUrl() : urlOf(file));
    if (file.isEmpty())
        return;
    m_loading = true;
    m_settleWatch->start();
}

void MediaPlayer::loadSettled()
{
    m_loading = false;
    m_settleWatch->stop();
    // Not from inside the back end's report.
    if (m_filePending)
        QTimer::singleShot(0, this, &MediaPlayer::loadPendingFile);
}

void MediaPlayer::loadPendingFile()
{
    if (!m_filePending || m_loading)
        return;
    loadBackend(m_file);
    if (m_playPending) {
        m_playPending = false;
        m_backend->play();
    }
}

void MediaPlayer::play()
{
    if (m_state == PlayerState::Paused) {
        pause(false);
        return;
    }
    if (m_state == PlayerState::Playing)
        return;
    m_repeatsLeft = m_repeat;
    // Each start is watched afresh: an error of an earlier one (the same
    // file played again) must not keep this one from ending in an error.
    m_errorReported = false;
    // A seek before the pipeline runs is lost: it waits for the start.
    m_seekToStart = m_start > 0;
    m_startRetried = false;
    m_startWatch->start();
    if (m_filePending) {
        m_playPending = true;
        return;
    }
    m_backend->play();
    // A stopped pipeline loads its file afresh.
    if (!m_loading && m_backend->mediaStatus() == PlayerBackend::LoadingMedia) {
        m_loading = true;
        m_settleWatch->start();
    }
}

void MediaPlayer::setStartTimeoutMs(int ms)
{
    m_startWatch->setInterval(ms);
}

void MediaPlayer::pause(bool on)
{
    if (on && m_state == PlayerState::Playing)
        m_backend->pause();
    else if (!on && m_state == PlayerState::Paused)
        m_backend->play();
}

void MediaPlayer::togglePause()
{
    if (m_state != PlayerState::Stopped)
        pause(m_state == PlayerState::Playing);
}

void MediaPlayer::stop()
{
    m_playPending = false;
    if (m_state == PlayerState::Stopped && m_backend->state() == PlayerBackend::StoppedState)
        return;
    m_stopping = true;
    m_backend->stop();
}

void MediaPlayer::setPosition(qint64 ms)
{
    ms = qMax<qint64>(0, ms);
    if (m_framePosition >= 0)
        m_framePosition = ms;
    m_seekPending = true;
    m_seekTarget = ms;
    m_seekClock.start();
    m_backend->setPosition(ms);
}

qint64 MediaPlayer::position() const
{
    if (m_filePending)
        return 0;
    return m_framePosition >= 0 ? m_framePosition : m_backend->position();
}

void MediaPlayer::setTimeRange(qint64 start, qint64 stop)
{
    m_start = qMax<qint64>(0, start);
    m_stop = stop > m_start ? stop : WholeFile;
    if (m_state == PlayerState::Stopped)
        return;
    const qint64 now = position();
    if (now < m_start || (rangeLimited() && now >= m_stop))
        setPosition(m_start);
}

void MediaPlayer::setRepeat(int count)
{
    m_repeat = count < 0 ? -1 : count;
    m_repeatsLeft = m_repeat;
}

void MediaPlayer::setNotifyInterval(int ms)
{
    m_backend->setNotifyInterval(ms);
}

int MediaPlayer::notifyInterval() const
{
    return m_backend->notifyInterval();
}

void MediaPlayer::setRenderer(MediaRenderer *renderer)
{
    m_renderer = renderer;
}

bool MediaPlayer::onFrameTime(qint64 ms)
{
    if (ms >= 0 && !m_stopping && m_state != PlayerState::Stopped) {
        // Frames decoded before a seek still arrive for a moment.
        const bool landed = ms >= m_seekTarget - 150 && ms <= m_seekTarget + 1000;
        if (!m_seekPending || landed || m_seekClock.elapsed() >= 1000) {
            m_seekPending = false;
            m_framePosition = ms;
        }
    }
    return !m_renderer.isNull();
}

void MediaPlayer::onFrame(const QImage &frame)
{
    if (m_renderer)
        m_renderer->showFrame(frame);
}

qint64 MediaPlayer::duration() const
{
    return m_filePending ? 0 : m_backend->duration();
}

bool MediaPlayer::rangeLimited() const
{
    return m_stop != WholeFile;
}

void MediaPlayer::setState(PlayerState state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void MediaPlayer::onBackendState(PlayerBackend::State state)
{
    switch (state) {
    case PlayerBackend::PlayingState:
        if (m_state == PlayerState::Stopped) {
            m_awaitingStart = true;
            beginIfLoaded();
        } else if (m_state == PlayerState::Paused) {
            setState(PlayerState::Playing);
            emit paused(false);
        }
        break;
    case PlayerBackend::PausedState:
        if (m_state == PlayerState::Playing) {
            setState(PlayerState::Paused);
            emit paused(true);
        }
        break;
    case PlayerBackend::StoppedState:
        if (!m_stopping && m_backend->mediaStatus() == PlayerBackend::EndOfMedia
            && m_repeatsLeft != 0) {
            // The end of the file inside the range: play the range again.
            if (m_repeatsLeft > 0)
                --m_repeatsLeft;
            m_backend->play();
            setPosition(m_start);
            break;
        }
        m_stopping = false;
        m_awaitingStart = false;
        m_framePosition = -1;
        if (m_state != PlayerState::Stopped) {
            const qint64 at = m_lastPosition;
            setState(PlayerState::Stopped);
            emit stoppedAt(at);
            emit stopped();
        }
        break;
    }
}

// The back end says "playing" as soon as it is asked to; playback has begun
// once the media is loaded too.
void MediaPlayer::beginIfLoaded()
{
    const PlayerBackend::Status status = m_backend->mediaStatus();
    const bool loaded = status == PlayerBackend::LoadedMedia
        || status == PlayerBackend::BufferingMedia || status == PlayerBackend::BufferedMedia;
    if (!m_awaitingStart || !loaded || m_backend->state() != PlayerBackend::PlayingState)
        return;
    m_awaitingStart = false;
    m_startWatch->stop();
    setState(PlayerState::Playing);
    if (m_seekToStart) {
        m_seekToStart = false;
        setPosition(m_start);
    }
    emit started();
}

void MediaPlayer::onBackendPosition(qint64 reported)
{
    if (m_stopping)
        return;
    const qint64 position = m_state == PlayerState::Stopped ? reported : this->position();
    m_lastPosition = position;
    emit positionChanged(position);
    if (m_state == PlayerState::Playing && rangeLimited() && position >= m_stop)
        reachedEnd(position);
}

void MediaPlayer::reachedEnd(qint64 position)
{
    if (m_repeatsLeft != 0) {
        if (m_repeatsLeft > 0)
            --m_repeatsLeft;
        setPosition(m_start);
        return;
    }
    m_lastPosition = position;
    stop();
}

void MediaPlayer::onBackendStatus(PlayerBackend::Status status)
{
    if (m_loading && settled(status))
        loadSettled();
    // What the file left behind does is of no interest.
    if (m_filePending)
        return;
    if (status != PlayerBackend::InvalidMedia) {
        beginIfLoaded();
        return;
    }
    qWarning() << "MediaPlayer: cannot play" << QUrl(m_file).adjusted(QUrl::RemoveQuery);
    // The back end's error normally follows at once; a file it only marks
    // invalid gets one of ours.
    QTimer::singleShot(100, this, [this, file = m_file] {
        if (!m_errorReported && file == m_file)
            reportError(tr("The media cannot be played"));
    });
}

void MediaPlayer::onBackendError(int code)
{
    if (m_loading)
        loadSettled();
    const QString text = m_backend->errorString();
    qWarning() << "MediaPlayer: error" << code << text;
    if (m_filePending)
        return;
    reportError(text.isEmpty() ? tr("The media cannot be played") : text);
}

void MediaPlayer::reportError(const QString &text)
{
    m_errorReported = true;
    m_startWatch->stop();
    emit error(text);
    if (m_backend->state() != PlayerBackend::StoppedState)
        stop();
    else if (m_state != PlayerState::Stopped)
        onBackendState(PlayerBackend::StoppedState);
}
