#pragma once

#include <QMetaType>
#include <QString>

class Comment;
class CommentFile;

// One row of the comment list, made by CommentsModel from a comment's HTML.
// A plain value: it travels inside a QVariant (data role 256) and as a
// signal argument. The pointers are not owned; they stay valid until the
// model's next rebuild.
struct CommentItem
{
    enum Type {
        None = 0,
        Header = 1,
        Text = 2,
        Image = 3,
        Video = 4,
        Audio = 5,
        Note = 6,
        EditorRow = 8,
        TopRow = 9,
        Separator = 10,
        Edited = 11,
    };

    Comment *comment = nullptr;
    qint32 type = None;
    // What the row shows: a text block, a caption, the note or "edited"
    // HTML. Always passed through the whitelist of the HTML kit.
    QString html;
    // The "data-uid" of the block that made the row, as written; replying
    // and starring act on it.
    QString dataUid;
    // The attachment an image, video or voice-message row shows.
    CommentFile *file = nullptr;
    bool hasCaption = false;
    // Set on a text row followed by a row of another kind of the same
    // comment, and on the last block row of a comment.
    bool endsTextRun = false;
    // The row's key in the link cache and for its players: the comment id
    // with the block's uid, or with the block's index when the uid is empty
    // or repeats within the comment.
    QString rowKey;
    // The row under a comment shown only in its beginning: its one link
    // shows more of it and opens nothing.
    bool showsMore = false;
};

Q_DECLARE_METATYPE(CommentItem)

// Records the links of the item's html in the hub's link cache under its
// row key, replacing what that key held.
void parseHtmlLinks(const CommentItem &item);

// Whether the row takes no hover controls: headers, notes, "edited"
// marks, the editor and control bar rows, and text rows without text.
bool isPassive(const CommentItem &item);
// Whether someone other than the signed-in user wrote the comment.
bool isOtherUsers(const Comment *comment);
