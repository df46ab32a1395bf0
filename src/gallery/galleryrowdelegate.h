#pragma once

#include <QRect>
#include <QStyle>
#include <QStyledItemDelegate>

// Paints and sizes the rows of the gallery's list. Each row is covered by
// its tile (an index widget), and a row in its plain state has nothing to
// show: it draws nothing, where the stock painting of every empty row on
// screen through the list's style sheet cost milliseconds per repaint of
// the grid. A row with focus, selected or under the pointer is painted as
// before.
//
// The rows carry no text, icon or check mark, so a tile sits in its row the
// same way in every row: the place the style gives it is asked once per
// row size and moved with each row, where asking the style sheet again for
// each of hundreds of rows was most of every layout of the list. A row
// without a size of its own is one cell of the list's grid.
class GalleryRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

private:
    // The style's place for a tile in a row at the origin with the size,
    // state and direction of the last row asked for.
    struct Placement
    {
        QSize rowSize;
        QStyle::State state;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        const QStyle *style = nullptr;
        QRect place;
    };
    mutable Placement m_placement;
};
