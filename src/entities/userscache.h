#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class User;
class UsersByProjectAPI;

// The one User of every user the interface shows (authors, assignees,
// watchers, online states). user() yields null for an id not cached yet and
// starts loading it; cacheChanged(id) says when its data is there or has
// changed. Users stay for the life of the cache. Also keeps the active users
// of one project for the assignee and watcher pickers.
//
// One object per process, owned by the hub; GUI thread only.
class UsersCache : public QObject
{
    Q_OBJECT

public:
    explicit UsersCache(QObject *parent = nullptr);

    bool contains(int id) const { return m_users.contains(id); }
    // The cached user; null for -1 and, after starting its load, for an id
    // not cached yet.
    User *user(int id);
    // Makes sure a User exists for id and has it load its data.
    void createUser(int id);
    // Switches to a company: forgets the company data of users of other
    // companies and loads the company's users.
    void setCompany(int companyId);
    // True when the users of this project are loaded or being loaded
    // (nothing is sent); false when a call was started or queued.
    bool requestUsersByProject(int projectId);
    QList<int> usersByProject() const { return m_projectUserIds; }
    QString longestLabel() const { return m_longestLabel; }
    // The title of the project's users list: "Watchers" once it has
    // arrived, empty before.
    QString usersByProjectTitle() const { return m_projectUsersTitle; }

    // Whether the company's users are being loaded; ids asked for meanwhile
    // wait for that reply.
    bool isCompanyLoading() const { return m_companyLoading; }
    QList<int> companyUserIds() const { return m_companyUserIds; }

signals:
    void cacheChanged(int id);
    void userByProjectChanged();

private:
    User *newUser(int id);
    void removeOtherCompanies(int companyId);
    void onCompanyUsersFinished();
    void onCompanyUsersFailed();
    void endCompanyLoading();
    void onUsersByProjectFinished();

    UsersByProjectAPI *m_companyUsersRequest = nullptr;
    QMap<int, User *> m_users;
    bool m_companyLoading = false;
    QList<int> m_pendingIds;
    QList<int> m_companyUserIds;
    UsersByProjectAPI *m_projectUsersRequest = nullptr;
    QList<int> m_projectUserIds;
    QString m_longestLabel;
    QString m_projectUsersTitle;
};
