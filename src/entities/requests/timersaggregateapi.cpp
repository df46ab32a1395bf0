#include "timersaggregateapi.h"

#include "api/apirequest.h"
#include "entities/jsonvalues.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

#include <climits>

TimersAggregateAPI::TimersAggregateAPI(QObject *parent)
    : GetAPI(parent)
{ }

void TimersAggregateAPI::setParams(const QMap<QString, QString> &filters)
{
    m_filters = filters;
}

QNetworkRequest TimersAggregateAPI::request()
{
    QUrlQuery query;
    addQuery(query);
    return ApiRequest::plain(ApiRequest::url(QStringLiteral("timers/aggregate"), query));
}

void TimersAggregateAPI::addQuery(QUrlQuery &query)
{
    GetAPI::addQuery(query);
    ApiRequest::addFilters(query, m_filters);
    query.addQueryItem(QStringLiteral("mode"), QStringLiteral("day"));
}

void TimersAggregateAPI::parse(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    m_lastReplyRead = error.error == QJsonParseError::NoError;
    if (!m_lastReplyRead) {
        qWarning().noquote() << className() << "reply is not JSON, keeping the previous totals";
        return;
    }
    m_timers = document.object().value(QStringLiteral("timers")).toArray();
}

int TimersAggregateAPI::spentByDate(const QDateTime &since) const
{
    return sumSince(since, QStringLiteral("spent_sec"));
}

int TimersAggregateAPI::spentBugsByDate(const QDateTime &since) const
{
    return sumSince(since, QStringLiteral("spent_sec_bug"));
}

int TimersAggregateAPI::sumSince(const QDateTime &since, const QString &key) const
{
    const QDate from = since.date();
    qint64 sum = 0;
    for (const QJsonValue &value : m_timers) {
        const QJsonObject entry = value.toObject();
        const QJsonValue data = entry.value(QStringLiteral("data"));
        if (data.isNull())
            continue;
        const QDate date
            = QDate::fromString(entry.value(QStringLiteral("date")).toString(), Qt::ISODate);
        if (!date.isValid() || date < from)
            continue;
        const QJsonObject first = data.toArray().at(0).toObject();
        sum += JsonValues::toInt(first.value(key), 0);
    }
    // Only a month of days is asked for; a reply of absurd values must not
    // wrap around.
    return int(qBound<qint64>(INT_MIN, sum, INT_MAX));
}
