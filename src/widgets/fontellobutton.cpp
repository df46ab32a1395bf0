#include "fontellobutton.h"

#include "widgets/cornerstyle.h"
#include "widgets/uimetrics.h"

#include <QPainter>
#include <QStyleOptionButton>

namespace {

const QString borderlessTemplate = QStringLiteral(
    "FontelloButton {    background-color: %3;   color: %4;   %1;   border: none;   "
    "font-family: fontello;   font-size: %2px;   margin: 0px;   padding: 0px;}"
    "FontelloButton:hover {   background-color: %5;   color: %6;}");

const QString borderedTemplate = QStringLiteral(
    "FontelloButton {    background-color: %2;   color: %3;   border: %7px solid %6;   "
    "border-radius: %8px;   font-family: fontello;   font-size: %1px;   margin: 0px;   "
    "padding: 0px;}FontelloButton:hover {   background-color: %4;   color: %5;}");

QString argb(const QColor &color)
{
    return color.name(QColor::HexArgb);
}

} // namespace

FontelloButton::FontelloButton(Fontello::Charset symbol, int size, int fontSize, int radius,
                               int borderWidth, QWidget *parent, const QColor &borderColor,
                               const QColor &bgColor, const QColor &color,
                               const QColor &hoverBgColor, const QColor &hoverTextColor)
    : QPushButton(parent)
    , m_symbol(symbol)
    , m_size(size)
    , m_isSquare(radius <= 0)
    , m_bgColor(bgColor)
    , m_color(color)
    , m_hoverBgColor(hoverBgColor)
    , m_hoverTextColor(hoverTextColor)
    , m_fontSize(fontSize)
{
    setUp();
    setFixedSize(size, size);
    setText(Fontello::glyph(symbol));
    setStyleSheet(borderedTemplate.arg(QString::number(fontSize), argb(bgColor), color.name(),
                                       argb(hoverBgColor), hoverTextColor.name(), argb(borderColor),
                                       QString::number(borderWidth), QString::number(radius)));
}

FontelloButton::FontelloButton(Fontello::Charset symbol, int size, QWidget *parent, bool isSquare,
                               const QColor &color, const QColor &hoverBgColor,
                               const QColor &hoverTextColor)
    : QPushButton(parent)
    , m_symbol(symbol)
    , m_size(size)
    , m_isSquare(isSquare)
    , m_bgColor(Qt::transparent)
    , m_color(color)
    , m_hoverBgColor(hoverBgColor)
    , m_hoverTextColor(hoverTextColor)
    , m_fontSize(symbol == Fontello::Cross ? px14 : px16)
{
    setUp();
    setBorder(0, 0);
}

FontelloButton::FontelloButton(QWidget *parent, Fontello::Charset symbol, int size, bool isSquare,
                               const QColor &color, const QColor &hoverBgColor,
                               const QColor &hoverTextColor)
    : FontelloButton(symbol, size, parent, isSquare, color, hoverBgColor, hoverTextColor)
{ }

void FontelloButton::setUp()
{
    setCursor(Qt::PointingHandCursor);
    setContentsMargins(0, 0, 0, 0);
}

int FontelloButton::shownFontSize() const
{
    switch (m_symbol) {
    case Fontello::Send:
        return px30;
    case Fontello::PlayCircle:
        return scaledPx(26);
    default:
        return m_fontSize;
    }
}

void FontelloButton::updateStyle()
{
    setFixedSize(m_size, m_size);
    setText(Fontello::glyph(m_symbol));
    const QString radius = m_isSquare
        ? m_cornerStyle
        : QStringLiteral("border-radius: %1px;").arg(int(m_size * 0.5) - 1);
    setStyleSheet(borderlessTemplate.arg(radius, QString::number(shownFontSize()), argb(m_bgColor),
                                         m_color.name(), m_hoverBgColor.name(),
                                         m_hoverTextColor.name()));
    setCursor(Qt::PointingHandCursor);
}

void FontelloButton::setSymbol(Fontello::Charset symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    updateStyle();
}

void FontelloButton::setSize(int size)
{
    if (size == m_size)
        return;
    m_size = size;
    updateStyle();
}

void FontelloButton::setIsSquare(bool isSquare)
{
    if (isSquare == m_isSquare)
        return;
    m_isSquare = isSquare;
    if (isSquare)
        setBorder(0, 0);
    else
        updateStyle();
}

void FontelloButton::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    updateStyle();
}

void FontelloButton::setBgColor(const QColor &color)
{
    if (color == m_bgColor)
        return;
    m_bgColor = color;
    updateStyle();
}

void FontelloButton::setHover(bool enabled)
{
    m_hoverEnabled = enabled;
    setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

void FontelloButton::setHoverBgColor(const QColor &hoverBgColor)
{
    if (hoverBgColor == m_hoverBgColor)
        return;
    m_hoverBgColor = hoverBgColor;
    updateStyle();
}

void FontelloButton::setHoverTextColor(const QColor &hoverTextColor)
{
    if (hoverTextColor == m_hoverTextColor)
        return;
    m_hoverTextColor = hoverTextColor;
    updateStyle();
}

void FontelloButton::setFontSize(int fontSize)
{
    if (fontSize == m_fontSize)
        return;
    m_fontSize = fontSize;
    updateStyle();
}

void FontelloButton::setBorder(Corner corner, int radius)
{
    m_cornerStyle
        = QStringLiteral("border-radius: 0px;") + cornerRadiusDeclarations(corner, radius);
    updateStyle();
}

void FontelloButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QPointF centre = QRectF(option.rect).center();
    painter.translate(centre);
    painter.rotate(m_rotation);
    painter.translate(-centre);
    painter.translate(m_renderOffset);
    style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
}
