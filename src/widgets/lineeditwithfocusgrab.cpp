#include "lineeditwithfocusgrab.h"

#include "widgets/uimetrics.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace {

const QString kStyle = QStringLiteral(
    "background: transparent; border: 0px solid transparent;selection-color: %1;"
    "selection-background-color: transparent; color: %1; padding: 0 0px; margin: 0 0px;");

// Orange digits while editing, white otherwise.
const QColor &editingColor()
{
    return annotationColors[4];
}

const QColor &idleColor()
{
    return annotationColors[8];
}

} // namespace

int LineEditWithFocusGrab::minimumValue()
{
    return minFrameSide;
}

LineEditWithFocusGrab::LineEditWithFocusGrab(QWidget *parent)
    : QLineEdit(parent)
{
    setFocusPolicy(Qt::ClickFocus);
    setTextMargins(0, 0, 0, 0);
    setFrame(false);
    setMaxLength(4);
    setMinimumWidth(scaledPx(46));
    setFixedWidth(scaledPx(46));
    updateStyle();
}

bool LineEditWithFocusGrab::isUsable(int value)
{
    return value >= minimumValue() && value <= kMaxValue;
}

int LineEditWithFocusGrab::numberOf(const QString &text)
{
    return text.toInt(nullptr, 10);
}

int LineEditWithFocusGrab::value() const
{
    QString source = text();
    if (source.isEmpty()) {
        if (m_previousText.isEmpty())
            return minimumValue();
        source = m_previousText;
    }
    const int v = numberOf(source);
    return isUsable(v) ? v : minimumValue();
}

void LineEditWithFocusGrab::finishEditing()
{
    const QString current = text();
    if (current.isEmpty() || !isUsable(numberOf(current))) {
        const QString restored
            = isUsable(numberOf(m_previousText)) ? m_previousText : QString::number(minimumValue());
        setText(restored);
        emit textEdited(restored);
    }
    deselect();
    releaseKeyboard();
    m_editing = false;
    updateStyle();
}

void LineEditWithFocusGrab::updateStyle()
{
    const QColor color = m_editing ? editingColor() : idleColor();
    setStyleSheet(kStyle.arg(color.name()));
}

void LineEditWithFocusGrab::mousePressEvent(QMouseEvent *event)
{
    if (rect().contains(event->localPos().toPoint())) {
        const QString current = text();
        if (!current.isEmpty())
            m_previousText
                = isUsable(numberOf(current)) ? current : QString::number(minimumValue());
        clear();
        grabKeyboard();
        m_editing = true;
        updateStyle();
        emit mouseClicked();
    }
    QLineEdit::mousePressEvent(event);
}

// Modifiers are dropped, so Ctrl, Alt or Shift combinations type the bare
// key and the editing shortcuts (paste, undo, select all) do not apply.
void LineEditWithFocusGrab::keyPressEvent(QKeyEvent *event)
{
    event->setModifiers(Qt::NoModifier);
    QLineEdit::keyPressEvent(event);
}

void LineEditWithFocusGrab::hideEvent(QHideEvent *event)
{
    if (m_editing)
        finishEditing();
    QLineEdit::hideEvent(event);
}
