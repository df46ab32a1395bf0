#pragma once

#include <QAbstractListModel>
#include <QList>

// The users a task can be assigned to, one row per user id in display
// order; id 0 is the "Nobody" row. Names and pictures are looked up in the
// users cache on every paint, never kept: a user the cache does not hold yet
// is an empty row until it arrives and the view repaints.
class ComboBoxAssignModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    // Resets the model, even for the list it already holds.
    void setUsers(const QList<int> &users);
    QList<int> users() const { return m_users; }
    // The edge of the square row pictures; no reset.
    void setIconSize(int size) { m_iconSize = size; }
    int iconSize() const { return m_iconSize; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

protected:
    // The user id of a valid index, or -1.
    int idAt(const QModelIndex &index) const;

private:
    QList<int> m_users;
    int m_iconSize = 0;
};

// The project's users with a check box each: ticked for a user who watches
// the task, empty for one on the exclusion list. Row 0 (id 0) is the
// "Watchers" header.
class ComboBoxWatchersModel : public ComboBoxAssignModel
{
    Q_OBJECT

public:
    // Role of the header marker, true only for the header row.
    static constexpr int HeaderRole = Qt::UserRole;

    using ComboBoxAssignModel::ComboBoxAssignModel;

    // The users who do not watch; no reset, no signal.
    void setExcludeUsers(const QList<int> &users);
    QList<int> excludeUsers() const { return m_exclude; }
    // Asks for the row's user to be put on (usersAdd) or taken off
    // (usersDel) the exclusion list; neither list changes here.
    void toggleUser(int row);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

signals:
    void usersDel(int id);
    void usersAdd(int id);

private:
    QList<int> m_exclude;
};

// The eight task priorities, row r standing for priority 8 - r, each with
// its Alt shortcut and picture.
class ComboBoxTicketProperty : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
