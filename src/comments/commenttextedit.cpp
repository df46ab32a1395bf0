#include "commenttextedit.h"

#include "attachdocumentobject.h"
#include "attachdocumentobjectline.h"
#include "comments/commenthtmlexport.h"
#include "core/screenhelpers.h"
#include "widgets/commandkey.h"

#include <QAbstractTextDocumentLayout>
#include <QDebug>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QWindow>

#include <algorithm>

CommentTextEdit::CommentTextEdit(QWidget *parent)
    : QTextEdit(parent)
    , sendKeySequence(QKeySequence(QStringLiteral("Ctrl+Enter")))
    , attachObject(new AttachDocumentObject(this))
    , lineObject(new AttachDocumentObjectLine(this))
    , m_paste(*this, inlineAttachments, attachCounter, *attachObject, programEdits)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(0);
    connect(this, &QTextEdit::textChanged, this, &CommentTextEdit::adjustSize);
    connect(this, &QTextEdit::textChanged, this, [this] {
        if (programEdits == 0)
            emit textEditedByUser();
    });
    connect(&m_paste, &CommentPasteHandler::uploadStarted, this,
            &CommentTextEdit::inlineUploadStarted);
    connect(&m_paste, &CommentPasteHandler::uploadFinished, this,
            &CommentTextEdit::inlineUploadFinished);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &CommentTextEdit::watchWindow);
    document()->documentLayout()->registerHandler(AttachObjectType, attachObject);
    connect(document(), &QTextDocument::contentsChange, attachObject,
            [this](int position, int removed, int added) {
                attachObject->onContentsChange(document(), position, removed, added);
            });
    document()->documentLayout()->registerHandler(LineObjectType, lineObject);
}

// The paste handler keeps what the uploads still running report from
// reaching the half-destroyed input.
CommentTextEdit::~CommentTextEdit() = default;

QString CommentTextEdit::toCommentHtml()
{
    const QString html = CommentHtmlExport(*document(), inlineAttachments).html();
    moveCursor(QTextCursor::End);
    return html;
}

void CommentTextEdit::insertFromMimeData(const QMimeData *source)
{
    m_paste.insertFromMimeData(source);
}

void CommentTextEdit::setPlaceholder(const QString &text, bool italic, const QColor &color)
{
    placeholder = text;
    placeholderItalic = italic;
    placeholderColor = color;
    viewport()->update();
}

void CommentTextEdit::setMaxHeight(int height)
{
    maxHeight = std::min(height, NoLimit);
}

void CommentTextEdit::setMinHeight(int height)
{
    minHeight = std::min(height, NoLimit);
}

void CommentTextEdit::adjustSize()
{
    int height = int(document()->documentLayout()->documentSize().height());
    if (height > maxHeight)
        height = maxHeight;
    if (height < minHeight)
        height = minHeight;
    if (height >= NoLimit)
        height = NoLimit;
    setFixedHeight(height);
    emit heightChanged(height);
}

void CommentTextEdit::clearAll()
{
    const ProgramEdit own(this);
    setUpdatesEnabled(false);
    clear();
    if (!attachObject->positions.isEmpty()) {
        const QList<QWidget *> tiles = attachObject->positions.keys();
        attachObject->positions.clear();
        qDeleteAll(tiles);
    }
    inlineAttachments.clear();
    setUpdatesEnabled(true);
}

void CommentTextEdit::insertSeparatorLine()
{
    QTextCursor cursor = textCursor();
    // The lines around the separator keep the text's own format.
    const QTextCharFormat around = cursor.charFormat();
    cursor.beginEditBlock();
    cursor.insertText(QStringLiteral("\r\n"), around);
    cursor.insertText(QString(QChar::ObjectReplacementCharacter),
                      AttachDocumentObjectLine::createFormat());
    cursor.insertText(QStringLiteral("\r\n"), around);
    cursor.endEditBlock();
    cursor.movePosition(QTextCursor::NextCharacter);
    setTextCursor(cursor);
    ensureCursorVisible();
}

bool CommentTextEdit::isSend(const QKeyEvent *event) const
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter)
        return false;
    const auto exactly = [this](const char *text) {
        return sendKeySequence.matches(QKeySequence(QString::fromLatin1(text)))
            == QKeySequence::ExactMatch;
    };
    if (exactly("Enter") || exactly("Return"))
        return mods == Qt::NoModifier;
    if (exactly("Ctrl+Enter"))
        return mods == Qt::ControlModifier;
    return false;
}

void CommentTextEdit::keyPressEvent(QKeyEvent *event)
{
    // A command goes on to the editor's parents (the page's keys) and never
    // lands in the text.
    if (isCommandKey(event)) {
        event->ignore();
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool send = isSend(event);
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && mods == Qt::ShiftModifier)
        event->setModifiers(Qt::NoModifier);
    if (event->key() == Qt::Key_Backtab && mods == Qt::ShiftModifier) {
        event->accept();
        emit backTabPressed();
        return;
    }
    if (send) {
        event->accept();
        emit editFinished();
        return;
    }
    if (!attachObject->positions.isEmpty() && skipTile(event)) {
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

bool CommentTextEdit::skipTile(QKeyEvent *event)
{
    QTextCursor::MoveOperation step;
    switch (event->key()) {
    case Qt::Key_Down:
        step = QTextCursor::Down;
        break;
    case Qt::Key_Right:
        step = QTextCursor::Right;
        break;
    case Qt::Key_Up:
        step = QTextCursor::Up;
        break;
    case Qt::Key_Left:
        step = QTextCursor::Left;
        break;
    case Qt::Key_Delete: {
        QTextCursor copy = textCursor();
        if (copy.hasSelection())
            return false;
        copy.movePosition(QTextCursor::Right);
        if (!attachObject->isTilePosition(copy.position()))
            return false;
        AttachDocumentObject::removeObjectLine(copy);
        return true;
    }
    default:
        return false;
    }
    // With Shift held the selection keeps its anchor.
    const QTextCursor::MoveMode mode = event->modifiers().testFlag(Qt::ShiftModifier)
        ? QTextCursor::KeepAnchor
        : QTextCursor::MoveAnchor;
    QTextCursor copy = textCursor();
    if (mode == QTextCursor::MoveAnchor)
        copy.clearSelection();
    copy.movePosition(step, mode);
    if (attachObject->isTilePosition(copy.position()))
        setTextCursor(copy);
    return false;
}

void CommentTextEdit::paintEvent(QPaintEvent *event)
{
    QTextEdit::paintEvent(event);
    if (placeholder.isEmpty() || !document()->isEmpty() || !placeholderText().isEmpty()
        || !toPlainText().isEmpty())
        return;
    QPainter painter(viewport());
    painter.setPen(placeholderColor);
    painter.setFont(placeholderFont());
    const int margin = int(document()->documentMargin());
    painter.drawText(viewport()->rect().adjusted(margin, margin, -margin, -margin),
                     Qt::AlignTop | Qt::TextWordWrap, placeholder);
}

QFont CommentTextEdit::placeholderFont() const
{
    QFont font = viewport()->font();
    font.setItalic(placeholderItalic);
    font.setFamily(QStringLiteral("Arial"));
    font.setWeight(50);
    return font;
}

void CommentTextEdit::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    adjustSize();
}

void CommentTextEdit::watchWindow(QWindow *window)
{
    if (window)
        connect(window, &QWindow::screenChanged, this, &CommentTextEdit::logScreen,
                Qt::UniqueConnection);
}

void CommentTextEdit::logScreen(QScreen *screen)
{
    if (!screen)
        return;
    qInfo() << "CommentTextEdit: screen changed dpr" << screen->devicePixelRatio() << "log dpi"
            << screen->logicalDotsPerInchX() << "ui scaling"
            << screenWithScaleAt(screen->geometry().topLeft()).second;
}
