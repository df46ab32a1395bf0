#pragma once

#include "entities/requests/userapi.h"

// One user through the service's lookup of users of other companies
// ("users/foreign?...&ids=<id>"), for users the plain lookup does not find.
// The first element of the reply's "users" array fills the held user.
class UserForeignAPI : public UserAPI
{
    Q_OBJECT

public:
    explicit UserForeignAPI(int userId, QObject *parent = nullptr);

protected:
    QNetworkRequest request() override;
    void parse(const QByteArray &body) override;
};
