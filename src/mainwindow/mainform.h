#pragma once

#include "tasks/requests/listfilters.h"
#include "tracking/taskmanager.h"
#include "tracking/timemanagerclock.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class AccountButtons;
class AnimationClock;
class AppInitAPI;
class CommentsAPI;
class CommentsModel;
class CommentsPage;
class CurrentTaskBar;
class EntityCollection;
class FormSelection;
class IdleDialog;
class MinimalBarWindow;
class NewEventAPI;
class ProjectsAPI;
class ProjectsModel;
class ProjectsModelProxy;
class SessionCache;
class TagsController;
class TaskEntry;
class TaskLists;
class Ticket;
class TimeManager;
class TimeSpent;
class TimerFlow;
class UnreadTicketCommentsAPI;

namespace Ui {
class MainForm;
}

// The screen the user works in after signing in: the projects pane with the
// company switcher and the avatar on the left, and on the right the current
// task bar over a stack of pages (task list, joined-projects notice, tag
// manager, comments of one task). One form lives from a sign-in to the next
// sign-out; it owns the engine for that time and keeps the signed-in user's
// cache open.
class MainForm : public QWidget
{
    Q_OBJECT

public:
    // Makes the clocks of the form's engine; empty: the system's.
    using EngineClockFactory = std::function<std::unique_ptr<TimeManagerClock>()>;

    // The two requests belong to the main window and outlive the form.
    // engineClocks: tests drive the engine's idle, eight-hour and suspend
    // notices with it.
    MainForm(AppInitAPI *appInitApi, NewEventAPI *newEventApi, QString userEmail,
             QWidget *parent = nullptr, EngineClockFactory engineClocks = {});
    ~MainForm() override;

    // Takes the settings page into the form's own row, beside the lists.
    void setSettingsPage(QWidget *page);
    // Hides the lists while the settings page is shown.
    void setListsHidden(bool hidden);
    bool isTimerRunning() const;
    // Today's, this week's and this month's totals (the window's title reads
    // them); null until the engine exists.
    TimeSpent *spentTime() const { return timeSpent; }

    // The floating mini timer follows the form and starts and stops
    // through it; called once, right after the form is made.
    void bindMiniTimerWindow(MinimalBarWindow *window);

    // The clock of the pages' short key windows (the double Escapes); null:
    // the monotonic clock.
    void setAnimationClock(AnimationClock *clock);

signals:
    void projectLoaded();
    void updateFounded();
    void logout();
    void raiseMainWindow();
    void timerStarted(const QDateTime &time);
    void timerStopped(const QDateTime &time);
    void needScreenshotAgreement();
    void goToSettings();
    void startUpdate();
    void updateUserName(const QString &userName);
    void spentTimeUpdated(int seconds);
    void ticketsLoaded();
    void currentCompanyChanged(int companyId);
    void currentProjectChanged(int projectId);
    void doingSyncAll();
    // Entering a task's comments asks the window to disable its tracking
    // action (the window connects it).
    void trackingActionDisableRequested();

public slots:
    // The window's hooks of a sign-in and a start-up reply.
    void onLogin();
    void onAppInit();

    // Start when idle (if consent and task allow), stop when running.
    void startStopTimer();

    void setCurrentProject(int projectId);
    void setCurrentCompanyInGui(int companyId);
    void setCurrentProjectInGui(int projectId);
    void updateProjects();
    void updateTickets();
    void onEnterTicketCommentsById(int ticketId);
    void onLeaveTicketComments();
    // Remembers the filter choice and shows its list.
    void onFiltersChanged();
    // The unread count the socket reports; a new count reads the list again.
    void updateCounts(int count);

    // The update notice.
    void onUpdateFound();
    void onUpdateNotFound();

    // Tags of the project and of the open task.
    void onUpdateCategory(int suggested = 0);
    void onManageCategories();
    void onReturnFromManageCategories(int id);

private slots:
    // Shows the filters or the keyword search, as the list's mode says.
    void updateFiltersPage();
    void onLogout();

    // Stops a running timer at the time (invalid: now).
    void stopTimerAt(const QDateTime &time = QDateTime());
    void startTimerIfReady();
    void updateStartStopActionName();
    void updateTotalTimeLabel();
    void syncCurrentTaskAndTimers();

    void setCurrentCompany(int companyId);
    void setCurrentTicketInGui(int ticketId);
    void selectTicketByCurrentTask();
    void setTicketToTaskBar(const Ticket *ticket);
    void onEnterTicketComments(const Ticket *ticket);
    void showTicketListMessage(const QString &message);
    void showNoTicketsFoundMessage();
    void updateAvatar();
    void updateCompanyChangeIcon();

    // The task list's keyword search and task lookups.
    void keywordSearchToggled();
    void updateSearch();
    void findPageTickets(Filters &filters, Sortings &sortings);
    void showNoTicketFoundMessage(int ticketNumber);
    bool enterTicketByNumber(int ticketNumber);

    // What the engine and the socket report.
    void showIdleDialog(const QDateTime &idleShowTime);
    void showOverworkDialog();
    void showTimeIsIncorrectDialog();
    void onSuspendDetected(const QDateTime &suspendTime);
    void syncAll();

    // The company chooser.
    void showCompanyChangeWidget();

    void updateCommentEditorStatusGeometry();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The user's consent to timer screenshots, read before every start.
    bool screenshotConsentGiven() const;

    // The form's parts, made and wired in the constructor's order.
    TaskLists *createTaskLists();
    void createTags();
    void createLists();
    void connectLists();
    void createEngine(const EngineClockFactory &engineClocks);
    void connectEngine();
    void connectNotices();
    void connectAccount();
    void setUpCommentsPage();

    void findPagesByTicket(std::unique_ptr<Ticket> ticket);
    void leaveKeywordMode();
    // The task creator follows the current project.
    void updateTicketCreatorProject();
    void placeUpdateNotice();

    // The signed-in account's part of the local cache.
    void showStoreNotice();
    void loadCachedData();
    void storeAllCaches();
    void restoreSession();
    void restoreCurrentUser();
    void restoreFilterIndexes();
    void storeSession();
    void storeCurrentUser();
    void storeCompanies();
    void restoreCompanies();
    void storeProjects();
    void restoreProjects();
    void storeTickets();
    void restoreTickets();
    void storeFilterIndexes();

    Ui::MainForm *ui = nullptr;
    EntityCollection *companies = nullptr;
    EntityCollection *projects = nullptr;
    EntityCollection *tickets = nullptr;
    ProjectsAPI *projectsApi = nullptr;
    ProjectsModel *projectsModel = nullptr;
    ProjectsModelProxy *projectsProxy = nullptr;
    // The task list: its requests, model and row painter, filters and
    // keyword search, the task to open after the next load, the task
    // creator over its first row.
    TaskLists *lists = nullptr;
    TimeManager *timeManager = nullptr;
    TimeSpent *timeSpent = nullptr;
    QPointer<IdleDialog> idleDialog;
    QPointer<QWidget> updateNotice;
    AppInitAPI *appInitApi = nullptr;
    TaskManager taskManager;
    CurrentTaskBar *currentTaskBar = nullptr;
    int currentCompanyId = -1;
    int currentProjectId = -2;
    QString userEmail;
    int commentsTicketId = -1;
    UnreadTicketCommentsAPI *unreadTicketCommentsApi = nullptr;
    NewEventAPI *newEventApi = nullptr;
    EntityCollection *comments = nullptr;
    CommentsAPI *commentsApi = nullptr;
    CommentsModel *commentsModel = nullptr;
    QPointer<QWidget> settingsPage;
    bool companyChosenByUser = false;
    bool selectFirstProjectPending = false;
    int commentsProjectId = -1;
    bool companyProjectsStored = false;

    // The pieces the form's behaviour is built from.
    std::unique_ptr<SessionCache> sessionCache;
    TagsController *tags = nullptr;
    // The company and the project shown.
    FormSelection *selection = nullptr;
    // Into a task's comments and back.
    TaskEntry *entry = nullptr;
    AccountButtons *account = nullptr;
    // The work timer's start and stop, and what the engine reports.
    TimerFlow *timer = nullptr;
    CommentsPage *commentsPage = nullptr;
};
