#include "replyjson.h"

#include "api/apirequest.h"
#include "core/globals.h"
#include "entities/ticket.h"

namespace ReplyJson {

QJsonObject issue(const QJsonObject &reply)
{
    return reply.value(QStringLiteral("issue")).toObject();
}

int idFromText(const QString &text)
{
    bool ok = false;
    const int id = text.toInt(&ok, 10);
    return ok ? id : 0;
}

Ticket *refillTickets(const QJsonObject &reply, int id, Ticket *own)
{
    const QJsonObject object = issue(reply);
    Ticket *shared = Globals::instance().ticketById(id);
    if (shared)
        shared->fromJson(object);
    own->fromJson(object);
    return shared;
}

bool refillSharedTicket(const QString &idText, const QByteArray &body)
{
    const auto reply = ApiRequest::replyObject(body);
    const int id = idFromText(idText);
    Ticket *shared = reply && id > 0 ? Globals::instance().ticketById(id) : nullptr;
    if (!shared)
        return false;
    shared->fromJson(issue(*reply));
    return true;
}

} // namespace ReplyJson
