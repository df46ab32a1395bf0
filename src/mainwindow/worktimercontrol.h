#pragma once

#include <QDateTime>
#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class Task;
class TimeManager;
class QWidget;

// Starts and stops the work timer for the main form, whichever control asks
// (the task bar, the mini timer window, the tray or the shared action with
// its hot key): checks the screenshot consent and the chosen task before the
// engine is asked, mirrors the engine's start and stop and keeps the shared
// start/stop action's text.
class WorkTimerControl : public QObject
{
    Q_OBJECT

public:
    using TaskSource = std::function<Task *()>;

    // currentTask gives the task bar's current task (null when none);
    // messages are shown over dialogParent.
    WorkTimerControl(TimeManager *timeManager, TaskSource currentTask, QString userEmail,
                     QWidget *dialogParent, QObject *parent = nullptr);

    bool isRunning() const;
    // The user's consent to timer screenshots, read at every start.
    bool screenshotConsentGiven() const;

    // "Start tracking CTRL+ALT+S" or "Stop tracking CTRL+ALT+S".
    static QString actionText(bool running, const QKeySequence &keys);

public slots:
    void startStop();
    // True when a timer started.
    bool startIfReady();
    // An invalid time means now; nothing while no timer runs.
    void stopAt(const QDateTime &time = QDateTime());
    void updateActionName();

signals:
    void timerStarted(const QDateTime &time);
    void timerStopped(const QDateTime &time);
    void needScreenshotAgreement();
    void raiseMainWindow();

private:
    void showNoTaskMessage();

    QPointer<TimeManager> m_timeManager;
    TaskSource m_currentTask;
    QString m_userEmail;
    QPointer<QWidget> m_dialogParent;
};
