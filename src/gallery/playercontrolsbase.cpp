#include "playercontrolsbase.h"

#include "gallery/trimslider.h"
#include "platform/media/mediaplayer.h"
#include "widgets/clickablelabel.h"

#include <QVBoxLayout>

PlayerControlsBase::PlayerControlsBase(QWidget *parent)
    : QWidget(parent)
    , m_controlsWidget(new QWidget)
    , m_playButton(new ClickableLabel)
    , m_slider(new TrimSlider(Qt::Horizontal))
{
    m_controlsWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_slider, &TrimSlider::trimmed, this, &PlayerControlsBase::trimmed);
}

PlayerControlsBase::~PlayerControlsBase()
{
    // What no layout took has no parent.
    if (!m_playButton->parent())
        delete m_playButton;
    if (!m_slider->parent())
        delete m_slider;
    if (!m_controlsWidget->parent())
        delete m_controlsWidget;
}

void PlayerControlsBase::takePanel()
{
    auto *own = new QVBoxLayout(this);
    own->setContentsMargins(0, 0, 0, 0);
    own->addWidget(m_controlsWidget);
}

void PlayerControlsBase::setPlayer(MediaPlayer *player)
{
    connect(player, &MediaPlayer::positionChanged, this, &PlayerControlsBase::setPosition);
    connect(player, &MediaPlayer::started, this, &PlayerControlsBase::onStarted);
    connect(player, &MediaPlayer::paused, this, &PlayerControlsBase::setPaused);
    connect(player, &MediaPlayer::stoppedAt, this, &PlayerControlsBase::onStoppedAt);
    connect(player, &MediaPlayer::durationChanged, this, &PlayerControlsBase::setDuration);
    connect(this, &PlayerControlsBase::currentPositionChanged, player, &MediaPlayer::setPosition);
    connect(m_slider, &TrimSlider::pause, player, &MediaPlayer::pause, Qt::DirectConnection);
    connect(m_slider, &TrimSlider::trimmedRange, player, &MediaPlayer::setTimeRange,
            Qt::DirectConnection);
    connect(player, &MediaPlayer::stateChanged, m_slider, &TrimSlider::updateTrimPos,
            Qt::DirectConnection);
    connect(m_slider, &TrimSlider::play, player, &MediaPlayer::play, Qt::DirectConnection);
    player->setSeekType(MediaPlayer::AccurateSeek);
}

QString PlayerControlsBase::timeText(qint64 ms) const
{
    const qint64 s = qMin(ms, m_duration) / 1000;
    QString text;
    if (s > 3599 || m_timeMode == 2)
        text = QString::number(s / 3600) + QLatin1Char(':');
    bool minutes = false;
    if (!text.isEmpty() || s % 3600 > 59 || m_timeMode == 1) {
        text += QStringLiteral("%1:").arg((s % 3600) / 60, 2, 10, QLatin1Char('0'));
        minutes = true;
    }
    text += minutes ? QStringLiteral("%1").arg(s % 60, 2, 10, QLatin1Char('0'))
                    : QString::number(s % 60);
    return text;
}

void PlayerControlsBase::setDuration(qlonglong duration)
{
    if (duration == 0)
        return;
    m_duration = duration;
    m_slider->setMaximum(int(qMin<qlonglong>(duration, std::numeric_limits<int>::max())));
    m_timeMode = duration / 1000 > 3599 ? 2 : 1;
    updateDurationText();
}

void PlayerControlsBase::setPosition(qlonglong pos)
{
    if (pos == m_position)
        return;
    if (pos > m_duration)
        setDuration(pos);
    m_position = pos;
    m_slider->setValueTrim(int(qMin<qlonglong>(pos, std::numeric_limits<int>::max())));
    updatePositionText();
}

void PlayerControlsBase::onStoppedAt(qlonglong)
{
    setPaused(true);
}

void PlayerControlsBase::onStarted()
{
    showGlyph(PauseGlyph);
}

void PlayerControlsBase::setPaused(bool on)
{
    showGlyph(on ? PlayGlyph : PauseGlyph);
}

void PlayerControlsBase::showGlyph(int glyph)
{
    m_glyph = glyph;
    setIcon(m_playButton, glyph);
}

void PlayerControlsBase::enableTrimmed()
{
    m_slider->initTrimSlider();
}

void PlayerControlsBase::resetTrim()
{
    m_slider->resetTrim();
}

void PlayerControlsBase::sliderMoved(int pos)
{
    m_position = pos;
    emit currentPositionChanged(pos);
}

void PlayerControlsBase::setupLayout()
{
    m_position = 0;
    m_duration = 0;
    updatePositionText();
    updateDurationText();
    m_slider->setMinimum(0);
    m_slider->setMaximum(0);
    connect(m_playButton, &ClickableLabel::clicked, this, &PlayerControlsBase::playStopRequested);
    connect(m_slider, &QAbstractSlider::sliderMoved, this, &PlayerControlsBase::sliderMoved);
}
