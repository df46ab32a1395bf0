#include "projectspane.h"

#include "api/baseapi.h"
#include "entities/project.h"
#include "tasks/projectsmodel.h"

#include <QAbstractItemView>
#include <QSortFilterProxyModel>

ProjectsPane::ProjectsPane(QAbstractItemView *view, ProjectsModel *model,
                           QSortFilterProxyModel *proxy, QObject *parent)
    : QObject(parent)
    , m_view(view)
    , m_model(model)
    , m_proxy(proxy)
{ }

Project *ProjectsPane::projectAt(const QModelIndex &index)
{
    return index.data(ProjectsModel::ProjectRole).value<Project *>();
}

void ProjectsPane::selectCurrentProjectRow(int projectId)
{
    if (!m_view || !m_view->model())
        return;
    m_proxy->sort(0, Qt::AscendingOrder);
    for (int row = 0; row < m_proxy->rowCount(); ++row) {
        const QModelIndex index = m_proxy->index(row, 0);
        const Project *project = projectAt(index);
        if (project && project->id() == projectId) {
            m_view->setCurrentIndex(index);
            return;
        }
    }
}

ProjectsPane::Press ProjectsPane::press(const QModelIndex &index, Project **project)
{
    *project = projectAt(index);
    if (*project)
        return Press::Project;
    // Only the "+N" row has no project.
    if (m_model->allShown())
        return Press::Nothing;
    m_model->setShowHidden(true);
    if (m_view)
        m_view->scrollTo(index);
    return Press::HiddenShown;
}

void ProjectsPane::setPainting(bool on)
{
    if (m_view)
        m_view->setUpdatesEnabled(on);
}

void ProjectsPane::followRefresh(BaseAPI *projectsApi, BaseAPI *newEventApi)
{
    connect(projectsApi, &BaseAPI::started, this, [this] { setPainting(false); });
    connect(projectsApi, &BaseAPI::error, this, [this] { setPainting(true); });
    connect(projectsApi, &BaseAPI::finished, newEventApi, &BaseAPI::enqueue);
    connect(newEventApi, &BaseAPI::finished, this, [this] { setPainting(true); });
    connect(newEventApi, &BaseAPI::error, this, [this] { setPainting(true); });
}
