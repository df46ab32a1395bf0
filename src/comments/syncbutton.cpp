#include "syncbutton.h"

#include "api/baseapi.h"
#include "core/globals.h"
#include "entities/imagedownloader.h"
#include "platform/iconfont/iconfontkit.h"
#include "widgets/pixmaputils.h"
#include "widgets/uimetrics.h"

#include <QTimer>
#include <QTimerEvent>

namespace {

constexpr int syncGlyph = 0xf021;

QSize halfButton()
{
    const int side = roundHalfAway(avatarButtonSize.width() / 2.0);
    return QSize(side, side);
}

} // namespace

SyncButton::SyncButton(QWidget *parent)
    : ClickableLabel(parent)
{
    setBackgroundColor(Qt::transparent);
    setMinimumSize(halfButton());
    ImageDownloader *downloader = Globals::instance().imageDownloader();
    connect(downloader, &ImageDownloader::downloadingStarted, this, &SyncButton::enterAnimation);
    connect(downloader, &ImageDownloader::downloadingFinished, this, &SyncButton::exitAnimation);
    showStaticIcon();
}

void SyncButton::connectApi(BaseAPI *api)
{
    connect(api, &BaseAPI::started, this, &SyncButton::enterAnimation);
    connect(api, &BaseAPI::finished, this, &SyncButton::exitAnimation);
    connect(api, &BaseAPI::error, this, &SyncButton::exitAnimation);
    connect(api, &BaseAPI::authenticationError, this, &SyncButton::exitAnimation);
}

void SyncButton::setEnabledState(bool enabled)
{
    m_enabledState = enabled;
    if (!isAnimating())
        setEnabled(enabled);
}

void SyncButton::showStaticIcon()
{
    const double ratio = devicePixelRatioF();
    const int side = roundHalfAway(roundHalfAway(avatarSize.width() * ratio) * 0.5);
    m_staticPixmap = Globals::instance().awesome()->icon(syncGlyph).pixmap(QSize(side, side));
    setIcon(m_staticPixmap, halfButton());
}

void SyncButton::rotate()
{
    m_angle += 18;
    if (m_angle > 359)
        m_angle = 0;
    const int side = roundHalfAway(avatarSize.width() / 2.5);
    setIcon(PixmapUtils::spinnerFrame(QSize(side, side), m_angle, false, devicePixelRatioF()),
            halfButton());
}

void SyncButton::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_rotationTimer.timerId())
        rotate();
    else
        ClickableLabel::timerEvent(event);
}

void SyncButton::enterAnimation()
{
    if (m_runningSenders.isEmpty()) {
        setEnabled(false);
        m_rotationTimer.start(StepMs, this);
        emit started();
    }
    QObject *from = sender();
    if (from && !m_runningSenders.contains(from))
        connect(from, &QObject::destroyed, this, &SyncButton::forgetSender, Qt::UniqueConnection);
    m_runningSenders.insert(from);
}

void SyncButton::exitAnimation()
{
    removeSender(sender());
}

void SyncButton::forgetSender(QObject *sender)
{
    // Only the address is used: the object is being destroyed.
    if (m_runningSenders.contains(sender))
        removeSender(sender);
}

void SyncButton::removeSender(QObject *sender)
{
    m_runningSenders.remove(sender);
    if (!m_runningSenders.isEmpty())
        return;
    QTimer::singleShot(StopDelayMs, this, [this] {
        if (m_runningSenders.isEmpty())
            stopAnimation();
    });
}

void SyncButton::stopAnimation()
{
    m_runningSenders.clear();
    m_rotationTimer.stop();
    showStaticIcon();
    setEnabled(m_enabledState);
    emit finished();
}
