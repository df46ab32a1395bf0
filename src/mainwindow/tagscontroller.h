#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class AnimationClock;
class BaseAPI;
class DoublePress;
class TicketCreator;
class TicketsAPI;

namespace Ui {
class MainForm;
}

// The main form's tags: the tag list of the project shown (for the name
// field's completer, the task creator and the tag manager page with its
// requests), the tag of the task whose comments are open, the tag buttons
// beside the name field and the tag manager's double Escape.
class TagsController : public QObject
{
    Q_OBJECT

public:
    // What the tags follow of the form, read at each use, and how the form
    // shows a task again or goes back to the list.
    struct Form
    {
        std::function<int()> currentProject;
        std::function<int()> openTaskProject;
        std::function<int()> openTask;
        std::function<void(int ticketId)> enterTask;
        std::function<void()> leaveTask;
    };

    // The widgets are the form's (a child of it, the controller goes with
    // it); the creator may be null.
    TagsController(Ui::MainForm *ui, TicketsAPI *ticketsApi, TicketCreator *creator, Form form,
                   QObject *parent);
    ~TagsController() override;

    // Connects the tag buttons, the name field and the tag manager, and
    // installs the filters; once, after the form's own.
    void connectPage();

    void setClock(AnimationClock *clock);

    const QStringList &names() const { return m_names; }
    const QList<int> &ids() const { return m_ids; }
    const QList<int> &uses() const { return m_uses; }
    // Another project: its tags are not known yet.
    void forgetTags();

    // Lists the tags of the project the tags follow again.
    void onUpdateCategory(int suggested);
    void onManageCategories();
    void onReturnFromManageCategories(int id);
    // The filters that watch the name field, its pop-up and the tag chip go
    // before the form's own widgets: their last events must not reach it.
    void removeFilters();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectWidgets();
    void connectManager();
    void installFilters();
    // The project whose tags are listed: the selected one, else the open
    // task's; -1 with neither.
    int requestProject() const;
    // The ids, in decimal, of the listed tags at those positions; positions
    // outside the list are left out.
    QStringList idsAt(const QList<int> &positions) const;
    // Lists the tags again in the tag manager's mode.
    std::function<void(BaseAPI *)> followManagerChange();
    void sendTicketCategory(int categoryId);
    void addTypedTag();
    void setTagFromCompletion(const QString &text);
    void removeTicketTag();
    void showNumberOrAddTag();
    void onNameFieldFocusIn();
    void onNameFieldFocusOut();
    // Two Escapes within a moment leave the tag manager page.
    bool filterManagerKey(QObject *watched, QEvent *event);

    Ui::MainForm *ui;
    TicketsAPI *m_ticketsApi;
    TicketCreator *m_creator;
    Form m_form;
    QStringList m_names;
    QList<int> m_ids;
    QList<int> m_uses;
    QList<QPointer<QObject>> m_filters;
    DoublePress *m_managerEscape;
};
