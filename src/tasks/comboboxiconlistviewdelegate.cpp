#include "comboboxiconlistviewdelegate.h"

ComboBoxIconListViewDelegate::ComboBoxIconListViewDelegate(QObject *parent)
    : DropRowDelegate({QColor(0xec, 0xec, 0xec), QColor(), QColor()}, parent)
{
    m_rows.setFillSelected(true);
}

void ComboBoxIconListViewDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    m_rows.paint(painter, option, index);
}
