#pragma once

#include "api/getapi.h"

#include <QPointer>
#include <QString>

class EntityCollection;

// Lists the comments of a task by its number ("comments/index"), or a set of
// shared comments by their share hash ("comments/shared"), into a comment
// collection: page 1 replaces its contents, later pages are appended.
//
// The share hash grants reading: it travels only percent-encoded in the
// query and is hidden in the log lines. It serves one answered call; the
// next call lists by number unless a hash is set again.
class CommentsAPI : public GetAPI
{
    Q_OBJECT

public:
    // comments is not owned.
    explicit CommentsAPI(EntityCollection *comments, QObject *parent = nullptr);

    // Also forgets the share hash. A list other than the one last answered
    // is asked for from its first page.
    void setParams(int number);
    void setParams(const QString &shareHash);

signals:
    // The number of starred sections in the reply's comments; emitted
    // before the collection changes, 0 for a reply that is not JSON.
    void countCommentsStar(int count);

protected:
    QNetworkRequest request() override;
    void addQuery(QUrlQuery &query) override;
    void parse(const QByteArray &body) override;
    QString urlForLog(const QUrl &url) const override;

private:
    QString listKey() const;
    void startListAtFirstPage();

    QPointer<EntityCollection> m_comments;
    int m_number = 0;
    QString m_shareHash;
    // The list of the last answered call, whose page GetAPI keeps.
    QString m_pagedList = QStringLiteral("0");
};
