#pragma once

class CommentItemCacheDelegate;
class CommentsModel;
class CommentsView;

// Puts the comment rows into the view through the row delegate and keeps
// the delegate's caches in step with the rows: a rebuild empties them with
// the view's updates off until the rows are back, a changed row drops its
// entries (every row of the changed range). A click on "Show more" has the
// model show more of that comment.
void connectCommentsList(CommentsModel *model, CommentsView *view,
                         CommentItemCacheDelegate *delegate);
