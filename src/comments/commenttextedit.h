#pragma once

#include "attachinfo.h"
#include "comments/commentpastehandler.h"

#include <QColor>
#include <QKeySequence>
#include <QMap>
#include <QString>
#include <QTextCursor>
#include <QTextEdit>

class AttachDocumentObject;
class AttachDocumentObjectLine;
class QMimeData;
class QScreen;
class QWindow;

// The text input of the comment editor and the task creator. It grows with
// its text between two height limits (the lower one wins when they cross),
// sends on a configurable key sequence, reports Shift+Tab, paints a
// placeholder of its own and carries attachment tiles and separator lines
// as characters of its document. Pastes and drops go to its paste handler;
// its HTML is made by the export (CommentHtmlExport).
class CommentTextEdit : public QTextEdit
{
    Q_OBJECT

public:
    static constexpr int NoLimit = 16777215;

    explicit CommentTextEdit(QWidget *parent = nullptr);
    ~CommentTextEdit() override;

    void setSendKeySequence(const QKeySequence &sequence) { sendKeySequence = sequence; }
    QKeySequence sendKeys() const { return sendKeySequence; }
    void setPlaceholder(const QString &text, bool italic, const QColor &color);
    // The font the own placeholder is drawn in.
    QFont placeholderFont() const;
    // Applied by the next adjustSize().
    void setMaxHeight(int height);
    void setMinHeight(int height);
    int maximumTextHeight() const { return maxHeight; }
    int minimumTextHeight() const { return minHeight; }

    AttachDocumentObject *attachHandler() const { return attachObject; }
    AttachDocumentObjectLine *lineHandler() const { return lineObject; }
    const QMap<int, AttachInfo> &inlineUploads() const { return inlineAttachments; }
    int uploadCounter() const { return attachCounter; }

    // Puts a separator line on a line of its own at the cursor, as one undo
    // step.
    void insertSeparatorLine();

    // The content as comment HTML: a whole document whose body holds one
    // div element per line, separator lines as "<div><hr /></div>" and each
    // embedded upload that has its reply as its fragment, as a block of its
    // own. The input is left as it was, with the caret at the end.
    QString toCommentHtml();

    // Pasting and dropping (CommentPasteHandler): URLs (local pictures and
    // videos are uploaded and embedded, other files go in as their paths),
    // else text as plain text, else an image, uploaded as "screenshot_<n>".
    void insertFromMimeData(const QMimeData *source) override;

    // Edits made while one of these lives are the program's own: they do not
    // count as the user's typing (textEditedByUser is not emitted).
    class ProgramEdit : public CommentPasteHandler::OwnEdit
    {
    public:
        explicit ProgramEdit(CommentTextEdit *edit)
            : OwnEdit(edit->programEdits)
        { }
    };

signals:
    void editFinished();
    void heightChanged(int height);
    void backTabPressed();
    void videoDropped(const QString &filePath);
    // The text changed through the user's own edit.
    void textEditedByUser();
    // An upload of a pasted or dropped picture or video began or ended.
    void inlineUploadStarted();
    void inlineUploadFinished();

public slots:
    // Empties text, tiles and inline upload records; the upload counter
    // keeps counting.
    void clearAll();
    void adjustSize();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    QMap<int, AttachInfo> inlineAttachments;
    int attachCounter = 0;

private:
    bool isSend(const QKeyEvent *event) const;
    // Steps the caret onto a tile's position when the arrow key would land
    // there; true when Delete removed a tile's line.
    bool skipTile(QKeyEvent *event);
    void watchWindow(QWindow *window);
    void logScreen(QScreen *screen);

    int maxHeight = NoLimit;
    int minHeight = NoLimit;
    QKeySequence sendKeySequence;
    QString placeholder;
    QColor placeholderColor;
    bool placeholderItalic = false;
    AttachDocumentObject *attachObject;
    AttachDocumentObjectLine *lineObject;
    int programEdits = 0;
    // After the upload records it keeps in step.
    CommentPasteHandler m_paste;
};
