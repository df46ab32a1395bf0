#pragma once

#include <QRect>

class QModelIndex;
class QPainter;

// The pager at the end of the task list: the page text and the previous and
// next arrows at the right edge of the column, half the row's height down.
// Nothing is shown for a single page.
class TicketPagerRow
{
public:
    struct Buttons
    {
        QRect previous;
        QRect next;
    };

    static int height(const QModelIndex &index);
    static void paint(QPainter *painter, const QRect &row, const QModelIndex &index,
                      bool prevHovered, bool nextHovered);
    // Where the pointer finds the two arrows in a row.
    static Buttons buttons(const QRect &row);

private:
    // The hub keeps the half height of the first pager row painted or
    // pointed at for the life of the process.
    static int halfHeight(const QRect &row);
};
