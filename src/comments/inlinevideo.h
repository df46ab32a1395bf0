#pragma once

#include "commentplayer.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class BusySpinner;
class CommentImageLabel;
class DisplayVideo;
class MediaPlayer;
class MediaRenderer;
class QLabel;
class VideoPlayerControls;

// A video that plays inside a picture label (the comment list's video label
// and the editor's preview): the play icon and a busy overlay in the
// label's layout, and from the first play a player, a picture and a compact
// control bar with a full-screen button. The file is fetched to a local
// copy first (MediaFetch). The bar hides when the cursor is outside it at a
// tick of the hide timer, which runs only while the bar shows. A full-screen
// viewer plays the same player; when the label goes first, the viewer lets
// go of the player before it.
class InlineVideo : public QObject
{
    Q_OBJECT

public:
    InlineVideo(CommentImageLabel *host, QBoxLayout::Direction direction, int hideIntervalMs);
    ~InlineVideo() override;

    // The address of the video; a player made before keeps its file.
    void setFileUrl(const QString &url) { m_fileUrl = url; }
    QString fileUrl() const { return m_fileUrl; }
    // What makes the player on the first play; empty: the real one.
    void setPlayerFactory(CommentPlayerFactory factory) { m_playerFactory = std::move(factory); }
    // The play icon at that side (the shared icon cache).
    void setPlayIconSide(int side);

    // A click: plays, or toggles the pause of a playing video.
    void startPlay();
    void stopPlay();
    // Opens a full-screen viewer over the player (nothing before the first
    // play); its "Save Video" proposes saveName.
    DisplayVideo *displayFullScreen(qint64 authorId, const QDateTime &created,
                                    const QString &saveName);
    void showPlayerControls();
    void hidePlayerControls();
    // The bar m(5) above the bottom, inset by a tenth of the width on each
    // side unless that leaves it narrower than its minimum width.
    void placePlayerControls();
    static QRect controlsGeometry(const QSize &host, int barHeight, int barMinimumWidth);

    bool needsPlayer() const { return m_needsPlayer; }
    MediaPlayer *player() const { return m_player; }
    MediaRenderer *renderer() const { return m_renderer; }
    VideoPlayerControls *controls() const { return m_controls; }
    QLabel *playIcon() const { return m_playIcon; }
    QLabel *busyOverlay() const { return m_busyOverlay; }
    BusySpinner *spinner() const { return m_spinner; }
    QTimer *hideTimer() { return &m_hideTimer; }

signals:
    // The bar's full-screen button was clicked.
    void fullScreenRequested();

private:
    void createPlayer();
    // Plays from a stop, fetching the file first when the player has none.
    void load();
    void onStartedPlay();
    void onStoppedPlay();
    void onError(const QString &message);
    void showBusy();
    void hideBusy();

    CommentImageLabel *m_host;
    QBoxLayout *m_layout;
    bool m_needsPlayer = true;
    CommentPlayerFactory m_playerFactory;
    VideoPlayerControls *m_controls = nullptr;
    MediaPlayer *m_player = nullptr;
    MediaRenderer *m_renderer = nullptr;
    QLabel *m_playIcon;
    QLabel *m_busyOverlay;
    QString m_fileUrl;
    QString m_playerUrl;
    QTimer m_hideTimer;
    BusySpinner *m_spinner = nullptr;
    QList<QPointer<DisplayVideo>> m_viewers;
};
