#pragma once

#include "api/getapi.h"
#include "entities/user.h"

// One user by id ("users/<id>"). The reply's "user" object fills the user
// this request holds; a reply that is not JSON leaves it as it was.
class UserAPI : public GetAPI
{
    Q_OBJECT

public:
    explicit UserAPI(int userId, QObject *parent = nullptr);

    int userId() const { return m_userId; }
    User &user() { return m_user; }
    const User &user() const { return m_user; }

protected:
    QNetworkRequest request() override;
    void parse(const QByteArray &body) override;

    User m_user;

private:
    int m_userId;
};
