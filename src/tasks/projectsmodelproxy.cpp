#include "projectsmodelproxy.h"

#include "entities/project.h"
#include "tasks/projectsmodel.h"

ProjectsModelProxy::ProjectsModelProxy(ProjectsModel *model, QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_model(model)
{
    setSortRole(Qt::DisplayRole);
    setDynamicSortFilter(true);
    setSourceModel(model);
    sort(0, Qt::AscendingOrder);
}

bool ProjectsModelProxy::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QModelIndex index = m_model->index(sourceRow, 0, sourceParent);
    const bool hidden = index.data(ProjectsModel::HiddenRole).toBool();
    if (m_model->allShown() || !hidden)
        return true;
    return m_model->isHiddenProjectsRow(index);
}

bool ProjectsModelProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const bool leftHidden = left.data(ProjectsModel::HiddenRole).toBool();
    const bool rightHidden = right.data(ProjectsModel::HiddenRole).toBool();
    // Hidden projects keep their collection order, also when the dynamic
    // filter inserts them one by one.
    if (leftHidden && rightHidden)
        return left.row() < right.row();
    if (leftHidden || rightHidden)
        return !leftHidden;
    const auto *leftProject = left.data(ProjectsModel::ProjectRole).value<Project *>();
    const auto *rightProject = right.data(ProjectsModel::ProjectRole).value<Project *>();
    if (!leftProject || !rightProject)
        return leftProject != nullptr;
    return leftProject->position() < rightProject->position();
}
