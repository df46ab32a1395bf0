#pragma once

#include <QObject>
#include <QString>

class DelayedPixmap;
class ElidedLabel;
class FontelloButton;
class QFrame;
class QGraphicsDropShadowEffect;
class QLabel;
class QWidget;

// What an editor replies to and how it shows it: the target (task, comment,
// section uid), the quote above the input (author, text, thumbnail, the
// frame an editor puts them in, the reply icon and the close button), the
// editor's shadow while it replies, and where it replies (a row of the
// list, or at the bottom).
class ReplyBanner : public QObject
{
    Q_OBJECT

public:
    // The quote's widgets are made as children of editor, which lays them
    // out; the shadow goes on editor too.
    explicit ReplyBanner(QWidget *editor);

    // Takes the comment as the target and shows its quote: the author, the
    // text as plain text (hidden when empty), the thumbnail when there is
    // one, the frame when a comment is named; the editor gets its shadow.
    void start(int ticketId, int commentId, const QString &dataUid, const QString &author,
               const QString &text, const DelayedPixmap *thumbnail);
    // Hides and empties the quote and forgets the comment.
    void clearQuote();
    // The reply is over: the shadow goes, the editor writes at the bottom.
    void finish();
    // Squares the frame's top corners and the buttons' when attachments
    // show below it, else rounds them.
    void fitAttachmentsShown(bool shown);

    bool isReplying() const { return m_replying; }
    int ticketId() const { return m_ticketId; }
    int commentId() const { return m_commentId; }
    QString dataUid() const { return m_dataUid; }
    int row() const { return m_row; }
    void setRow(int row) { m_row = row; }
    bool isAtBottom() const { return m_atBottom; }
    void setAtBottom(bool bottom) { m_atBottom = bottom; }

    QLabel *authorLabel() const { return m_authorLabel; }
    ElidedLabel *textLabel() const { return m_textLabel; }
    QLabel *thumbnailLabel() const { return m_thumbnailLabel; }
    FontelloButton *closeButton() const { return m_closeButton; }
    FontelloButton *iconButton() const { return m_iconButton; }
    // The frame that holds the quote, made by the editor that shows one;
    // null until then.
    QFrame *frame() const { return m_frame; }
    void setFrame(QFrame *frame) { m_frame = frame; }
    QGraphicsDropShadowEffect *shadow() const { return m_shadow; }

private:
    QWidget *m_editor;
    int m_ticketId = -1;
    int m_commentId = -1;
    QString m_dataUid;
    bool m_replying = false;
    int m_row = -1;
    bool m_atBottom = true;
    QLabel *m_authorLabel;
    ElidedLabel *m_textLabel;
    QLabel *m_thumbnailLabel;
    FontelloButton *m_closeButton;
    FontelloButton *m_iconButton;
    QFrame *m_frame = nullptr;
    QGraphicsDropShadowEffect *m_shadow = nullptr;
};
