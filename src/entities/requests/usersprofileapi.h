#pragma once

#include "api/getapi.h"
#include "entities/user.h"

// The signed-in user's profile ("users/profile"). The time-tracking engine
// sends it as a round trip: the base class refreshes the server time
// difference from the reply's headers. The reply's "user" fills a user of
// this request's own, not the session's.
class UsersProfileAPI : public GetAPI
{
    Q_OBJECT

public:
    explicit UsersProfileAPI(QObject *parent = nullptr);

    User &user() { return m_user; }

protected:
    QNetworkRequest request() override;
    void parse(const QByteArray &body) override;

private:
    User m_user;
};
