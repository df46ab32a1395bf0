#include "viewertextedit.h"

#include "widgets/uimetrics.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QTextDocument>
#include <QTimer>

#include <cmath>

ViewerTextEdit::ViewerTextEdit(QWidget *parent)
    : QTextEdit(parent)
{
    document()->setDocumentMargin(scaledPx(8));
    setPlainText(QStringLiteral("abs"));
    document()->setPageSize(QSizeF(-1, -1));
    m_lineHeight = qRound(document()->size().height()) + scaledPx(3);
    setMinimumHeight(m_lineHeight);
    clear();
    setFixedHeight(m_lineHeight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(this, &QTextEdit::textChanged, this, &ViewerTextEdit::followText);
}

void ViewerTextEdit::followText()
{
    const int wanted = std::max(int(document()->size().height()), m_lineHeight);
    if (wanted != height())
        setFixedHeight(wanted);
}

void ViewerTextEdit::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !(event->modifiers() & Qt::ShiftModifier)) {
        event->accept();
        emit lostFocus();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void ViewerTextEdit::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    emit heightChanged();
}

void ViewerTextEdit::showEvent(QShowEvent *event)
{
    QTextEdit::showEvent(event);
    emit heightChanged();
    if (!firstShowPending)
        return;
    firstShowPending = false;
    setFocus(Qt::OtherFocusReason);
    if (pendingText.isEmpty())
        return;
    const QString text = pendingText;
    pendingText.clear();
    QTimer::singleShot(PendingTextDelayMs, this, [this, text] {
        setText(text);
        moveCursor(QTextCursor::End);
    });
}

void ViewerTextEdit::hideEvent(QHideEvent *event)
{
    QTextEdit::hideEvent(event);
    emit heightChanged();
}
