#include "audioplayercontrolsadv.h"

#include "core/desktopopener.h"
#include "gallery/trimslider.h"
#include "platform/media/mediaplayer.h"
#include "widgets/clickablelabel.h"
#include "widgets/pixmaputils.h"
#include "widgets/uimetrics.h"

#include <QAction>
#include <QBoxLayout>
#include <QDebug>
#include <QFontInfo>
#include <QMouseEvent>
#include <QTimer>

void AudioWaveLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->pos()))
        emit audioFormClicked(qRound(event->localPos().x()));
    QLabel::mouseReleaseEvent(event);
}

AudioPlayerControlsAdv::AudioPlayerControlsAdv(const QColor &foreground, const QColor &background,
                                               QWidget *parent)
    : PlayerControlsBase(parent)
    , m_rightWidget(new QWidget)
    , m_timeLabel(new QLabel)
    , m_durationLabel(new QLabel)
    , m_noteLabel(new QLabel)
    , m_foregroundColor(foreground)
    , m_backgroundColor(background)
    , m_waveLabel(new AudioWaveLabel)
    , m_download(new QAction(tr("Download"), this))
    , m_urlOpener(openInDesktop)
{
    m_rightWidget->setObjectName(QStringLiteral("audioRightWidget"));
    m_rightWidget->setCursor(Qt::PointingHandCursor);
    m_slider->hide();
    connect(m_waveLabel, &AudioWaveLabel::audioFormClicked, this,
            &AudioPlayerControlsAdv::seekToWave);
    connect(m_download, &QAction::triggered, this, &AudioPlayerControlsAdv::download);
    addAction(m_download);
    setupLayout();
}

QString AudioPlayerControlsAdv::lengthText(int durationMs)
{
    return QStringLiteral("%1:%2")
        .arg(durationMs / 60000, 2, 10, QLatin1Char('0'))
        .arg((durationMs % 60000) / 1000, 2, 10, QLatin1Char('0'));
}

void AudioPlayerControlsAdv::setupLayout()
{
    m_playButton->applyDefaultFont(scaledPx(25));
    m_playButton->setTextColor(Qt::black);
    m_playButton->setBackgroundColor(Qt::transparent);
    m_playButton->setHoverBackgroundColor(QColor(236, 236, 236));
    m_playButton->setBorderRadius(1 | 4, scaledPx(3));
    m_playButton->setContentsMargins(scaledPx(10), scaledPx(10), scaledPx(10), scaledPx(10));
    m_rightWidget->setStyleSheet(
        QStringLiteral(".QWidget#audioRightWidget {background-color:rgba(0,0,0,0); }"));

    QFont font = m_timeLabel->font();
    font.setPixelSize(roundHalfAway(0.8 * QFontInfo(font).pixelSize()));
    m_durationLabel->setFont(font);
    m_durationLabel->setStyleSheet(QStringLiteral("color: #999999"));
    m_durationLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_timeLabel->setFont(font);
    m_timeLabel->setStyleSheet(QStringLiteral("color: #999999;"));
    m_timeLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_noteLabel->setFont(font);
    m_noteLabel->setStyleSheet(
        QStringLiteral("color: #999999;font-style: italic;font-weight: normal;"));
    m_noteLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_timeLabel->setMinimumHeight(m_durationLabel->sizeHint().height());
    m_noteLabel->setMinimumHeight(m_durationLabel->sizeHint().height());

    auto *texts = new QHBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(scaledPx(4));
    texts->addWidget(m_durationLabel);
    texts->addWidget(m_timeLabel);
    texts->addWidget(m_noteLabel);

    auto *right = new QVBoxLayout(m_rightWidget);
    right->setContentsMargins(scaledPx(10), 0, scaledPx(10), 0);
    right->setSpacing(0);
    right->addSpacing(scaledPx(4));
    m_waveLabel->setAlignment(Qt::AlignCenter);
    m_waveLabel->setContentsMargins(0, scaledPx(4), 0, scaledPx(4));
    right->addWidget(m_waveLabel, 0, Qt::AlignLeft);
    right->addLayout(texts);
    right->addSpacing(scaledPx(4) / 2);

    auto *panel = new QHBoxLayout(m_controlsWidget);
    panel->setSpacing(0);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(m_playButton);
    panel->addWidget(m_rightWidget);
    showGlyph(PlayGlyph);

    QTimer::singleShot(0, this, [this] {
        m_controlsWidget->setObjectName(QStringLiteral("playerControlsWidget"));
        m_controlsWidget->setStyleSheet(
            QStringLiteral(".QWidget#playerControlsWidget { background-color: %1; border: 1px "
                           "solid %2; border-radius: %3px; } ")
                .arg(m_backgroundColor.name(QColor::HexArgb),
                     QColor(222, 222, 222).name(QColor::HexArgb))
                .arg(scaledPx(3)));
        const int height = sizeHint().height();
        setFixedHeight(height);
        m_playButton->setFixedWidth(height);
    });
    setMinimumWidth(scaledPx(150));
    showPlaying(false);
    takePanel();
    PlayerControlsBase::setupLayout();
}

void AudioPlayerControlsAdv::setData(const QString &url, int durationMs, const QVector<int> &levels)
{
    m_url = url;
    m_levels = levels;
    m_audioDuration = durationMs;
    m_durationLabel->setText(lengthText(durationMs));
    setDuration(durationMs);
}

void AudioPlayerControlsAdv::setPlayer(MediaPlayer *player)
{
    PlayerControlsBase::setPlayer(player);
    connect(player, &MediaPlayer::started, this, [this] { showPlaying(true); });
    connect(player, &MediaPlayer::stopped, this, [this] { showPlaying(false); });
}

void AudioPlayerControlsAdv::showPlaying(bool playing)
{
    m_durationLabel->setVisible(!playing);
    m_timeLabel->setVisible(playing);
}

void AudioPlayerControlsAdv::setIcon(ClickableLabel *button, int glyph)
{
    const QMargins padding = glyph == PlayGlyph ? QMargins(scaledPx(5), 0, 0, 0) : QMargins();
    const QPixmap glyphPixmap = PixmapUtils::iconFontPixmap(
        glyph, scaledPx(25), Qt::white, padding, false, 1.0 / button->devicePixelRatioF());
    button->setPixmap(PixmapUtils::colorizedLogo(glyphPixmap, QSize(scaledPx(45), scaledPx(45)),
                                                 m_foregroundColor));
}

void AudioPlayerControlsAdv::updatePositionText()
{
    updateTexts();
}

void AudioPlayerControlsAdv::updateDurationText()
{
    updateTexts();
}

void AudioPlayerControlsAdv::updateTexts()
{
    m_timeLabel->setText(QStringLiteral("%1/%2").arg(timeText(m_position), timeText(m_duration)));
    if (m_levels.isEmpty())
        return;
    m_played = 0;
    if (m_position > 0)
        m_played = int(m_levels.size() / qMax(1.0, double(m_audioDuration) / m_position));
    const QPixmap wave = PixmapUtils::audioWavePixmap(m_levels, QSize(scaledPx(180), scaledPx(28)),
                                                      m_foregroundColor, m_played);
    m_waveLabel->setPixmap(wave);
    m_waveLabel->setFixedWidth(qRound(wave.width() / wave.devicePixelRatioF()));
}

void AudioPlayerControlsAdv::seekToWave(int x)
{
    const QPixmap wave = m_waveLabel->pixmap(Qt::ReturnByValue);
    if (wave.isNull())
        return;
    const double width = wave.width() / wave.devicePixelRatioF();
    const qint64 target = qMin<qint64>(qint64(x / width * m_audioDuration), m_audioDuration);
    setPosition(target);
    emit currentPositionChanged(m_position);
}

void AudioPlayerControlsAdv::download()
{
    const QUrl url(m_url);
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        qWarning() << "AudioPlayerControlsAdv: not opening a voice message address of scheme"
                   << scheme;
        return;
    }
    m_urlOpener(url);
}
