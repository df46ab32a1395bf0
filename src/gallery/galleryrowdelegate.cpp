#include "gallery/galleryrowdelegate.h"

void GalleryRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    constexpr QStyle::State marked
        = QStyle::State_HasFocus | QStyle::State_Selected | QStyle::State_MouseOver;
    if (option.state & marked)
        QStyledItemDelegate::paint(painter, option, index);
}
