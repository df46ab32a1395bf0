#include "attachdocumentobjectline.h"

#include "attachdocumentobject.h"
#include "widgets/uimetrics.h"

#include <QPainter>
#include <QPen>
#include <QTextDocument>

#include <algorithm>

AttachDocumentObjectLine::AttachDocumentObjectLine(QObject *parent)
    : QObject(parent)
{ }

QTextCharFormat AttachDocumentObjectLine::createFormat()
{
    QTextCharFormat format;
    format.setObjectType(LineObjectType);
    format.setProperty(LineMarkProperty, int('_'));
    return format;
}

QSizeF AttachDocumentObjectLine::intrinsicSize(QTextDocument *document, int, const QTextFormat &)
{
    const qreal width = document ? std::max<qreal>(0, document->textWidth()) : 0;
    return QSizeF(width, 2 * baseFontPixelSize);
}

void AttachDocumentObjectLine::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *,
                                          int, const QTextFormat &)
{
    painter->save();
    painter->setPen(QPen(QBrush(Qt::lightGray, Qt::SolidPattern), 2, Qt::SolidLine, Qt::SquareCap,
                         Qt::BevelJoin));
    const int middle = int(rect.y() + rect.height() / 2);
    painter->drawLine(int(rect.x()), middle, int(rect.x() + rect.width()), middle);
    painter->restore();
}
