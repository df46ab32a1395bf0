#include "interactiveviewer.h"

#include "commenteditorgraphics.h"
#include "viewertextedit.h"
#include "widgets/fontellobutton.h"
#include "widgets/uimetrics.h"

#include <QEvent>
#include <QPainter>
#include <QPen>
#include <QVBoxLayout>

InteractiveViewer::InteractiveViewer(QWidget *parent)
    : QFrame(parent)
    , m_graphics(new CommentEditorGraphics(this))
    , m_caption(new ViewerTextEdit(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_graphics);
    column->addWidget(m_caption);
    setStyleSheet(QStringLiteral("InteractiveViewer {background-color: #fbfbfb; border-radius:  "
                                 "%1px;  border: 1px solid darkgray; margin:  %2px;  }")
                      .arg(scaledPx(3))
                      .arg(scaledPx(6)));
    m_caption->setStyleSheet(
        QStringLiteral("QTextEdit {background-color: transparent; border: none;}"));
    m_caption->hide();
    connect(m_caption, &ViewerTextEdit::lostFocus, this, &InteractiveViewer::lostFocus);
    connect(m_graphics, &CommentEditorGraphics::caption, this, [this] {
        if (m_caption->isVisible() && !m_caption->toPlainText().isEmpty())
            m_caption->setFocus(Qt::OtherFocusReason);
        else
            m_caption->setVisible(!m_caption->isVisible());
    });
    m_graphics->installEventFilter(this);
    m_caption->installEventFilter(this);
}

QString InteractiveViewer::text() const
{
    return m_caption->toPlainText();
}

void InteractiveViewer::setText(const QString &text)
{
    if (!text.isEmpty())
        m_caption->setPendingText(text);
}

bool InteractiveViewer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_graphics && event->type() == QEvent::Resize
        && m_graphics->width() != m_caption->width()) {
        layout()->setSizeConstraint(QLayout::SetFixedSize);
        m_caption->setMaximumWidth(m_graphics->width());
    } else if (watched == m_caption && event->type() == QEvent::FocusIn) {
        editing = true;
        update();
    } else if (watched == m_caption && event->type() == QEvent::FocusOut
               && !m_graphics->captionButton()->hasFocus()) {
        editing = false;
        if (m_caption->isVisible() && m_caption->toPlainText().isEmpty())
            m_caption->hide();
        update();
    }
    return QFrame::eventFilter(watched, event);
}

bool InteractiveViewer::event(QEvent *event)
{
    if (event->type() == QEvent::Enter) {
        hovered = true;
        update();
    } else if (event->type() == QEvent::Leave) {
        hovered = false;
        if (m_caption->isVisible() && m_caption->toPlainText().isEmpty()
            && !m_caption->hasFocus()) {
            editing = false;
            m_caption->hide();
        }
        update();
    }
    return QFrame::event(event);
}

void InteractiveViewer::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (!editing && !hovered)
        return;
    QPainter painter(this);
    painter.setPen(QPen(QColor(editing ? "#4d90fe" : "#ffd25c"), scaledPx(2), Qt::SolidLine,
                        Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    const int inset = scaledPx(2);
    painter.drawRect(QRect(rect().topLeft() + QPoint(inset, inset),
                           rect().bottomRight() - QPoint(inset, inset)));
}
