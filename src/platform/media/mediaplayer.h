#pragma once

#include "mediamodule.h"
#include "mediarenderer.h"
#include "playerstate.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <limits>
#include <memory>

class QImage;
class QTimer;

// The program's media player: one file (a local path or an http(s) address)
// played through Qt Multimedia (the sound and video library, loaded with
// the first player), with a time range that can loop. Playing
// counts from the first start to the stop: a paused player is still
// playing. The file, the transport and the state are virtual, so a test
// can stand in a player of its own. The range end, the repeats and
// stoppedAt() follow from the position reports, so they are as exact as the
// notify interval. For a file with a picture the position is that of the
// frame shown.
//
// A file that is missing or cannot be decoded, a missing audio device, or
// a library that cannot be loaded ends in error() and a stopped player; so does a file that does
// not start playing within the start timeout.
//
// The back end is never torn down while it loads a file: a decoder that
// negotiates its first picture while its pipeline stops can crash the
// process (a short file is decoded whole before its first picture). A file
// set then, and a play() after it, wait until that load has settled (the
// first picture or sound is ready, or the load failed; at most 5 s), and
// only the newest one is loaded; file() is the newest at once. A player
// destroyed then leaves its back end to finish the load and go afterwards.
class MediaPlayer : public QObject
{
    Q_OBJECT

public:
    enum SeekType { AccurateSeek = 0, KeyFrameSeek = 1, AnyFrameSeek = 2 };
    Q_ENUM(SeekType)

    static constexpr qint64 WholeFile = std::numeric_limits<qint64>::max();

    explicit MediaPlayer(QObject *parent = nullptr);
    ~MediaPlayer() override;

    virtual QString file() const { return m_file; }
    // Stops what plays and loads file; duration() follows in
    // durationChanged().
    virtual void setFile(const QString &file);

    // From a stop, starts at the range's start.
    virtual void play();
    // Pauses (true) or resumes (false) a playing player.
    virtual void pause(bool on = true);
    // Pauses a running player, resumes a paused one; a stopped one stays.
    virtual void togglePause();
    virtual void stop();
    virtual void setPosition(qint64 ms);
    qint64 position() const;

    // Plays start .. stop (ms); 0 .. WholeFile is the whole file.
    void setTimeRange(qint64 start, qint64 stop);
    qint64 startPosition() const { return m_start; }
    qint64 stopPosition() const { return m_stop; }
    // How often the range plays again: -1 without end, 0 once.
    void setRepeat(int count);
    int repeat() const { return m_repeat; }
    void setNotifyInterval(int ms);
    int notifyInterval() const;
    // How long play() may wait for the picture or sound to start before it
    // loads the file once more, and then gives up with error(); 15 s unless
    // set.
    void setStartTimeoutMs(int ms);
    // Kept for callers; seeks of the back end are exact.
    void setSeekType(SeekType type) { m_seekType = type; }
    SeekType seekType() const { return m_seekType; }
    // Where the picture goes; null detaches it.
    void setRenderer(MediaRenderer *renderer);
    MediaRenderer *renderer() const { return m_renderer; }

    qint64 duration() const;
    virtual bool isPlaying() const { return m_state != PlayerState::Stopped; }
    virtual bool isPaused() const { return m_state == PlayerState::Paused; }
    virtual PlayerState state() const { return m_state; }

signals:
    void positionChanged(qint64 position);
    void durationChanged(qint64 duration);
    void started();
    void stopped();
    void stoppedAt(qint64 position);
    void paused(bool paused);
    void stateChanged(PlayerState state);
    void error(const QString &message);

private:
    class Reports;
    friend class Reports;
    // A frame's time is known; true when its picture is wanted.
    bool onFrameTime(qint64 ms);
    void onFrame(const QImage &frame);
    void onBackendState(PlayerBackend::State state);
    void onBackendPosition(qint64 position);
    void onBackendStatus(PlayerBackend::Status status);
    void onBackendError(int code);
    void reportError(const QString &text);
    // Gives the back end file; it loads until loadSettled().
    void loadBackend(const QString &file);
    void loadSettled();
    void loadPendingFile();
    // Leaves a back end that still loads to finish and delete itself.
    void retireLoadingBackend();
    void setState(PlayerState state);
    void beginIfLoaded();
    bool rangeLimited() const;
    // The end of the range (or of the file) was reached: loop or stop.
    void reachedEnd(qint64 position);

    std::unique_ptr<Reports> m_reports;
    std::unique_ptr<PlayerBackend> m_backend;
    QTimer *m_startWatch;
    QTimer *m_settleWatch;
    QPointer<MediaRenderer> m_renderer;
    QString m_file;
    // The back end loads a file and has not settled yet.
    bool m_loading = false;
    // m_file waits for that load to settle; so does a play() after it.
    bool m_filePending = false;
    bool m_playPending = false;
    PlayerState m_state = PlayerState::Stopped;
    qint64 m_start = 0;
    qint64 m_stop = WholeFile;
    int m_repeat = 0;
    int m_repeatsLeft = 0;
    bool m_looping = false;
    bool m_stopping = false;
    bool m_seekToStart = false;
    bool m_awaitingStart = false;
    qint64 m_lastPosition = 0;
    // The time of the frame shown last (ms), -1 without one: the position of
    // what the user sees, also where the sound runs ahead of the picture.
    qint64 m_framePosition = -1;
    bool m_seekPending = false;
    qint64 m_seekTarget = 0;
    QElapsedTimer m_seekClock;
    bool m_errorReported = false;
    bool m_startRetried = false;
    SeekType m_seekType = AccurateSeek;
};
