#include "keyboardgroupwatch.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <errno.h>
#include <poll.h>

namespace {

class DisplayCloser
{
public:
    explicit DisplayCloser(Display *display)
        : m_display(display)
    { }
    ~DisplayCloser()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    // Leaves a lost connection alone: closing it would end the process.
    void release() { m_display = nullptr; }
    DisplayCloser(const DisplayCloser &) = delete;
    DisplayCloser &operator=(const DisplayCloser &) = delete;

private:
    Display *m_display;
};

} // namespace

void KeyboardGroupWatch::rearm()
{
    m_stop.store(false);
    m_waker.drain();
}

void KeyboardGroupWatch::stop()
{
    m_stop.store(true);
    m_waker.wake();
}

KeyboardGroupWatch::Result KeyboardGroupWatch::run(const GroupChanged &changed)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return Result::NoDisplay;
    DisplayCloser closer(display);
    int opcode = 0;
    int eventBase = 0;
    int errorBase = 0;
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    if (!XkbQueryExtension(display, &opcode, &eventBase, &errorBase, &major, &minor)
        || !XkbSelectEventDetails(display, XkbUseCoreKbd, XkbStateNotify, XkbGroupStateMask,
                                  XkbGroupStateMask))
        return Result::SelectFailed;
    XkbStateRec state {};
    XkbGetState(display, XkbUseCoreKbd, &state);
    int group = state.group;
    XSync(display, False);

    m_running.store(true);
    Result result = Result::Stopped;
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {m_waker.fd(), POLLIN, 0}};
    while (!m_stop.load()) {
        while (!m_stop.load() && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != eventBase)
                continue;
            const auto *xkb = reinterpret_cast<const XkbEvent *>(&event);
            if (xkb->any.xkb_type == XkbStateNotify && xkb->state.group != group) {
                const int previous = group;
                group = xkb->state.group;
                changed(previous, group);
            }
        }
        if (m_stop.load())
            break;
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            break;
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
            result = Result::ConnectionLost;
            closer.release();
            break;
        }
    }
    m_running.store(false);
    return result;
}
