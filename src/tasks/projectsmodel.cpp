#include "projectsmodel.h"

#include "core/globals.h"
#include "entities/entitycollection.h"
#include "entities/project.h"
#include "widgets/pixmaputils.h"
#include "widgets/uimetrics.h"

#include <limits>

namespace {

const QString kAllProjectsPicture = QStringLiteral(":/assets/images/pad.svg");

const QVector<qint32> &hiddenIds()
{
    return Globals::instance().hiddenProjects();
}

} // namespace

ProjectsModel::ProjectsModel(EntityCollection *projects, QObject *parent)
    : QAbstractListModel(parent)
    , m_projects(projects)
{
    qRegisterMetaType<Project *>("Project*");
    connectCollection();
    updateHiddenCountPixmap();
}

void ProjectsModel::connectCollection()
{
    connect(m_projects, &EntityCollection::beforeAllUpdated, this, &ProjectsModel::beginResetModel);
    connect(m_projects, &EntityCollection::allUpdated, this, &ProjectsModel::endResetModel);
    connect(m_projects, &EntityCollection::entityUpdated, this, [this](int row) {
        if (row >= 0 && row < rowCount())
            emit dataChanged(index(row), index(row));
    });
    connect(m_projects, &EntityCollection::appendNewDataBegin, this,
            [this](int first, int last) { beginInsertRows(QModelIndex(), first, last); });
    connect(m_projects, &EntityCollection::appendNewDataEnd, this, &ProjectsModel::endInsertRows);
}

int ProjectsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_projects->constList().size();
}

Project *ProjectsModel::projectAt(int row) const
{
    return qobject_cast<Project *>(m_projects->entityAt(row));
}

bool ProjectsModel::isHidden(const Project *project) const
{
    return project && hiddenIds().contains(project->id());
}

int ProjectsModel::hiddenCount() const
{
    int count = 0;
    for (const EntityBase *entity : m_projects->constList())
        count += hiddenIds().contains(entity->id()) ? 1 : 0;
    return count;
}

bool ProjectsModel::allShown() const
{
    return m_showHidden || hiddenCount() == 0;
}

bool ProjectsModel::isHiddenProjectsRow(const QModelIndex &index) const
{
    const Project *project = index.isValid() ? projectAt(index.row()) : nullptr;
    if (!project || allShown())
        return false;
    int smallest = std::numeric_limits<int>::max();
    for (const EntityBase *entity : m_projects->constList()) {
        const auto *other = static_cast<const Project *>(entity);
        if (isHidden(other))
            smallest = std::min(smallest, other->position());
    }
    return project->position() == smallest;
}

void ProjectsModel::setShowHidden(bool show)
{
    m_showHidden = show;
    updateHiddenCountPixmap();
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1));
}

void ProjectsModel::updateHiddenCountPixmap()
{
    const QString text = QStringLiteral("+%1").arg(hiddenCount());
    const QSize size(scaledPx(33), scaledPx(33));
    const QPixmap logo = PixmapUtils::lettersLogo(text, Qt::black, Qt::transparent, size, false,
                                                  false, 5, QStringLiteral("Sans Serif"));
    m_hiddenCountPixmap = logo.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

const QPixmap &ProjectsModel::allProjectsPixmap() const
{
    if (m_allProjectsPixmap.isNull())
        m_allProjectsPixmap = QPixmap(kAllProjectsPicture);
    return m_allProjectsPixmap;
}

QVariant ProjectsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const int row = index.row();
    if (isHiddenProjectsRow(index))
        return hiddenRowData(role);
    return projectRowData(projectAt(row), row, role);
}

QVariant ProjectsModel::hiddenRowData(int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        return QStringLiteral("+%1").arg(hiddenCount());
    case Qt::DecorationRole:
        return m_hiddenCountPixmap;
    case Qt::ToolTipRole:
        return QStringLiteral("Show hidden projects");
    case CursorShapeRole:
        return int(Qt::PointingHandCursor);
    case UnreadCountRole: {
        // Every folded project counts, wherever it stands in the collection.
        int unread = 0;
        for (const EntityBase *entity : m_projects->constList()) {
            const auto *project = static_cast<const Project *>(entity);
            if (isHidden(project))
                unread += project->eventsCount();
        }
        return unread;
    }
    case HiddenRole:
        return false;
    default:
        return QVariant();
    }
}

QVariant ProjectsModel::projectRowData(const Project *project, int row, int role) const
{
    if (!project)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return project->id() == -1 ? tr("All projects") : project->name();
    case Qt::DecorationRole:
        return row == 0 ? allProjectsPixmap() : project->logoPixmap();
    case ProjectRole:
        return QVariant::fromValue(const_cast<Project *>(project));
    case CursorShapeRole:
        return int(Qt::PointingHandCursor);
    case UnreadCountRole:
        return project->eventsCount();
    case HiddenRole:
        return isHidden(project);
    default:
        return QVariant();
    }
}
