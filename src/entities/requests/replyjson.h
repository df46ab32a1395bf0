#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

class Ticket;

// Reading the replies of the task and category requests.
namespace ReplyJson {

// The reply's "issue" object (empty when absent).
QJsonObject issue(const QJsonObject &reply);

// The id text of the three "issues/<id>" requests as a task id: its value
// when it is a decimal number, else 0.
int idFromText(const QString &text);

// Refills the hub's task whose id is idText from the reply's "issue" object.
// True only when the reply is JSON, idText a decimal number above 0 and the
// task in the hub's collection.
bool refillSharedTicket(const QString &idText, const QByteArray &body);

// Refills the request's own copy and, when the hub's collection has the task
// of that id, the shared task from the reply's "issue" object. Returns the
// shared task, or null.
Ticket *refillTickets(const QJsonObject &reply, int id, Ticket *own);

} // namespace ReplyJson
