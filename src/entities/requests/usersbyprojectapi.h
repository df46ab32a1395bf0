#pragma once

#include "api/getapi.h"

#include <QJsonArray>

// The users of one project, or of every project of the company when the
// project id is -1 ("users/by-project"). Keeps the reply's "users" array.
class UsersByProjectAPI : public GetAPI
{
    Q_OBJECT

public:
    explicit UsersByProjectAPI(QObject *parent = nullptr);

    // Called by the call queue; -1 asks for the users of all projects.
    void setProjectId(int projectId = -1) { m_projectId = projectId; }
    void setParams(int projectId) { setProjectId(projectId); }
    int projectId() const { return m_projectId; }
    QJsonArray users() const { return m_users; }

protected:
    QNetworkRequest request() override;
    void parse(const QByteArray &body) override;

private:
    int m_projectId = -1;
    QJsonArray m_users;
};
