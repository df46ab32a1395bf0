#pragma once

class BaseAPI;
class User;

// The service calls by which a user fetches itself again. The calls fill a
// user of their own, so they sit above the users they fill; a user reaches
// them only through this, as the hub hands it out.
class UserCalls
{
public:
    // The single-user call for the id, a child of owner.
    virtual BaseAPI *single(int userId, User *owner) const = 0;
    // The lookup of users of other companies for the id, a child of owner.
    virtual BaseAPI *foreign(int userId, User *owner) const = 0;
    // The user that a call made here read from its last reply.
    virtual const User &readUser(const BaseAPI *call) const = 0;

protected:
    ~UserCalls() = default;
};
