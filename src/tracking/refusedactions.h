#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QSqlDatabase>
#include <QStringList>

#include <functional>

class QSqlQuery;

// The rows of the table "actions" that the service keeps refusing (an HTTP
// 4xx that is not about the sign-in, the access or a deleted timer: 400,
// 409, 422, ...). Such a row would hold back every row behind it for good,
// so once the same refusal of the head has come kRefusalsToSetAside times in
// a row, spread over at least kSpanToSetAsideMs, the row moves whole into
// the table "refused_actions" of the same database, with the status and the
// body of the last refusal; for a start, every row of its timer goes with
// it. Nothing is deleted unsent: the rows stay there for a person to look
// at, and the warning that moves them names them in the log.
//
// The streak of refusals of the head is kept in the table "action_refusal",
// so that a program that ends in between does not start it again.
//
// GUI thread only, on the connection of the queue.
class RefusedActions
{
public:
    static constexpr int kRefusalsToSetAside = 5;
    static constexpr qint64 kSpanToSetAsideMs = 5 * 60 * 1000;

    struct Refusal
    {
        qint64 rowId = -1;
        int status = 0;
        int count = 0;
        QDateTime first;
    };

    explicit RefusedActions(QSqlDatabase database);

    // Creates the tables; true when they exist.
    bool open();

    // One more refusal of row with status at now (UTC); a refusal of another
    // row or with another status starts a new streak. True when the row is
    // to be set aside now.
    bool noteRefusal(qint64 rowId, int status, const QDateTime &now, Refusal *streak = nullptr);
    // The head was delivered or dropped: its streak ends.
    void clearStreak();

    // Moves the row, or for a start (wholeTimer) every row of its timer,
    // into "refused_actions" in one transaction. The number of rows moved,
    // -1 when nothing moved.
    int setAside(qint64 rowId, bool wholeTimer, int status, const QByteArray &reply,
                 const QDateTime &now);
    // Moves a row stored after its start was set aside to it, with the
    // start's status and reply. 1, or -1 when nothing moved.
    int followStart(qint64 rowId, const QDateTime &now);
    // Whether the start row startId was set aside: its later rows follow it.
    bool isStartSetAside(qint64 startId) const;
    // The rows the last move set aside, as the log shows each.
    QStringList describeLastMoved() const;

private:
    bool saveStreak(const Refusal &streak);
    Refusal readStreak() const;
    int move(const QString &copySql, const QString &where, qint64 key,
             const std::function<void(QSqlQuery &)> &bind);

    QSqlDatabase m_db;
    bool m_open = false;
    bool m_hasStreak = false;
    // Rows of "refused_actions" above this id came with the last move.
    qint64 m_movedAfter = 0;
};
