#pragma once

#include "api/getapi.h"

#include <QPointer>

class EntityCollection;

// Fetches one comment ("comments/<id>") into a comment collection: a comment
// the collection does not hold yet is appended; one it holds is refilled in
// its row, so a comment fetched twice (the answered comment after a reply)
// never shows twice.
class CommentGetAPI : public GetAPI
{
    Q_OBJECT

public:
    // comments is not owned.
    explicit CommentGetAPI(EntityCollection *comments, QObject *parent = nullptr);

    void setParams(int idComment);

    int idComment() const { return m_idComment; }

protected:
    QNetworkRequest request() override;
    void parse(const QByteArray &body) override;

private:
    QPointer<EntityCollection> m_comments;
    int m_idComment = 0;
};
