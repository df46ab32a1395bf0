#pragma once

#include "fullscreendisplaybase.h"

#include <QPointer>
#include <QTimer>

#include <functional>

class BusySpinner;
class MediaPlayer;
class MediaRenderer;
class QLabel;
class VideoPlayerControls;

// The small overlay shown while a video uploads for sharing.
class WaitUpload : public QWidget
{
    Q_OBJECT

public:
    WaitUpload();
    BusySpinner *spinner() const { return m_spinner; }

private:
    BusySpinner *m_spinner;
};

// The full-screen video viewer over a player it does not own: its own
// picture and control bar (shown on mouse movement, hidden 3 s later unless
// the cursor rests on it). Opened from the gallery on a local recording
// (full bar: trim into a new file, share by upload) or on a comment's video
// (compact bar, "Save Video" through the download button). Destruction
// stops the player and clears its repeat and range, unless the owner took
// it back first.
class DisplayVideo : public FullScreenDisplayBase
{
    Q_OBJECT

public:
    // A file exists, for the trim-name search; tests replace it.
    using Exists = std::function<bool(const QString &path)>;

    DisplayVideo(MediaPlayer *player, qint64 userId, const QDateTime &date, QWidget *parent,
                 bool withDownload, bool fullScreen);
    ~DisplayVideo() override;

    void setVideoUrl(const QString &url) { m_videoUrl = url; }
    // Switches to another recording; a missing file is ignored.
    void openFile(const QString &path);
    // Leaves the player alone from now on and deletes the viewer later.
    void releasePlayerAndDelete();

    MediaPlayer *player() const { return m_player; }
    VideoPlayerControls *controls() const { return m_controls; }
    MediaRenderer *renderer() const { return m_renderer; }
    BusySpinner *spinner() const { return m_spinner; }
    QTimer *hideTimer() { return &m_hideTimer; }
    QLabel *titleLabel() const { return m_titleLabel; }
    // Where the bar sits in a viewer of this size.
    QPoint controlsPosition() const;

    // The proposed file of a trimmed copy of path: the base name without a
    // "_N"/"_NN" ending, then "_i" for the first i from 1 that is free (60
    // when 1 to 59 are taken), in the same folder with the same extension.
    static QString trimCandidate(const QString &path, const Exists &exists);
    static QString titleHtml(const QString &baseName);

signals:
    void aboutToClose();

public slots:
    void onStartedPlay();
    void onStoppedPlay();
    void showPlayerControls();
    void hidePlayerControls();
    void toggleFullScreen();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void positionPlayerControls();
    void onPlayStopRequested();
    void saveVideo();
    void saveTrimmedVideo();
    void startShareUpload();
    void setTitle(const QString &path);

    QPointer<MediaPlayer> m_player;
    VideoPlayerControls *m_controls = nullptr;
    QTimer m_hideTimer;
    QString m_videoUrl;
    QLabel *m_titleLabel = nullptr;
    MediaRenderer *m_renderer = nullptr;
    BusySpinner *m_spinner = nullptr;
};
