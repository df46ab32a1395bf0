#include "sessioncache.h"

#include "core/globals.h"
#include "core/options.h"
#include "entities/cachestorage.h"
#include "entities/entitycollection.h"
#include "entities/user.h"
#include "tasks/combobox.h"
#include "tracking/taskmanager.h"

#include <QDebug>

SessionCache::SessionCache(EntityCollection *companies, EntityCollection *projects,
                           EntityCollection *tickets, TaskManager *taskManager,
                           ComboBox *stateFilter, ComboBox *assigneeFilter,
                           std::function<Shown()> shown)
    : m_companies(companies)
    , m_projects(projects)
    , m_tickets(tickets)
    , m_taskManager(taskManager)
    , m_stateFilter(stateFilter)
    , m_assigneeFilter(assigneeFilter)
    , m_shown(std::move(shown))
{ }

void SessionCache::restoreSession()
{
    CacheStorage &cache = CacheStorage::instance();
    Options *options = Globals::instance().options();
    const QString companyUid = cache.getData(CacheStorage::CompanyUid).toString();
    if (!companyUid.isEmpty())
        options->setCompanyId(companyUid);
    options->setTimezoneOffset(cache.getData(CacheStorage::TimezoneOffset).toInt());
    restoreCurrentUser();
}

void SessionCache::restoreCurrentUser()
{
    Options *options = Globals::instance().options();
    const QVariant stored
        = CacheStorage::instance().getData(CacheStorage::SignedInUser, options->companyId());
    User scratch;
    scratch.fromVariant(stored);
    if (!scratch.email().isEmpty())
        options->currentUser().fromVariant(stored);
}

void SessionCache::storeSession()
{
    CacheStorage &cache = CacheStorage::instance();
    Options *options = Globals::instance().options();
    cache.saveDataAsync(CacheStorage::CompanyUid, options->companyId());
    cache.saveDataAsync(CacheStorage::TimezoneOffset, options->timezoneOffset());
    storeCurrentUser();
}

void SessionCache::storeCurrentUser()
{
    const User &user = Globals::instance().options()->currentUser();
    if (!user.companyUid().isEmpty())
        CacheStorage::instance().saveDataAsync(CacheStorage::SignedInUser, user.toVariant(),
                                               user.companyUid());
}

void SessionCache::storeCompanies()
{
    CacheStorage::instance().saveDataAsync(CacheStorage::Companies, m_companies->toVariant());
}

void SessionCache::restoreCompanies()
{
    m_companies->fromVariant(CacheStorage::instance().getData(CacheStorage::Companies));
}

void SessionCache::storeProjects()
{
    if (m_shown().companyId == -1)
        return;
    CacheStorage::instance().saveDataAsync(CacheStorage::Projects, m_projects->toVariant(),
                                           m_projects->cacheKey());
}

bool SessionCache::restoreProjects()
{
    const int company = m_shown().companyId;
    if (company == -1)
        return false;
    m_projects->fromVariant(
        CacheStorage::instance().getData(CacheStorage::Projects, QString::number(company)));
    return true;
}

void SessionCache::storeTickets()
{
    const Shown shown = m_shown();
    if (shown.companyId == -1 || shown.searching)
        return;
    CacheStorage::instance().saveDataAsync(CacheStorage::Tasks, m_tickets->toVariant(),
                                           m_tickets->cacheKey());
}

bool SessionCache::restoreTickets()
{
    const Shown shown = m_shown();
    if (shown.companyId == -1 || shown.searching)
        return false;
    const QString key = ticketsCacheKey();
    m_tickets->fromVariant(CacheStorage::instance().getData(CacheStorage::Tasks, key));
    qInfo().noquote() << QStringLiteral("MainForm: cached tasks shown for %1: %2")
                             .arg(key)
                             .arg(m_tickets->constList().size());
    return true;
}

void SessionCache::storeFilterIndexes()
{
    CacheStorage &cache = CacheStorage::instance();
    const QString company = QString::number(m_shown().companyId);
    cache.saveDataAsync(CacheStorage::TaskStateFilter, m_stateFilter->currentIndex(), company);
    cache.saveDataAsync(CacheStorage::AssigneeFilter, m_assigneeFilter->currentIndex(), company);
}

void SessionCache::restoreFilterIndexes()
{
    CacheStorage &cache = CacheStorage::instance();
    const QString company = QString::number(m_shown().companyId);
    bool ok = false;
    const int state = cache.getData(CacheStorage::TaskStateFilter, company).toInt(&ok);
    m_stateFilter->setCurrentIndex(ok ? state : 1);
    const int assignee = cache.getData(CacheStorage::AssigneeFilter, company).toInt(&ok);
    m_assigneeFilter->setCurrentIndex(ok ? assignee : 0);
}

void SessionCache::storeTaskRegistry()
{
    CacheStorage::instance().saveDataAsync(CacheStorage::TaskRegistry, m_taskManager->toVariant());
}

void SessionCache::restoreTaskRegistry()
{
    m_taskManager->fromVariant(CacheStorage::instance().getData(CacheStorage::TaskRegistry));
}

QString SessionCache::ticketsCacheKey() const
{
    const Shown shown = m_shown();
    return QStringLiteral("%1|%2|%3|%4")
        .arg(shown.companyId)
        .arg(shown.projectId)
        .arg(m_stateFilter->currentIndex())
        .arg(m_assigneeFilter->currentIndex());
}
