#pragma once

#include <QDate>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class BaseAPI;
class BaseEditor;
class CalendarWidget;
class DropBase;
class DropCustom;
class DropWatchers;
class PropertyLabel;
class Ticket;

// The task property chips under the comment editor: status, assignee, due
// date, deadline options and watchers. Each choice sends one request; the
// chip changes only when the service has accepted it, and only while the
// editor still shows the task the request was for. The chip widgets, the
// has-assignee flag and the task-switched flag are the editor's.
class CommentEditorChips : public QObject
{
    Q_OBJECT

public:
    // The day the due date is compared with.
    using Today = std::function<QDate()>;
    // How long a failed change shows in the editor's status line.
    static constexpr int FailureStatusMs = 4000;

    struct Chips
    {
        PropertyLabel *assign;
        PropertyLabel *status;
        PropertyLabel *dueOn;
        PropertyLabel *blockArrow;
        PropertyLabel *watchers;
    };

    CommentEditorChips(BaseEditor &editor, const Chips &chips, bool &hasAssignee,
                       bool &ticketSwitched);

    void setToday(Today today) { m_today = std::move(today); }

    // The first call of each only makes the chip's refresh connections;
    // later ones open or close its pop-up.
    void createDropStatus();
    void createDropAssign();
    void createBlockChanges();
    void createDropWatchers();
    void toggleCalendar();
    // The due-date chip shows while the task is open, the deadline options
    // too for an owner.
    void applyDueDateVisibility();

signals:
    // A status change succeeded: the task as the reply has it, a child of
    // the editor that the receiver takes over.
    void statusChanged(Ticket *ticket);

private:
    void refreshStatus(int id);
    void refreshAssignee(int id);
    void refreshDueDate(int id);
    void refreshWatchers(int id);
    void onUsersForAssignee();
    void onUsersForWatchers();
    void chooseStatus(int row);
    void chooseAssignee(int row);
    void chooseDeadlineOption(int row);
    void chooseDueDate(const QDate &date);
    void changeWatchers(const QList<int> &add, const QList<int> &del, const QString &failure);
    void showAssignee(int id);
    void takeProjectUsers();
    void applyDueOnLook(const QString &dtaDueOn);
    void applyPlainDueOnLook();
    void showWatcherCount();
    // The count from the candidates and the excluded watchers, shown.
    void countWatchers();
    void startBlockChange(int newMode);
    void startDeadlineReset(bool blocked);
    // Closes an open pop-up; true when there was one.
    static bool closePopup(QWidget *popup);
    // Gives a new pop-up its common set-up and shows it above the chip.
    void showPopup(DropBase *drop, PropertyLabel *chip, int width);
    // A pop-up message above a chip.
    void showMessage(const QString &text, PropertyLabel *chip);
    // A change request reports its failure in the status line and is
    // deleted after any answer.
    void watchChange(BaseAPI *request);
    void reportChangeFailure(BaseAPI *request);
    QStringList deadlineOptions() const;

    BaseEditor &m_editor;
    PropertyLabel *assignLabel;
    PropertyLabel *statusLabel;
    PropertyLabel *dueOnLabel;
    PropertyLabel *blockArrow;
    PropertyLabel *watchersLabel;
    bool &hasAssignee;
    bool &ticketSwitched;
    Today m_today;

    const QStringList statusList {QStringLiteral("OPEN"), QStringLiteral("RESOLVED"),
                                  QStringLiteral("CLOSED")};
    int currentStatusRow = 0;
    QList<int> projectUsers;
    int currentAssignee = -1;
    int currentAssigneeRow = 0;
    QList<int> watcherCandidates;
    QList<int> excludedWatchers;
    int watcherCount = 0;
    int deadlineMode = 0;
    int blockDropWidth = -1;
    bool statusConnected = false;
    bool assignConnected = false;
    bool blockConnected = false;
    bool watchersSetUp = false;
    QPointer<DropCustom> statusDrop;
    QPointer<DropCustom> assignDrop;
    QPointer<DropCustom> blockDrop;
    QPointer<DropWatchers> watchersDrop;
    QPointer<CalendarWidget> calendar;
};
