#pragma once

#include <QObject>
#include <QPointer>

class BaseAPI;
class Project;
class ProjectsModel;
class QAbstractItemView;
class QModelIndex;
class QSortFilterProxyModel;

// The main form's projects list: which row shows the current project, what
// a press on a row means, and the list's painting held back while a refresh
// of the projects and their unread counts is on its way, so the list changes
// in one step.
class ProjectsPane : public QObject
{
    Q_OBJECT

public:
    enum class Press {
        Project, // a project row, "All projects" included
        HiddenShown, // the "+N" row: the hidden projects are shown now
        Nothing,
    };

    // view shows proxy, whose source is model; none is owned.
    ProjectsPane(QAbstractItemView *view, ProjectsModel *model, QSortFilterProxyModel *proxy,
                 QObject *parent = nullptr);

    // Sorts the proxy and makes the row of the project the view's current
    // one; nothing when no row shows it.
    void selectCurrentProjectRow(int projectId);
    // The project of a pressed row; the "+N" row unfolds the hidden projects
    // and scrolls to the row pressed.
    Press press(const QModelIndex &index, Project **project);
    // Painting stops when the projects request starts and starts again when
    // the unread counts have arrived or failed; a failed projects request,
    // after which no counts are asked for, starts it again at once. Each
    // successful projects reply asks for the counts. Connect after the
    // projects reply's own handlers.
    void followRefresh(BaseAPI *projectsApi, BaseAPI *newEventApi);

    static Project *projectAt(const QModelIndex &index);

private:
    void setPainting(bool on);

    QPointer<QAbstractItemView> m_view;
    ProjectsModel *m_model;
    QSortFilterProxyModel *m_proxy;
};
