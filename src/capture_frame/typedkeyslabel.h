#pragma once

#include "widgets/animationclock.h"

#include <QObject>
#include <QPoint>
#include <QString>

class QLabel;

// The keys typed during a recording, shown in a dark box whose bottom edge
// is centred on a point of the screen (the region's bottom edge), in double
// size, for 2 s after the last key. A top-level tool-tip window of its own
// that takes no input.
class TypedKeysLabel : public QObject
{
    Q_OBJECT

public:
    static constexpr int ShowMs = 2000;

    explicit TypedKeysLabel(QObject *parent = nullptr);
    ~TypedKeysLabel() override;

    // Shows key above bottomCentre (global, logical pixels), drawn for dpr.
    void show(const QString &key, const QPoint &bottomCentre, double dpr);
    void hide();
    void setClock(AnimationClock *clock) { m_timer.setClock(clock); }
    QLabel *label() const { return m_label; }

private:
    QLabel *m_label;
    ClockTimer m_timer;
};
