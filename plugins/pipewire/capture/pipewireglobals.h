#pragma once

#include "session/screencastsession.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

// State the capture devices of the process share.
class PipewireGlobals
{
public:
    // Serialises the set-up of screenshot devices.
    static std::mutex mtx2;
    // Screenshot callers wait on cv2 under cv2Mutex, which is only ever held
    // briefly (never while a PipeWire loop is stopped), so frame intake
    // cannot deadlock against a device being destroyed.
    static std::condition_variable cv2;
    static std::mutex cv2Mutex;

    // A device comes alive: initialises the PipeWire library when this
    // process has not yet done so.
    static void deviceCreated();
    // A device is gone: deinitialises PipeWire when keep is false and no
    // other device lives.
    static void deviceDestroyed(bool keep);
    static bool started();

    // Makes the session of a device; without one the desktop portal's or
    // Mutter's session is made. Tests install fakes here.
    using SessionFactory = std::function<ScreenCastSession *(bool gnome, ScreenCastSession::Mode)>;
    static SessionFactory sessionFactory();
    static void setSessionFactory(SessionFactory factory);

    // How long a screenshot waits for every screen's first frame once its
    // session has started.
    static std::chrono::milliseconds frameTimeout();
    static void setFrameTimeout(std::chrono::milliseconds timeout);
};
