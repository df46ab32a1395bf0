#pragma once

#include <QApplication>
#include <QByteArray>
#include <QVector>

#include <cstdio>

// A QApplication that, once armed, times every event it delivers on the GUI
// thread: wall and thread CPU time, the receiver's class (and its parent's
// for a timer, whose owner is what runs) and the depth (an event delivered
// while another one is handled is nested in it). A benchmark arms it for a
// round it wants to explain and prints what ran between two moments, so a
// slow frame or gap names its step. Disarmed it only forwards the events.
class EventProbe : public QApplication
{
public:
    struct Record
    {
        qint64 startNs = 0; // from the probe's clock
        qint64 wallNs = 0;
        qint64 cpuNs = 0;
        int depth = 0;
        int type = 0;
        QByteArray receiver;
    };

    EventProbe(int &argc, char **argv);

    void arm(bool on);
    bool armed() const { return m_armed; }
    // The probe's clock, in ns (the records' start times).
    qint64 nowNs() const;
    const QVector<Record> &records() const { return m_records; }
    void clear() { m_records.clear(); }

    // Prints the outermost events that started in [fromNs, toNs) and took
    // at least minNs, each with its nested events summed by type and
    // receiver (the heaviest first).
    void print(FILE *out, qint64 fromNs, qint64 toNs, qint64 minNs) const;

    bool notify(QObject *receiver, QEvent *event) override;

private:
    bool m_armed = false;
    int m_depth = 0;
    qint64 m_originNs = 0;
    QVector<Record> m_records;
};
