#include "buttonlabel.h"

#include "platform/widgets/busyspinner.h"
#include "widgets/clickarea.h"
#include "widgets/hoverlook.h"
#include "widgets/uimetrics.h"

ButtonLabel::ButtonLabel(QWidget *parent, Qt::WindowFlags flags)
    : QLabel(parent, flags)
    , m_normalBackground(buttonLabelColor)
    , m_hoverBackground(accentHoverColor)
{
    setAlignment(Qt::AlignCenter);
    applyLook(false);
    setCursor(Qt::PointingHandCursor);
}

void ButtonLabel::setHoverColor(const QColor &color)
{
    m_hoverBackground = color;
    applyLook(false);
}

QString ButtonLabel::lookDeclarations(const QColor &background)
{
    return QStringLiteral("color: white; background-color: %1; border-radius: %2px;")
        .arg(background.name(QColor::HexArgb))
        .arg(cornerRadius);
}

void ButtonLabel::applyLook(bool hover)
{
    // The declarations apply to the button and what it holds, as a sheet
    // without selector would.
    applyHoverLook(this,
                   QStringLiteral("* {%1} *%2 {%3}")
                       .arg(lookDeclarations(m_normalBackground), hoverLookSelector(),
                            lookDeclarations(m_hoverBackground)),
                   hover);
}

bool ButtonLabel::isSpinning() const
{
    return m_spinner && m_spinner->isSpinning();
}

void ButtonLabel::setText(const QString &text)
{
    m_labelText = text;
    QLabel::setText(text);
}

void ButtonLabel::startSpinner()
{
    QLabel::setText(QString());
    ensureSpinner()->start();
}

void ButtonLabel::stopSpinner()
{
    ensureSpinner()->stop();
    QLabel::setText(m_labelText);
}

BusySpinner *ButtonLabel::ensureSpinner()
{
    if (!m_spinner)
        m_spinner = new BusySpinner(this);
    return m_spinner;
}

void ButtonLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int h = height();
    BusySpinner *spinner = ensureSpinner();
    spinner->setInnerRadius((2 * h) / 14);
    const int lineLength = (2 * h) / 7 - (2 * h) / 14;
    spinner->setLineLength(lineLength);
    spinner->setLineWidth(lineLength / 5 > 0 ? lineLength / 5 : 1);
}

void ButtonLabel::enterEvent(QEvent *)
{
    applyLook(isEnabled());
}

void ButtonLabel::leaveEvent(QEvent *)
{
    applyLook(false);
}

void ButtonLabel::mousePressEvent(QMouseEvent *)
{
    m_pressed = true;
}

void ButtonLabel::mouseReleaseEvent(QMouseEvent *event)
{
    const bool armed = m_pressed;
    m_pressed = false;
    if (armed && isInsideWidget(this, event))
        emit clicked();
}
