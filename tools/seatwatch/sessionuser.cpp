#include "sessionuser.h"

#include <cerrno>
#include <cstdlib>

#include <unistd.h>

namespace {
// A user id as the privilege tools write it: decimal digits only.
bool parseUserId(const char *text, uid_t &uid)
{
    if (!text || *text < '0' || *text > '9')
        return false;
    char *end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || value >= (unsigned long long)(uid_t(-1)))
        return false;
    uid = uid_t(value);
    return true;
}
} // namespace

uid_t sessionUserId()
{
    uid_t uid = 0;
    if (parseUserId(std::getenv("PKEXEC_UID"), uid) || parseUserId(std::getenv("SUDO_UID"), uid))
        return uid;
    return ::getuid();
}
