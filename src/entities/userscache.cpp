#include "userscache.h"

#include "api/enqueueapirequest.h"
#include "entities/jsonvalues.h"
#include "entities/requests/usersbyprojectapi.h"
#include "entities/user.h"

#include <QJsonArray>
#include <QJsonObject>

UsersCache::UsersCache(QObject *parent)
    : QObject(parent)
{ }

User *UsersCache::user(int id)
{
    if (id == -1)
        return nullptr;
    if (User *cached = m_users.value(id))
        return cached;
    createUser(id);
    return nullptr;
}

User *UsersCache::newUser(int id)
{
    auto *user = new User(this);
    user->setId(id);
    // The id it is cached under: a reply may rewrite the user's own.
    connect(user, &User::updated, this, [this, id] { emit cacheChanged(id); });
    return user;
}

void UsersCache::createUser(int id)
{
    if (id == -1)
        return;
    if (m_companyLoading) {
        m_pendingIds.append(id);
        return;
    }
    User *user = m_users.value(id);
    if (!user) {
        user = newUser(id);
        m_users.insert(id, user);
    }
    if (m_companyUserIds.contains(id))
        user->refresh();
    else
        user->refreshForeign();
}

// --- The company's users -------------------------------------------------------

void UsersCache::setCompany(int companyId)
{
    m_companyLoading = true;
    removeOtherCompanies(companyId);
    if (!m_companyUsersRequest) {
        m_companyUsersRequest = new UsersByProjectAPI(this);
        connect(m_companyUsersRequest, &BaseAPI::finished, this,
                &UsersCache::onCompanyUsersFinished);
        // A failed call must not keep the users asked for meanwhile waiting
        // for good: they are loaded one by one instead.
        connect(m_companyUsersRequest, &BaseAPI::error, this, &UsersCache::onCompanyUsersFailed);
        connect(m_companyUsersRequest, &BaseAPI::authenticationError, this,
                &UsersCache::onCompanyUsersFailed);
    }
    enqueueApiRequest(m_companyUsersRequest, -1);
}

void UsersCache::removeOtherCompanies(int companyId)
{
    for (User *user : qAsConst(m_users)) {
        if (user->idCompany() == companyId)
            continue;
        m_companyUserIds.removeAll(user->id());
        user->resetCompanyData();
    }
}

void UsersCache::onCompanyUsersFinished()
{
    const QJsonArray users = m_companyUsersRequest->users();
    QList<int> added;
    for (const QJsonValue &value : users) {
        const QJsonObject object = value.toObject();
        const int id = JsonValues::toInt(object.value(QStringLiteral("id")), -1);
        // Without an id there is nobody to show or to ask for.
        if (id == -1)
            continue;
        User *user = m_users.value(id);
        const bool isNew = !user;
        if (isNew)
            user = newUser(id);
        user->fromJson(object);
        if (isNew) {
            m_users.insert(id, user);
            added.append(id);
        }
        if (!m_companyUserIds.contains(id))
            m_companyUserIds.append(id);
    }
    endCompanyLoading();
    // A new user's first fill is silent (only a loaded user announces
    // changes), yet somebody may be waiting for it.
    for (int id : qAsConst(added))
        emit cacheChanged(id);
}

void UsersCache::onCompanyUsersFailed()
{
    endCompanyLoading();
}

void UsersCache::endCompanyLoading()
{
    m_companyLoading = false;
    while (!m_pendingIds.isEmpty()) {
        const int id = m_pendingIds.takeFirst();
        if (!m_users.contains(id))
            createUser(id);
    }
}

// --- The users of one project -----------------------------------------------------

bool UsersCache::requestUsersByProject(int projectId)
{
    if (!m_projectUsersRequest) {
        m_projectUsersRequest = new UsersByProjectAPI(this);
        connect(m_projectUsersRequest, &BaseAPI::finished, this,
                &UsersCache::onUsersByProjectFinished);
    }
    if (projectId == m_projectUsersRequest->projectId())
        return true;
    enqueueApiRequest(m_projectUsersRequest, projectId);
    return false;
}

void UsersCache::onUsersByProjectFinished()
{
    m_projectUserIds.clear();
    m_longestLabel = tr("Watchers");
    m_projectUsersTitle = m_longestLabel;
    const QJsonArray users = m_projectUsersRequest->users();
    for (const QJsonValue &value : users) {
        const QJsonObject object = value.toObject();
        const int id = JsonValues::toInt(object.value(QStringLiteral("id")), -1);
        const bool active = object.value(QStringLiteral("is_active")).toBool(false);
        if (id == -1 || !active)
            continue;
        m_projectUserIds.append(id);
        const QString name = object.value(QStringLiteral("name")).toString();
        if (name.size() >= m_longestLabel.size())
            m_longestLabel = name;
    }
    emit userByProjectChanged();
}
