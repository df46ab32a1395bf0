#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class AnimationClock;
class BaseAPI;
class CommentItemCacheDelegate;
class CommentsAPI;
class CommentsModel;
class CurrentTaskBar;
class DoublePress;
class DropProperty;
class QEvent;
class QLabel;
class QTimer;
class QWidget;
class Ticket;
class TicketChangePriorityAPI;
struct CommentItem;

namespace Ui {
class MainForm;
}

// The main form's comments page: the header's star, bug flag, priority and
// name, the keys of the page (Alt+1..8, the double Escape), the status strip
// over the editor, what a click on a comment asks for, and the editor and
// header kept in place while the comments scroll or the editor grows.
class CommentsPage : public QObject
{
    Q_OBJECT

public:
    // What the page follows of the form and how it asks the form to show
    // a task or the list.
    struct Form
    {
        // The id of the task whose comments are open (-1 none).
        std::function<int()> openTask;
        // Shows the filters and the page that hold the task, then opens it.
        std::function<void(std::unique_ptr<Ticket>)> findTaskPage;
        // The open task's priority changed at the service.
        std::function<void(std::unique_ptr<Ticket>)> priorityChanged;
        std::function<void(int ticketId)> enterTask;
        std::function<void()> leaveTask;
        std::function<CurrentTaskBar *()> taskBar;
    };

    // The widgets are the form's; host is the form (the parent of the
    // priority pop-up and of this page's requests).
    CommentsPage(Ui::MainForm *ui, CommentsModel *model, CommentsAPI *api,
                 CommentItemCacheDelegate *delegate, Form form, QWidget *host);

    // Connects the header, the editor and the comments; called once the
    // form's own filters are in place.
    void connectPage();
    void setClock(AnimationClock *clock);

    CommentItemCacheDelegate *delegate() const { return m_delegate; }
    QLabel *statusFrame() const { return m_statusFrame; }
    QLabel *statusLabel() const { return m_statusLabel; }
    int priorityRow() const { return m_priorityRow; }
    void setPriorityRow(int row) { m_priorityRow = row; }
    int starCount() const { return m_starCount; }

    // Fills the header from the task; returns the priority index shown.
    int showTaskHeader(const Ticket &ticket);
    void setStarGlyph(bool starred);
    void setBugPicture(bool bug);
    void setPriorityPicture(int index);
    void showStatus(const QString &status);
    void clearStatus();
    // The strip spans the comments above the horizontal scroll bar, left of
    // the vertical one.
    void updateStatusGeometry();
    bool isCurrent() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createStatusStrip();
    void connectHeader();
    void connectEditor();
    void connectComments();
    // The task whose comments are open, when the hub has it.
    Ticket *openTicket() const;
    bool paintHeaderMark(QObject *watched, QEvent *event);
    bool filterKey(QObject *watched, QEvent *event);
    void sendTicketStar(bool starred);
    void toggleTicketBug();
    void togglePriorityDrop();
    // Row of the priority pop-up: 0 is the highest priority.
    void sendTicketPriority(int row);
    void onTicketPriorityReply(TicketChangePriorityAPI *api, int weight);
    void renameTicket();
    // Shows a refused or failed change's message in the status strip for a
    // while.
    std::function<void(BaseAPI *)> headerFailureHandler();
    void onCommentsLoaded();
    void readComment(const CommentItem &item);
    void starCommentSection(const CommentItem &item);
    void replyToComment(const CommentItem &item);
    void openCommentContent(const CommentItem &item);
    void openCommentVideo(const CommentItem &item);
    void openCommentLink(const QString &url);
    int lastCommentRowTop() const;
    void moveCommentEditorTo(int y);
    void placeOverlays();
    void placeOverlaysOfEmptyThread();
    void centreOverlays();
    void onEditorHeightChanged();

    Ui::MainForm *ui;
    QWidget *m_host;
    CommentsModel *m_model;
    CommentsAPI *m_api;
    CommentItemCacheDelegate *m_delegate;
    Form m_form;
    QLabel *m_statusFrame = nullptr;
    QLabel *m_statusLabel = nullptr;
    QTimer *m_statusTimer = nullptr;
    DoublePress *m_escape = nullptr;
    QPointer<DropProperty> m_priorityDrop;
    int m_priorityRow = 0;
    int m_starCount = 0;
};
