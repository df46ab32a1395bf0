#pragma once

#include <QObject>
#include <QString>

#include <functional>

class AppInitAPI;
class Company;
class EntityCollection;
class IconItemDelegate;
class ProjectChoice;
class ProjectsAPI;
class ProjectsModel;
class ProjectsModelProxy;
class ProjectsPane;
class SessionCache;
class TagsController;
class TaskEntry;
class TaskLists;
class QModelIndex;
class QWidget;

namespace Ui {
class MainForm;
}

// Which company and which project the main form shows: the company switch
// with the company's settings and cached lists, the projects pane with its
// request and the press on a row, the project chosen after a projects reply
// and the first project pressed once after a company pick. The form's state
// of the choice is the form's own; the selection reads and writes it through
// the references it is given. GUI thread only.
class FormSelection : public QObject
{
    Q_OBJECT

public:
    // Members of the form.
    struct State
    {
        int &companyId;
        int &projectId;
        bool &companyChosenByUser;
        bool &selectFirstProjectPending;
        bool &companyProjectsStored;
    };

    // The requests and models are the form's.
    struct Lists
    {
        EntityCollection *companies;
        EntityCollection *projects;
        EntityCollection *tickets;
        ProjectsAPI *projectsApi;
        ProjectsModel *projectsModel;
        ProjectsModelProxy *projectsProxy;
        AppInitAPI *appInitApi;
    };

    // What the selection asks of the form.
    struct Form
    {
        // The cached list of the filters shown, its current task marked.
        std::function<void()> restoreTickets;
        // The settings page, when shown, goes back.
        std::function<void()> closeSettings;
    };

    // The task list, the tags and the entry to a task's comments are the
    // form's parts; host is the form, the parent.
    FormSelection(Ui::MainForm *ui, Lists lists, State state, SessionCache *cache,
                  TaskLists *taskLists, TagsController *tags, TaskEntry *entry, QString userEmail,
                  Form form, QWidget *host);

    ProjectsPane *pane() const { return m_pane; }
    ProjectChoice *choice() const { return m_choice; }

    // The connections of the pane, the projects reply and the start-up
    // call, in the order their handlers run.
    void connectLists();
    void connectCompanyUpdates();
    // The row of the current project is selected again at every paint of
    // the pane.
    void watchPanePaint();

    void setCurrentCompany(int companyId);
    void setCurrentCompanyInGui(int companyId);
    void updateProjects();
    void setCurrentProject(int projectId);
    void setCurrentProjectInGui(int projectId);
    // A row of the company chooser was picked: its row in the companies.
    void onCompanyPicked(int row, bool isCurrent);
    // After a company pick the first project of the new list is pressed once.
    void onProjectLoaded();
    // The join notice was clicked away.
    void dismissJoinNotice();
    // The cached projects of the company shown, the current one selected.
    void restoreProjects();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void projectLoaded();
    void ticketsLoaded();
    void currentCompanyChanged(int companyId);
    void currentProjectChanged(int projectId);

private:
    // The company's settings (its uid sent as "Client-Company", time zone,
    // screenshot interval and quality) into the session's options.
    static void applyCompanySettings(const Company &company);
    void onProjectPressed(const QModelIndex &index);

    Ui::MainForm *ui;
    Lists m_lists;
    State m_state;
    SessionCache *m_cache;
    TaskLists *m_taskLists;
    TagsController *m_tags;
    TaskEntry *m_entry;
    Form m_form;
    IconItemDelegate *m_delegate;
    ProjectsPane *m_pane;
    ProjectChoice *m_choice;
};
