#include "commentrowtime.h"

#include "comments/commentitem.h"
#include "core/globals.h"
#include "core/options.h"
#include "entities/comment.h"
#include "widgets/pixmaputils.h"
#include "widgets/uimetrics.h"

#include <QPainter>

QString relativeTimeText(const Comment &comment, const QDateTime &nowUtc)
{
    const qint64 s = comment.dtaCreate().secsTo(nowUtc)
        + Globals::instance().options()->serverTimeDifference();
    if (s / 86400 == 1)
        return QObject::tr("1 day");
    if (s > 172799)
        return QObject::tr("%1 days").arg(s / 86400);
    if (s <= 3599 && s > 59)
        return QObject::tr("%1 min").arg(s / 60);
    if (s < 1)
        return QObject::tr("just now");
    if (s <= 59)
        return QObject::tr("%1 sec").arg(s);
    return QObject::tr("%1 hr").arg(s / 3600);
}

void paintTimeAndTicks(const QFontMetrics &metrics, const CommentItem &item, QPainter *painter,
                       const QRect &band, const QDateTime &nowUtc)
{
    if (!item.comment)
        return;
    painter->save();
    QFont font = painter->font();
    font.setPixelSize(scaledPx(10));
    painter->setFont(font);
    painter->setPen(Qt::gray);
    const QString text = relativeTimeText(*item.comment, nowUtc);
    const int hh = item.type == CommentItem::Header ? scaledPx(33) : metrics.height();
    const int tickWidth = scaledPx(17);
    const int textWidth = painter->fontMetrics().boundingRect(text).width();
    const int right = band.right() - scaledPx(30);
    const QRect box(QPoint(right - (textWidth + scaledPx(5) + tickWidth) + 1, band.top()),
                    QPoint(right, band.top() + hh - 1));
    painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);

    if (!isOtherUsers(item.comment)) {
        const QString icon = item.comment->seenByCount() > 0
            ? QStringLiteral(":/assets/images/double-tick.svg")
            : QStringLiteral(":/assets/images/tick.svg");
        const int ih = tickWidth * 138 / 229;
        const QPixmap tick = PixmapUtils::svgIcon(icon, QSize(tickWidth, ih), false,
                                                  painter->device()->devicePixelRatioF());
        painter->drawPixmap(
            QRect(box.right() - tickWidth + 1, band.top() + (hh - ih) / 2, tickWidth, ih), tick);
    }
    painter->restore();
}
