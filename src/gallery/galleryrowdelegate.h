#pragma once

#include <QStyledItemDelegate>

// Paints the rows of the gallery's list. Each row is covered by its tile
// (an index widget), and a row in its plain state has nothing to show: it
// draws nothing, where the stock painting of every empty row on screen
// through the list's style sheet cost milliseconds per repaint of the grid.
// A row with focus, selected or under the pointer is painted as before.
class GalleryRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
