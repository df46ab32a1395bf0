#pragma once

#include <QDateTime>
#include <QString>

class Comment;
class QFontMetrics;
class QPainter;
class QRect;
struct CommentItem;

// The age of a comment at nowUtc, as "just now", "%1 sec", "%1 min",
// "%1 hr", "1 day" or "%1 days"; the service's clock difference is added.
QString relativeTimeText(const Comment &comment, const QDateTime &nowUtc);
// The creation time of the item's comment at the right of band, and the
// read tick on the signed-in user's own comments.
void paintTimeAndTicks(const QFontMetrics &metrics, const CommentItem &item, QPainter *painter,
                       const QRect &band, const QDateTime &nowUtc);
