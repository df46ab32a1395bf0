#include "mainwindow/taskbarplacement.h"
#include "ui_mainform.h"

#include "tasks/currenttaskbar.h"

#include <QEvent>
#include <QScrollBar>

TaskBarPlacement::TaskBarPlacement(Ui::MainForm *ui, CurrentTaskBar *bar, QObject *parent)
    : QObject(parent)
    , ui(ui)
    , m_bar(bar)
{
    for (QScrollBar *scrollBar :
         {ui->ticketsListView->verticalScrollBar(), ui->commentsView->verticalScrollBar()})
        scrollBar->installEventFilter(this);
}

void TaskBarPlacement::align()
{
    QWidget *page = ui->ticketsStackedWidget->currentWidget();
    if (page == ui->ticketsListPage)
        m_bar->alignToViewport(ui->ticketsListView->viewport()->geometry());
    else if (page == ui->ticketCommentsPage)
        m_bar->alignToViewport(ui->commentsView->viewport()->geometry());
}

void TaskBarPlacement::onPageChanged()
{
    QWidget *page = ui->ticketsStackedWidget->currentWidget();
    if (page == ui->ticketsListPage || page == ui->ticketCommentsPage) {
        if (ui->taskbarContainerWidget->isHidden()) {
            ui->horizontalLine->show();
            ui->taskbarContainerWidget->show();
        }
        align();
    } else {
        ui->horizontalLine->hide();
        ui->taskbarContainerWidget->hide();
    }
}

// A scroll bar that shows or hides changes its list's viewport.
bool TaskBarPlacement::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Show || type == QEvent::Hide) {
        QWidget *page = ui->ticketsStackedWidget->currentWidget();
        if ((watched == ui->ticketsListView->verticalScrollBar() && page == ui->ticketsListPage)
            || (watched == ui->commentsView->verticalScrollBar() && page == ui->ticketCommentsPage))
            align();
    }
    return QObject::eventFilter(watched, event);
}
