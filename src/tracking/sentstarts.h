#pragma once

#include <QSqlDatabase>

// The start rows of the table "actions" that went out at least once, kept in
// the table "sent_starts" of the same database with the moment each last
// went out: the service may have made the timer of such a start although its
// reply never arrived readable (lost, garbled, the program killed meanwhile),
// so it is looked for before it is sent again. Row ids come back once the
// table "actions" has emptied; a mark left behind then costs one lookup,
// never a timer.
//
// GUI thread only, on the connection of the queue.
class SentStarts
{
public:
    explicit SentStarts(QSqlDatabase database);

    bool open();
    // Marks the start as going out at sentAtMs (ms since the epoch); false
    // when the mark failed.
    bool mark(qint64 startId, qint64 sentAtMs);
    bool contains(qint64 startId) const;
    // When the start last went out (ms since the epoch); 0 for a mark that
    // holds no time, -1 for a start not marked.
    qint64 sentAt(qint64 startId) const;
    void forget(qint64 startId);

private:
    bool addSentAt();

    QSqlDatabase m_db;
    bool m_open = false;
};
