#pragma once

#include "tasks/ticketrowlayout.h"

#include <QRect>

// The three host rows of the task list: the task creator, the hint bubble
// and the list's control bar, widgets the hub knows that float over their
// rows. A row is as high as its widget shows; painting a row only moves its
// widget there. A widget that is not there is left alone.
class TicketHostRows
{
public:
    static int height(TicketRowLayout::Kind kind);
    static void place(TicketRowLayout::Kind kind, const QRect &row);
};
