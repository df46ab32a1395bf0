// The main form's work timer: the engine it owns, the current-task bar that
// names the task, the start and stop paths every control ends in, and the
// mini timer window that follows them.
#include "mainform.h"
#include "ui_mainform.h"

#include "core/globalactions.h"
#include "core/globals.h"
#include "core/options.h"
#include "entities/ticket.h"
#include "entities/user.h"
#include "mainwindow/projectspane.h"
#include "mainwindow/taskbarplacement.h"
#include "mainwindow/worktimercontrol.h"
#include "tasks/currenttaskbar.h"
#include "tasks/minimalbarwindow.h"
#include "tasks/ticketcreator.h"
#include "tracking/task.h"
#include "tracking/taskmanager.h"
#include "tracking/timemanager.h"
#include "tracking/timer.h"
#include "tracking/timespent.h"

#include <QAction>
#include <QDebug>
#include <QEvent>

// Step after the cached data: nothing before it may use the engine.
void MainForm::createEngine(const EngineClockFactory &engineClocks)
{
    timeManager = new TimeManager(this, engineClocks ? engineClocks() : nullptr);
    timeSpent = new TimeSpent(this);
    currentTaskBar = new CurrentTaskBar(&taskManager, ui->taskbarContainerWidget);
    currentTaskBar->alignToViewport(ui->ticketsListView->viewport()->geometry());
    currentTaskBar->setTimeSpent(timeSpent);
    ui->taskbarContainerWidget->layout()->addWidget(currentTaskBar);
    Globals::instance().setStartStopActionEnabled(false);
    currentTaskBar->showTaskTimes();

    timerControl = new WorkTimerControl(
        timeManager, [this] { return currentTaskBar ? currentTaskBar->currentTask() : nullptr; },
        userEmail, this, this);
}

void MainForm::connectEngine()
{
    taskBarPlacement = new TaskBarPlacement(ui, currentTaskBar, this);
    connect(ui->ticketsStackedWidget, &QStackedWidget::currentChanged, currentTaskBar,
            [this] { taskBarPlacement->onPageChanged(); });
    connect(this, &MainForm::timerStarted, currentTaskBar, &CurrentTaskBar::onTimerStarted);
    connect(this, &MainForm::timerStopped, currentTaskBar, &CurrentTaskBar::onTimerStopped);
    connect(this, &MainForm::ticketsLoaded, currentTaskBar, &CurrentTaskBar::updateSpentTimes);
    connect(currentTaskBar, &CurrentTaskBar::startStopClicked, this, &MainForm::startStopTimer);
    connect(this, &MainForm::currentProjectChanged, currentTaskBar,
            &CurrentTaskBar::onCurrentProjectChanged);
    connect(currentTaskBar, &CurrentTaskBar::bugChanged, timeManager, &TimeManager::changeBug);
    connect(timeManager, &TimeManager::timerStarted, timeSpent, &TimeSpent::onTimerStarted);
    connect(timeManager, &TimeManager::startTimeUpdated, timeSpent, &TimeSpent::onStartTimeUpdated);
    connect(timeManager, &TimeManager::timerStopped, timeSpent, &TimeSpent::onTimerStopped);
    connect(timeManager, &TimeManager::timersSentToServer, this,
            &MainForm::syncCurrentTaskAndTimers);
    // The tick's TimeSpent::updated brings the total; a second connection to
    // the tick itself would update the title, tray and mini bar twice.
    connect(timeManager, &TimeManager::timerUpdated, timeSpent, &TimeSpent::updateElapsedTime);
    connect(timeSpent, &TimeSpent::updated, this, &MainForm::updateTotalTimeLabel);
    connect(timeManager, &TimeManager::timerCreated, &taskManager,
            &TaskManager::storeNoteHashOnTimerCreated);
    connect(&taskManager, &TaskManager::taskUpdated, timeSpent, &TimeSpent::onTaskUpdated);
    connect(currentTaskBar, &CurrentTaskBar::currentTaskChanged, timeManager,
            &TimeManager::setCurrentTask);
    connect(currentTaskBar, &CurrentTaskBar::currentTaskChanged, this,
            &MainForm::selectTicketByCurrentTask);
    connect(currentTaskBar, &CurrentTaskBar::enterTicket, this, [this](Ticket *ticket) {
        if (ticket)
            onEnterTicketComments(ticket);
    });
    // A task the bar names that is not in memory is looked up by number.
    connect(currentTaskBar, &CurrentTaskBar::searchTicket, this, &MainForm::searchTicketByNumber);

    connect(timerControl, &WorkTimerControl::timerStarted, this,
            [this] { timerCompanyId = currentCompanyId; });
    connect(timerControl, &WorkTimerControl::timerStarted, this, &MainForm::timerStarted);
    connect(timerControl, &WorkTimerControl::timerStopped, this, &MainForm::timerStopped);
    connect(timerControl, &WorkTimerControl::needScreenshotAgreement, this,
            &MainForm::needScreenshotAgreement);
    connect(timerControl, &WorkTimerControl::raiseMainWindow, this, &MainForm::raiseMainWindow);
}

bool MainForm::isTimerRunning() const
{
    return timeManager && timeManager->isRunning();
}

bool MainForm::screenshotConsentGiven() const
{
    return timerControl && timerControl->screenshotConsentGiven();
}

void MainForm::startStopTimer()
{
    if (isTimerRunning())
        stopTimerAt();
    else
        startTimerIfReady();
}

void MainForm::startTimerIfReady()
{
    if (!timerControl || !timerControl->startIfReady())
        return;
    // The comments page has shown the bar and enabled the action already.
    if (commentsTicketId != -1)
        return;
    ui->taskbarContainerWidget->show();
    ui->horizontalLine->show();
    Globals::instance().setStartStopActionEnabled(true);
    currentTaskBar->show();
}

void MainForm::stopTimerAt(const QDateTime &time)
{
    if (timerControl)
        timerControl->stopAt(time);
}

void MainForm::updateStartStopActionName()
{
    if (timerControl)
        timerControl->updateActionName();
}

void MainForm::updateTotalTimeLabel()
{
    if (timeSpent)
        emit spentTimeUpdated(timeSpent->todaySeconds());
}

void MainForm::syncCurrentTaskAndTimers()
{
    if (!currentTaskBar)
        return;
    currentTaskBar->updateCurrentTaskFromApi();
    timeSpent->loadSpentTime();
}

void MainForm::bindMiniTimerWindow(MinimalBarWindow *window)
{
    if (!window)
        return;
    connect(window, &MinimalBarWindow::startStopClicked, this, &MainForm::startStopTimer);
    connect(this, &MainForm::timerStarted, window, &MinimalBarWindow::onTimerStarted);
    connect(this, &MainForm::timerStopped, window, &MinimalBarWindow::onTimerStopped);
    connect(this, &MainForm::spentTimeUpdated, window, &MinimalBarWindow::setSpentTime);
    connect(currentTaskBar, &CurrentTaskBar::taskTextUpdated, window,
            &MinimalBarWindow::setTaskText);
    window->setTaskText(QString(), QString());
}

// --- Account hooks -------------------------------------------------------------

void MainForm::onLogin()
{
    timeManager->updateServerTimeDifference();
    syncCurrentTaskAndTimers();
    updateTotalTimeLabel();
    emit updateUserName(Globals::instance().options()->currentUser().name());
}

// A timer that runs stops now; one that does not is left alone, so no stop
// is queued for it.
void MainForm::onLogout()
{
    stopTimerAt();
    emit logout();
}

// --- Current-task bar placement ----------------------------------------------

void MainForm::alignTaskBar()
{
    if (taskBarPlacement)
        taskBarPlacement->align();
}

bool MainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && watched == ui->projectsListView->viewport())
        projectsPane->selectCurrentProjectRow(currentProjectId);
    return QWidget::eventFilter(watched, event);
}

void MainForm::resizeEvent(QResizeEvent *event)
{
    placeUpdateNotice();
    QWidget::resizeEvent(event);
    alignTaskBar();
}

void MainForm::showEvent(QShowEvent *event)
{
    placeUpdateNotice();
    QWidget::showEvent(event);
    alignTaskBar();
    followTicketCreatorSize();
}

void MainForm::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (ticketCreator && !Globals::instance().options()->currentUser().isOwner())
        ticketCreator->hide();
}
