#pragma once

#include "api/postapi.h"

#include <QString>

// Writes a new comment on a task ("comments/create"); the reply gives the
// new comment's id.
class CommentCreateAPI : public PostAPI
{
    Q_OBJECT

public:
    explicit CommentCreateAPI(QObject *parent = nullptr);

    void setParams(int idIssue, const QString &text);

    int idIssue() const { return m_idIssue; }
    // The id from the last reply read: -1 before any, 0 when the reply
    // named none; a reply that is not JSON keeps the previous value.
    int idComment() const { return m_idComment; }

protected:
    QNetworkRequest request() override;
    QByteArray body() override;
    void parse(const QByteArray &body) override;

private:
    int m_idIssue = -1;
    QString m_text;
    int m_idComment = -1;
};
