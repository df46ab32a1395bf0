#pragma once

#include "core/walsync.h"

#include <QMutex>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariant>
#include <QWaitCondition>

#include <deque>
#include <memory>

// The signed-in user's last known state in a small SQLite file of their own
// ("<data folder>/<e-mail>.db"): every value is a QVariant kept scrambled
// under a cache type and a text key. The timer action queue keeps its table
// "actions" in the same file, on this class's connection (database()).
//
// All SQL runs on the GUI thread. The two types that carry pictures (the
// company logo, the recent screenshots) are serialised and scrambled on the
// storage thread and written when the GUI thread's event loop gets back to
// them; a read in between still returns the previous row. close() writes
// every such save still on its way before the file is closed.
//
// One object per process, created on first use.
class CacheStorage
{
public:
    enum Type {
        SignedInUser = 2,
        Companies = 4,
        Projects = 5,
        Tasks = 6,
        SpentTimers = 7,
        SpentIntervals = 8,
        CompanyLogo = 9,
        CompanyUid = 10,
        TaskRegistry = 11,
        TimezoneOffset = 12,
        TaskStateFilter = 14,
        AssigneeFilter = 15,
        RecentScreenshots = 16,
        HelpComments = 17,
    };

    static constexpr const char *ConnectionName = "dbUserConnection";
    static constexpr int SchemaVersion = 1;

    static CacheStorage &instance();

    // Opens the file of the signed-in user (the session's current user), or
    // of the one remembered from the last sign-in ("Authentication"/
    // "last_email") when that has no e-mail address, and prepares the table.
    // Clears the synchronous-write flag.
    void initDb();
    // The same for the user with this e-mail address.
    void initDb(const QString &signedInEmail);
    // Writes the background saves still on their way, then closes the file.
    void close();
    bool isOpen() const { return m_db.isOpen(); }
    // The connection, for the action queue's own table. GUI thread only.
    QSqlDatabase database() const { return m_db; }
    // Syncs the file's commits to the disk off the GUI thread while it is
    // open (when SQLite keeps it in WAL mode; else every commit syncs).
    WalSync *walSync() { return &m_walSync; }
    // The file of the last initDb; empty before. Another folder's file when
    // the user's data folder cannot hold it.
    QString filePath() const { return m_db.databaseName(); }
    // What the user is to be told after the last initDb: the file is kept
    // outside its folder, or no file could be opened; empty when all is well.
    QString notice() const { return m_notice; }
    // Files that runs kept elsewhere while this file could not be written,
    // found by the last initDb; the action queue takes their actions back.
    QStringList takeLeftoverFiles();
    // "<data folder>/<e-mail, encoded to stay in that folder>.db".
    static QString filePathFor(const QString &email);

    // Stores value under (type, key): at once, or for the picture types in
    // the background unless the synchronous-write flag is set.
    void saveDataAsync(int type, const QVariant &value, const QString &key = QString());
    // The stored value; invalid when the file is closed or there is no row.
    QVariant getData(int type, const QString &key = QString());
    void removeData(int type, const QString &key = QString());

    // Set by sign-out: from then on every save is written at once.
    bool isSynchronousWrite() const { return m_synchronousWrite; }
    void setSynchronousWrite(bool on) { m_synchronousWrite = on; }

    // Waits for the background saves posted so far and writes them, in the
    // order they were posted.
    void flushPendingWrites();

private:
    struct PendingWrite;

    CacheStorage();
    ~CacheStorage();
    Q_DISABLE_COPY(CacheStorage)

    void createTable();
    void addKeyColumn();
    void saveData(int type, const QString &key, const QVariant &scrambled);
    void encodeInBackground(const std::shared_ptr<PendingWrite> &write);
    void writeEncodedWrites();
    void cancelPendingWrites(int type, const QString &key);

    QThread m_thread;
    bool m_synchronousWrite = false;
    QSqlDatabase m_db;
    WalSync m_walSync;
    QString m_notice;
    QStringList m_leftovers;

    // Lives on the storage thread; background encodings run in its context.
    std::unique_ptr<QObject> m_worker;
    // Lives on the GUI thread; encoded saves come back to it.
    QObject m_guiContext;
    // Background saves not written yet, oldest first (GUI thread only).
    std::deque<std::shared_ptr<PendingWrite>> m_pending;
    // Guards the encoded state of the pending saves.
    QMutex m_mutex;
    QWaitCondition m_encoded;
};
