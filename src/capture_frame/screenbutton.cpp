#include "capture_frame/screenbutton.h"

#include "core/globals.h"
#include "core/settings.h"
#include "widgets/uimetrics.h"

#include <QHash>
#include <QPainter>

#include <functional>

const QString ScreenButton::kPlainStyle
    = QStringLiteral("ScreenButton {background-color: %1; color: %2; border-radius: %5px;}"
                     ":hover {background-color: %3; color: %4; border-radius: %5px;}"
                     ":checked { background-color: %3; color: %4; border-radius: %5px;} ");
const QString ScreenButton::kToolStyle
    = QStringLiteral("ScreenButton {background-color: %1; color: %2; border-radius: %5px;}"
                     ":hover {background-color: %3; color: %4; border-radius: %5px;}"
                     ":checked { background-color: %3; color: %6; border-radius: %5px;} ");

namespace {

const QColor kBackground(0, 0, 0, 0xbf);
const QColor kGlyph(0xdd, 0xdd, 0xdd);
const QColor kHover(0x64, 0x64, 0x64, 0xc8);
const QColor kHoverGlyph(Qt::white);

using ToolColor = std::function<QColor(const Settings &)>;

// The tool colour of each tool key, in the settings.
const QHash<ushort, ToolColor> &toolColors()
{
    static const QHash<ushort, ToolColor> table {
        {ushort('Q'),
         [](const Settings &s) {
             return s.rectangleColor();
         }},
        {ushort('W'),
         [](const Settings &s) {
             return s.arrowColor();
         }},
        {ushort('E'),
         [](const Settings &s) {
             return s.lineColor();
         }},
        {ushort('A'),
         [](const Settings &s) {
             return s.textColor();
         }},
        {ushort('S'),
         [](const Settings &s) {
             return s.polylineColor();
         }},
    };
    return table;
}

QString plainStyle()
{
    return ScreenButton::kPlainStyle.arg(kBackground.name(QColor::HexArgb),
                                         kGlyph.name(QColor::HexArgb), kHover.name(QColor::HexArgb),
                                         kHoverGlyph.name(QColor::HexArgb), QString::number(px2));
}

} // namespace

ScreenButton::ScreenButton(ushort glyph, const QColor &color, const QString &hint, ushort key,
                           bool checkable, QWidget *parent)
    : QPushButton(parent)
    , m_color(color)
    , m_glyph(glyph)
    , m_key(key)
    , m_hint(hint)
{
    setCheckable(checkable);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(px30, px30);
    setContentsMargins(0, 0, 0, 0);
    QFont glyphFont = font();
    glyphFont.setFamily(QStringLiteral("Fontello"));
    glyphFont.setPixelSize(std::max(1, int(px30 * 0.5) - px2));
    setFont(glyphFont);
    setText(QString(QChar(m_glyph)));
    setStyleSheet(plainStyle());
    updateStyleSheet();
}

void ScreenButton::updateStyleSheet()
{
    const auto tool = toolColors().constFind(m_key);
    if (tool == toolColors().constEnd())
        return;
    const QColor toolColor = (*tool)(*Globals::instance().settings());
    setStyleSheet(kToolStyle.arg(kBackground.name(QColor::HexArgb), kGlyph.name(QColor::HexArgb),
                                 kHover.name(QColor::HexArgb), kHoverGlyph.name(QColor::HexArgb),
                                 QString::number(px2), toolColor.name()));
}

void ScreenButton::setState(ScreenButton::ButtonState state)
{
    if (!isCheckable())
        return;
    setChecked(false);
    m_state = state;
    if (state == IconState)
        setText(QString(QChar(m_glyph)));
    else if (state == ColorState)
        setText(QString());
    updateStyleSheet();
}

void ScreenButton::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    if (m_state != ColorState)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(m_color);
    painter.setBrush(m_color);
    const int h = height();
    const int d = qRound(h / 2.0) - 1;
    painter.drawEllipse(QRect((width() - 1) / 2 - d / 2, (h - 1) / 2 - d / 2, d + 1, d + 1));
}
