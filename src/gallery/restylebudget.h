#pragma once

#include <QObject>

// Taking a thumbnail restyles a gallery tile (a new style sheet, most of a
// millisecond): when many arrive at once, the tiles of one grid take theirs
// for about a millisecond per turn of the event loop (at least one) and the
// others at their next paint, so a paint of the whole grid stays short.
class RestyleBudget : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 NsPerTurn = 1000000;

    // Whether a tile may take its picture in this turn; the first one of a
    // turn always may.
    bool mayTake();
    // What the taking cost.
    void spend(qint64 ns) { m_spentNs += ns; }

private:
    qint64 m_spentNs = -1; // -1: nothing taken in this turn yet
};
