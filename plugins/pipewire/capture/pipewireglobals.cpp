#include "capture/pipewireglobals.h"

#include <QDebug>

#include <pipewire/pipewire.h>

std::mutex PipewireGlobals::mtx2;
std::condition_variable PipewireGlobals::cv2;
std::mutex PipewireGlobals::cv2Mutex;

namespace {

struct Shared
{
    std::mutex mutex;
    bool started = false;
    int devices = 0;
    PipewireGlobals::SessionFactory factory;
    std::chrono::milliseconds frameTimeout {5000};
};

Shared &shared()
{
    static Shared instance;
    return instance;
}

} // namespace

void PipewireGlobals::deviceCreated()
{
    Shared &s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.devices;
    if (!s.started) {
        qDebug() << "PipewireScreenDev pw_init()";
        pw_init(nullptr, nullptr);
        s.started = true;
    }
}

void PipewireGlobals::deviceDestroyed(bool keep)
{
    Shared &s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    --s.devices;
    if (!keep && s.started && s.devices == 0) {
        pw_deinit();
        qDebug() << "~PipewireScreenDev pw_deinit()";
        s.started = false;
    }
}

bool PipewireGlobals::started()
{
    Shared &s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.started;
}

PipewireGlobals::SessionFactory PipewireGlobals::sessionFactory()
{
    Shared &s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.factory;
}

void PipewireGlobals::setSessionFactory(SessionFactory factory)
{
    Shared &s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.factory = std::move(factory);
}

std::chrono::milliseconds PipewireGlobals::frameTimeout()
{
    Shared &s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.frameTimeout;
}

void PipewireGlobals::setFrameTimeout(std::chrono::milliseconds timeout)
{
    Shared &s = shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.frameTimeout = timeout;
}
