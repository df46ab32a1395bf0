#include "replaysource.h"

#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

SeatWatch::SourceOpener ReplaySource::opener(std::string path)
{
    return [path](EventSource::OpenError &error) {
        auto source = open(path);
        error = source ? NoError : UdevFailed;
        return source;
    };
}

std::unique_ptr<EventSource> ReplaySource::open(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    const int idle = ::eventfd(0, EFD_CLOEXEC);
    if (idle < 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<EventSource>(new ReplaySource(fd, idle));
}

ReplaySource::ReplaySource(int fd, int idleFd)
    : m_fd(fd)
    , m_idleFd(idleFd)
{ }

ReplaySource::~ReplaySource()
{
    ::close(m_fd);
    ::close(m_idleFd);
}

int ReplaySource::fd() const
{
    return m_ended ? m_idleFd : m_fd;
}

void ReplaySource::dispatch()
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n == 0)
            m_ended = true;
        if (n <= 0)
            break;
        m_partial.append(buffer, std::size_t(n));
    }
    std::size_t start = 0;
    for (std::size_t end; (end = m_partial.find('\n', start)) != std::string::npos;
         start = end + 1) {
        const std::string line = m_partial.substr(start, end - start);
        if (line.empty() || line[0] == '#')
            continue;
        Pending pending;
        pending.event = parseLine(line, pending.fractionX, pending.fractionY);
        m_queue.push_back(pending);
    }
    m_partial.erase(0, start);
}

bool ReplaySource::next(SeatEvent &event, const InputEventRecord::DisplayRect &desktop)
{
    if (m_queue.empty())
        return false;
    const Pending pending = m_queue.front();
    m_queue.pop_front();
    event = pending.event;
    if (event.kind == SeatEvent::AbsoluteMotion) {
        event.x = pending.fractionX * (double(desktop.right) - desktop.left + 1);
        event.y = pending.fractionY * (double(desktop.bottom) - desktop.top + 1);
    }
    return true;
}

SeatEvent ReplaySource::parseLine(const std::string &line, double &fractionX, double &fractionY)
{
    SeatEvent event;
    char kind[16] = {};
    char state[16] = {};
    unsigned long long ms = 0;
    double a = 0;
    double b = 0;
    const int fields = std::sscanf(line.c_str(), "%15s %llu %lf %15s", kind, &ms, &a, state);
    if (fields >= 2) {
        event.monotonicMs = ms;
        event.epochMs = epochMillisFromMonotonic(ms * 1000);
    }
    const bool pressed = std::strcmp(state, "press") == 0;
    if ((!std::strcmp(kind, "key") || !std::strcmp(kind, "button")) && fields == 4
        && (pressed || !std::strcmp(state, "release"))) {
        event.kind = kind[0] == 'k' ? SeatEvent::Key : SeatEvent::Button;
        event.code = std::uint32_t(a);
        event.pressed = pressed;
    } else if (std::sscanf(line.c_str(), "%15s %llu %lf %lf", kind, &ms, &a, &b) == 4) {
        if (!std::strcmp(kind, "motion")) {
            event.kind = SeatEvent::Motion;
            event.x = a;
            event.y = b;
        } else if (!std::strcmp(kind, "absolute")) {
            event.kind = SeatEvent::AbsoluteMotion;
            fractionX = a;
            fractionY = b;
        }
    }
    return event;
}
