#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// What a soak run of the built program tracked, against what the service
// holds at the end. The program's own record is every row it stored in its
// table "actions" (copied, as it stores them, by a trigger the soak puts
// into its cache database: recordInto), the rows it set aside
// ("refused_actions") and what is left unsent ("actions"). Each start,
// stop, activity minute and screenshot the program stored must be on the
// service exactly once, or set aside, or belong to a timer that was deleted
// on the service (its rows are dropped by design).
class SoakLedger
{
public:
    struct Figures
    {
        int starts = 0;
        int minutesTracked = 0;
        int minutesOnService = 0;
        int shotsTracked = 0;
        int shotsOnService = 0;
        int setAside = 0;
        int duplicates = 0;
        int lost = 0;
        int stuck = 0;
        int unstopped = 0;
        // Copies of minutes and screenshots the service took again because
        // the reply to the one before could not reach the program (see
        // check()): not counted in duplicates.
        int resent = 0;
    };

    // Puts the recording trigger into the cache database at path (its
    // table "actions" must exist); idempotent.
    static bool recordInto(const QString &path, QString *error);

    // Reads the program's record from its database and compares it with
    // the service's data; deleted: the service timers a person deleted.
    // A minute or screenshot has no key on the service that the program
    // could ask for, so one whose reply was lost (the connection cut, the
    // program killed before it read the reply) is sent again: a copy on the
    // service is counted as sent again, not as a duplicate, when the
    // service's requests (with how each was answered) and the moments the
    // runs after the kills began (ms since the epoch; every request of the
    // killed run had arrived by then) show that the reply before it could
    // not reach the program.
    bool check(const QString &databasePath, const QJsonObject &serviceData,
               const QJsonArray &requests, const QSet<int> &deleted,
               const QList<qint64> &restartsAtMs);

    Figures figures() const { return m_figures; }
    // One line per fault found, empty when none.
    QStringList problems() const { return m_problems; }
    QString summary() const;

private:
    Figures m_figures;
    QStringList m_problems;
};
