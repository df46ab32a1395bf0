#include "clickablelabel.h"

#include "core/globals.h"
#include "platform/iconfont/iconfontkit.h"
#include "widgets/clickarea.h"
#include "widgets/cornerstyle.h"
#include "widgets/hoverlook.h"
#include "widgets/pixmaputils.h"
#include "widgets/uimetrics.h"

#include <QPointer>

namespace {

const QColor fixedDisabledTextColor(0xc8, 0xc8, 0xc8);

const QString ruleTemplate
    = QStringLiteral(".ClickableLabel%4 {color: %1; background-color: %2; %3;}"
                     ".ClickableMicLabel%4 {color: %1; background-color: %2; %3;}"
                     ".ScreenButton%4 {color: %1; background-color: %2; %3;}");

QSize timesRatio(const QSize &size, double ratio)
{
    return QSize(roundHalfAway(size.width() * ratio), roundHalfAway(size.height() * ratio));
}

} // namespace

ClickableLabel::ClickableLabel(QWidget *parent, Qt::WindowFlags flags)
    : ElidedLabel2(parent, flags)
    , m_textColor(Qt::black)
    , m_backgroundColor(clickableBackgroundColor)
    , m_hoverTextColor(Qt::black)
    , m_hoverBackgroundColor(hoverColor)
    , m_disabledTextColor(fixedDisabledTextColor)
{
    setAlignment(Qt::AlignCenter);
    setClickable(true);
    setElideEnabled(false);
}

ClickableLabel::~ClickableLabel() = default;

void ClickableLabel::setClickable(bool clickable)
{
    m_clickable = clickable;
    if (clickable) {
        setCursor(Qt::PointingHandCursor);
    } else {
        restyle(false);
        setCursor(Qt::ArrowCursor);
    }
}

void ClickableLabel::setTextColor(const QColor &color)
{
    m_textColor = color;
    restyle(false);
}

void ClickableLabel::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    restyle(false);
}

void ClickableLabel::setBorderRadius(int corners, int radius)
{
    m_cornerStyle = cornerRadiusDeclarations(corners, radius);
    restyle(false);
}

void ClickableLabel::setRadius(int radius)
{
    setBorderRadius(PixmapUtils::AllCorners, radius);
}

void ClickableLabel::applyDefaultFont(int pixelSize)
{
    setFont(Globals::instance().awesome()->font(pixelSize > 0 ? pixelSize : iconFontPixelSize));
    setTextColor(defaultTextColor);
}

QString ClickableLabel::styleSheetFor(const QColor &text, const QColor &background) const
{
    return rules(text, background, QString());
}

QString ClickableLabel::rules(const QColor &text, const QColor &background,
                              const QString &selectorSuffix) const
{
    const QColor shownText = isEnabled() ? text : m_disabledTextColor;
    const QString backgroundText = background == QColor(Qt::transparent)
        ? QStringLiteral("none")
        : background.name(QColor::HexArgb);
    return ruleTemplate.arg(shownText.name(QColor::HexArgb), backgroundText, m_cornerStyle,
                            selectorSuffix);
}

void ClickableLabel::restyle(bool hoverLook)
{
    const QString sheet = rules(m_textColor, m_backgroundColor, QString())
        + rules(m_hoverTextColor, m_hoverBackgroundColor, hoverLookSelector());
    applyHoverLook(this, sheet, hoverLook);
}

void ClickableLabel::showNormalPixmap()
{
    setPixmap(m_normalPixmap);
}

void ClickableLabel::setPixmaps(const QPixmap &normal, const QPixmap &hover)
{
    m_normalPixmap = normal;
    m_hoverPixmap = hover;
    m_backgroundColor = Qt::transparent;
    showNormalPixmap();
}

void ClickableLabel::setIcon(const QPixmap &source, const QSize &size)
{
    const double ratio = devicePixelRatioF();
    const QSize pixels = timesRatio(size, ratio);
    showIconPixmaps(PixmapUtils::colorizedLogo(source, pixels, m_backgroundColor),
                    PixmapUtils::colorizedLogo(source, pixels, m_hoverBackgroundColor), ratio);
}

void ClickableLabel::setIconWithMargins(const QPixmap &source, const QSize &size,
                                        const QMargins &margins)
{
    const double ratio = devicePixelRatioF();
    const QSize pixels = timesRatio(size, ratio);
    const QMargins scaled(
        roundHalfAway(margins.left() * ratio), roundHalfAway(margins.top() * ratio),
        roundHalfAway(margins.right() * ratio), roundHalfAway(margins.bottom() * ratio));
    showIconPixmaps(PixmapUtils::colorizedLogo(source, pixels, m_backgroundColor),
                    PixmapUtils::colorizedLogo(source, pixels, m_hoverBackgroundColor, scaled),
                    ratio);
}

void ClickableLabel::showIconPixmaps(const QPixmap &normal, const QPixmap &hover, double ratio)
{
    m_normalPixmap = normal;
    m_hoverPixmap = hover;
    m_normalPixmap.setDevicePixelRatio(ratio);
    m_hoverPixmap.setDevicePixelRatio(ratio);
    m_backgroundColor = Qt::transparent;
    showNormalPixmap();
}

void ClickableLabel::setRoundedPixmap(const QPixmap &source, const QSize &size, int radius,
                                      const QColor &color)
{
    m_sourcePixmap = source;
    m_normalPixmap = PixmapUtils::roundedRectPixmapNoMargin(source, size, radius, false, color);
    m_hoverPixmap = PixmapUtils::roundedRectPixmapNoMargin(source, size, radius, true, color);
    showNormalPixmap();
}

void ClickableLabel::updateRoundedPixmap(const QSize &size, int radius, const QColor &color)
{
    if (!m_sourcePixmap.isNull())
        setRoundedPixmap(m_sourcePixmap, size, radius, color);
}

void ClickableLabel::setRoundedRectPixmap(const QPixmap &source, const QSize &size, int radius)
{
    m_normalPixmap = PixmapUtils::roundedRectPixmap(source, size, radius, false, Qt::black);
    m_hoverPixmap = PixmapUtils::roundedRectPixmap(source, size, radius, true, Qt::black);
    showNormalPixmap();
}

void ClickableLabel::setVideoThumbnail(const QPixmap &source, const QSize &size, int radius,
                                       bool playIcon)
{
    m_sourcePixmap = source;
    m_normalPixmap
        = PixmapUtils::videoThumbnailPixmap(source, size, radius, false, playIcon, 1.0, Qt::black);
    m_hoverPixmap
        = PixmapUtils::videoThumbnailPixmap(source, size, radius, true, playIcon, 1.0, Qt::black);
    showNormalPixmap();
}

QPixmap ClickableLabel::scaledToSize(QPixmap source, const QSize &size) const
{
    if (source.isNull())
        return QPixmap();
    const double ratio = devicePixelRatioF();
    source.setDevicePixelRatio(ratio);
    QPixmap result
        = source.scaled(timesRatio(size, ratio), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    result.setDevicePixelRatio(ratio);
    return result;
}

QPixmap ClickableLabel::scaledToLength(QPixmap source, int length, Qt::Orientation side) const
{
    if (source.isNull())
        return QPixmap();
    const double ratio = devicePixelRatioF();
    source.setDevicePixelRatio(ratio);
    const int pixels = int(length * ratio);
    QPixmap result = side == Qt::Horizontal
        ? source.scaledToWidth(pixels, Qt::SmoothTransformation)
        : source.scaledToHeight(pixels, Qt::SmoothTransformation);
    result.setDevicePixelRatio(ratio);
    return result;
}

void ClickableLabel::setScaledPixmaps(const QPixmap &normal, const QSize &size,
                                      const QPixmap &hover, const QSize &hoverSize)
{
    m_normalPixmap = scaledToSize(normal, size);
    m_hoverPixmap = scaledToSize(hover, hoverSize.isValid() ? hoverSize : size);
    showNormalPixmap();
}

void ClickableLabel::setPixmapsScaledToHeight(const QPixmap &normal, int height,
                                              const QPixmap &hover, int hoverHeight)
{
    m_normalPixmap = scaledToLength(normal, height, Qt::Vertical);
    m_hoverPixmap = scaledToLength(hover, hoverHeight < 0 ? height : hoverHeight, Qt::Vertical);
    showNormalPixmap();
}

void ClickableLabel::setPixmapsScaledToWidth(const QPixmap &normal, int width, const QPixmap &hover,
                                             int hoverWidth)
{
    m_normalPixmap = scaledToLength(normal, width, Qt::Horizontal);
    m_hoverPixmap = scaledToLength(hover, hoverWidth < 0 ? width : hoverWidth, Qt::Horizontal);
    showNormalPixmap();
}

void ClickableLabel::clearPixmap()
{
    setPixmap(QPixmap());
}

void ClickableLabel::resetHoverState()
{
    showIdleLook();
    emit hover(false);
}

void ClickableLabel::showIdleLook()
{
    restyle(false);
    setUnderline(false);
    if (!m_normalPixmap.isNull())
        showNormalPixmap();
}

void ClickableLabel::setUnderline(bool underline)
{
    if (!m_underlineOnHover)
        return;
    QFont shown = font();
    shown.setUnderline(underline);
    setFont(shown);
}

void ClickableLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    emit pressed();
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressed) {
        // A slot may delete the label.
        const QPointer<ClickableLabel> alive(this);
        if (isInsideWidget(this, event))
            emit clicked();
        else
            emit cancelled();
        if (!alive)
            return;
    }
    m_pressed = false;
}

void ClickableLabel::enterEvent(QEvent *)
{
    if (m_customPaint) {
        update();
        return;
    }
    if (!m_clickable || !isEnabled())
        return;
    if (m_hoverPixmap.isNull()) {
        restyle(true);
        setUnderline(true);
    } else {
        setPixmap(m_hoverPixmap);
    }
    emit hover(true);
}

void ClickableLabel::leaveEvent(QEvent *)
{
    if (m_customPaint) {
        update();
    } else if (m_clickable) {
        showIdleLook();
    }
    emit hover(false);
}

void ClickableLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        restyle(false);
    ElidedLabel2::changeEvent(event);
}
