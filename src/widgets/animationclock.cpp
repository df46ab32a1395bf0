#include "animationclock.h"

#include "core/monotonicclock.h"

#include <QWidget>

#include <algorithm>

qint64 AnimationClock::timeOf(const AnimationClock *clock)
{
    if (clock)
        return clock->now();
    return monotonicMs();
}

void AnimationClock::fire(ClockTimer *timer)
{
    timer->fire();
}

ClockTimer::ClockTimer(QObject *parent)
    : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &ClockTimer::timeout);
}

ClockTimer::~ClockTimer()
{
    stop();
}

void ClockTimer::setClock(AnimationClock *clock)
{
    if (clock == m_clock)
        return;
    stop();
    m_clock = clock;
}

void ClockTimer::setInterval(int ms)
{
    m_interval = ms;
    m_timer.setInterval(ms);
}

void ClockTimer::setSingleShot(bool singleShot)
{
    m_singleShot = singleShot;
    m_timer.setSingleShot(singleShot);
}

bool ClockTimer::isActive() const
{
    return m_clock ? m_scheduled : m_timer.isActive();
}

void ClockTimer::start()
{
    if (!m_clock) {
        m_timer.start();
        return;
    }
    m_due = m_clock->now() + std::max(0, m_interval);
    m_scheduled = true;
    m_clock->schedule(this, m_due);
}

void ClockTimer::stop()
{
    m_timer.stop();
    if (m_clock && m_scheduled)
        m_clock->cancel(this);
    m_scheduled = false;
}

void ClockTimer::fire()
{
    if (m_singleShot) {
        m_scheduled = false;
    } else {
        m_due += std::max(0, m_interval);
        m_clock->schedule(this, m_due);
    }
    emit timeout();
}

GeometrySlide::GeometrySlide(QWidget *target)
    : QObject(target)
    , m_target(target)
{
    m_beat.setSingleShot(true);
    connect(&m_beat, &ClockTimer::timeout, this, &GeometrySlide::step);
}

void GeometrySlide::start()
{
    m_startedAt = AnimationClock::timeOf(m_beat.clock());
    m_running = true;
    step();
}

void GeometrySlide::stop()
{
    m_running = false;
    m_beat.stop();
}

void GeometrySlide::step()
{
    if (!m_running)
        return;
    const qint64 elapsed = AnimationClock::timeOf(m_beat.clock()) - m_startedAt;
    if (elapsed >= m_duration) {
        m_running = false;
        m_target->setGeometry(m_to);
        emit finished();
        return;
    }
    const double progress = double(elapsed) / m_duration;
    const auto between = [progress](int from, int to) {
        return from + qRound((to - from) * progress);
    };
    m_target->setGeometry(between(m_from.x(), m_to.x()), between(m_from.y(), m_to.y()),
                          between(m_from.width(), m_to.width()),
                          between(m_from.height(), m_to.height()));
    m_beat.setInterval(int(std::min<qint64>(StepMs, m_duration - elapsed)));
    m_beat.start();
}
