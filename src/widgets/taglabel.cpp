#include "taglabel.h"

#include "widgets/uimetrics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace {

const QString kLabelStyle = QStringLiteral("color:#2d5da3;");
const QString kChipStyle
    = QStringLiteral("TagLabel{ background:transparent; border-radius: %1px; border-width: 0px; "
                     "border-color: transparent; } TagLabel::hover{background:%2;}");

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

TagLabel::TagLabel(QWidget *parent)
    : QFrame(parent)
    , m_textLabel(plainLabel(QString(), this))
    , m_crossLabel(plainLabel(QStringLiteral(" \u00d7 "), this))
    , m_arrowLabel(plainLabel(QStringLiteral(" >"), this))
{
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);

    QFont bold = m_textLabel->font();
    bold.setWeight(QFont::Bold);
    m_textLabel->setFont(bold);
    m_crossLabel->setFont(bold);
    const QFontMetrics boldMetrics(bold);
    layout->setContentsMargins(boldMetrics.horizontalAdvance(QStringLiteral("  ")), px2, 0, px2);

    m_textLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_crossLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_arrowLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Cross and arrow take the same room, so exchanging them never moves the
    // text.
    const int markWidth = boldMetrics.horizontalAdvance(QStringLiteral("   >"));
    m_crossLabel->setFixedWidth(markWidth);
    m_arrowLabel->setFixedWidth(markWidth);

    m_textLabel->setStyleSheet(kLabelStyle);
    m_arrowLabel->setStyleSheet(kLabelStyle);
    m_textLabel->setAlignment(Qt::AlignCenter);
    m_crossLabel->setAlignment(Qt::AlignCenter);
    m_arrowLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    layout->addWidget(m_textLabel);
    layout->addWidget(m_crossLabel);
    layout->addWidget(m_arrowLabel);
    m_crossLabel->hide();

    setStyleSheet(kChipStyle.arg(cornerRadius).arg(hoverColor.name()));
}

void TagLabel::setText(const QString &text)
{
    m_text = text;
    m_textLabel->setText(text);
}

void TagLabel::hideArrow()
{
    m_crossLabel->hide();
    m_arrowLabel->hide();
}

void TagLabel::showArrow()
{
    m_arrowLabel->show();
    m_crossLabel->hide();
}

void TagLabel::enterEvent(QEvent *event)
{
    QFrame::enterEvent(event);
    if (!isEnabled())
        return;
    m_crossLabel->show();
    m_arrowLabel->hide();
}

void TagLabel::leaveEvent(QEvent *event)
{
    QFrame::leaveEvent(event);
    if (!isEnabled())
        return;
    m_crossLabel->hide();
    m_arrowLabel->show();
    emit mouseLeaved();
}

// The frame's own press handling never runs: the chip takes every press.
void TagLabel::mousePressEvent(QMouseEvent *event)
{
    if (!isEnabled() || event->button() != Qt::LeftButton)
        return;
    emit clicked();
    setVisible(false);
}
