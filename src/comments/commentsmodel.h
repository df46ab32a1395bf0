#pragma once

#include "commentitem.h"

#include <QAbstractListModel>
#include <QHash>
#include <QVector>

class Comment;
class EntityCollection;

namespace html {
class HtmlNode;
}

// The rows of the comment list of the open task, made from its comments:
// a spacer row at each end, a header whenever the author or the reply depth
// changes, then one row per block of each comment's HTML (text, picture,
// video, voice message, separator) and an "edited" mark. Every change of the
// rows happens inside a model reset that follows the collection's own
// replacement; nothing is inserted or removed row by row.
class CommentsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // The role under which data() hands out the row's CommentItem.
    static constexpr int ItemRole = Qt::UserRole;

    explicit CommentsModel(EntityCollection *comments, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Asks an attached view to repaint everything (the editor in the last
    // row changed its height).
    void updateLastRow();

    // A comment's text is shown in pieces of at most this many characters,
    // each cut where linkifiedLength() cuts it: the first at once, one more
    // at each "Show more". Its rows are made (addresses linked, parsed, laid
    // out) on the GUI thread, and other people's comments can be of any
    // length.
    static constexpr int ShownLength = 2000;

    // Remakes the rows of item's comment with one piece more of its text (in
    // a model reset, as every change of the rows); only the new piece is
    // searched for addresses.
    void showMore(const CommentItem &item);

signals:
    void parsingStarted();
    void parsingFinished();
    // Comments were appended to the collection; the owner reloads.
    void invalidate();

private:
    void rebuild();
    QVector<CommentItem> commentToItems(Comment *comment) const;
    QVector<CommentItem> textToItems(Comment *comment, const QString &text, int maxLinks) const;
    CommentItem blockItem(Comment *comment, const html::HtmlNode &block, int index,
                          QStringList &usedUids, int maxLinks) const;
    void entityUpdated(int row);

    EntityCollection *m_comments;
    QVector<CommentItem> m_rows;
    // A comment's text linked a piece at a time: text holds the pieces up
    // to ends.last() of source, ends where each piece ends.
    struct LinkedText
    {
        QString source;
        QString text;
        QVector<int> ends;
    };
    // The comment's text linked up to the end of its pieces'th piece (or its
    // end), kept for the next call.
    const LinkedText &linkedText(const Comment *comment, int pieces) const;

    // The number of pieces shown of the comments whose "Show more" was used,
    // by id.
    QHash<int, int> m_shownPieces;
    mutable QHash<int, LinkedText> m_linked;
    // What m_linked held before a rebuild, taken back comment by comment.
    mutable QHash<int, LinkedText> m_previousLinked;
};

class CommentFile;
class DelayedPixmap;
class QObject;

// A square preview of the attachment, owned by context and painted again
// whenever the attachment's data changes (its thumbnail arrives); a white
// placeholder until then. Null for a null file.
DelayedPixmap *attachmentPreviewPixmap(QObject *context, CommentFile *file);
