#include "postticketsapi.h"

#include "api/apirequest.h"
#include "core/globals.h"
#include "entities/entitycollection.h"
#include "entities/jsonvalues.h"
#include "entities/requests/replyjson.h"
#include "entities/ticket.h"

PostTicketsAPI::PostTicketsAPI(QObject *parent)
    : PostAPI(parent)
{ }

void PostTicketsAPI::setParams(int projectId, const QString &name, const QString &commentText,
                               int priorityWeight, bool isBug, int categoryId)
{
    m_projectId = projectId;
    m_name = name;
    m_commentText = commentText;
    m_priorityWeight = priorityWeight;
    m_isBug = isBug;
    m_categoryId = categoryId;
    m_createdId = -1;
}

QNetworkRequest PostTicketsAPI::request()
{
    return ApiRequest::json(ApiRequest::url(QStringLiteral("issues")));
}

QByteArray PostTicketsAPI::body()
{
    QJsonObject object {
        {QStringLiteral("name"), m_name},
        {QStringLiteral("id_project"), m_projectId},
        {QStringLiteral("priority_weight"), m_priorityWeight},
        {QStringLiteral("is_bug"), m_isBug},
        {QStringLiteral("comment"), QJsonObject {{QStringLiteral("text"), m_commentText}}},
    };
    if (m_categoryId != -1)
        object.insert(QStringLiteral("id_category"), m_categoryId);
    return ApiRequest::jsonBody(object);
}

void PostTicketsAPI::parse(const QByteArray &body)
{
    const auto reply = ApiRequest::replyObject(body);
    const QJsonObject issue = reply ? ReplyJson::issue(*reply) : QJsonObject();
    const int id = JsonValues::toInt(issue.value(QStringLiteral("id")), 0);
    if (id <= 0) {
        rejectReply(tr("The service did not return the created task."));
        return;
    }
    m_createdId = id;
    Globals &globals = Globals::instance();
    if (globals.ticketById(id))
        return;
    auto *ticket = new Ticket;
    ticket->fromJson(issue);
    globals.tickets()->list().append(ticket);
}
