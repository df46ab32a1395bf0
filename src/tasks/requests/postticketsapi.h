#pragma once

#include "api/postapi.h"

#include <QString>

// Creates a task ("issues") with its first comment. A reply that carries no
// task ("issue" with its id) ends the call with error(); the created task is
// added to the end of the hub's task collection, without a signal, unless
// the collection holds it already.
class PostTicketsAPI : public PostAPI
{
    Q_OBJECT

public:
    explicit PostTicketsAPI(QObject *parent = nullptr);

    // categoryId -1: no category.
    void setParams(int projectId, const QString &name, const QString &commentText,
                   int priorityWeight, bool isBug, int categoryId);

    // The id of the created task; -1 until a reply brought one.
    int createdId() const { return m_createdId; }

protected:
    QNetworkRequest request() override;
    QByteArray body() override;
    void parse(const QByteArray &body) override;

private:
    int m_projectId = -1;
    QString m_name;
    QString m_commentText;
    int m_priorityWeight = 24;
    bool m_isBug = false;
    int m_categoryId = -1;
    int m_createdId = -1;
};
