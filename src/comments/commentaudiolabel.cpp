#include "commentaudiolabel.h"

#include "entities/commentfile.h"
#include "gallery/audioplayercontrolsadv.h"
#include "mediafetch.h"
#include "platform/media/mediaplayer.h"
#include "platform/widgets/busyspinner.h"
#include "widgets/uimetrics.h"

#include <QDebug>
#include <QHBoxLayout>

CommentAudioLabel::CommentAudioLabel(QWidget *parent)
    : QFrame(parent)
{
    setMaximumWidth(scaledPx(330));
    setMinimumWidth(scaledPx(290));
    m_controls = new AudioPlayerControlsAdv(Qt::black, QColor(0xf8, 0xf8, 0xf8), this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_controls);
    connect(m_controls, &PlayerControlsBase::playStopRequested, this,
            &CommentAudioLabel::onPlayPauseButton);
    connect(m_controls, &PlayerControlsBase::currentPositionChanged, this,
            &CommentAudioLabel::onCurrentPositionChanged);
    const int height = m_controls->sizeHint().height() + scaledPx(2);
    setFixedHeight(height);
    setMinimumHeight(height);
}

QSize CommentAudioLabel::sizeHint() const
{
    return QFrame::sizeHint().expandedTo(minimumSize()).boundedTo(maximumSize());
}

void CommentAudioLabel::setAttachment(const CommentFile *file)
{
    m_fileUrl = file->fileUrl();
    m_dataId = qint64(file->id());
    m_controls->setData(m_fileUrl, file->duration(), file->audioWaveForm());
}

void CommentAudioLabel::createPlayer()
{
    m_player = createCommentPlayer(m_playerFactory, this);
    m_playerUrl = m_fileUrl;
    m_player->setNotifyInterval(100);
    m_player->setSeekType(MediaPlayer::AccurateSeek);
    m_controls->setPlayer(m_player);
    connect(m_player, &MediaPlayer::started, this, &CommentAudioLabel::onStartedPlay);
    connect(m_player, &MediaPlayer::stopped, this, &CommentAudioLabel::onStoppedPlay);
    connect(m_player, &MediaPlayer::error, this, &CommentAudioLabel::onFailure);
}

void CommentAudioLabel::startPlayback()
{
    showSpinner();
    MediaFetch::instance().play(m_player, m_playerUrl,
                                [this](const QString &error) { onFailure(error); });
}

void CommentAudioLabel::onFailure(const QString &reason)
{
    qWarning().noquote() << "CommentAudioLabel: the voice message" << m_dataId
                         << "cannot be played:" << reason;
    hideSpinner();
    if (m_player)
        m_player->stop();
}

void CommentAudioLabel::showSpinner()
{
    if (!m_spinner) {
        m_spinner = new BusySpinner(this, true, true);
        m_spinner->setInnerRadius(scaledPx(7));
        m_spinner->setLineLength(scaledPx(7));
        m_spinner->setLineWidth(scaledPx(1));
    }
    m_spinner->start();
}

void CommentAudioLabel::hideSpinner()
{
    if (m_spinner)
        m_spinner->stop();
}

void CommentAudioLabel::onPlayPauseButton()
{
    if (!m_player)
        createPlayer();
    if (m_player->isPlaying()) {
        if (m_player->isPaused())
            emit startedPlaying(m_dataId);
        m_player->togglePause();
        return;
    }
    startPlayback();
    emit startedPlaying(m_dataId);
}

void CommentAudioLabel::onCurrentPositionChanged(qlonglong position)
{
    m_requestedPosition = position;
    if (!m_player) {
        createPlayer();
    } else if (m_player->isPlaying()) {
        if (m_player->isPaused()) {
            m_player->pause(false);
            emit startedPlaying(m_dataId);
        }
        return;
    }
    startPlayback();
    emit startedPlaying(m_dataId);
}

void CommentAudioLabel::onStartedPlay()
{
    m_player->setPosition(m_requestedPosition);
    hideSpinner();
}

void CommentAudioLabel::onStoppedPlay()
{ }

void CommentAudioLabel::onOtherStartedPlaying(qlonglong otherDataId)
{
    if (otherDataId != m_dataId && m_player && m_player->isPlaying())
        m_player->pause(true);
}
