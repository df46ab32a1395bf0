#pragma once

#include "commentitem.h"

#include <QAbstractListModel>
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

signals:
    void parsingStarted();
    void parsingFinished();
    // Comments were appended to the collection; the owner reloads.
    void invalidate();

private:
    void rebuild();
    QVector<CommentItem> commentToItems(Comment *comment) const;
    CommentItem blockItem(Comment *comment, const html::HtmlNode &block, int index,
                          QStringList &usedUids) const;
    void entityUpdated(int row);

    EntityCollection *m_comments;
    QVector<CommentItem> m_rows;
};

class CommentFile;
class DelayedPixmap;
class QObject;

// A square preview of the attachment, owned by context and painted again
// whenever the attachment's data changes (its thumbnail arrives); a white
// placeholder until then. Null for a null file.
DelayedPixmap *attachmentPreviewPixmap(QObject *context, CommentFile *file);
