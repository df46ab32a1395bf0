#include "projectsapi.h"

#include "api/apirequest.h"
#include "entities/entitycollection.h"

#include <QDebug>
#include <QJsonArray>

ProjectsAPI::ProjectsAPI(EntityCollection *projects, QObject *parent)
    : GetAPI(parent)
    , m_projects(projects)
{ }

void ProjectsAPI::setParams(const Filters &filters)
{
    if (filters != m_filters)
        resetPage();
    m_filters = filters;
}

QNetworkRequest ProjectsAPI::request()
{
    QUrlQuery query;
    addQuery(query);
    return ApiRequest::plain(ApiRequest::url(QStringLiteral("projects"), query));
}

void ProjectsAPI::addQuery(QUrlQuery &query)
{
    GetAPI::addQuery(query);
    ApiRequest::addFilters(query, m_filters);
}

void ProjectsAPI::parse(const QByteArray &body)
{
    const auto reply = ApiRequest::replyObject(body);
    if (!reply) {
        qWarning().noquote() << className() << "reply is not JSON; the projects stay";
        return;
    }
    const QJsonArray projects = reply->value(QStringLiteral("projects")).toArray();
    if (currentPage() == 1)
        m_projects->setFromJsonArray(projects);
    else
        m_projects->appendFromJsonArray(projects);
}
