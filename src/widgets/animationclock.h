#pragma once

#include <QObject>
#include <QRect>
#include <QTimer>

class ClockTimer;
class QWidget;

// The time of the toolkit's short animations (sliding captions, countdown
// bars). Without one (nullptr) they run on the monotonic clock and Qt
// timers; a test gives a clock of its own and moves its time, so every step
// happens at an exact moment and nothing waits.
class AnimationClock
{
public:
    virtual ~AnimationClock() = default;
    // Milliseconds on a monotonic scale.
    virtual qint64 now() const = 0;
    // The timer is due at `due`, on the now() scale; a timer has at most one
    // entry, replaced by the next call.
    virtual void schedule(ClockTimer *timer, qint64 due) = 0;
    virtual void cancel(ClockTimer *timer) = 0;

    // The time of a clock, or of the monotonic clock for nullptr.
    static qint64 timeOf(const AnimationClock *clock);

protected:
    // For the clock: the timer's moment has come.
    static void fire(ClockTimer *timer);
};

// A single-shot or repeating timer on an animation clock, idle until it is
// started. A repeating timer keeps to its beat: each timeout is due one
// interval after the previous due moment.
class ClockTimer : public QObject
{
    Q_OBJECT

public:
    explicit ClockTimer(QObject *parent = nullptr);
    ~ClockTimer() override;

    void setClock(AnimationClock *clock);
    AnimationClock *clock() const { return m_clock; }
    void setInterval(int ms);
    int interval() const { return m_interval; }
    void setSingleShot(bool singleShot);
    bool isSingleShot() const { return m_singleShot; }
    bool isActive() const;

public slots:
    // (Re)starts the wait of one interval from now.
    void start();
    void stop();

signals:
    void timeout();

private:
    friend class AnimationClock;
    void fire();

    AnimationClock *m_clock = nullptr;
    QTimer m_timer; // the wait on the monotonic clock
    int m_interval = 0;
    bool m_singleShot = false;
    bool m_scheduled = false;
    qint64 m_due = 0;
};

// Moves a widget's geometry in a straight line from a start to an end
// rectangle over a duration, a step about every 16 ms, the last step exactly
// at the end; finished() then. A duration of 0 or less ends at once.
class GeometrySlide : public QObject
{
    Q_OBJECT

public:
    // A child of the widget it moves.
    explicit GeometrySlide(QWidget *target);

    void setClock(AnimationClock *clock) { m_beat.setClock(clock); }
    void setDuration(int ms) { m_duration = ms; }
    int duration() const { return m_duration; }
    void setStartValue(const QRect &rect) { m_from = rect; }
    void setEndValue(const QRect &rect) { m_to = rect; }
    QRect startValue() const { return m_from; }
    QRect endValue() const { return m_to; }
    bool isRunning() const { return m_running; }

    static constexpr int StepMs = 16;

public slots:
    // (Re)starts from the start rectangle.
    void start();
    // Stops where it is, without finished().
    void stop();

signals:
    void finished();

private:
    void step();

    QWidget *m_target;
    ClockTimer m_beat;
    int m_duration = 0;
    QRect m_from;
    QRect m_to;
    qint64 m_startedAt = 0;
    bool m_running = false;
};
