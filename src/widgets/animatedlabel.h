#pragma once

#include "widgets/animationclock.h"

#include <QWidget>

class CountdownWidget;
class QLabel;
class QScreen;

// A dark rounded caption near the top of a screen, in the coordinates of a
// window over the whole virtual desktop: it slides px5 down into view,
// stays for the display time (or until stop() when that is negative) and
// slides back up before it hides. Beside the text it can show a countdown
// that loses a bar every quarter of the display time. Mouse events pass
// through it. Hidden, its timers do not run.
class AnimatedLabel : public QWidget
{
    Q_OBJECT

public:
    explicit AnimatedLabel(QWidget *parent = nullptr);

    void setText(const QString &text);
    void setTimings(int rollInMs, int displayMs, int rollOutMs, bool showCountdown);
    // Size and slide paths for that screen; a null screen changes nothing.
    void prepareAnimation(QScreen *screen);
    // The clock of the slides, the display time and the countdown; it must
    // outlive the caption. nullptr is the monotonic clock.
    void setClock(AnimationClock *clock);

    // The rectangle where the caption comes from and goes to, and the one
    // where it stays, px5 lower.
    QRect upperRect(QScreen *screen) const;
    QRect lowerRect(QScreen *screen) const;

    QLabel *textLabel() const { return m_textLabel; }
    CountdownWidget *countdown() const { return m_countdown; }
    const GeometrySlide &rollInAnimation() const { return m_rollInAnimation; }
    const GeometrySlide &rollOutAnimation() const { return m_rollOutAnimation; }
    int displayInterval() const { return m_displayInterval; }
    bool isDisplayTimerActive() const { return m_displayTimer.isActive(); }

public slots:
    void start();
    void stop();
    // While shown, the slide-out starts the display time from now.
    void rollDown();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void displayTimeOver();

    ClockTimer m_displayTimer;
    GeometrySlide m_rollInAnimation;
    GeometrySlide m_rollOutAnimation;
    int m_displayInterval = 0;
    int m_margin;
    QLabel *m_textLabel;
    CountdownWidget *m_countdown;
    bool m_showCountdown = false;
};
