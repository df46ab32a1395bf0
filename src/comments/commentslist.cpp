#include "commentslist.h"

#include "comments/commentdelegate.h"
#include "comments/commentsmodel.h"
#include "comments/commentsview.h"

void connectCommentsList(CommentsModel *model, CommentsView *view,
                         CommentItemCacheDelegate *delegate)
{
    view->setModel(model);
    view->setItemDelegate(delegate);
    QObject::connect(model, &CommentsModel::parsingStarted, delegate, [view, delegate] {
        view->setUpdatesEnabled(false);
        delegate->clearCache();
    });
    QObject::connect(model, &CommentsModel::parsingFinished, view,
                     [view] { view->setUpdatesEnabled(true); });
    QObject::connect(delegate, &CommentItemCacheDelegate::showMoreRequested, model,
                     &CommentsModel::showMore);
    QObject::connect(model, &QAbstractItemModel::dataChanged, delegate,
                     [delegate](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                         for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                             delegate->removeFromCache(row);
                     });
}
