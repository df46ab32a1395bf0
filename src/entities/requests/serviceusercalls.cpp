#include "serviceusercalls.h"

#include "entities/requests/userapi.h"
#include "entities/requests/userforeignapi.h"

BaseAPI *ServiceUserCalls::single(int userId, User *owner) const
{
    return new UserAPI(userId, owner);
}

BaseAPI *ServiceUserCalls::foreign(int userId, User *owner) const
{
    return new UserForeignAPI(userId, owner);
}

const User &ServiceUserCalls::readUser(const BaseAPI *call) const
{
    // The foreign lookup is a single-user call too.
    Q_ASSERT(qobject_cast<const UserAPI *>(call));
    return static_cast<const UserAPI *>(call)->user();
}
