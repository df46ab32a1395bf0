#include "tickethostrows.h"

#include "core/globals.h"
#include "tasks/hintwidget.h"
#include "widgets/uimetrics.h"

#include <QWidget>

using Kind = TicketRowLayout::Kind;

int TicketHostRows::height(Kind kind)
{
    Globals &globals = Globals::instance();
    if (kind == Kind::Creator) {
        const QWidget *creator = globals.ticketCreator();
        if (!creator)
            return scaledPx(250);
        return creator->isVisible() ? creator->height() : 0;
    }
    if (kind == Kind::Hint) {
        // The bubble may pick its tip and fit itself first.
        HintWidget *hint = globals.hintWidget();
        if (!hint || !hint->isHintEnabled())
            return 0;
        hint->updateHint();
        return hint->height();
    }
    const QWidget *bar = globals.controlBar();
    return bar ? bar->height() : 0;
}

void TicketHostRows::place(Kind kind, const QRect &row)
{
    Globals &globals = Globals::instance();
    const int left = TicketRowLayout::column(row).left();
    QWidget *bar = globals.controlBar();
    if (kind == Kind::Creator) {
        if (QWidget *creator = globals.ticketCreator())
            creator->move(left, row.top());
        const int bottomLine = row.top() + row.height() - 1;
        if (bar && bottomLine > bar->y())
            bar->move(left, bottomLine);
    } else if (kind == Kind::Hint) {
        HintWidget *hint = globals.hintWidget();
        if (hint && hint->isHintEnabled())
            hint->move(left, row.top());
    } else if (kind == Kind::ControlBar && bar) {
        bar->move(left, row.top());
    }
}
