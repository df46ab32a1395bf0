#include "ticketpagerrow.h"

#include "core/globals.h"
#include "core/globals_tables.h"
#include "tasks/ticketrowlayout.h"
#include "tasks/ticketsmodel.h"
#include "widgets/pixmaputils.h"
#include "widgets/uimetrics.h"

#include <QModelIndex>
#include <QPainter>

namespace {

const QColor kPagerText(0x80, 0x80, 0x80);

} // namespace

int TicketPagerRow::halfHeight(const QRect &row)
{
    int &half = Globals::instance().tables().pagerHalfHeight;
    if (half == 0)
        half = row.height() / 2;
    return half;
}

int TicketPagerRow::height(const QModelIndex &index)
{
    return index.data(TicketsModel::PageStateRole).toInt() == TicketsModel::SinglePage
        ? 0
        : scaledPx(100);
}

void TicketPagerRow::paint(QPainter *painter, const QRect &row, const QModelIndex &index,
                           bool prevHovered, bool nextHovered)
{
    const int state = index.data(TicketsModel::PageStateRole).toInt();
    if (state == TicketsModel::SinglePage)
        return;
    const QRect column = TicketRowLayout::column(row);
    painter->save();
    QFont font = painter->font();
    font.setWeight(57);
    font.setPixelSize(scaledPx(12));
    painter->setFont(font);
    painter->setPen(kPagerText);
    painter->drawText(QRect(QPoint(column.left(), row.top() + scaledPx(10)),
                            QPoint(column.right(), row.bottom() + scaledPx(10))),
                      Qt::AlignRight | Qt::AlignTop,
                      index.data(TicketsModel::PageTextRole).toString());
    const QPixmap arrows = PixmapUtils::nextPrevArrow(prevHovered, nextHovered, state, false, 1.0);
    painter->drawPixmap(column.right() - arrows.width() + 1, row.top() + halfHeight(row), arrows);
    painter->restore();
}

TicketPagerRow::Buttons TicketPagerRow::buttons(const QRect &row)
{
    const QRect column = TicketRowLayout::column(row);
    const QSize button(scaledPx(100), scaledPx(40));
    const QRect next(QPoint(column.right() - button.width() + 1, row.top() + halfHeight(row)),
                     button);
    return {next.translated(-button.width(), 0), next};
}
