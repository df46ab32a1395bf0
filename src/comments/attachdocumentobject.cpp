#include "attachdocumentobject.h"

#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QWidget>

#include <cmath>

namespace {

// Where the character of widget lies in [from, to), or -1.
int findTileCharacter(QTextDocument *document, QWidget *widget, int from, int to)
{
    if (!document || from >= to)
        return -1;
    for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || fragment.position() + fragment.length() <= from)
                continue;
            if (fragment.position() >= to)
                return -1;
            const QTextCharFormat format = fragment.charFormat();
            if (format.objectType() != AttachObjectType
                || AttachDocumentObject::widgetOf(format) != widget)
                continue;
            const QString text = fragment.text();
            const int at = text.indexOf(QChar::ObjectReplacementCharacter);
            if (at >= 0 && fragment.position() + at >= from && fragment.position() + at < to)
                return fragment.position() + at;
        }
    }
    return -1;
}

} // namespace

AttachDocumentObject::AttachDocumentObject(QObject *parent)
    : QObject(parent)
{ }

QTextCharFormat AttachDocumentObject::createFormat(QObject *widget)
{
    QTextCharFormat format;
    format.setObjectType(AttachObjectType);
    format.setProperty(AttachWidgetProperty,
                       QVariant::fromValue(QPointer<QWidget>(qobject_cast<QWidget *>(widget))));
    return format;
}

QWidget *AttachDocumentObject::widgetOf(const QTextFormat &format)
{
    return format.property(AttachWidgetProperty).value<QPointer<QWidget>>().data();
}

QSizeF AttachDocumentObject::intrinsicSize(QTextDocument *, int positionInDocument,
                                           const QTextFormat &format)
{
    QWidget *widget = widgetOf(format);
    if (!widget)
        return QSizeF(0, 0);
    record(widget, positionInDocument);
    return widget->sizeHint();
}

void AttachDocumentObject::drawObject(QPainter *, const QRectF &rect, QTextDocument *, int,
                                      const QTextFormat &format)
{
    QWidget *widget = widgetOf(format);
    if (!widget)
        return;
    if (rect.topLeft() != QPointF(widget->pos()))
        widget->move(rect.topLeft().toPoint());
    if (widget->isHidden())
        widget->show();
}

void AttachDocumentObject::record(QWidget *widget, int position)
{
    if (!positions.contains(widget))
        connect(widget, &QObject::destroyed, this, [this, widget] { positions.remove(widget); });
    positions.insert(widget, position);
}

bool AttachDocumentObject::isTilePosition(int position) const
{
    for (auto it = positions.cbegin(); it != positions.cend(); ++it)
        if (it.value() == position)
            return true;
    return false;
}

void AttachDocumentObject::onContentsChange(QTextDocument *document, int position, int charsRemoved,
                                            int charsAdded)
{
    const int removedEnd = position + charsRemoved;
    const int shift = charsAdded - charsRemoved;
    for (auto it = positions.begin(); it != positions.end(); ++it) {
        int &value = it.value();
        if (value == Removed || value == -1)
            continue;
        if (value >= removedEnd) {
            value += shift;
            continue;
        }
        if (charsRemoved <= 0 || value < position)
            continue;
        // A format change reports its range as removed and added again: a
        // tile whose character is still there stays.
        const int kept = findTileCharacter(document, it.key(), position, position + charsAdded);
        if (kept >= 0) {
            value = kept;
            continue;
        }
        it.key()->hide();
        value = Removed;
    }
}

void AttachDocumentObject::removeObjectLine(QTextCursor &cursor)
{
    cursor.select(QTextCursor::BlockUnderCursor);
    if (cursor.hasSelection())
        cursor.removeSelectedText();
    else
        cursor.deleteChar();
}
