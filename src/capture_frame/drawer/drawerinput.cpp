// The input side of the annotation canvas: mouse, wheel, keys and the keys
// that the global hook reports from any application.

#include "capture_frame/drawer/annotationgeometry.h"
#include "capture_frame/drawer/commands/moveobjectcommand.h"
#include "capture_frame/drawer/drawer.h"
#include "capture_frame/drawer/paintedtext.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

QPoint roundedPos(const QMouseEvent *event)
{
    return QPoint(qRound(event->localPos().x()), qRound(event->localPos().y()));
}

constexpr qint64 kMultiClickMs = 500;

} // namespace

void Drawer::grabObject(const PainterObjectSharedPtr &object)
{
    m_grabRect = object->boundingRect();
    m_grabOffset = m_grabRect.topLeft() - m_pressPoint;
}

void Drawer::pushMove(const PainterObjectSharedPtr &object, const QPoint &move)
{
    m_undoStack.push(new MoveObjectCommand(this, move.x(), move.y(), object));
}

QPoint Drawer::axisLockedMove(const PainterObjectSharedPtr &object, const QPoint &p,
                              const QPoint &free)
{
    const QRect b = object->boundingRect();
    const int kx = m_pressPoint.x() + m_grabOffset.x() - b.left();
    const int ky = m_pressPoint.y() + m_grabOffset.y() - b.top();
    m_moveAxis = shiftMoveAxis(m_grabRect, b, p - m_pressPoint, m_moveAxis);
    QPoint move = free;
    if (m_moveAxis == 1) {
        setCursor(Qt::SizeHorCursor);
        move.setY(ky);
    } else if (m_moveAxis == 2) {
        setCursor(Qt::SizeVerCursor);
        move.setX(kx);
    }
    return move;
}

void Drawer::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = roundedPos(event);
    m_currentPoint = p;
    m_pressPoint = p;
    m_moveAxis = 0;
    if (event->button() == Qt::RightButton) {
        m_rightPressed = true;
        if (m_selectedObject)
            selectPaintedObject();
        else if (m_drawingMode != NoTool)
            setDrawingMode(NoTool);
    } else if (event->button() == Qt::LeftButton) {
        m_leftPressed = true;
        const PainterObjectSharedPtr selected = m_selectedObject;
        if (selected && selected->contains(p)) {
            m_objectPressed = true;
            if (PaintedText *text = selectedText()) {
                if (m_textEditing)
                    text->setCaretAt(p, m_shiftHeld);
            } else {
                grabObject(selected);
                setCursor(Qt::ClosedHandCursor);
            }
        } else if (selected) {
            const PainterObjectSharedPtr other = objectAt(p);
            if (m_drawingMode == TextTool) {
                if (other && other->type() == TextTool) {
                    selectPaintedObject(other);
                    m_objectPressed = true;
                    static_cast<PaintedText *>(other.get())->setCaretAt(p, m_shiftHeld);
                } else {
                    createPaintedObject();
                }
            } else if (other) {
                m_objectPressed = true;
                setDrawingMode(NoTool);
                selectPaintedObject(other);
                grabObject(other);
                if (other->type() == TextTool)
                    setCursor(Qt::ClosedHandCursor);
            } else {
                if (m_drawingMode == NoTool)
                    setCursor(Qt::SizeAllCursor);
                setDrawingMode(NoTool);
                selectPaintedObject();
            }
        } else {
            const PainterObjectSharedPtr other = objectAt(p);
            if (other && m_drawingMode == NoTool) {
                selectPaintedObject(other);
                m_objectPressed = true;
                grabObject(other);
                setCursor(Qt::ClosedHandCursor);
            } else if (other && m_drawingMode == TextTool && other->type() == TextTool) {
                selectPaintedObject(other);
                m_objectPressed = true;
                static_cast<PaintedText *>(other.get())->setCaretAt(p, false);
                m_textEditing = true;
            } else if (m_drawingMode != NoTool && !m_spaceHeld) {
                createPaintedObject();
            }
        }
    }
    update();
    event->accept();
}

void Drawer::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = roundedPos(event);
    if (!m_leftPressed || m_spaceHeld) {
        m_currentPoint = p;
        return;
    }
    const PainterObjectSharedPtr selected = m_selectedObject;
    PaintedText *text = selectedText();
    if (text && !m_ctrlHeld && m_textEditing) {
        text->setCaretAt(p, true);
        update();
    } else if (selected) {
        const QPoint pointerMove = p - m_currentPoint;
        // The move that puts the object back under the pointer where it was
        // grabbed (it includes this move of the pointer).
        const QPoint free = p + m_grabOffset - selected->boundingRect().topLeft();
        QPoint move;
        if (m_shiftHeld) {
            move = axisLockedMove(selected, p, free);
        } else if (cursor().shape() == Qt::ClosedHandCursor) {
            move = pointerMove;
        } else {
            move = free;
            setCursor(Qt::ClosedHandCursor);
        }
        pushMove(selected, move);
    } else if (m_drawingMode != NoTool && !m_paintedObjects.isEmpty()) {
        const PainterObjectSharedPtr &last = m_paintedObjects.last();
        const QRect before = last->boundingRect();
        if (m_shiftHeld && !last->isEmpty())
            last->setEndPointConstrained(p);
        else
            last->setEndPoint(p);
        if (last->type() == PixelatorTool)
            // The area before the move too, so that a shrinking area leaves
            // nothing stale behind.
            update(before.united(last->boundingRect()).adjusted(-32, -32, 32, 32));
        else
            update();
    }
    m_currentPoint = p;
    event->accept();
}

void Drawer::selectAllText(PaintedText *text)
{
    text->moveCaret(INT_MIN, false, false);
    text->moveCaret(INT_MAX, true, false);
}

void Drawer::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint p = roundedPos(event);
    if (event->button() == Qt::LeftButton) {
        m_leftPressed = false;
        PaintedText *text = selectedText();
        if (text && text->contains(p)) {
            if (m_clickTimer.isValid()) {
                const qint64 t = m_clickTimer.elapsed();
                if (t + m_lastClickInterval < kMultiClickMs) {
                    selectAllText(text);
                } else if (t < kMultiClickMs) {
                    text->setCaretAt(p, false);
                    text->selectWord();
                }
                m_lastClickInterval = t;
                m_clickTimer.restart();
            } else {
                m_clickTimer.start();
            }
            if (!m_textEditing)
                text->setCaretAt(p, false);
            m_textEditing = true;
            update();
        } else if (!m_selectedObject && m_drawingMode != TextTool) {
            selectPaintedObject();
            const Qt::CursorShape shape = cursor().shape();
            if (m_drawingMode == NoTool
                && (shape == Qt::SizeVerCursor || shape == Qt::SizeHorCursor))
                setCursor(Qt::ArrowCursor);
        }
    } else if (event->button() == Qt::RightButton) {
        m_rightPressed = false;
    }
    if (!m_spaceHeld)
        updateCursor();
}

void Drawer::wheelEvent(QWheelEvent *event)
{
    adjustToolsize(event->angleDelta().y() > 0 ? 1 : -1);
}

QString Drawer::insertableText(const PaintedText &target, const QString &text) const
{
    // One line: breaks and tabs become spaces, other control characters go.
    QString line;
    line.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            continue;
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t')
            || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            line.append(QLatin1Char(' '));
        else if (c.category() != QChar::Other_Control)
            line.append(c);
    }
    const int room = kMaxTextLength - (target.text().size() - target.selectionLength());
    return line.left(std::max(0, room));
}

void Drawer::handleTextKey(PaintedText *text, QKeyEvent *event)
{
    const bool shift = m_shiftHeld;
    const bool ctrl = m_ctrlHeld;
    if (event->matches(QKeySequence::Paste)) {
        text->insert(insertableText(*text, QApplication::clipboard()->text()));
    } else if (event->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(text->selectedText());
    } else if (event->matches(QKeySequence::Cut)) {
        QApplication::clipboard()->setText(text->selectedText());
        if (text->hasSelection())
            text->insert(QString());
    } else if (event->matches(QKeySequence::InsertParagraphSeparator)) {
        selectPaintedObject();
    } else if (event->key() == Qt::Key_A && ctrl) {
        selectAllText(text);
    } else if (event->key() == Qt::Key_Backspace) {
        if (ctrl)
            text->moveCaret(-1, true, true);
        text->backspace();
    } else if (event->key() == Qt::Key_Home) {
        text->moveCaret(INT_MIN, shift, false);
    } else if (event->key() == Qt::Key_End) {
        text->moveCaret(INT_MAX, shift, false);
    } else if (event->key() == Qt::Key_Left) {
        text->moveCaret(-1, shift, ctrl);
    } else if (event->key() == Qt::Key_Right) {
        text->moveCaret(1, shift, ctrl);
    } else if (!event->text().isEmpty() && event->key() != Qt::Key_Escape) {
        text->insert(insertableText(*text, event->text()));
    }
}

void Drawer::keyPressEvent(QKeyEvent *event)
{
    const bool shiftBefore = m_shiftHeld;
    m_shiftHeld = event->modifiers().testFlag(Qt::ShiftModifier) || event->key() == Qt::Key_Shift;
    m_ctrlHeld
        = event->modifiers().testFlag(Qt::ControlModifier) || event->key() == Qt::Key_Control;

    if (PaintedText *text = selectedText()) {
        m_textEditing = true;
        if (event->key() == Qt::Key_Delete) {
            text->deleteForward(m_ctrlHeld);
            update();
            return;
        }
        handleTextKey(text, event);
        update();
    } else if (m_selectedObject && event->key() == Qt::Key_Delete && !m_shiftHeld && !m_ctrlHeld) {
        deletePaintedObject(m_selectedObject);
        selectPaintedObject();
        update();
    }

    if (shiftBefore == m_shiftHeld || !m_leftPressed || m_spaceHeld)
        return;
    if (!m_selectedObject) {
        const bool squares = m_drawingMode == RectangleTool || m_drawingMode == ArrowTool
            || m_drawingMode == LineTool;
        if (m_shiftHeld && squares && !m_paintedObjects.isEmpty()) {
            m_paintedObjects.last()->setEndPointConstrained(m_currentPoint);
            update();
        }
        emit shiftKeyChanged();
    } else if (!selectedText() && !m_textEditing) {
        const PainterObjectSharedPtr selected = m_selectedObject;
        const QPoint free = m_currentPoint + m_grabOffset - selected->boundingRect().topLeft();
        pushMove(selected, axisLockedMove(selected, m_currentPoint, free));
    }
}

void Drawer::keyReleaseEvent(QKeyEvent *event)
{
    const bool shiftBefore = m_shiftHeld;
    m_shiftHeld = event->modifiers().testFlag(Qt::ShiftModifier) && event->key() != Qt::Key_Shift;
    m_ctrlHeld
        = event->modifiers().testFlag(Qt::ControlModifier) && event->key() != Qt::Key_Control;

    if (shiftBefore == m_shiftHeld || !m_leftPressed || m_spaceHeld)
        return;
    if (!m_selectedObject) {
        const bool squares = m_drawingMode == RectangleTool || m_drawingMode == ArrowTool
            || m_drawingMode == LineTool;
        if (!m_shiftHeld && squares && !m_paintedObjects.isEmpty()) {
            m_paintedObjects.last()->setEndPoint(m_currentPoint);
            update();
        }
        emit shiftKeyChanged();
    } else if (!m_textEditing) {
        const PainterObjectSharedPtr selected = m_selectedObject;
        setCursor(Qt::ClosedHandCursor);
        pushMove(selected, m_currentPoint + m_grabOffset - selected->boundingRect().topLeft());
    }
}

void Drawer::onHookKeyPressed(const QString &keySequence)
{
    const QString key = keySequence.toUpper();
    if (key == QLatin1String("CTRL"))
        m_ctrlHeld = true;
    if (key == QLatin1String("SPACE"))
        m_spaceHeld = true;
    if ((key.contains(QLatin1String("SHIFT+KEYPAD_DELETE"))
         || key.contains(QLatin1String("SHIFT+DEL")))
        && selectedText()) {
        deletePaintedObject(m_selectedObject);
        selectPaintedObject();
        update();
    }
}

void Drawer::onHookKeyReleased(const QString &key)
{
    const QString name = key.toUpper();
    if (name == QLatin1String("CTRL"))
        m_ctrlHeld = false;
    if (name == QLatin1String("SPACE")) {
        m_spaceHeld = false;
        if (m_drawingMode != NoTool && m_drawingMode != TextTool && m_leftPressed)
            createPaintedObject();
    }
}
