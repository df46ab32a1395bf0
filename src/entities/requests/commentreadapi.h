#pragma once

#include "api/putapi.h"

#include <QJsonObject>

// Marks a comment's events read ("events/read-by-comment"). The reply is not
// read: a successful one means done.
class CommentReadAPI : public PutAPI
{
    Q_OBJECT

public:
    explicit CommentReadAPI(QObject *parent = nullptr);

    // The id goes out as decimal text, as the service expects.
    void setParams(int idComment);

protected:
    QNetworkRequest request() override;
    QByteArray body() override;
    void parse(const QByteArray &body) override;

private:
    QJsonObject m_body;
};
