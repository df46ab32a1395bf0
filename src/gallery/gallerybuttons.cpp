#include "gallerybuttons.h"

#include "core/globals.h"
#include "core/globals_tables.h"
#include "gallery/cachethumbnails.h"
#include "gallery/restylebudget.h"
#include "gallery/thumbnailnotifier.h"
#include "gallery/thumbnailrenderpool.h"
#include "gallery/tilebackgrounds.h"
#include "widgets/uimetrics.h"

#include <QApplication>
#include <QBitmap>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>

#include <algorithm>

namespace {

QFont fontello(int pixelSize)
{
    QFont font(QStringLiteral("Fontello"));
    font.setPixelSize(qMax(1, pixelSize));
    return font;
}

// Whether every pixel of picture is fully transparent.
bool isTransparent(const QPixmap &picture)
{
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        if (!std::all_of(line, line + image.width(), [](QRgb pixel) { return qAlpha(pixel) == 0; }))
            return false;
    }
    return true;
}

constexpr ushort kClose = 0xE850;
constexpr ushort kUnchecked = 0xF096;
constexpr ushort kChecked = 0xE80F;

} // namespace

// --- ImageButton -------------------------------------------------------------

ImageButton::ImageButton(QWidget *parent)
    : ClickableLabel(parent)
    , m_closeLabel(new ClickableLabel(this))
{
    m_closeLabel->setFont(fontello(int(0.5 * px14)));
    m_closeLabel->setText(QString(QChar(kClose)));
    m_closeLabel->setAlignment(Qt::AlignCenter);
    const int side = qRound(px2 + 1.4 * px14);
    m_closeLabel->setFixedSize(side, side);
    m_closeLabel->setHoverTextColor(Qt::white);
    m_closeLabel->setHoverBackgroundColor(GalleryColors::accent());
    m_closeLabel->setTextColor(GalleryColors::closeGlyph());
    m_closeLabel->setBackgroundColor(GalleryColors::markBackground());
    m_closeLabel->setRadius(px3);
    m_closeLabel->hide();
    connect(m_closeLabel, &ClickableLabel::clicked, this, &ImageButton::buttonClose);
    connect(this, &ClickableLabel::hover, m_closeLabel, &QWidget::setVisible);
}

void ImageButton::mousePressEvent(QMouseEvent *event)
{
    m_dragArmed = true;
    ClickableLabel::mousePressEvent(event);
}

void ImageButton::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragArmed) {
        m_dragArmed = false;
        emit dragAndDrop();
    }
    ClickableLabel::mouseMoveEvent(event);
}

void ImageButton::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragArmed = false;
    ClickableLabel::mouseReleaseEvent(event);
}

void ImageButton::leaveEvent(QEvent *event)
{
    m_dragArmed = false;
    ClickableLabel::leaveEvent(event);
}

GalleryButton::GalleryButton(QWidget *parent)
    : ClickableLabel(parent)
{ }

// --- ImageButtonBig ------------------------------------------------------------

ImageButtonBig::ImageButtonBig(QWidget *parent, Qt::WindowFlags flags)
    : QLabel(parent, flags)
    , m_cornerRadius(px6 - px6 % 2)
{
    setScaledContents(true);
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(styleFor(false));
    m_framePen = QPen(GalleryColors::accent(), px4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    connect(this, &ImageButtonBig::hover, this, &ImageButtonBig::onHover);
}

ImageButtonBig::~ImageButtonBig()
{
    if (m_notifier)
        m_notifier->stopWaiting(this);
}

QSize ImageButtonBig::checkLabelSize()
{
    const int side = qRound(px2 + 1.4 * px20);
    return QSize(side, side);
}

ClickableLabel *ImageButtonBig::checkLabel()
{
    if (m_checkLabel)
        return m_checkLabel;
    // Made when it is first needed: a styled child costs most of a tile's
    // making, and each picture the tile takes restyles its children too.
    m_checkLabel = new ClickableLabel(this);
    const QFont font = fontello(px20);
    m_checkLabel->setFont(font);
    m_checkLabel->setText(QString(QChar(kUnchecked)));
    m_checkLabel->setFixedSize(checkLabelSize());
    m_checkLabel->setAlignment(Qt::AlignVCenter);
    m_checkLabel->setContentsMargins(
        (checkLabelSize().width() - QFontMetrics(font).horizontalAdvance(QChar(kUnchecked))) / 2, 0,
        0, 0);
    m_checkLabel->setHoverTextColor(Qt::white);
    m_checkLabel->setHoverBackgroundColor(GalleryColors::accent());
    m_checkLabel->setTextColor(Qt::white);
    m_checkLabel->setBackgroundColor(GalleryColors::markBackground());
    m_checkLabel->setRadius(px5);
    m_checkLabel->move(m_checkPosition);
    m_checkLabel->hide();
    connect(m_checkLabel, &ClickableLabel::clicked, this, &ImageButtonBig::toggleCheck);
    return m_checkLabel;
}

void ImageButtonBig::moveCheckLabel(const QPoint &topLeft)
{
    m_checkPosition = topLeft;
    if (m_checkLabel)
        m_checkLabel->move(topLeft);
}

QString ImageButtonBig::styleFor(bool picture) const
{
    return QStringLiteral("ImageButtonBig {color: black; background-color: transparent; "
                          "background: %2; border-top-left-radius: %1px; "
                          "border-top-right-radius: %1px; border-bottom-left-radius: %1px; "
                          "border-bottom-right-radius: %1px;}")
        .arg(m_cornerRadius)
        .arg(picture ? QStringLiteral("transparent") : QStringLiteral("dark gray"));
}

bool ImageButtonBig::hasPicture() const
{
    return !pixmap(Qt::ReturnByValue).isNull();
}

void ImageButtonBig::setPicture(const QPixmap &picture)
{
    // Restyled only on a change: a cell waiting for its thumbnail asks at
    // every paint, and a new sheet would paint it again at once.
    const QString sheet = styleFor(!picture.isNull());
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
    if (!picture.isNull())
        setPixmap(picture);
}

void ImageButtonBig::dropPicture()
{
    clear();
    m_fitted = QPixmap();
    m_fittedSource = 0;
}

void ImageButtonBig::setType(int type)
{
    if (type != m_type && type != Empty)
        dropPicture();
    if (type != m_type)
        forgetThumbKey();
    m_type = type;
}

void ImageButtonBig::setId(const QString &id)
{
    if (id != m_id && m_type == Screenshot)
        dropPicture();
    if (id != m_id)
        forgetThumbKey();
    m_id = id;
}

void ImageButtonBig::setPath(const QString &path)
{
    if (path != m_path) {
        dropPicture();
        forgetThumbKey();
    }
    m_path = path;
}

void ImageButtonBig::setSelected(bool selected)
{
    m_selected = selected;
    // A mark never made is hidden and shows the unchecked state.
    if (!selected && !m_checkLabel)
        return;
    showCheckState();
    m_checkLabel->setVisible(selected);
}

void ImageButtonBig::showCheckState()
{
    ClickableLabel *check = checkLabel();
    check->setBackgroundColor(m_selected ? GalleryColors::accent()
                                         : GalleryColors::markBackground());
    check->setText(QString(QChar(m_selected ? kChecked : kUnchecked)));
}

void ImageButtonBig::toggleCheck()
{
    m_selected = !m_selected;
    showCheckState();
    emit selected(m_selected);
}

void ImageButtonBig::reset()
{
    m_id = QStringLiteral("-1");
    m_path.clear();
    m_index = -1;
    m_type = Empty;
    forgetThumbKey();
    dropPicture();
    if (m_notifier)
        m_notifier->stopWaiting(this);
    emit hideButton(true);
}

void ImageButtonBig::markShown()
{
    emit hideButton(false);
}

void ImageButtonBig::clearHover()
{
    emit hover(false);
}

void ImageButtonBig::onHover(bool hovered)
{
    if (hovered != m_hovered) {
        m_hovered = hovered;
        update();
    }
    if (!m_selected && (hovered || m_checkLabel))
        checkLabel()->setVisible(hovered);
}

const QString &ImageButtonBig::thumbKey()
{
    // Made once for the tile's picture and size: a tile waiting for its
    // thumbnail asks at every paint and at every report of its key.
    if (!m_thumbKey) {
        m_thumbKey = m_type == Screenshot
            ? CacheThumbnails::screenshotKey(m_id, size(), m_cornerRadius)
            : m_type == Video ? CacheThumbnails::videoKey(m_path, size(), m_cornerRadius)
                              : QString();
    }
    return *m_thumbKey;
}

void ImageButtonBig::requestPicture()
{
    const bool screenshot = m_type == Screenshot && m_id != QLatin1String("-1");
    const bool video = m_type == Video && !m_path.isEmpty();
    if (!screenshot && !video)
        return;
    // Until it has its thumbnail the tile waits for its key, also while the
    // file is not there yet: a downloaded screenshot is reported by it.
    const QString &source = screenshot ? m_id : m_path;
    const bool cached = CacheThumbnails::contains(source);
    const QString key = thumbKey();
    const QImage image
        = cached ? CacheThumbnails::thumbByKey(key, source, size(), video) : QImage();
    if (image.isNull()) {
        waitForThumbnail(key);
        if (cached)
            setPicture(QPixmap());
        return;
    }
    if (m_restyleBudget && !m_restyleBudget->mayTake()) {
        QTimer::singleShot(0, this, [this] { update(); });
        return;
    }
    if (m_notifier)
        m_notifier->stopWaiting(this);
    QElapsedTimer clock;
    clock.start();
    setPicture(QPixmap::fromImage(image));
    fittedPicture(pixmap(Qt::ReturnByValue));
    if (m_restyleBudget)
        m_restyleBudget->spend(clock.nsecsElapsed());
}

void ImageButtonBig::waitForThumbnail(const QString &key)
{
    ThumbnailNotifier *notifier = ThumbnailRenderPool::shared().notifier();
    m_notifier = notifier;
    // The thumbnail rendered for this tile is taken at the next paint.
    notifier->waitFor(key, this, [this](const QString &reported) {
        if (!hasPicture() && reported == thumbKey())
            update();
    });
}

void ImageButtonBig::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    m_backgroundValid = false;
    m_frameRegionValid = false;
    forgetThumbKey();
    m_zoomRect = rect().adjusted(-px10, -px10, px10, px10);
    m_framePath = QPainterPath();
    m_framePath.addRoundedRect(QRectF(0, 0, width(), height()), m_cornerRadius, m_cornerRadius);
}

// The style sheet's rounded background is a path fill, which made a paint
// of the whole grid cost milliseconds: the tile paints it from a picture of
// it made once per look and size.
bool ImageButtonBig::event(QEvent *event)
{
    const bool handled = QLabel::event(event);
    switch (event->type()) {
    case QEvent::Polish:
    case QEvent::StyleChange:
        setAttribute(Qt::WA_StyledBackground, false);
        m_backgroundValid = false;
        break;
    case QEvent::ParentChange:
        m_backgroundValid = false;
        break;
    default:
        break;
    }
    return handled;
}

const QPixmap &ImageButtonBig::styledBackground()
{
    if (m_backgroundValid)
        return m_background;
    // Tiles with the same sheets on themselves and their parents look alike.
    QPointer<TileBackgrounds> &kept = Globals::instance().tables().tileBackgrounds;
    if (!kept)
        kept = new TileBackgrounds(qApp);
    QHash<QString, TileBackgrounds::Picture> &shared = kept->pictures;
    const qreal ratio = devicePixelRatioF();
    QString key = QStringLiteral("%1x%2@%3").arg(width()).arg(height()).arg(ratio);
    for (const QWidget *widget = this; widget; widget = widget->parentWidget())
        key += QLatin1Char('\n') + widget->styleSheet();
    key += QLatin1Char('\n') + qApp->styleSheet();
    auto found = shared.constFind(key);
    if (found == shared.constEnd()) {
        QPixmap picture(size() * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        QStyleOption option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
        painter.end();
        if (shared.size() > TileBackgrounds::MaxPictures)
            shared.clear();
        found = shared.insert(key, {picture, isTransparent(picture)});
    }
    m_background = found->pixmap;
    m_backgroundBlank = found->blank;
    m_backgroundValid = true;
    return m_background;
}

const QPixmap &ImageButtonBig::fittedPicture(const QPixmap &shown)
{
    const qreal ratio = devicePixelRatioF();
    const QSize device = size() * ratio;
    if (shown.size() == device)
        return shown;
    if (shown.cacheKey() == m_fittedSource && device == m_fittedSize)
        return m_fitted;
    // The picture as a paint into the tile's rectangle scales it.
    m_fitted = QPixmap(device);
    m_fitted.fill(Qt::transparent);
    QPainter painter(&m_fitted);
    painter.drawPixmap(QRect(QPoint(0, 0), device), shown);
    painter.end();
    m_fittedSource = shown.cacheKey();
    m_fittedSize = device;
    return m_fitted;
}

const QRegion &ImageButtonBig::frameRegion()
{
    if (m_frameRegionValid)
        return m_frameRegion;
    // The frame's clip, without render hints, lets a fill through where
    // the mask comes out black.
    QImage mask(size(), QImage::Format_RGB32);
    mask.fill(Qt::white);
    QPainter painter(&mask);
    painter.setClipPath(m_framePath);
    painter.fillRect(mask.rect(), Qt::black);
    painter.end();
    m_frameRegion = QRegion(QBitmap::fromImage(mask, Qt::MonoOnly));
    m_frameRegionValid = true;
    return m_frameRegion;
}

void ImageButtonBig::paintEvent(QPaintEvent *event)
{
    QPixmap shown = pixmap(Qt::ReturnByValue);
    if (shown.isNull()) {
        requestPicture();
        shown = pixmap(Qt::ReturnByValue);
    }
    const QPixmap &background = styledBackground();
    const bool failed
        = shown.isNull() && m_type == Screenshot && CacheThumbnails::hasFailedDownload(m_id);
    if (shown.isNull() && !m_hovered) {
        QPainter painter(this);
        painter.drawPixmap(0, 0, background);
        // The label's own paint adds only a text, and a tile has none: it
        // asked the style sheet for a frame the sheet does not give.
        if (!text().isEmpty()) {
            painter.end();
            QLabel::paintEvent(event);
            painter.begin(this);
        }
        if (failed)
            paintFailedMark(&painter);
        return;
    }
    // The background and what lies on it with one painter; a background that
    // is all transparent (the sheet of a tile that shows its picture) draws
    // nothing and is left out.
    QPainter painter(this);
    if (!m_backgroundBlank)
        painter.drawPixmap(0, 0, background);
    if (!m_hovered) {
        // At a pixel ratio of 1 the rectangles are the device's pixels.
        if (devicePixelRatioF() == 1.0)
            painter.setClipRegion(frameRegion());
        else
            painter.setClipPath(m_framePath);
        painter.drawPixmap(rect(), fittedPicture(shown));
        return;
    }
    painter.setClipPath(m_framePath);
    if (!shown.isNull())
        painter.drawPixmap(m_zoomRect, shown);
    if (failed)
        paintFailedMark(&painter);
    painter.setPen(m_framePen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(m_framePath);
}

// A screenshot whose picture could not be fetched: a ring with an
// exclamation mark over a short note, so it does not pass for one still
// loading.
void ImageButtonBig::paintFailedMark(QPainter *painter) const
{
    const QColor mark(0xc4, 0x45, 0x12);
    const int ring = std::max(8, std::min(width(), height()) / 3);
    QFont font = this->font();
    font.setPixelSize(std::max(8, std::min(scaledPx(12), width() / 8)));
    const QString note = tr("Not loaded");
    const int noteHeight = QFontMetrics(font).height();
    const int top = (height() - ring - px5 - noteHeight) / 2;
    const QRect circle((width() - ring) / 2, top, ring, ring);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(mark, std::max(2, ring / 10)));
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(circle.adjusted(1, 1, -1, -1));
    QFont bang = font;
    bang.setBold(true);
    bang.setPixelSize(std::max(8, ring * 2 / 3));
    painter->setFont(bang);
    painter->drawText(circle, Qt::AlignCenter, QStringLiteral("!"));
    painter->setFont(font);
    painter->setPen(Qt::white);
    painter->drawText(QRect(0, circle.bottom() + px5, width(), noteHeight), Qt::AlignCenter, note);
    painter->restore();
}

void ImageButtonBig::mousePressEvent(QMouseEvent *event)
{
    m_dragArmed = true;
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        emit pressed();
    }
}

void ImageButtonBig::mouseMoveEvent(QMouseEvent *)
{
    if (m_dragArmed) {
        m_dragArmed = false;
        emit dragAndDrop();
    }
}

void ImageButtonBig::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragArmed = false;
    if (m_pressed) {
        if (QRect(0, 0, width(), height()).contains(event->localPos().toPoint()))
            emit clicked();
        else
            emit cancelled();
    }
    m_pressed = false;
}

void ImageButtonBig::enterEvent(QEvent *)
{
    if (isEnabled())
        emit hover(true);
}

void ImageButtonBig::leaveEvent(QEvent *)
{
    m_dragArmed = false;
    emit hover(false);
}

void ImageButtonBig::changeEvent(QEvent *)
{
    emit hover(false);
}
