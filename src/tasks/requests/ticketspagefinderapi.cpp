#include "ticketspagefinderapi.h"

#include "api/apirequest.h"
#include "entities/jsonvalues.h"

#include <QDebug>
#include <QJsonArray>

TicketsPageFinderAPI::TicketsPageFinderAPI(QObject *parent)
    : IssuesListAPI(parent)
{
    setSmallPage(false);
    // A failed page ends the search too.
    connect(this, &BaseAPI::error, this, [this] { endOfList(); });
}

void TicketsPageFinderAPI::setParams(const Filters &filters, const Sortings &sortings, int ticketId)
{
    m_ticketId = ticketId;
    IssuesListAPI::setParams(filters, sortings);
}

void TicketsPageFinderAPI::parse(const QByteArray &body)
{
    const auto reply = ApiRequest::replyObject(body);
    if (!reply) {
        qWarning().noquote() << className() << "reply is not JSON; the search ends";
        endOfList();
        return;
    }
    const QJsonArray issues = reply->value(QStringLiteral("issues")).toArray();
    for (const QJsonValue &issue : issues) {
        if (m_found)
            break;
        if (JsonValues::toInt(issue.toObject().value(QStringLiteral("id")), 0) == m_ticketId) {
            m_found = true;
            m_position /= SmallPageSize;
        } else {
            ++m_position;
        }
    }
    // A page shorter than asked for is the last one, whatever the headers
    // say; so is a page that is not after the previous one (a reply without
    // paging headers).
    if (!m_found && (issues.size() < perPage() || currentPage() <= m_lastPage))
        endOfList();
    m_lastPage = currentPage();
}
