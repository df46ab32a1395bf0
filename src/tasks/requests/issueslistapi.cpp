#include "issueslistapi.h"

#include "api/apirequest.h"

IssuesListAPI::IssuesListAPI(QObject *parent)
    : GetAPI(parent)
{ }

void IssuesListAPI::setParams(const Filters &filters, const Sortings &sortings)
{
    if (filters != m_filters || sortings != m_sortings)
        resetPage();
    m_filters = filters;
    m_sortings = sortings;
}

QNetworkRequest IssuesListAPI::request()
{
    QUrlQuery query;
    addQuery(query);
    return ApiRequest::plain(ApiRequest::url(QStringLiteral("issues"), query));
}

void IssuesListAPI::addQuery(QUrlQuery &query)
{
    GetAPI::addQuery(query);
    ApiRequest::addFilters(query, m_filters);
    if (!m_sortings.isEmpty())
        ApiRequest::addQueryItem(query, QStringLiteral("sort"), m_sortings.join(QLatin1Char(',')));
}
