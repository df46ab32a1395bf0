#pragma once

#include "entities/usercalls.h"

// The user calls of the service: UserAPI and UserForeignAPI. Holds nothing,
// so one made once lasts as long as the process, without a destructor.
class ServiceUserCalls final : public UserCalls
{
public:
    BaseAPI *single(int userId, User *owner) const override;
    BaseAPI *foreign(int userId, User *owner) const override;
    // call: one made by single() or foreign().
    const User &readUser(const BaseAPI *call) const override;
};
