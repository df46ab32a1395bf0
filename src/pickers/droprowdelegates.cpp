#include "droprowdelegates.h"

#include "core/texthelpers.h"
#include "widgets/pixmaputils.h"
#include "widgets/uimetrics.h"

#include <QPainter>

DropRowDelegate::DropRowDelegate(const Colors &colors, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_colors(colors)
    , m_rowHeight(scaledPx(50))
{ }

QSize DropRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), m_rowHeight);
}

void DropRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect &row = option.rect;
    const bool active = option.state & (QStyle::State_Selected | QStyle::State_MouseOver);
    const QColor fill = active ? m_colors.active : m_colors.background;
    if (fill.isValid())
        painter->fillRect(row, fill);

    const int side = scaledPx(32);
    const QRect box(row.left() + scaledPx(15), (row.top() + row.bottom()) / 2 - (side - 1) / 2,
                    side, side);
    int iconRight = box.left() - 1;
    const QPixmap icon = index.data(Qt::DecorationRole).value<QPixmap>();
    if (!icon.isNull()) {
        const qreal ratio = painter->device()->devicePixelRatioF();
        const int device = roundHalfAway(side * ratio);
        QPixmap round = PixmapUtils::roundLogo(icon, QSize(device, device));
        round.setDevicePixelRatio(ratio);
        painter->drawPixmap(box, round);
        iconRight = box.left() + side - 1;
    }

    QRect text = row;
    text.setLeft(iconRight + scaledPx(8));
    text.setRight(row.right() - scaledPx(15));
    const QVariant font = index.data(Qt::FontRole);
    painter->setFont(font.userType() == QMetaType::QFont ? font.value<QFont>() : QFont());
    if (m_colors.text.isValid())
        painter->setPen(m_colors.text);
    const QString shown
        = elideText(index.data(Qt::DisplayRole).toString(), text.width(), painter->fontMetrics());
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, shown);
    painter->restore();
}

HoveringListViewDelegate::HoveringListViewDelegate(QObject *parent)
    : DropRowDelegate({QColor(0xec, 0xec, 0xec), QColor(), QColor()}, parent)
{ }

ListViewDelegate::ListViewDelegate(QObject *parent)
    : DropRowDelegate({QColor(0x25, 0x25, 0x25), QColor(0x10, 0x10, 0x10), QColor(Qt::white)},
                      parent)
{ }
