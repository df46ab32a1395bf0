#pragma once

#include "comments/baseeditor.h"

#include <QEvent>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class BaseAPI;
class ClickableLabel;
class ComboBoxIcon;
class PostTicketsAPI;
class QLabel;
class TagLabel;
class TicketNameEditCompleter;

// The composer of a new task in the current project: a header row with the
// subject field (which doubles as the tag chooser), the project's logo, the
// tag chip, a bug toggle and a priority picker, then the description with
// its attachments and the control row with a "Create" button. Creating
// posts the task with its first comment and, once the service has it,
// clears the composer and asks for the new task to be shown.
//
// Tag actions (choosing the tag manager, adding the typed text as a tag)
// are offered to company owners; the service decides what they may do.
class TicketCreator : public BaseEditor
{
    Q_OBJECT

public:
    static constexpr int DefaultPriorityRow = 4;
    static constexpr int StatusMs = 4000;

    explicit TicketCreator(QWidget *parent = nullptr, VoiceRecorderDevice *microphone = nullptr);
    ~TicketCreator() override;

    void setProjectId(int projectId);
    int projectId() const { return m_projectId; }
    // The project's tags; entry i of ids belongs to entry i of names.
    void setCategories(const QStringList &names, const QList<int> &ids);
    QList<int> categoryIds() const { return m_categoryIds; }
    bool isBug() const { return m_isBug; }
    // What a priority row sends: 29 for the top row down to 22 for row 7.
    static int priorityWeight(int row) { return 29 - row; }
    // The creator never gets lower than this.
    int lowestHeight() const { return m_lowestHeight; }
    bool isCreating() const;

signals:
    void back();
    void goToTicket(int ticketNumber);
    void visibleChanged();
    // The tag button was pressed: the owner opens its tag manager.
    void manageTagsRequested();
    // A tag made from the subject was stored: the owner lists the tags again.
    void tagCreated();

public slots:
    void clearData();
    void onSend();
    void setBugColor(const QColor &color);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void styleMembers();
    void styleBaseChildren();
    void buildLayout();
    void connectHeader();
    void connectCompleterPopup();
    void connectEditor();
    void applyStyle();
    // Installs a filter for one event type of a child; the creator drops
    // its filters before the children go.
    void watch(QObject *watched, QEvent::Type type, const std::function<bool(QEvent *)> &handler);

    // The manage-tags button (owners) or nothing; the logo in place of the
    // add-tag button.
    void offerTagManager();
    void hideTagButtons();
    void showLogo();
    void onAddTagShown(bool hide);
    void addCategory();
    void onCategoryAdded(BaseAPI *api);
    void showTag(const QString &name);
    void hideTag();
    void toggleBug();
    void followTextHeight(int height);
    void paintLogo(qreal ratio);
    void onCreated(PostTicketsAPI *api);
    void onCreateFailed(PostTicketsAPI *api);
    int categoryIdToSend() const;
    static bool isOwner();

    ClickableLabel *m_manageTagsButton;
    QLabel *m_projectLogo;
    ClickableLabel *m_addTagButton;
    TagLabel *m_tag;
    TicketNameEditCompleter *m_subject;
    ClickableLabel *m_bugButton;
    ComboBoxIcon *m_priority;
    QWidget *m_header;
    QWidget *m_textArea;
    QLabel *m_statusLabel;
    bool m_isBug = false;
    int m_projectId = -1;
    QStringList m_categoryNames;
    QList<int> m_categoryIds;
    QMetaObject::Connection m_logoConnection;
    QList<QObject *> m_filters;
    QPointer<PostTicketsAPI> m_create;
    int m_textMinHeight = 0;
    int m_lowestHeight = 0;
};
