#include "ticketcategorycomboboxdelegate.h"

#include "tasks/ticketcategorytableview.h"
#include "widgets/uimetrics.h"

#include <QPainter>

namespace {

const QColor kCellFill(0xec, 0xec, 0xec);
const QColor kMutedText(0x77, 0x77, 0x77);
const QColor kSelectedText(0xbb, 0x38, 0x1d);
constexpr int kMutedWeight = 57;

} // namespace

TicketCategoryComboBoxDelegate::TicketCategoryComboBoxDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{ }

void TicketCategoryComboBoxDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    if (!(option.state & QStyle::State_Enabled))
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool selected = option.state & QStyle::State_Selected;
    const bool hovered = option.state & QStyle::State_MouseOver;
    QFont font = index.data(Qt::FontRole).isValid() ? index.data(Qt::FontRole).value<QFont>()
                                                    : option.font;
    if (selected && m_fillSelected) {
        painter->fillRect(option.rect, kCellFill);
    } else if (selected) {
        if (index.data(kMutedRole).toBool()) {
            painter->setPen(kMutedText);
            font.setWeight(kMutedWeight);
        } else {
            painter->setPen(kSelectedText);
        }
    } else if (hovered) {
        painter->fillRect(option.rect, kCellFill);
    }
    painter->setFont(font);
    const QRect textRect = option.rect.adjusted(px8, 0, -px8, 0);
    const QString text = QFontMetrics(font).elidedText(index.data(Qt::DisplayRole).toString(),
                                                       Qt::ElideRight, textRect.width());
    painter->drawText(textRect, m_alignment, text);
    painter->restore();
}

QSize TicketCategoryComboBoxDelegate::sizeHint(const QStyleOptionViewItem &,
                                               const QModelIndex &) const
{
    static const int height = scaledPx(41);
    return {TicketCategoryTableView::cellWidth(), height};
}
