#pragma once

#include "eventsource.h"
#include "seatwatch.h"

#include <deque>
#include <memory>
#include <string>

// A recorded event source for tests: one event per line, read from a file
// or a FIFO as lines arrive.
//
//   key      <ms> <code> press|release
//   button   <ms> <code> press|release
//   motion   <ms> <dx> <dy>
//   absolute <ms> <x> <y>      x, y as fractions (0..1) of the desktop size
//   other    <ms>              an event that produces no record
//
// <ms> is the monotonic time of the event. Blank lines and lines starting
// with '#' are skipped; a line that does not parse is an "other" event.
class ReplaySource : public EventSource
{
public:
    static SeatWatch::SourceOpener opener(std::string path);
    static std::unique_ptr<EventSource> open(const std::string &path);
    ~ReplaySource() override;

    int fd() const override;
    void dispatch() override;
    bool next(SeatEvent &event, const InputEventRecord::DisplayRect &desktop) override;

    static SeatEvent parseLine(const std::string &line, double &fractionX, double &fractionY);

private:
    ReplaySource(int fd, int idleFd);

    struct Pending
    {
        SeatEvent event;
        double fractionX = 0;
        double fractionY = 0;
    };

    int m_fd;
    int m_idleFd; // never readable: polled once the input has ended
    bool m_ended = false;
    std::string m_partial;
    std::deque<Pending> m_queue;
};
