#pragma once

#include <QAbstractListModel>
#include <QList>

class Task;

// The recent tasks of one project for the current-task bar's drop-down: the
// task's name, its project's logo (or the project's initials) and a fixed
// font. The tasks belong to the TaskManager; the list is replaced as a whole
// each time the drop-down opens.
class TasksModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit TasksModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void setTasks(const QList<Task *> &tasks);

private:
    QVariant decoration(const Task *task) const;

    QList<Task *> m_tasks;
};
