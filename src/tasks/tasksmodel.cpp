#include "tasks/tasksmodel.h"

#include "core/globals.h"
#include "entities/entitycollection.h"
#include "entities/project.h"
#include "tracking/task.h"
#include "widgets/pixmaputils.h"
#include "widgets/uimetrics.h"

#include <QFont>
#include <QGuiApplication>

namespace {

const QColor PlaceholderLetters(Qt::white);
const QColor PlaceholderDisc(0xed, 0x87, 0x4f);

} // namespace

TasksModel::TasksModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

int TasksModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_tasks.size();
}

QVariant TasksModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() != 0 || index.row() < 0 || index.row() >= m_tasks.size())
        return {};
    const Task *task = m_tasks.at(index.row());
    if (!task)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return task->displayName();
    case Qt::DecorationRole:
        return decoration(task);
    case Qt::FontRole: {
        QFont font;
        font.setPixelSize(scaledPx(13));
        return font;
    }
    default:
        return {};
    }
}

void TasksModel::setTasks(const QList<Task *> &tasks)
{
    beginResetModel();
    m_tasks = tasks;
    endResetModel();
}

QVariant TasksModel::decoration(const Task *task) const
{
    auto *project
        = qobject_cast<Project *>(Globals::instance().projects()->entityById(task->projectId()));
    if (!project)
        return {};
    const QPixmap logo = project->logoPixmap();
    if (!logo.isNull())
        return logo;
    const int side = qRound(scaledPx(32) * qApp->devicePixelRatio());
    return PixmapUtils::initialsLogo(project->name(), PlaceholderLetters, PlaceholderDisc,
                                     QSize(side, side), false, false, 0,
                                     QStringLiteral("Sans Serif"));
}
