#include "ticketchangebugapi.h"

#include "api/apirequest.h"
#include "core/globals.h"
#include "entities/requests/replyjson.h"
#include "entities/ticket.h"

TicketChangeBugAPI::TicketChangeBugAPI(QObject *parent)
    : PutAPI(parent)
{ }

void TicketChangeBugAPI::setParams(int id, bool bug)
{
    m_idText = QString::number(id);
    m_isBug = bug ? 1 : 0;
}

QNetworkRequest TicketChangeBugAPI::request()
{
    return ApiRequest::json(ApiRequest::url(QStringLiteral("issues/") + m_idText));
}

QByteArray TicketChangeBugAPI::body()
{
    return ApiRequest::jsonBody(
        {{QStringLiteral("id"), m_idText}, {QStringLiteral("is_bug"), m_isBug}});
}

void TicketChangeBugAPI::parse(const QByteArray &body)
{
    const auto reply = ApiRequest::replyObject(body);
    Ticket *shared = Globals::instance().ticketById(ReplyJson::idFromText(m_idText));
    if (!reply || !shared) {
        m_isBug = m_isBug == 0 ? 1 : 0;
        return;
    }
    shared->fromJson(ReplyJson::issue(*reply));
    m_isBug = shared->isBug() ? 1 : 0;
}
