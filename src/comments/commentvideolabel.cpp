#include "commentvideolabel.h"

#include "comments/roundedmasktable.h"
#include "gallery/displayvideo.h"
#include "gallery/videoplayercontrols.h"
#include "inlinevideo.h"
#include "platform/media/mediaplayer.h"
#include "widgets/uimetrics.h"

#include <QDebug>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QPainter>

CommentVideoLabel::CommentVideoLabel(const QString &fileUrl, qint64 authorId,
                                     const QDateTime &created, QWidget *parent)
    : CommentVideoLabel(parent)
{
    setVideo(fileUrl, authorId, created);
}

CommentVideoLabel::CommentVideoLabel(QWidget *parent)
    : CommentImageLabel(parent)
    , m_durationLabel(new QLabel)
{
    // Made here, not in the list above: its layout and children send events
    // to event() while it is being made.
    m_video = new InlineVideo(this, QBoxLayout::LeftToRight, 3000);
    connect(this, &CommentImageLabel::clicked, this, &CommentVideoLabel::startPlay);
    connect(m_video, &InlineVideo::fullScreenRequested, this,
            &CommentVideoLabel::displayFullScreen);
    setMouseTracking(true);
    m_durationLabel->hide();
    QFont font = this->font();
    const int base = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    const int reduced = base - scaledPx(2);
    font.setPixelSize(reduced > 0 ? reduced : base);
    m_durationLabel->setFont(font);
    m_durationLabel->setStyleSheet(QStringLiteral(
        "color: #ffffff; background-color: rgba(255,0,0,0%);margin: -1px 2px -1px 2px;"));
}

CommentVideoLabel::~CommentVideoLabel()
{
    m_durationLabel->deleteLater();
}

void CommentVideoLabel::setPlayerFactory(CommentPlayerFactory factory)
{
    m_video->setPlayerFactory(std::move(factory));
}

void CommentVideoLabel::setVideo(const QString &fileUrl, qint64 authorId, const QDateTime &created)
{
    m_video->setFileUrl(fileUrl);
    m_authorId = authorId;
    m_created = created;
}

QString CommentVideoLabel::fileUrl() const
{
    return m_video->fileUrl();
}

void CommentVideoLabel::setDurationText(const QString &text)
{
    m_durationText = text;
    m_durationLabel->setText(text);
    m_durationLabel->setFixedSize(m_durationLabel->sizeHint());
}

void CommentVideoLabel::setRoundedCorners(int corners)
{
    m_roundedCorners = corners;
    m_maskRect = QRect();
}

void CommentVideoLabel::setPlayIconSize(int size)
{
    m_video->setPlayIconSide(size);
}

void CommentVideoLabel::startPlay()
{
    m_video->startPlay();
}

void CommentVideoLabel::repeatPlay()
{ }

void CommentVideoLabel::stopPlay()
{
    m_video->stopPlay();
}

void CommentVideoLabel::showPlayerControls()
{
    m_video->showPlayerControls();
}

void CommentVideoLabel::hidePlayerControls()
{
    m_video->hidePlayerControls();
}

DisplayVideo *CommentVideoLabel::displayFullScreen()
{
    QPointer<DisplayVideo> viewer = m_video->displayFullScreen(m_authorId, m_created, m_fileName);
    if (!viewer)
        return nullptr;
    connect(
        this, &CommentVideoLabel::resetOnUpdate, viewer,
        [this, viewer] {
            qDebug() << "CommentVideoLabel::resetOnUpdate";
            MediaPlayer *player = m_video->player();
            player->stop();
            player->setRepeat(0);
            player->setTimeRange(0, MediaPlayer::WholeFile);
            player->setRenderer(m_video->renderer());
            if (viewer)
                viewer->releasePlayerAndDelete();
        },
        Qt::DirectConnection);
    return viewer;
}

bool CommentVideoLabel::event(QEvent *event)
{
    if (m_video && !m_video->controls()) {
        if (event->type() == QEvent::Enter) {
            m_hovered = true;
            update();
        } else if (event->type() == QEvent::Leave) {
            m_hovered = false;
            update();
        }
    }
    return CommentImageLabel::event(event);
}

void CommentVideoLabel::mouseMoveEvent(QMouseEvent *event)
{
    QLabel::mouseMoveEvent(event);
    m_video->showPlayerControls();
}

void CommentVideoLabel::resizeEvent(QResizeEvent *event)
{
    CommentImageLabel::resizeEvent(event);
    layout()->invalidate();
    m_video->placePlayerControls();
    // Made here rather than on the first paint, which then only draws.
    updateMask();
}

QRect CommentVideoLabel::badgeRect(const QRect &label) const
{
    const QSize size = m_durationLabel->sizeHint();
    return QRect(QPoint(label.left() + 8, int(label.top() + size.height() * 0.5)), size);
}

void CommentVideoLabel::updateMask()
{
    const QRect r = rect();
    if (r == m_maskRect || m_roundedCorners == 0)
        return;
    m_maskRect = r;
    setMask(m_masks ? m_masks->mask(r.size(), m_roundedCorners)
                    : RoundedMaskTable::build(r.size(), m_roundedCorners));
}

void CommentVideoLabel::paintEvent(QPaintEvent *)
{
    updateMask();
    const QRect r = rect();
    QPainter painter(this);
    const QPixmap thumbnail = pixmap(Qt::ReturnByValue);
    if (!thumbnail.isNull())
        painter.drawPixmap(r.topLeft(), thumbnail);
    if (!m_hovered)
        return;
    // The duration badge, made in an image of its own and drawn over the
    // thumbnail: rendered straight onto this widget's painter, the duration
    // text lands at the label's offset in the window and is clipped away.
    const QRect badge = badgeRect(r);
    const qreal ratio = devicePixelRatioF();
    QImage overlay((QSizeF(badge.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    overlay.setDevicePixelRatio(ratio);
    overlay.fill(Qt::transparent);
    {
        QPainter badgePainter(&overlay);
        badgePainter.setRenderHint(QPainter::Antialiasing);
        const QColor grey(150, 150, 150);
        badgePainter.setPen(grey);
        badgePainter.setBrush(grey);
        badgePainter.drawRoundedRect(QRect(QPoint(0, 0), badge.size()), scaledPx(3), scaledPx(3));
        m_durationLabel->render(&badgePainter, QPoint(0, 0), QRegion(),
                                QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    painter.drawImage(badge.topLeft(), overlay);
}
