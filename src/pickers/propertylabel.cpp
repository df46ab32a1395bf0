#include "propertylabel.h"

#include "core/globals.h"
#include "pickers/digitlabel.h"
#include "platform/iconfont/iconfontkit.h"
#include "widgets/pixmaputils.h"
#include "widgets/uimetrics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

int propertyChipUnit()
{
    return iconFontPixelSize * 64 / 40;
}

PropertyLabel::PropertyLabel(QWidget *parent)
    : QFrame(parent)
    , m_digit(new DigitLabel(this))
    , m_text(new QLabel(this))
    , m_icon(new QLabel(this))
    , m_margin(scaledPx(4))
{
    const int unit = propertyChipUnit();
    setFixedHeight(unit + scaledPx(8));
    updateStyle();
    m_text->setStyleSheet(QStringLiteral("background: none; "));
    m_icon->setStyleSheet(QStringLiteral("QLabel { background: none; } "
                                         "QToolTip { background-color: #000000; color: #fafafa; "
                                         "border-radius: %1px; }")
                              .arg(scaledPx(3)));
    m_digit->setStyleSheet(QStringLiteral("background: none;"));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_text->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_icon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_digit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_icon->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_digit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_icon->setFixedHeight(unit - scaledPx(4));
    m_digit->setFixedHeight(unit - scaledPx(4));
    QFont font = m_text->font();
    font.setWeight(QFont::Bold);
    font.setPixelSize(int(unit / 2.6));
    m_text->setFont(font);
    // Names and numbers from the service are shown as they are.
    m_text->setTextFormat(Qt::PlainText);
    m_digit->setTextFormat(Qt::PlainText);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(m_margin, 0, m_margin, 0);
    layout->addWidget(m_digit);
    layout->addWidget(m_text);
    layout->addWidget(m_icon);
    setContentsMargins(m_margin, m_margin, m_margin, m_margin);
    setFrameStyle(QFrame::Box);
    setCursor(Qt::PointingHandCursor);
    m_digit->hide();
    m_icon->hide();
    m_text->hide();
}

void PropertyLabel::setText(const QString &text)
{
    if (text.isEmpty()) {
        m_text->hide();
        return;
    }
    m_text->setText(text);
    m_text->show();
}

QString PropertyLabel::text() const
{
    return m_text->text();
}

void PropertyLabel::setTextFont(const QFont &font)
{
    m_text->setFont(font);
}

void PropertyLabel::setTextColor(const QColor &color)
{
    const QString sheet = QStringLiteral("color: %1;").arg(color.name());
    m_digit->setStyleSheet(sheet);
    m_text->setStyleSheet(sheet);
}

void PropertyLabel::setIcon(const QPixmap &pixmap, const QString &toolTip)
{
    if (pixmap.isNull()) {
        m_icon->hide();
        return;
    }
    const int side = m_icon->height();
    const QPixmap scaled = pixmap.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_icon->setPixmap(PixmapUtils::roundLogo(scaled, QSize(side, side)));
    m_icon->show();
    // Tool tips read markup: an escaped text inside an html element shows
    // the name exactly as written.
    m_icon->setToolTip(toolTip.isEmpty()
                           ? QString()
                           : QStringLiteral("<html>%1</html>").arg(toolTip.toHtmlEscaped()));
}

void PropertyLabel::hideIcon()
{
    m_icon->hide();
}

int PropertyLabel::iconHeight() const
{
    return m_icon->height();
}

void PropertyLabel::setDigitText(const QString &text)
{
    if (text.isEmpty()) {
        m_digit->hide();
        return;
    }
    m_digit->setText(text);
    m_digit->show();
}

void PropertyLabel::setDigitIconFont(int size)
{
    int pixelSize = size;
    if (size < 0)
        pixelSize = iconFontPixelSize;
    else if (size == 0)
        pixelSize = m_digit->font().pixelSize();
    m_digit->setFont(Globals::instance().awesome()->font(pixelSize));
}

void PropertyLabel::setDigitVisible(bool visible)
{
    m_digit->setVisible(visible);
}

void PropertyLabel::setBackgroundColor(const QColor &color)
{
    m_normal = color;
    m_current = color;
}

void PropertyLabel::setHoverColor(const QColor &color)
{
    m_hover = color;
}

void PropertyLabel::updateStyle()
{
    setStyleSheet(QStringLiteral("PropertyLabel { border-radius: 0px solid transparent; "
                                 "background-color: %1; }")
                      .arg(m_current.name(QColor::HexArgb)));
}

QPoint PropertyLabel::globalPosition() const
{
    return mapToGlobal(QPoint(0, 0));
}

void PropertyLabel::mousePressEvent(QMouseEvent *)
{
    m_pressed = true;
}

void PropertyLabel::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && QRect(0, 0, width(), height()).contains(event->pos());
    m_pressed = false;
    if (click)
        emit clicked();
}

void PropertyLabel::enterEvent(QEvent *)
{
    m_current = m_hover;
    updateStyle();
}

void PropertyLabel::leaveEvent(QEvent *)
{
    m_current = m_normal;
    updateStyle();
}

void PropertyLabel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    setContentsMargins(m_margin, m_margin, m_margin, m_margin);
    updateStyle();
}
