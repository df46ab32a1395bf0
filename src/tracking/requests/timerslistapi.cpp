#include "timerslistapi.h"

#include "api/apirequest.h"
#include "entities/entitycollection.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

TimersListAPI::TimersListAPI(EntityCollection *timers, QObject *parent)
    : GetAPI(parent)
    , m_timers(timers)
{ }

void TimersListAPI::setParams(const QMap<QString, QString> &filters, const QStringList &sort)
{
    m_filters = filters;
    m_sort = sort;
}

QNetworkRequest TimersListAPI::request()
{
    QUrlQuery query;
    addQuery(query);
    return ApiRequest::plain(ApiRequest::url(QStringLiteral("timers"), query));
}

void TimersListAPI::addQuery(QUrlQuery &query)
{
    GetAPI::addQuery(query);
    ApiRequest::addFilters(query, m_filters);
    ApiRequest::addQueryItem(query, QStringLiteral("sort"), m_sort.join(QLatin1Char(',')));
}

void TimersListAPI::parse(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    m_replyRead = error.error == QJsonParseError::NoError;
    if (!m_replyRead) {
        qWarning().noquote() << className() << "reply is not JSON:" << error.errorString();
        return;
    }
    m_timers->setFromJsonArray(document.object().value(QStringLiteral("timers")).toArray());
}
