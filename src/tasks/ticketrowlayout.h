#pragma once

#include <QRect>

class QModelIndex;
class Ticket;

// The rows of the task list: three host rows at the top whose content is a
// widget floating over the list, one card per task, the pager at the end;
// all in one column of columnWidth() centred in the row.
class TicketRowLayout
{
public:
    enum class Kind { Creator, Hint, ControlBar, Pager, Task };

    static Kind kindOf(const QModelIndex &index);
    // The task of a task row; null when the row holds none.
    static Ticket *ticketOf(const QModelIndex &index);
    // The list column in a row: columnWidth() wide, centred, as high as the
    // row.
    static QRect column(const QRect &row);
    // Where a card image goes in a row: the column with the star margins.
    static QRect imageTarget(const QRect &row);

private:
    // width wide, centred in the row (integer halves), as high as the row.
    static QRect centred(const QRect &row, int width);
};
