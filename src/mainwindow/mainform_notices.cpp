// What the engine and the realtime socket report to the main form: the idle
// question, the eight-hour and wrong-clock notices, a suspended computer, an
// instant screenshot asked for by a manager and comments pushed for tasks.
#include "mainform.h"
#include "ui_mainform.h"

#include "api/enqueueapirequest.h"
#include "api/socketio.h"
#include "core/globals.h"
#include "entities/company.h"
#include "entities/entitycollection.h"
#include "entities/requests/appinitapi.h"
#include "entities/requests/commentgetapi.h"
#include "entities/requests/unreadticketcommentsapi.h"
#include "entities/userscache.h"
#include "mainwindow/noticedialogs.h"
#include "mainwindow/tasklists.h"
#include "tracking/idledialog.h"
#include "tracking/timemanager.h"

#include <QDebug>

void MainForm::connectNotices()
{
    noticeDialogs = new NoticeDialogs(this);
    connect(timeManager, &TimeManager::suspendDetected, this, &MainForm::onSuspendDetected);
    connect(timeManager, &TimeManager::idleTimeout, this, &MainForm::showIdleDialog);
    connect(timeManager, &TimeManager::overworkTimeout, this, &MainForm::showOverworkDialog);
    connect(timeManager, &TimeManager::incorrectStartTime, this,
            &MainForm::showTimeIsIncorrectDialog);

    SocketIO *socket = Globals::instance().socketIO();
    if (!socket)
        return;
    connect(socket, &SocketIO::newIssueCommentRequested, comments,
            [this](int64_t idComment, int64_t idIssue, bool) {
                onNewIssueComment(idComment, idIssue);
            });
    connect(socket, &SocketIO::newIssueCommentRequested, unreadTicketCommentsApi, &BaseAPI::enqueue,
            Qt::QueuedConnection);
    connect(
        socket, &SocketIO::socketConnected, this,
        [this] { Globals::instance().usersCache()->setCompany(currentCompanyId); },
        Qt::QueuedConnection);
    connect(socket, &SocketIO::instantScreenRequested, this, &MainForm::onInstantScreenRequest,
            Qt::QueuedConnection);
}

// --- Engine notices ----------------------------------------------------------

// "Are you working?" after idleness that began at idleShowTime: no stops the
// timer there, so the idle minutes are not tracked; yes keeps them.
void MainForm::showIdleDialog(const QDateTime &idleShowTime)
{
    if (idleDialog)
        return;
    idleDialog = new IdleDialog;
    IdleDialog *dialog = idleDialog;
    // A stop made elsewhere answers the question.
    connect(this, &MainForm::timerStopped, dialog, &QDialog::accept);
    connect(dialog, &QDialog::accepted, dialog, [dialog] {
        qInfo() << "IdleDialog continue work";
        dialog->deleteLater();
    });
    connect(dialog, &QDialog::rejected, this, [this, dialog, idleShowTime] {
        qInfo() << "IdleDialog timeout, timer will stop now";
        // This stop is the answer itself, not one that accepts the dialog.
        disconnect(this, &MainForm::timerStopped, dialog, nullptr);
        stopTimerAt(idleShowTime);
        dialog->deleteLater();
    });
    dialog->show();
}

void MainForm::showOverworkDialog()
{
    stopTimerAt();
    noticeDialogs->showOverwork();
}

// The service no longer counts the user among the members of the company the
// timer runs in: its task is out of reach, and nothing tracked from now on
// could be its time. The timer stops where the loss is seen, its stop goes
// into the queue, and the user is told.
void MainForm::stopTimerOfLostCompany()
{
    if (!isTimerRunning() || timerCompanyId == -1 || companies->indexById(timerCompanyId) >= 0)
        return;
    qWarning() << "MainForm: the company" << timerCompanyId
               << "of the running timer is no longer the user's; the timer stops";
    stopTimerAt();
    noticeDialogs->showLostCompany();
}

void MainForm::showTimeIsIncorrectDialog()
{
    noticeDialogs->showWrongClock();
}

// The time the computer slept is not tracked.
void MainForm::onSuspendDetected(const QDateTime &suspendTime)
{
    stopTimerAt(suspendTime);
}

// --- Socket notices ------------------------------------------------------------

void MainForm::onInstantScreenRequest()
{
    qInfo() << "MainForm::onInstantScreenRequest";
    const auto *company = qobject_cast<const Company *>(companies->currentEntity());
    if (!company)
        return;
    timeManager->takeInstantScreenshot(company->idUser());
}

// A comment arrived for a task: the list refreshes its marks when the task
// is on the page, goes to the task's page when it is the open one and is
// not, and the open task gets the comment.
void MainForm::onNewIssueComment(qint64 idComment, qint64 idIssue)
{
    if (tickets->indexById(int(idIssue)) != -1) {
        updateTickets();
    } else if (commentsTicketId != -1 && idIssue == commentsTicketId && idIssue > 0
               && ui->ticketsStackedWidget->currentWidget() == ui->ticketCommentsPage) {
        qDebug() << "SocketIO::newIssueCommentRequested updatePage" << idIssue;
        lists->openAfterNextLoad(commentsTicketId, true);
        updateTickets();
    }
    if (commentsTicketId == -1 || idIssue != commentsTicketId)
        return;
    auto *fetch = new CommentGetAPI(comments, this);
    connect(fetch, &BaseAPI::finished, fetch, &QObject::deleteLater);
    connect(fetch, &BaseAPI::error, fetch, &QObject::deleteLater);
    enqueueApiRequest(fetch, int(idComment));
}

// Everything again: the start-up call brings the companies and projects,
// the users of the company follow.
void MainForm::syncAll()
{
    emit doingSyncAll();
    appInitApi->enqueue();
    Globals::instance().usersCache()->setCompany(currentCompanyId);
}
