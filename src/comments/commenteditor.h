#pragma once

#include "api/baseapi.h"
#include "baseeditor.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>

class CalendarWidget;
class DropBase;
class DropCustom;
class DropWatchers;
class PropertyLabel;
class Ticket;

// The editor under a task's comments: writes a comment or a reply and sends
// it as one HTML text, and changes the task's status, assignee, due date,
// deadline options and watchers from a row of chips under it. A chip shows
// a change once the service has accepted it.
class CommentEditor : public BaseEditor
{
    Q_OBJECT

public:
    // The day the due date is compared with; the local date by default.
    using Today = std::function<QDate()>;
    static constexpr int FailureStatusMs = 4000;

    explicit CommentEditor(QWidget *parent = nullptr, VoiceRecorderDevice *microphone = nullptr);
    ~CommentEditor() override;

    // The writing frame alone: the editor less the chips row and the bottom
    // margin.
    int heightWithoutControls() const;
    void setToday(Today today);
    // Whether a comment or reply is on its way to the service.
    bool isSending() const { return m_sending; }

signals:
    void backTabPressed();
    void statusChanged(Ticket *ticket);

public slots:
    void onSend();

protected:
    // Its frame, controls row and send button keep their look while it
    // replies: the editor then floats over the rows below the answered one.
    QString modeStyleSheet(bool replyingInline) const override;

private:
    // Construction, layout and the height rules (commenteditor.cpp).
    void buildLayout();
    QString ownStyleSheet() const;
    void onReplyModeHeight(bool isRep);
    void onTextHeight(int height);
    void setEditorHeight(int textHeight);
    void startSend(BaseAPI *request);
    void endSend(BaseAPI *request, bool sent);
    void commentSent(BaseAPI *request, qint64 comment, qint64 task);

    // The chips (commenteditorchips.cpp). The first call of each only makes
    // the chip's refresh connections; later ones open or close its pop-up.
    void createDropStatus();
    void createDropAssign();
    void createBlockChanges();
    void createDropWatchers();
    void toggleCalendar();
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
    void applyDueDateVisibility();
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

    QWidget *propertyRow;
    PropertyLabel *assignLabel;
    PropertyLabel *statusLabel;
    PropertyLabel *dueOnLabel;
    PropertyLabel *blockArrow;
    PropertyLabel *watchersLabel;
    bool hasAssignee = false;
    int fiveLineHeight = 0;
    int lastPropertyRowHeight = 0;
    QPointer<BaseAPI> m_sending;
    Today m_today;

    // Chip state.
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
