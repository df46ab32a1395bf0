#pragma once

#include "widgets/animationclock.h"

#include <QMap>
#include <QPushButton>

// The round "REC" button of the recording tool bar. A click runs a
// countdown of the chosen length, drawn as a red pie that shrinks with the
// time gone; when it has run out the button asks for the recording. A click
// during the countdown asks at once.
class StartRecordButton : public QPushButton
{
    Q_OBJECT

public:
    // The pie is redrawn about this often while the countdown runs.
    static constexpr int kFrameMs = 16;

    explicit StartRecordButton(QWidget *parent = nullptr);

    // The fixed size: no text of the button's font is measured for it.
    QSize sizeHint() const override;

    QString hint() const { return m_hint; }
    int angle() const { return m_angle; }
    double interval() const { return m_interval; }
    bool isCountingDown() const { return m_frameTimer.isActive(); }
    // The clock of the countdown; nullptr is the monotonic clock.
    void setClock(AnimationClock *clock) { m_frameTimer.setClock(clock); }

public slots:
    void changeInterval(double interval);

signals:
    void startRecord(int i);
    void timerStarted();
    void timerStopped();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void onClicked();
    void onFrame();
    void finish();

    QString m_hint;
    int m_angle = 360;
    double m_interval = 0.5;
    ClockTimer m_frameTimer;
    qint64 m_startedAt = 0;
};

// The countdown choice beside it: "0.5", "1", "2" or "3" seconds in a white
// ring; a click steps to the next and keeps the choice in the settings.
class RecordIntervalButton : public QPushButton
{
    Q_OBJECT

public:
    explicit RecordIntervalButton(QWidget *parent = nullptr);

    // The fixed size, as for the start button.
    QSize sizeHint() const override;

    QString hint() const { return m_hint; }
    int index() const { return m_index; }
    QString choiceText() const { return m_choices.value(m_index); }

    void restoreInterval();

signals:
    void interval(double sec);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void onClicked();

    QString m_hint;
    int m_index = 0;
    QMap<int, QString> m_choices;
};

// The look every button of the recording tool bar shares: pointer and
// focus behaviour, the M(50) square and the style (%1 background, %2 text,
// %3 hover background, %4 hover text, %5 corner radius).
void applyRecordBarLook(QPushButton *button, const QString &style);

// The square within a tool-bar button where its drawing goes.
QRect recordButtonSquare(const QSize &size);
