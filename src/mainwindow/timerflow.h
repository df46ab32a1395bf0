#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class ActionQueueDrain;
class CurrentTaskBar;
class EntityCollection;
class IdleDialog;
class MinimalBarWindow;
class NoticeDialogs;
class SocketIO;
class TaskBarPlacement;
class TaskManager;
class TimeManager;
class TimeSpent;
class WorkTimerControl;
class QWidget;

namespace Ui {
class MainForm;
}

// The main form's work timer: the start and stop paths every control ends
// in (the task bar, the mini timer window, the shared action), the engine's
// wiring to the totals and the task registry, what the engine reports (idle,
// eight hours, a wrong clock, a suspend, a lost company, an instant
// screenshot) and the place of the current-task bar over the page shown.
// GUI thread only.
class TimerFlow : public QObject
{
    Q_OBJECT

public:
    // Members of the form.
    struct State
    {
        // The id of the task whose comments are open (-1 none).
        const int &openTaskId;
        const int &companyId;
        QPointer<IdleDialog> &idleDialog;
    };

    // The engine and its parts are the form's. Messages stand over host,
    // the parent.
    TimerFlow(Ui::MainForm *ui, TimeManager *timeManager, TimeSpent *timeSpent, CurrentTaskBar *bar,
              TaskManager *taskManager, EntityCollection *companies, State state, QString userEmail,
              QWidget *host);

    bool isRunning() const;
    bool screenshotConsentGiven() const;

    // Stop when running, else the start path.
    void startStop();
    void startIfReady();
    // An invalid time means now; nothing while no timer runs.
    void stopAt(const QDateTime &time = QDateTime());
    // Sign-out: a running timer stops now and no timer starts any more;
    // done runs once the engine's queue has delivered what it holds (or
    // cannot now), while the session's token is still there to send it.
    void signOut(std::function<void()> done);
    void updateActionName();
    // Emits spentTimeUpdated() with today's total.
    void updateTotalTime();
    // The current task and the totals again from the service.
    void syncCurrentTaskAndTimers();
    void bindMiniTimerWindow(MinimalBarWindow *window);
    // Lines the task bar up with the page shown.
    void alignTaskBar();

    // What the engine and the socket report.
    void showIdleDialog(const QDateTime &idleShowTime);
    void showOverworkDialog();
    // The running timer's company is no longer among the user's: it stops.
    void stopTimerOfLostCompany();
    void showTimeIsIncorrectDialog();
    void onSuspendDetected(const QDateTime &suspendTime);
    // A manager's instant screenshot, asked for over the socket.
    void connectSocket(SocketIO *socket);
    void takeInstantScreenshot();

signals:
    void timerStarted(const QDateTime &time);
    void timerStopped(const QDateTime &time);
    void needScreenshotAgreement();
    void raiseMainWindow();
    void spentTimeUpdated(int seconds);

private:
    void connectEngine();

    Ui::MainForm *ui;
    TimeManager *m_timeManager;
    TimeSpent *m_timeSpent;
    CurrentTaskBar *m_bar;
    TaskManager *m_taskManager;
    EntityCollection *m_companies;
    State m_state;
    WorkTimerControl *m_control;
    NoticeDialogs *m_notices;
    TaskBarPlacement *m_placement;
    ActionQueueDrain *m_drain;
    bool m_signingOut = false;
    // The company the running timer was started in.
    int m_timerCompanyId = -1;
};
