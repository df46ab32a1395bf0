#include "soakledger.h"

#include "core/scrambler.h"
#include "tracking/activityminute.h"
#include "tracking/screenshot.h"
#include "tracking/timer.h"

#include <QHash>
#include <QJsonArray>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrlQuery>
#include <QUuid>

#include <algorithm>
#include <map>
#include <memory>

namespace {

constexpr int kStart = 1;
constexpr int kStop = 2;
constexpr int kShot = 3;
constexpr int kMinute = 4;

QString serviceDate(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

struct Recorded
{
    qint64 seq;
    qint64 id;
    qint64 startId;
    int timerId;
    int type;
    QByteArray data;
};

// The requests that carried one minute or screenshot, in the order they
// came: each one after the first is a copy sent again. It was sent again
// for a reason when the one before it got no whole 2xx reply (the
// connection was cut, the program gave up on it) or came from a run that
// was killed (a run began between the two); else the program had the
// reply and sent it again all the same.
bool sentAgainForAReason(const QList<QJsonObject> &copies, const QList<qint64> &restartsAtMs)
{
    for (int i = 0; i + 1 < copies.size(); ++i) {
        const QJsonObject &one = copies.at(i);
        const int status = one.value("status").toInt();
        if (status < 200 || status >= 300 || one.contains("cutAt"))
            continue;
        const double sent = one.value("at").toDouble();
        const double next = copies.at(i + 1).value("at").toDouble();
        const bool killed = std::any_of(restartsAtMs.begin(), restartsAtMs.end(),
                                        [&](qint64 at) { return at > sent && at <= next; });
        if (!killed)
            return false;
    }
    return true;
}

// A connection of its own to the program's database, closed with it.
class Connection
{
public:
    explicit Connection(const QString &path)
        : m_name(QUuid::createUuid().toString())
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(path);
        m_open = m_db.open();
    }
    ~Connection()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool isOpen() const { return m_open; }
    QSqlDatabase &db() { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
    bool m_open = false;
};

QVariant decoded(const QByteArray &data)
{
    return decodeCacheVariant(data, StoreSeed::ActionQueue);
}

QString timerKey(const QString &start, int issue)
{
    return start + QLatin1Char('|') + QString::number(issue);
}

} // namespace

bool SoakLedger::recordInto(const QString &path, QString *error)
{
    Connection connection(path);
    if (!connection.isOpen()) {
        *error = connection.db().lastError().text();
        return false;
    }
    QSqlQuery query(connection.db());
    const bool ok = query.exec(QStringLiteral(
                        "CREATE TABLE IF NOT EXISTS soak_recorded (seq INTEGER PRIMARY KEY "
                        "AUTOINCREMENT, id INTEGER, id_start_action INTEGER, id_timer INTEGER, "
                        "type INTEGER, data BLOB)"))
        && query.exec(QStringLiteral(
            "CREATE TRIGGER IF NOT EXISTS soak_record AFTER INSERT ON actions BEGIN "
            "INSERT INTO soak_recorded (id, id_start_action, id_timer, type, data) "
            "VALUES (new.id, new.id_start_action, new.id_timer, new.type, new.data); END"));
    if (!ok)
        *error = query.lastError().text();
    return ok;
}

bool SoakLedger::check(const QString &databasePath, const QJsonObject &serviceData,
                       const QJsonArray &requests, const QSet<int> &deleted,
                       const QList<qint64> &restartsAtMs)
{
    m_figures = {};
    m_problems.clear();
    Connection connection(databasePath);
    if (!connection.isOpen()) {
        m_problems << QStringLiteral("the program's database cannot be opened");
        return false;
    }
    QSqlQuery query(connection.db());
    QList<Recorded> recorded;
    query.exec(QStringLiteral("SELECT seq, id, id_start_action, id_timer, type, data"
                              " FROM soak_recorded ORDER BY seq"));
    while (query.next())
        recorded.append({query.value(0).toLongLong(), query.value(1).toLongLong(),
                         query.value(2).toLongLong(), query.value(3).toInt(),
                         query.value(4).toInt(), query.value(5).toByteArray()});
    QSet<QByteArray> refused;
    query.exec(QStringLiteral("SELECT type, data FROM refused_actions"));
    while (query.next()) {
        refused.insert(query.value(0).toByteArray() + '|' + query.value(1).toByteArray());
        ++m_figures.setAside;
    }
    query.exec(QStringLiteral("SELECT COUNT(*) FROM actions"));
    if (query.next())
        m_figures.stuck = query.value(0).toInt();
    query.exec(QStringLiteral("SELECT COUNT(*) FROM running_timer"));
    if (query.next() && query.value(0).toInt() > 0)
        m_problems << QStringLiteral("a timer is still recorded as running");
    if (m_figures.stuck > 0)
        m_problems << QStringLiteral("%1 rows are held back unsent").arg(m_figures.stuck);

    const QJsonObject stored = serviceData.value(QStringLiteral("stored")).toObject();
    // The service's timers, the deleted ones too, by start and task.
    QHash<QString, QList<QJsonObject>> timersByKey;
    const auto addTimer = [&](const QJsonObject &timer) {
        timersByKey[timerKey(timer.value("dta_start").toString(),
                             timer.value("id_issue").toInt(-1))]
            .append(timer);
    };
    for (const QJsonValue &timer : stored.value(QStringLiteral("timers")).toObject())
        addTimer(timer.toObject());
    for (const QJsonValue &timer : stored.value(QStringLiteral("deletedTimers")).toArray())
        addTimer(timer.toObject());
    // Minutes and screenshots on the service, counted per timer and time.
    std::map<std::pair<int, QString>, int> minutes;
    for (const QJsonValue &minute : stored.value(QStringLiteral("activity")).toArray()) {
        const QJsonObject object = minute.toObject();
        ++minutes[{object.value("id_timer").toInt(), object.value("dta").toString()}];
        ++m_figures.minutesOnService;
    }
    std::map<std::pair<int, QString>, int> shots;
    for (const QJsonValue &shot : stored.value(QStringLiteral("screens")).toArray()) {
        const QJsonObject object = shot.toObject();
        ++shots[{object.value("id_timer").toInt(), object.value("dta").toString()}];
        ++m_figures.shotsOnService;
    }

    // Each recorded row against the service. A start row's id is the key of
    // the rows that follow it until a later start takes the same id.
    QHash<qint64, int> timerOfStart; // start row id -> service timer id, -1 none
    QHash<qint64, bool> startSetAside;
    QHash<int, QString> lastStop; // service timer id -> recorded end
    QSet<int> stopSetAside;
    QSet<QString> startKeysSeen;
    QSet<int> known; // service timers the program's starts made
    const auto isRefused = [&](const Recorded &row) {
        return refused.contains(QByteArray::number(row.type) + '|' + row.data);
    };
    // A start made again after a person deleted its timer has more than one:
    // its rows count under any of them.
    QHash<qint64, QList<int>> timersOfStart;
    // The requests of each path by timer, to find the copies of an item.
    QHash<QString, QList<QJsonObject>> requestsOf;
    for (const QJsonValue &value : requests) {
        const QJsonObject request = value.toObject();
        const QString timer = QUrlQuery(request.value("query").toString())
                                  .queryItemValue(QStringLiteral("id_timer"));
        requestsOf[request.value("path").toString() + QLatin1Char('|') + timer].append(request);
    }
    const auto copiesOf = [&](const char *path, int timer, const QString &at) {
        QList<QJsonObject> copies;
        for (const QJsonObject &request :
             requestsOf.value(QLatin1String(path) + QLatin1Char('|') + QString::number(timer))) {
            if (request.value("body").toString().contains(at))
                copies << request;
        }
        return copies;
    };
    const auto count
        = [&](std::map<std::pair<int, QString>, int> &onService, int chosen, const QString &at,
              const Recorded &row, const char *what, const char *path) {
              int timer = chosen;
              for (int candidate : timersOfStart.value(row.startId)) {
                  if (onService.count({candidate, at}))
                      timer = candidate;
              }
              const int found = onService.count({timer, at}) ? onService[{timer, at}] : 0;
              if (found > 1 && sentAgainForAReason(copiesOf(path, timer, at), restartsAtMs)) {
                  m_figures.resent += found - 1;
              } else if (found > 1) {
                  m_figures.duplicates += found - 1;
                  m_problems << QStringLiteral("%1 at %2 of timer %3 is on the service %4 times")
                                    .arg(what, at)
                                    .arg(timer)
                                    .arg(found);
              }
              if (found == 0 && !isRefused(row) && !deleted.contains(timer)
                  && !startSetAside.value(row.startId)) {
                  ++m_figures.lost;
                  m_problems << QStringLiteral("%1 at %2 of timer %3 never reached the service")
                                    .arg(what, at)
                                    .arg(timer);
              }
              onService.erase({timer, at});
          };
    for (const Recorded &row : qAsConst(recorded)) {
        const QVariant data = decoded(row.data);
        if (row.type == kStart) {
            ++m_figures.starts;
            Timer timer;
            timer.fromVariant(data);
            const QString key = timerKey(serviceDate(timer.dtaStart()), timer.idIssue());
            const QList<QJsonObject> found = timersByKey.value(key);
            startSetAside.insert(row.id, isRefused(row));
            int madeId = found.isEmpty() ? -1 : found.first().value("id").toInt();
            for (const QJsonObject &made : found) {
                if (!deleted.contains(made.value("id").toInt()))
                    madeId = made.value("id").toInt();
            }
            timerOfStart.insert(row.id, madeId);
            QList<int> made;
            for (const QJsonObject &timer : found)
                made << timer.value("id").toInt();
            timersOfStart.insert(row.id, made);
            for (const QJsonObject &made : found)
                known.insert(made.value("id").toInt());
            // A timer a person deleted before the program learnt its id is
            // made again for the time it tracks: that is no second timer.
            int kept = 0;
            for (const QJsonObject &made : found)
                kept += deleted.contains(made.value("id").toInt()) ? 0 : 1;
            if (kept > 1) {
                m_figures.duplicates += kept - 1;
                m_problems << QStringLiteral("the start at %1 made %2 timers").arg(key).arg(kept);
            }
            if (found.isEmpty() && !isRefused(row)) {
                ++m_figures.lost;
                m_problems << QStringLiteral("the start at %1 made no timer").arg(key);
            }
            if (startKeysSeen.contains(key))
                m_problems << QStringLiteral("the program stored the start at %1 twice").arg(key);
            startKeysSeen.insert(key);
            continue;
        }
        // A row stored with its timer's id belongs to it; else to the
        // timer its start made.
        const int timerId = row.timerId > 0 ? row.timerId : timerOfStart.value(row.startId, -1);
        if (timerId == -1) {
            if (!isRefused(row) && !startSetAside.value(row.startId)) {
                ++m_figures.lost;
                m_problems << QStringLiteral("a row of type %1 belongs to no timer").arg(row.type);
            }
            continue;
        }
        if (row.type == kMinute) {
            ++m_figures.minutesTracked;
            count(minutes, timerId, serviceDate(ActivityMinute::fromVariant(data).dta), row,
                  "the minute", "/timers-activity-input/create");
        } else if (row.type == kShot) {
            ++m_figures.shotsTracked;
            Screenshot shot;
            shot.fromVariant(data);
            count(shots, timerId, serviceDate(shot.dateTime()), row, "the screenshot",
                  "/timers-screens/create");
        } else if (row.type == kStop && isRefused(row)) {
            stopSetAside.insert(timerId);
        } else if (row.type == kStop) {
            Timer timer;
            timer.fromVariant(data);
            const QString end = serviceDate(timer.dtaEnd());
            lastStop[timerId] = qMax(lastStop.value(timerId), end);
        }
    }
    for (const auto &[key, found] : minutes) {
        m_figures.duplicates += found;
        m_problems << QStringLiteral("a minute at %1 of timer %2 the program never stored")
                          .arg(key.second)
                          .arg(key.first);
    }
    for (const auto &[key, found] : shots) {
        m_figures.duplicates += found;
        m_problems << QStringLiteral("a screenshot at %1 of timer %2 the program never stored")
                          .arg(key.second)
                          .arg(key.first);
    }

    // Every timer of the service that the program started ends where its
    // last stop says; one without a stop is still open.
    for (const QJsonValue &value : stored.value(QStringLiteral("timers")).toObject()) {
        const QJsonObject timer = value.toObject();
        const int id = timer.value("id").toInt();
        if (!known.contains(id)) {
            ++m_figures.duplicates;
            m_problems << QStringLiteral(
                              "timer %1 (%2) on the service was never stored; stored: %3")
                              .arg(id)
                              .arg(timerKey(timer.value("dta_start").toString(),
                                            timer.value("id_issue").toInt(-1)),
                                   QStringList(startKeysSeen.values()).join(QStringLiteral(", ")));
            continue;
        }
        const QString end = timer.value("dta_end").toString();
        if (end.isEmpty() && stopSetAside.contains(id) && !lastStop.contains(id))
            continue;
        if (end.isEmpty() && !lastStop.contains(id)) {
            // Its stop is set aside, or it was never stored: open either way.
            ++m_figures.unstopped;
            m_problems << QStringLiteral("timer %1 has no stop").arg(id);
        } else if (end != lastStop.value(id)) {
            ++m_figures.unstopped;
            m_problems << QStringLiteral("timer %1 ends at %2, its last stop says %3")
                              .arg(id)
                              .arg(end, lastStop.value(id));
        }
    }
    return m_problems.isEmpty();
}

QString SoakLedger::summary() const
{
    const Figures &f = m_figures;
    return QStringLiteral("starts %1, minutes tracked %2, minutes on the service %3, screenshots "
                          "tracked %4, on the service %5, rows set aside %6, duplicates %7, "
                          "lost %8, stuck %9, unstopped %10, sent again after a lost reply %11")
        .arg(f.starts)
        .arg(f.minutesTracked)
        .arg(f.minutesOnService)
        .arg(f.shotsTracked)
        .arg(f.shotsOnService)
        .arg(f.setAside)
        .arg(f.duplicates)
        .arg(f.lost)
        .arg(f.stuck)
        .arg(f.unstopped)
        .arg(f.resent);
}
