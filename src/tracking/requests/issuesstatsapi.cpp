#include "issuesstatsapi.h"

#include "api/apirequest.h"

#include <QUrlQuery>

IssuesStatsAPI::IssuesStatsAPI(EntityCollection *timers, QObject *parent)
    : TimersListAPI(timers, parent)
{ }

void IssuesStatsAPI::setParams(const QMap<QString, QString> &filters)
{
    TimersListAPI::setParams(filters, QStringList());
}

QNetworkRequest IssuesStatsAPI::request()
{
    QUrlQuery query;
    addQuery(query);
    return ApiRequest::plain(ApiRequest::url(QStringLiteral("timers/issues-stats"), query));
}
