#include "uservariable.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool listed(const char *list, const char *name)
{
    const size_t length = std::strlen(name);
    for (const char *p = list; *p;) {
        const char *end = std::strchr(p, ':');
        const size_t n = end ? size_t(end - p) : std::strlen(p);
        if (n == length && std::strncmp(p, name, n) == 0)
            return true;
        if (!end)
            break;
        p = end + 1;
    }
    return false;
}

} // namespace

void overrideUserVariable(const char *name, const char *value)
{
    const char *names = std::getenv("TAVO_SET_ENV");
    if (!names || !listed(names, name)) {
        std::string list = names ? names : "";
        // Empty entries (a stray ':') are not names.
        while (!list.empty() && list.back() == ':')
            list.pop_back();
        list += list.empty() ? name : std::string(":") + name;
        if (const char *user = std::getenv(name))
            setenv((std::string("TAVO_USER_ENV_") + name).c_str(), user, 1);
        setenv("TAVO_SET_ENV", list.c_str(), 1);
    }
    setenv(name, value, 1);
}
