#pragma once

#include "api/postapi.h"

#include <QString>

// Answers a comment, or one section of it ("comments/reply"). The reply is
// not read: the caller knows the task and the comment it answered.
class CommentReplyAPI : public PostAPI
{
    Q_OBJECT

public:
    explicit CommentReplyAPI(QObject *parent = nullptr);

    // idIssue is not sent, only kept for the caller; an empty uidSection
    // answers the whole comment.
    void setParams(int idIssue, int idComment, const QString &uidSection, const QString &text);

    int idIssue() const { return m_idIssue; }
    // The comment answered.
    int idComment() const { return m_idComment; }

protected:
    QNetworkRequest request() override;
    QByteArray body() override;
    void parse(const QByteArray &body) override;

private:
    int m_idIssue = 0;
    int m_idComment = -1;
    QString m_uidSection;
    QString m_text;
};
