#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Brings the timer actions of a store that a run kept elsewhere, while the
// user's own file could not be written, back into that file once it can be
// again: the rows of "actions" go behind those already there, in their
// order, with their ids and the ids of their starts moved past the file's
// own; the timer that run left running, the starts it had sent and the
// actions the service refused come along. The other store is removed then.
//
// Each store is taken exactly once: a token written into it is recorded in
// the same transaction that takes its rows ("merged_stores"), so a run that
// ends before the store is removed leaves it to be removed, not taken again.
// A store that cannot be read is kept as it is, with a log line.
//
// GUI thread only, on the queue's connection, after its tables are open.
class LeftoverStores
{
public:
    explicit LeftoverStores(QSqlDatabase database);

    // Takes each store of paths in turn; the number of actions taken.
    int merge(const QStringList &paths);

private:
    int mergeOne(const QString &path);
    bool tokenOf(QString &token);
    bool copyRows(qint64 offset, int &actions);
    bool remove(const QString &path) const;

    QSqlDatabase m_db;
};
