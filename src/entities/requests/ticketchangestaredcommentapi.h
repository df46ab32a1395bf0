#pragma once

#include "api/putapi.h"

// Stars or unstars one section of a comment ("comments/starred-section").
class TicketChangeStaredCommentAPI : public PutAPI
{
    Q_OBJECT

public:
    explicit TicketChangeStaredCommentAPI(QObject *parent = nullptr);

    void setParams(int commentId, const QString &uidSection, bool starred);

    // The value sent; its opposite after a reply that is no JSON.
    bool isStarred() const { return m_isStarred; }

protected:
    QNetworkRequest request() override;
    QByteArray body() override;
    void parse(const QByteArray &body) override;

private:
    int m_commentId = -1;
    bool m_isStarred = false;
    QString m_uidSection;
};
