#pragma once

#include "api/getapi.h"

#include <QPointer>

class EntityCollection;

// Asks which tasks have unread events ("issues/with-unread-events") and
// writes each count into the task of a ticket collection. Tasks the reply
// does not name keep their counts; a changed count is announced by the
// task's dataUpdated. Sent once per pushed "new_issue_comment" event: connect
// SocketIO::newIssueCommentRequested to enqueue().
class UnreadTicketCommentsAPI : public GetAPI
{
    Q_OBJECT

public:
    // tickets is not owned.
    explicit UnreadTicketCommentsAPI(EntityCollection *tickets, QObject *parent = nullptr);

protected:
    QNetworkRequest request() override;
    void parse(const QByteArray &body) override;

private:
    QPointer<EntityCollection> m_tickets;
};
