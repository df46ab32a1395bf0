#include "ticketrowlayout.h"

#include "entities/ticket.h"
#include "tasks/ticketcard.h"
#include "tasks/ticketsmodel.h"
#include "widgets/formmetrics.h"

TicketRowLayout::Kind TicketRowLayout::kindOf(const QModelIndex &index)
{
    switch (index.row()) {
    case 0:
        return Kind::Creator;
    case 1:
        return Kind::Hint;
    case 2:
        return Kind::ControlBar;
    default:
        break;
    }
    return index.row() == index.model()->rowCount() - 1 ? Kind::Pager : Kind::Task;
}

Ticket *TicketRowLayout::ticketOf(const QModelIndex &index)
{
    return index.data(TicketsModel::TicketRole).value<Ticket *>();
}

QRect TicketRowLayout::centred(const QRect &row, int width)
{
    return QRect((row.left() + row.right()) / 2 - (width - 1) / 2, row.top(), width, row.height());
}

QRect TicketRowLayout::column(const QRect &row)
{
    return centred(row, columnWidth());
}

QRect TicketRowLayout::imageTarget(const QRect &row)
{
    return centred(row, TicketCard::imageWidth());
}
