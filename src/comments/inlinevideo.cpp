#include "inlinevideo.h"

#include "commentimagelabel.h"
#include "gallery/displayvideo.h"
#include "gallery/videoplayercontrols.h"
#include "mediafetch.h"
#include "platform/media/mediaplayer.h"
#include "platform/media/mediarenderer.h"
#include "platform/widgets/busyspinner.h"
#include "widgets/pixmaputils.h"
#include "widgets/uimetrics.h"

#include <QDebug>
#include <QLabel>

InlineVideo::InlineVideo(CommentImageLabel *host, QBoxLayout::Direction direction,
                         int hideIntervalMs)
    : QObject(host)
    , m_host(host)
    , m_layout(new QBoxLayout(direction, host))
    , m_playIcon(new QLabel(host))
    , m_busyOverlay(new QLabel(host))
{
    setPlayIconSide(qMin(scaledPx(100), qMin(host->width() / 2, host->height() / 2)));
    m_playIcon->setAlignment(Qt::AlignCenter);
    m_playIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_playIcon->setAttribute(Qt::WA_TranslucentBackground);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(m_playIcon);
    m_layout->addWidget(m_busyOverlay);
    m_busyOverlay->setStyleSheet(
        QStringLiteral("background-color: #a0202020; border-radius: %1px;").arg(scaledPx(3)));
    m_busyOverlay->hide();
    m_hideTimer.setInterval(hideIntervalMs);
    connect(&m_hideTimer, &QTimer::timeout, this, &InlineVideo::hidePlayerControls);
}

InlineVideo::~InlineVideo()
{
    // A viewer still open lets go of the player before the player goes.
    for (const QPointer<DisplayVideo> &viewer : qAsConst(m_viewers)) {
        if (viewer)
            viewer->releasePlayerAndDelete();
    }
    if (m_player)
        m_player->stop();
}

void InlineVideo::setPlayIconSide(int side)
{
    m_playIcon->setPixmap(PixmapUtils::svgIcon(QStringLiteral(":/assets/images/playIcon.svg"),
                                               QSize(side, side), false,
                                               m_host->devicePixelRatioF()));
}

void InlineVideo::createPlayer()
{
    m_needsPlayer = false;
    m_renderer = new MediaRenderer;
    m_renderer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_renderer->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_renderer->setBackgroundColor(Qt::transparent);
    m_renderer->hide();
    m_layout->addWidget(m_renderer);
    if (!m_player)
        m_player = createCommentPlayer(m_playerFactory, m_host);
    m_playerUrl = m_fileUrl;
    m_player->setRenderer(m_renderer);
    m_player->setNotifyInterval(50);
    m_player->setSeekType(MediaPlayer::AccurateSeek);
    m_controls = new VideoPlayerControls(m_host, false);
    m_controls->setPlayer(m_player);
    m_controls->resize(m_controls->sizeHint());
    m_controls->hide();
    connect(m_controls, &VideoPlayerControls::fullScreenRequested, this,
            &InlineVideo::fullScreenRequested);
    connect(m_player, &MediaPlayer::started, this, &InlineVideo::onStartedPlay);
    connect(m_player, &MediaPlayer::stopped, this, &InlineVideo::onStoppedPlay);
    connect(m_player, &MediaPlayer::error, this, &InlineVideo::onError);
    connect(m_player, &MediaPlayer::paused, this, [this] { m_player->setRepeat(0); });
    connect(m_player, &MediaPlayer::stopped, this, [this] { m_player->setRepeat(0); });
    // The bar's play button restarts a stopped video; on a playing one it
    // toggles the pause (the bar's own connection).
    connect(m_controls, &PlayerControlsBase::playStopRequested, this, [this] {
        if (!m_player->isPlaying() && m_player->state() == PlayerState::Stopped) {
            showBusy();
            load();
        }
    });
}

void InlineVideo::load()
{
    MediaFetch::instance().play(m_player, m_playerUrl,
                                [this](const QString &error) { onError(error); });
}

void InlineVideo::startPlay()
{
    if (m_needsPlayer)
        createPlayer();
    m_player->setRepeat(0);
    if (m_player->isPlaying()) {
        m_player->pause(!m_player->isPaused());
        return;
    }
    showBusy();
    load();
}

void InlineVideo::stopPlay()
{
    if (m_player)
        m_player->stop();
}

void InlineVideo::showBusy()
{
    if (!m_spinner) {
        m_spinner = new BusySpinner(m_busyOverlay, true, true);
        m_spinner->setColor(Qt::white);
    }
    m_playIcon->hide();
    m_busyOverlay->show();
    m_spinner->start();
}

void InlineVideo::hideBusy()
{
    if (m_spinner)
        m_spinner->stop();
    m_busyOverlay->hide();
}

void InlineVideo::onStartedPlay()
{
    m_playIcon->hide();
    hideBusy();
    m_renderer->show();
    placePlayerControls();
    showPlayerControls();
}

void InlineVideo::onStoppedPlay()
{
    m_renderer->hide();
    m_controls->hide();
    m_hideTimer.stop();
    hideBusy();
    m_playIcon->show();
}

void InlineVideo::onError(const QString &message)
{
    qWarning().noquote() << "CommentVideoLabel QtAV error" << message;
    stopPlay();
    // A file that never started leaves the player stopped without a
    // stopped(): the thumbnail comes back here.
    if (!m_player->isPlaying())
        onStoppedPlay();
}

void InlineVideo::showPlayerControls()
{
    if (!m_controls)
        return;
    m_controls->show();
    m_controls->raise();
    m_hideTimer.start();
}

void InlineVideo::hidePlayerControls()
{
    if (m_controls && m_controls->isCursorOutside()) {
        m_controls->hide();
        m_hideTimer.stop();
    }
}

QRect InlineVideo::controlsGeometry(const QSize &host, int barHeight, int barMinimumWidth)
{
    const int width = host.width();
    int inset = width / 10;
    if (width - 2 * inset < barMinimumWidth)
        inset = (width - barMinimumWidth) / 2;
    return QRect(inset, host.height() - scaledPx(5) - barHeight, width - 2 * inset, barHeight);
}

void InlineVideo::placePlayerControls()
{
    if (m_controls)
        m_controls->setGeometry(
            controlsGeometry(m_host->size(), m_controls->height(), m_controls->minimumWidth()));
}

DisplayVideo *InlineVideo::displayFullScreen(qint64 authorId, const QDateTime &created,
                                             const QString &saveName)
{
    if (!m_player)
        return nullptr;
    auto *viewer = new DisplayVideo(m_player, authorId, created, nullptr, true, true);
    viewer->setVideoUrl(saveName);
    connect(viewer, &DisplayVideo::aboutToClose, this, [this] {
        if (m_player)
            m_player->setRenderer(m_renderer);
    });
    m_viewers.removeAll(nullptr);
    m_viewers.append(viewer);
    viewer->show();
    return viewer;
}
