#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QWidget>

#include <functional>

#include <memory>

struct CurrentTaskBarForm;
class DropDown;
class QPushButton;
class Task;
class TaskManager;
class TasksModel;
class Ticket;
class TimeSpent;

// The strip above the task list through which the user works the timer.
// With a task of the current project it shows the task page (logo, number,
// title, note button, task and bug times, start/stop button); otherwise the
// today page (today's totals and a disabled start button). It follows the
// engine's task, task manager and spent-time objects and announces the
// user's actions by signals; the main form drives the engine.
class CurrentTaskBar : public QWidget
{
    Q_OBJECT

public:
    CurrentTaskBar(TaskManager *taskManager, QWidget *parent = nullptr);
    ~CurrentTaskBar() override;

    void setTimeSpent(TimeSpent *timeSpent);
    Task *currentTask() const { return m_currentTask; }
    int currentTicketId() const;
    void setTaskForTicket(const Ticket *ticket);
    void setTaskForTicketId(int ticketId);
    void setOpenedTicketId(int ticketId);
    void forgetOpenedTicket() { m_openedTicketId = -1; }
    void setBug(bool bug);
    void showTaskTimes();
    // Lines the bar's column up with the task list's viewport r.
    void alignToViewport(const QRect &r);

    bool isTimerRunning() const { return m_timerRunning; }
    QPushButton *startStopButton() const { return m_startStopButton; }
    const CurrentTaskBarForm &form() const { return *m_ui; }
    // Milliseconds of a monotonic clock that spaces the bug toggles made
    // while the timer runs; a steady clock unless a test sets another.
    // The bar counts from the clock's reading when it is set.
    void setClock(std::function<qint64()> clock);

signals:
    void startStopClicked();
    void bugChanged();
    void taskTextUpdated(const QString &ticketText, const QString &note);
    void currentTaskChanged(Task *task);
    void enterTicket(Ticket *ticket);
    void searchTicket(int ticketNumber);

public slots:
    void onTimerStarted();
    void onTimerStopped();
    void onCurrentProjectChanged(int projectId);
    void updateCurrentTaskFromApi();
    void updateSpentTimes();
    void updateTimeTrackingElements();
    void updateColors();
    void updateUi();
    void updateTitle();
    void updateTaskLabel();
    void onTaskClicked();
    void onBugChange();
    void onTicketNumberClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void buildForm();
    void connectParts();
    void setCurrentTask(Task *task);
    void setCurrentProject(int projectId);
    void setTaskPageEnabled(bool on);
    void updateTicketNumberLink();
    void alignTimesRow();
    void onTaskSelected(int index);
    void toggleBug();
    QString userNote() const;
    void previewNote();
    void endNotePreview();
    void startNoteEditing();
    void endNoteEditing();
    void commitNote();
    void setStartStopText();

    // What a change of the current task's ticket can alter in the title
    // row: a running timer writes the ticket's seconds every second, which
    // leaves it as it is.
    struct TitleShown
    {
        const Ticket *ticket = nullptr;
        QString title;
        bool bug = false;
        bool bugTime = false;
        bool operator==(const TitleShown &other) const;
    };
    TitleShown titleShown() const;
    void onTicketUpdated(int row);

    std::unique_ptr<CurrentTaskBarForm> m_ui;
    TitleShown m_titleShown;
    bool m_timerRunning = false;
    bool m_noteEditing = false;
    bool m_projectChangePending = false;
    int m_currentProjectId = -1;
    int m_pendingProjectId = -1;
    TaskManager *m_taskManager;
    Task *m_currentTask = nullptr;
    TimeSpent *m_timeSpent = nullptr;
    QElapsedTimer m_steadyClock;
    std::function<qint64()> m_clock;
    qint64 m_lastBugToggle = 0;
    QList<Task *> m_projectTasks;
    QPushButton *m_startStopButton = nullptr;
    DropDown *m_tasksDropDown;
    TasksModel *m_tasksModel;
    int m_openedTicketId = -1;
    bool m_searchingTicket = false;
};
