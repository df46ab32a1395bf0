#pragma once

#include "api/baseapi.h"
#include "baseeditor.h"
#include "comments/commenteditorchips.h"

#include <QDate>
#include <QPointer>

#include <functional>

class PropertyLabel;
class Ticket;

// The editor under a task's comments: writes a comment or a reply and sends
// it as one HTML text, and changes the task's status, assignee, due date,
// deadline options and watchers from a row of chips under it
// (CommentEditorChips). A chip shows a change once the service has accepted
// it.
class CommentEditor : public BaseEditor
{
    Q_OBJECT

public:
    // The day the due date is compared with; the local date by default.
    using Today = std::function<QDate()>;
    static constexpr int FailureStatusMs = CommentEditorChips::FailureStatusMs;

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
    // Construction, layout and the height rules.
    void buildLayout();
    QString ownStyleSheet() const;
    void onReplyModeHeight(bool isRep);
    void onTextHeight(int height);
    void setEditorHeight(int textHeight);
    void startSend(BaseAPI *request);
    void endSend(BaseAPI *request, bool sent);
    void commentSent(BaseAPI *request, qint64 comment, qint64 task);

    // The chips (CommentEditorChips). The first call of each only makes
    // the chip's refresh connections; later ones open or close its pop-up.
    void createDropStatus();
    void createDropAssign();
    void createBlockChanges();
    void createDropWatchers();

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
    CommentEditorChips m_chips;
};
