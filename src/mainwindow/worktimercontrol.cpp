#include "worktimercontrol.h"

#include "core/globalactions.h"
#include "core/globals.h"
#include "core/options.h"
#include "core/settings.h"
#include "core/settingswriter.h"
#include "entities/requests/appinitapi.h"
#include "entities/user.h"
#include "tracking/task.h"
#include "tracking/timemanager.h"
#include "widgets/uimetrics.h"

#include <QAction>
#include <QCoreApplication>
#include <QMessageBox>

WorkTimerControl::WorkTimerControl(TimeManager *timeManager, TaskSource currentTask,
                                   QString userEmail, QWidget *dialogParent, QObject *parent)
    : QObject(parent)
    , m_timeManager(timeManager)
    , m_currentTask(std::move(currentTask))
    , m_userEmail(std::move(userEmail))
    , m_dialogParent(dialogParent)
{ }

bool WorkTimerControl::isRunning() const
{
    return m_timeManager && m_timeManager->isRunning();
}

bool WorkTimerControl::screenshotConsentGiven() const
{
    const QString email = Globals::instance().options()->currentUser().email();
    const QString group = AppInitAPI::userGroup(email.isEmpty() ? m_userEmail : email);
    return SettingsWriter::shared()
        .value(group + QLatin1Char('/') + agreeToScreenshotKey, false)
        .toBool();
}

QString WorkTimerControl::actionText(bool running, const QKeySequence &keys)
{
    const QString verb = running ? QCoreApplication::translate("MainForm", "Stop tracking")
                                 : QCoreApplication::translate("MainForm", "Start tracking");
    return QStringLiteral("%1 %2").arg(verb, keys.toString(QKeySequence::PortableText).toUpper());
}

void WorkTimerControl::startStop()
{
    if (isRunning())
        stopAt();
    else
        startIfReady();
}

bool WorkTimerControl::startIfReady()
{
    if (!m_timeManager || m_timeManager->isRunning())
        return false;
    if (!screenshotConsentGiven()) {
        emit needScreenshotAgreement();
        return false;
    }
    const Task *task = m_currentTask ? m_currentTask() : nullptr;
    if (!task || !task->isValid()) {
        emit raiseMainWindow();
        showNoTaskMessage();
        return false;
    }
    if (task->ticketNumberPrefix().isEmpty() && task->titleWithUserNote().isEmpty())
        return false;
    if (!m_timeManager->startTimer(0, QDateTime()))
        return false;
    emit timerStarted(m_timeManager->startTime());
    updateActionName();
    return true;
}

void WorkTimerControl::stopAt(const QDateTime &time)
{
    if (!isRunning())
        return;
    m_timeManager->stopTimer(time);
    emit timerStopped(m_timeManager->lastStopTime());
    updateActionName();
}

void WorkTimerControl::updateActionName()
{
    Globals &globals = Globals::instance();
    globals.actions()->startStopAction()->setText(
        actionText(isRunning(), globals.settings()->startStopKeySequence()));
}

void WorkTimerControl::showNoTaskMessage()
{
    QMessageBox::critical(m_dialogParent,
                          QCoreApplication::translate("MainForm", "Select project or ticket"),
                          QCoreApplication::translate(
                              "MainForm", "Please select a project before starting the timer"),
                          QMessageBox::Ok);
}
