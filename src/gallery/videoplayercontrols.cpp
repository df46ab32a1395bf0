#include "videoplayercontrols.h"

#include "core/globals.h"
#include "gallery/trimslider.h"
#include "platform/iconfont/iconfontkit.h"
#include "platform/media/mediaplayer.h"
#include "widgets/clickablelabel.h"
#include "widgets/uimetrics.h"

#include <QBoxLayout>
#include <QCursor>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QTimer>

namespace {

const QString kPanelName = QStringLiteral("playerControlsWidget");

QString panelStyle(const QString &border, int radius)
{
    return QStringLiteral(".QWidget#playerControlsWidget { background-color: #a0202020; "
                          "border: %1; border-radius: %2px; } QWidget { color: #f0f0f0; }")
        .arg(border)
        .arg(radius);
}

void styleRoundButton(ClickableLabel *button)
{
    button->setBackgroundColor(Qt::transparent);
    button->setHoverBackgroundColor(QColor(160, 160, 160, 160));
}

} // namespace

VideoPlayerControls::VideoPlayerControls(QWidget *parent, bool full)
    : PlayerControlsBase(parent)
    , m_positionLabel(new QLabel)
    , m_durationLabel(new QLabel)
    , m_full(full)
{
    if (m_full) {
        m_shareButton = new ClickableLabel(this);
        connect(m_shareButton, &ClickableLabel::clicked, this,
                &VideoPlayerControls::onShareClicked);
        connect(this, &PlayerControlsBase::trimmed, this, [this](bool isTrimmed) {
            m_trimmedState = isTrimmed;
            if (m_shareButton->isEnabled())
                m_shareButton->setText(isTrimmed ? tr("Trim") : shareText());
        });
    } else {
        m_fullScreenButton = new ClickableLabel;
        connect(m_fullScreenButton, &ClickableLabel::clicked, this,
                &VideoPlayerControls::fullScreenRequested);
    }
    setupLayout();
}

QString VideoPlayerControls::shareText()
{
    return QString(QChar(ShareGlyph)) + tr(" Share");
}

void VideoPlayerControls::setupLayout()
{
    if (m_full)
        layOutFull();
    else
        layOutCompact();
    setMinimumWidth(scaledPx(150));
    styleRoundButton(m_playButton);
    showGlyph(PlayGlyph);
    if (m_fullScreenButton) {
        styleRoundButton(m_fullScreenButton);
        setIcon(m_fullScreenButton, FullScreenGlyph);
    }
    QFont font = m_durationLabel->font();
    font.setPixelSize(roundHalfAway(0.75 * QFontInfo(font).pixelSize()));
    m_durationLabel->setFont(font);
    m_positionLabel->setFont(font);
    takePanel();
    PlayerControlsBase::setupLayout();
}

void VideoPlayerControls::layOutFull()
{
    auto *panel = new QHBoxLayout(m_controlsWidget);
    panel->setSpacing(scaledPx(7));
    panel->setContentsMargins(scaledPx(15), scaledPx(7), scaledPx(15), scaledPx(7));
    panel->addWidget(m_playButton);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_slider, 1, Qt::AlignVCenter);
    row->addSpacing(scaledPx(10));
    row->addWidget(m_positionLabel);
    row->addSpacing(scaledPx(5));
    row->addWidget(new QLabel(QStringLiteral("/")));
    row->addSpacing(scaledPx(5));
    row->addWidget(m_durationLabel);
    row->addSpacing(scaledPx(5));
    panel->addLayout(row);
    m_shareButton->setEnabled(false);
    m_shareButton->hide();
    panel->addWidget(m_shareButton);

    QTimer::singleShot(0, this, [this] {
        m_controlsWidget->setObjectName(kPanelName);
        m_controlsWidget->setStyleSheet(
            panelStyle(QStringLiteral("0px solid transparent"), scaledPx(10)));
        setFixedHeight(sizeHint().height());
    });
}

void VideoPlayerControls::layOutCompact()
{
    auto *panel = new QHBoxLayout(m_controlsWidget);
    panel->setSpacing(scaledPx(7));
    panel->setContentsMargins(0, 0, 0, 0);
    auto *left = new QVBoxLayout;
    left->addStretch();
    left->addWidget(m_playButton);
    left->addStretch();
    panel->addLayout(left);
    auto *middle = new QVBoxLayout;
    middle->setSpacing(0);
    middle->addSpacing(scaledPx(7));
    auto *times = new QHBoxLayout;
    times->addWidget(m_positionLabel);
    times->addStretch();
    times->addWidget(m_durationLabel);
    middle->addLayout(times);
    middle->addSpacing(scaledPx(7));
    middle->addWidget(m_slider);
    middle->addSpacing(scaledPx(7) + scaledPx(2));
    panel->addLayout(middle);
    auto *right = new QVBoxLayout;
    right->addStretch();
    right->addWidget(m_fullScreenButton);
    right->addStretch();
    panel->addLayout(right);

    QTimer::singleShot(0, this, [this, panel] {
        const int side = m_controlsWidget->sizeHint().height() / 2 - scaledPx(7);
        m_controlsWidget->setObjectName(kPanelName);
        m_controlsWidget->setStyleSheet(panelStyle(QStringLiteral("1px solid grey"), scaledPx(3)));
        const QMargins margins = panel->contentsMargins();
        panel->setContentsMargins(side, margins.top(), side, margins.bottom());
        setFixedHeight(sizeHint().height());
    });
}

void VideoPlayerControls::setPlayer(MediaPlayer *player)
{
    connect(this, &PlayerControlsBase::playStopRequested, player, &MediaPlayer::togglePause);
    PlayerControlsBase::setPlayer(player);
}

void VideoPlayerControls::setIcon(ClickableLabel *button, int glyph)
{
    const QVariantMap options {{QStringLiteral("color"), QColor(Qt::white)}};
    const QPixmap pixmap = Globals::instance()
                               .awesome()
                               ->icon(glyph, options)
                               .pixmap(scaledPx(30), scaledPx(30), QIcon::Normal, QIcon::Off);
    const int side = roundHalfAway(1.5 * scaledPx(30));
    button->setIcon(pixmap, QSize(side, side));
}

void VideoPlayerControls::updatePositionText()
{
    m_positionLabel->setText(timeText(m_position));
}

void VideoPlayerControls::updateDurationText()
{
    if (m_duration == 0) {
        m_durationLabel->setText(QStringLiteral("--:--"));
        return;
    }
    const QString text = timeText(m_duration);
    m_durationLabel->setText(text);
    if (m_full)
        m_positionLabel->setMinimumWidth(
            QFontMetrics(m_durationLabel->font()).horizontalAdvance(text) + 2);
}

void VideoPlayerControls::enableShare()
{
    if (!m_full || m_shareButton->isEnabled() || !m_shareButton->isHidden())
        return;
    QFont font = m_shareButton->font();
    font.setFamily(QStringLiteral("Fontello"));
    m_shareButton->setFont(font);
    m_shareButton->setText(m_trimmedState ? tr("Trim") : shareText());
    m_shareButton->setHoverTextColor(Qt::white);
    m_shareButton->setHoverBackgroundColor(Qt::darkGray);
    m_shareButton->setBackgroundColor(Qt::transparent);
    m_shareButton->setTextColor(Qt::gray);
    m_shareButton->setRadius(scaledPx(3));
    setFixedWidth(width() + scaledPx(100));
    const int h = int(sizeHint().height() / 2.5);
    const int t = h / 3;
    font.setPixelSize(qMax(1, h - t));
    m_shareButton->setFont(font);
    m_shareButton->setContentsMargins(t / 2, t / 2, t / 2, t / 2);
    m_shareButton->setFixedSize(m_shareButton->sizeHint().width() + scaledPx(10), 2 * (t / 2) + h);
    m_shareButton->setEnabled(true);
    m_shareButton->show();
}

void VideoPlayerControls::onShareClicked()
{
    if (!m_trimmedState) {
        emit shareVideo();
        return;
    }
    m_slider->emitTrimmedRange();
    emit trimVideo();
}

bool VideoPlayerControls::isCursorOutside() const
{
    return !m_controlsWidget->rect().contains(m_controlsWidget->mapFromGlobal(QCursor::pos()));
}
