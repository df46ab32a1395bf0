#include "sessionlock.h"

#include <cstdlib>
#include <cstring>

namespace {

const char *const kService = "org.freedesktop.login1";
const char *const kSessionInterface = "org.freedesktop.login1.Session";

// Reads "LockedHint" out of a PropertiesChanged body (s a{sv} as): 1 or 0
// when it is there with its value, 2 when it is only invalidated, -1 when
// it is not named.
int hintOf(sd_bus_message *message)
{
    const char *interface = nullptr;
    if (sd_bus_message_read(message, "s", &interface) < 0
        || !interface || std::strcmp(interface, kSessionInterface) != 0)
        return -1;
    int found = -1;
    if (sd_bus_message_enter_container(message, SD_BUS_TYPE_ARRAY, "{sv}") < 0)
        return -1;
    while (sd_bus_message_enter_container(message, SD_BUS_TYPE_DICT_ENTRY, "sv") > 0) {
        const char *name = nullptr;
        if (sd_bus_message_read(message, "s", &name) < 0)
            return -1;
        int value = 0;
        if (name && std::strcmp(name, "LockedHint") == 0
            && sd_bus_message_read(message, "v", "b", &value) >= 0)
            found = value ? 1 : 0;
        else if (sd_bus_message_skip(message, "v") < 0)
            return -1;
        sd_bus_message_exit_container(message);
    }
    sd_bus_message_exit_container(message);
    if (found >= 0)
        return found;
    char **invalidated = nullptr;
    if (sd_bus_message_read_strv(message, &invalidated) < 0)
        return -1;
    for (char **name = invalidated; name && *name; ++name) {
        if (std::strcmp(*name, "LockedHint") == 0)
            found = 2;
        std::free(*name);
    }
    std::free(invalidated);
    return found;
}

} // namespace

std::unique_ptr<SessionLock> SessionLock::onSystemBus()
{
    sd_bus *bus = nullptr;
    if (sd_bus_open_system(&bus) < 0)
        return nullptr;
    return std::make_unique<SessionLock>(bus);
}

SessionLock::SessionLock(sd_bus *bus)
    : m_bus(bus)
{ }

SessionLock::~SessionLock()
{
    dropSlots();
    sd_bus_flush_close_unref(m_bus);
}

int SessionLock::fd() const
{
    return sd_bus_get_fd(m_bus);
}

bool SessionLock::locked(const std::string &session)
{
    if (session != m_session)
        follow(session);
    process();
    if (m_hintStale)
        readHint();
    return m_locked;
}

bool SessionLock::process()
{
    // Messages that came during a method call wait inside the connection
    // and leave the descriptor quiet: every one is taken here.
    while (sd_bus_process(m_bus, nullptr) > 0) { }
    const bool changed = m_changed;
    m_changed = false;
    return changed || m_hintStale;
}

void SessionLock::follow(const std::string &session)
{
    dropSlots();
    m_session = session;
    m_path.clear();
    m_locked = false;
    char *path = nullptr;
    if (session.empty()
        || sd_bus_path_encode("/org/freedesktop/login1/session", session.c_str(), &path) < 0)
        return;
    m_path = path;
    std::free(path);
    sd_bus_match_signal(m_bus, &m_slots[0], kService, m_path.c_str(), kSessionInterface, "Lock",
                        &SessionLock::onLock, this);
    sd_bus_match_signal(m_bus, &m_slots[1], kService, m_path.c_str(), kSessionInterface, "Unlock",
                        &SessionLock::onUnlock, this);
    sd_bus_match_signal(m_bus, &m_slots[2], kService, m_path.c_str(),
                        "org.freedesktop.DBus.Properties", "PropertiesChanged",
                        &SessionLock::onProperties, this);
    readHint();
}

void SessionLock::readHint()
{
    m_hintStale = false;
    if (m_path.empty())
        return;
    sd_bus_error error {nullptr, nullptr, 0}; // SD_BUS_ERROR_NULL, without the C compound literal
    int value = 0;
    if (sd_bus_get_property_trivial(m_bus, kService, m_path.c_str(), kSessionInterface,
                                    "LockedHint", &error, 'b', &value)
        >= 0)
        m_locked = value != 0;
    sd_bus_error_free(&error);
}

void SessionLock::dropSlots()
{
    for (sd_bus_slot *&slot : m_slots)
        slot = sd_bus_slot_unref(slot);
}

int SessionLock::onLock(sd_bus_message *, void *self, sd_bus_error *)
{
    auto *lock = static_cast<SessionLock *>(self);
    lock->m_locked = true;
    lock->m_changed = true;
    return 0;
}

int SessionLock::onUnlock(sd_bus_message *, void *self, sd_bus_error *)
{
    auto *lock = static_cast<SessionLock *>(self);
    lock->m_locked = false;
    lock->m_changed = true;
    return 0;
}

int SessionLock::onProperties(sd_bus_message *message, void *self, sd_bus_error *)
{
    auto *lock = static_cast<SessionLock *>(self);
    const int hint = hintOf(message);
    if (hint == 0 || hint == 1) {
        lock->m_locked = hint == 1;
        lock->m_changed = true;
    } else if (hint == 2) {
        lock->m_hintStale = true;
    }
    return 0;
}
