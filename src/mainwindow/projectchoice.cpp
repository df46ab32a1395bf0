#include "projectchoice.h"

#include "core/formmemory.h"
#include "core/globals.h"
#include "core/options.h"
#include "core/settingswriter.h"
#include "entities/cachestorage.h"
#include "entities/company.h"
#include "entities/entitycollection.h"
#include "entities/project.h"
#include "entities/requests/appinitapi.h"
#include "entities/user.h"

#include <QDebug>
#include <QVariantList>
#include <QVariantMap>

namespace {

// Settings files may hand numbers back as text; both read as ids.
QList<int> toIds(const QVariant &value)
{
    QList<int> ids;
    for (const QVariant &id : value.toList())
        ids.append(id.toInt());
    return ids;
}

QVariantList toVariants(const QList<int> &ids)
{
    QVariantList list;
    for (int id : ids)
        list.append(id);
    return list;
}

// The first occurrence of each earlier id leaves the list.
void removeEach(QList<int> &ids, const QList<int> &earlier)
{
    for (int id : earlier)
        ids.removeOne(id);
}

} // namespace

ProjectChoice::ProjectChoice(EntityCollection *companies, EntityCollection *projects,
                             FormMemory *memory, QObject *parent)
    : QObject(parent)
    , m_companies(companies)
    , m_projects(projects)
    , m_memory(memory)
{ }

int ProjectChoice::companyOrFirst(const EntityCollection *companies, int wantedId)
{
    if (companies->entityById(wantedId))
        return wantedId;
    return companies->constList().isEmpty() ? -1 : companies->idAt(0);
}

QString ProjectChoice::group() const
{
    return AppInitAPI::userGroup(m_userEmail);
}

bool ProjectChoice::settleStoredNotices(bool hasCompanyProjects)
{
    m_companyProjectsStored = hasCompanyProjects;
    if (hasCompanyProjects)
        return true;
    SettingsWriter &store = SettingsWriter::shared();
    if (store.contains(mapKey())) {
        const QVariantMap map = store.value(mapKey()).toMap();
        if (map.isEmpty() || m_companies->constList().size() == 1)
            store.remove(mapKey());
        else
            m_companyProjectsStored = true;
    }
    return m_companyProjectsStored;
}

void ProjectChoice::applyCurrentProject(int companyId)
{
    if (m_switchProject)
        m_switchProject(m_projects->currentId());
    const QString key = QString::number(companyId);
    m_projects->setCacheKey(key);
    if (companyId != -1)
        CacheStorage::instance().saveDataAsync(CacheStorage::Projects, m_projects->toVariant(),
                                               key);
    emit projectApplied();
}

QList<int> ProjectChoice::projectIds() const
{
    QList<int> ids;
    for (int row = 1; row < m_projects->constList().size(); ++row)
        ids.append(m_projects->idAt(row));
    return ids;
}

QList<int> ProjectChoice::cachedProjectIds(int companyId) const
{
    const QVariantMap cached = CacheStorage::instance()
                                   .getData(CacheStorage::Projects, QString::number(companyId))
                                   .toMap();
    QList<int> ids;
    for (const QVariant &project : cached.value(QStringLiteral("list")).toList())
        ids.append(project.toMap().value(QStringLiteral("id")).toInt());
    return ids;
}

Company *ProjectChoice::company(int companyId) const
{
    return qobject_cast<Company *>(m_companies->entityById(companyId));
}

// Members are told about projects of other companies that nobody made them
// own.
bool ProjectChoice::noticeAllowed(const QStringList &names, const Company *company) const
{
    const bool owner = Globals::instance().options()->currentUser().authItems().isOwner();
    return !names.isEmpty() && !company->isMy() && !owner;
}

// Names of the listed projects in the collection's order; with
// selectFirstIfAll the first of them becomes current while "All projects" is.
QStringList ProjectChoice::namesOf(const QList<int> &ids, bool selectFirstIfAll, int companyId)
{
    QStringList names;
    for (int row = 1; row < m_projects->constList().size(); ++row) {
        const int id = m_projects->idAt(row);
        if (!ids.contains(id))
            continue;
        if (selectFirstIfAll && m_projects->currentId() == -1) {
            m_projects->setCurrentId(id);
            applyCurrentProject(companyId);
        }
        if (auto *project = qobject_cast<Project *>(m_projects->entityAt(row)))
            names.append(project->name());
    }
    return names;
}

QString ProjectChoice::mapKey() const
{
    return group() + QLatin1Char('/') + AppInitAPI::companyProjectsKey;
}

void ProjectChoice::writeMap(const QVariantMap &map) const
{
    if (map.isEmpty())
        SettingsWriter::shared().remove(mapKey());
    else
        SettingsWriter::shared().setValue(mapKey(), map);
}

void ProjectChoice::onProjectsReply(int companyId)
{
    qInfo() << "ProjectsAPI::finished, setting current project = " << m_projects->currentId();
    const int count = m_projects->constList().size();
    // The company left by the last automatic switch, forgotten with this
    // reply: a switch never answers a switch.
    const int switchedFrom = m_switchedFrom;
    m_switchedFrom = -1;
    if (count > 1)
        m_bothEmpty = false;
    if (count > 0 && !m_projects->entityById(m_projects->currentId()))
        m_projects->setCurrentId(count < 2 ? -1 : m_projects->idAt(1));

    if (companyId != -1 && selectAddedProjects(companyId))
        return;

    applyCurrentProject(companyId);

    if (count > 1) {
        m_memory->projectsSeen = true;
    } else if (!m_companyProjectsStored && m_companies->constList().size() == 2) {
        if (const Company *current = company(companyId)) {
            bool leave = !m_memory->projectsSeen;
            if (!current->isMy()) {
                m_memory->projectsSeen = false;
                leave = true;
            }
            const int other
                = m_companies->idAt(0) == companyId ? m_companies->idAt(1) : m_companies->idAt(0);
            if (leave && switchedFrom == other) {
                // Arrived from the other company, which has no projects
                // either: going back would only start the round again.
                qInfo() << "ProjectChoice: neither company has projects, staying at" << companyId;
                m_bothEmpty = true;
            }
            if (leave && !m_bothEmpty) {
                m_switchedFrom = companyId;
                emit companySwitchRequested(other);
                return;
            }
        }
    }

    if (m_companyProjectsStored && count > 1)
        finishPendingNotice(companyId);
}

bool ProjectChoice::selectAddedProjects(int companyId)
{
    QList<int> added = projectIds();
    const QList<int> previous = cachedProjectIds(companyId);
    if (previous.isEmpty() || previous.size() >= added.size())
        return false;
    removeEach(added, previous);
    if (m_projects->currentId() != -1 && !added.contains(m_projects->currentId()))
        m_projects->setCurrentId(-1);
    if (added.isEmpty())
        return false;

    m_projects->setCurrentId(added.first());
    applyCurrentProject(companyId);
    const Company *joined = company(companyId);
    if (!joined)
        return true;

    const QString companyKey = QString::number(companyId);
    QVariantMap map = SettingsWriter::shared().value(mapKey()).toMap();
    QList<int> pending = toIds(map.value(companyKey));
    if (pending.isEmpty() && m_companyProjectsStored) {
        pending = projectIds();
    } else {
        for (int id : qAsConst(added))
            if (!pending.contains(id))
                pending.append(id);
    }
    map.insert(companyKey, toVariants(pending));

    const QStringList names = namesOf(pending, false, companyId);
    if (noticeAllowed(names, joined)) {
        writeMap(map);
        emit noticeRequested(names, joined->name());
    } else {
        map.remove(companyKey);
        writeMap(map);
    }
    return true;
}

void ProjectChoice::finishPendingNotice(int companyId)
{
    const QString companyKey = QString::number(companyId);
    SettingsWriter &store = SettingsWriter::shared();
    QVariantMap map = store.value(mapKey()).toMap();
    if (!store.contains(mapKey()) || !map.contains(companyKey))
        return;
    QList<int> pending = toIds(map.value(companyKey));
    if (pending.isEmpty())
        pending = projectIds();
    const QList<int> previous = cachedProjectIds(companyId);
    if (!previous.isEmpty() && previous.size() < pending.size()) {
        removeEach(pending, previous);
        if (!pending.isEmpty()) {
            map.insert(companyKey, toVariants(pending));
            writeMap(map);
            m_projects->setCurrentId(pending.first());
            applyCurrentProject(companyId);
        }
    }

    const QStringList names = namesOf(pending, true, companyId);
    if (const Company *joined = company(companyId)) {
        if (noticeAllowed(names, joined)) {
            writeMap(map);
            emit noticeRequested(names, joined->name());
        } else {
            // Other companies' entries stay as they are stored.
            map.remove(companyKey);
            if (map.isEmpty()) {
                store.remove(mapKey());
                m_companyProjectsStored = false;
            }
        }
    }
}

void ProjectChoice::dismissNotice(int companyId)
{
    m_companyProjectsStored = false;
    if (SettingsWriter::shared().contains(mapKey())) {
        QVariantMap map = SettingsWriter::shared().value(mapKey()).toMap();
        map.remove(QString::number(companyId));
        writeMap(map);
    }
}
