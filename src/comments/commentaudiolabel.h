#pragma once

#include "commentplayer.h"

#include <QFrame>
#include <QString>

class AudioPlayerControlsAdv;
class BusySpinner;
class CommentFile;
class MediaPlayer;

// One voice message of the comment list: the voice-message bar (play
// button, wave form, times) over a player made on the first play or seek.
// The file is fetched to a local copy first (MediaFetch); a spinner turns
// over the label until the player has started. Starting or resuming
// announces the attachment's id with startedPlaying(); another id arriving
// in onOtherStartedPlaying() pauses this one. A message that cannot be
// fetched or played stops the spinner and goes back to idle.
class CommentAudioLabel : public QFrame
{
    Q_OBJECT

public:
    explicit CommentAudioLabel(QWidget *parent = nullptr);

    // The bar's size within the label's own limits (its fixed height is the
    // bar's hint plus a margin, its width at least the minimum), so that the
    // list sizes the row to what the label really takes.
    QSize sizeHint() const override;

    // A player made before keeps the file it was made with.
    void setAttachment(const CommentFile *file);
    // What makes the player on the first play; empty: the real one.
    void setPlayerFactory(CommentPlayerFactory factory) { m_playerFactory = std::move(factory); }

    AudioPlayerControlsAdv *controls() const { return m_controls; }
    MediaPlayer *player() const { return m_player; }
    BusySpinner *spinner() const { return m_spinner; }
    QString fileUrl() const { return m_fileUrl; }
    qint64 dataId() const { return m_dataId; }
    qint64 requestedPosition() const { return m_requestedPosition; }

signals:
    void startedPlaying(qlonglong dataId);

public slots:
    void onOtherStartedPlaying(qlonglong otherDataId);
    void onPlayPauseButton();
    void onStartedPlay();
    void onStoppedPlay();
    void onCurrentPositionChanged(qlonglong position);

private:
    void createPlayer();
    // Plays from a stop: fetches the file first when the player has none.
    void startPlayback();
    void onFailure(const QString &reason);
    void showSpinner();
    void hideSpinner();

    AudioPlayerControlsAdv *m_controls;
    CommentPlayerFactory m_playerFactory;
    MediaPlayer *m_player = nullptr;
    QString m_fileUrl;
    // The address the player was made for.
    QString m_playerUrl;
    BusySpinner *m_spinner = nullptr;
    qint64 m_requestedPosition = 0;
    qint64 m_dataId = 0;
};
