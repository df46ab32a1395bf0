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

class AnimationClock;
class AppInitAPI;
class CommentItemCacheDelegate;
class CommentsAPI;
class Company;
class CommentsModel;
class CompanyChooser;
class CommentsPage;
class CurrentTaskBar;
class EntityCollection;
class IconItemDelegate;
class IdleDialog;
class MinimalBarWindow;
class NewEventAPI;
class NoticeDialogs;
class ProjectChoice;
class ProjectsAPI;
class ProjectsModel;
class ProjectsModelProxy;
class ProjectsPane;
class SessionCache;
class QModelIndex;
class Ticket;
class TicketCreator;
class TagsController;
class TaskLists;
class TaskBarPlacement;
class TimeManager;
class TimeSpent;
class UnreadTicketCommentsAPI;
class WorkTimerControl;
class QWindow;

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
    // A number typed in the current-task bar: the task is fetched and its
    // page found.
    void searchTicketByNumber(int ticketNumber);

    // What the engine and the socket report.
    void showIdleDialog(const QDateTime &idleShowTime);
    void showOverworkDialog();
    // The running timer's company is no longer among the user's: it stops.
    void stopTimerOfLostCompany();
    void showTimeIsIncorrectDialog();
    void onSuspendDetected(const QDateTime &suspendTime);
    void syncAll();

    // The company chooser.
    void showCompanyChangeWidget();

    void updateCommentEditorStatusGeometry();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The user's consent to timer screenshots, read before every start.
    bool screenshotConsentGiven() const;

    void createLists();
    // The company's settings (its uid sent as "Client-Company", time zone,
    // screenshot interval and quality) into the session's options.
    void applyCompanySettings(const Company &company);
    void connectLists();
    void createEngine(const EngineClockFactory &engineClocks);
    void connectEngine();
    void onProjectPressed(const QModelIndex &index);
    void onProjectLoaded();
    void leaveKeywordMode();
    TaskLists *createTaskLists();
    void alignTaskBar();

    void connectNotices();
    void connectAccount();
    void findPagesByTicket(std::unique_ptr<Ticket> ticket);
    void onInstantScreenRequest();
    void onNewIssueComment(qint64 idComment, qint64 idIssue);
    void onCompanyPicked(int row, bool isCurrent);
    void placeUpdateNotice();
    void watchWindowScreen(QWindow *window);
    void onScreenChanged();

    void applyAppearance();
    void setUpCommentsPage();
    void setUpCommentEditor();
    void setControlBarRightMargin(bool scrollBarShown, int scrollBarWidth);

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
    QString ticketsCacheKey() const;

    Ui::MainForm *ui = nullptr;
    EntityCollection *companies = nullptr;
    EntityCollection *projects = nullptr;
    EntityCollection *tickets = nullptr;
    ProjectsAPI *projectsApi = nullptr;
    ProjectsModel *projectsModel = nullptr;
    ProjectsModelProxy *projectsProxy = nullptr;
    // The task list: its requests, model and row painter, filters and
    // keyword search, the task to open after the next load.
    TaskLists *lists = nullptr;
    TimeManager *timeManager = nullptr;
    TimeSpent *timeSpent = nullptr;
    QPointer<IdleDialog> idleDialog;
    QPointer<QWidget> updateNotice;
    AppInitAPI *appInitApi = nullptr;
    TaskManager taskManager;
    CurrentTaskBar *currentTaskBar = nullptr;
    int currentCompanyId = -1;
    // The company the running timer was started in.
    int timerCompanyId = -1;
    int currentProjectId = -2;
    QString userEmail;
    int commentsTicketId = -1;
    UnreadTicketCommentsAPI *unreadTicketCommentsApi = nullptr;
    NewEventAPI *newEventApi = nullptr;
    EntityCollection *comments = nullptr;
    CommentsAPI *commentsApi = nullptr;
    CommentsModel *commentsModel = nullptr;
    CommentItemCacheDelegate *commentsDelegate = nullptr;
    QPointer<QWidget> settingsPage;
    bool companyChosenByUser = false;
    bool selectFirstProjectPending = false;
    int commentsProjectId = -1;
    bool companyProjectsStored = false;

    // The pieces the form's behaviour is built from.
    IconItemDelegate *projectsDelegate = nullptr;
    ProjectsPane *projectsPane = nullptr;
    ProjectChoice *projectChoice = nullptr;
    WorkTimerControl *timerControl = nullptr;
    NoticeDialogs *noticeDialogs = nullptr;
    CompanyChooser *companyChooser = nullptr;
    TaskBarPlacement *taskBarPlacement = nullptr;
    std::unique_ptr<SessionCache> sessionCache;
    TagsController *tags = nullptr;

    // --- The task creator over the task list ---
    void setUpTicketCreator();
    // The creator follows the current project, shown where tasks may be
    // created in it.
    void updateTicketCreatorProject();
    void followTicketCreatorSize();
    TicketCreator *ticketCreator = nullptr;

    // --- Tags of the project and of the open task ---
    void createTags();

    // --- The task comments page ---
    void createCommentsPage();

    CommentsPage *commentsPage = nullptr;
};
