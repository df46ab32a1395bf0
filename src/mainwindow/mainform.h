#pragma once

#include "tracking/taskmanager.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class AppInitAPI;
class CommentsAPI;
class EntityCollection;
class IdleDialog;
class NewEventAPI;
class QLabel;
class TicketInfoAPI;
class TimeManager;
class TimeSpent;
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
    // The two requests belong to the main window and outlive the form.
    MainForm(AppInitAPI *appInitApi, NewEventAPI *newEventApi, QString userEmail,
             QWidget *parent = nullptr);
    ~MainForm() override;

    // Takes the settings page into the form's own row, beside the lists.
    void setSettingsPage(QWidget *page);
    // Hides the lists while the settings page is shown.
    void setListsHidden(bool hidden);
    bool isTimerRunning() const;

    // The inset of the task list's control bar: the gap between a project
    // cell's half and a project icon's half, halved again.
    static int projectInset();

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
    // Shows the filters or the keyword search, as the list's mode says.
    void updateFiltersPage();

private:
    void applyAppearance();
    void setUpCommentsPage();
    void setUpCommentEditorStatus();
    void floatOverCommentsView(QWidget *widget, const QSize &size);
    void setControlBarRightMargin(bool scrollBarShown, int scrollBarWidth);

    // The signed-in account's part of the local cache.
    void loadCachedData();
    void storeAllCaches();
    void restoreSession();
    void restoreCurrentUser();
    void restoreFilterIndexes();
    void storeSession();
    void storeCurrentUser();

    Ui::MainForm *ui = nullptr;
    EntityCollection *companies = nullptr;
    EntityCollection *projects = nullptr;
    EntityCollection *tickets = nullptr;
    TicketInfoAPI *ticketInfoApi = nullptr;
    TimeManager *timeManager = nullptr;
    TimeSpent *timeSpent = nullptr;
    QPointer<IdleDialog> idleDialog;
    QPointer<QWidget> updateNotice;
    AppInitAPI *appInitApi = nullptr;
    TaskManager taskManager;
    int currentCompanyId = -1;
    int currentProjectId = -2;
    int pendingTicketId = -1;
    QString userEmail;
    int ticketsListMode = 0;
    QLabel *commentEditorStatusFrame = nullptr;
    QLabel *commentEditorStatusLabel = nullptr;
    int commentsTicketId = -1;
    UnreadTicketCommentsAPI *unreadTicketCommentsApi = nullptr;
    NewEventAPI *newEventApi = nullptr;
    EntityCollection *comments = nullptr;
    CommentsAPI *commentsApi = nullptr;
    QWidget *settingsPage = nullptr;
    int priorityRow = 0;
    int commentsStarCount = 0;
    QStringList categoryNames;
    QList<int> categoryIds;
    QList<int> categoryUses;
    bool companyChosenByUser = false;
    bool selectFirstProjectPending = false;
    int commentsProjectId = -1;
    bool companyProjectsStored = false;
    int ticketFilterToRestore = -1;
};
