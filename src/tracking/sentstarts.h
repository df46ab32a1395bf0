#pragma once

#include <QSqlDatabase>

// The start rows of the table "actions" that went out at least once, kept in
// the table "sent_starts" of the same database: the service may have made
// the timer of such a start although its reply never arrived readable (lost,
// garbled, the program killed meanwhile), so it is looked for before it is
// sent again. Row ids come back once the table "actions" has emptied; a mark
// left behind then costs one lookup, never a timer.
//
// GUI thread only, on the connection of the queue.
class SentStarts
{
public:
    explicit SentStarts(QSqlDatabase database);

    bool open();
    // Marks the start before it goes out; false when the mark failed.
    bool mark(qint64 startId);
    bool contains(qint64 startId) const;
    void forget(qint64 startId);

private:
    QSqlDatabase m_db;
    bool m_open = false;
};
