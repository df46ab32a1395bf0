#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

struct sqlite3;

// Takes the disk syncs of a SQLite connection in WAL mode off the thread
// that commits. Attached, the connection runs with "PRAGMA synchronous =
// NORMAL" (a commit writes the log and returns without waiting for the
// disk), and a thread of its own syncs the log after the commits instead:
// what "synchronous = FULL" syncs before the commit returns reaches the disk
// a moment later. A killed process loses nothing either way (a committed
// row is in the system's cache); a power loss may take the commits of that
// moment, so whatever acts on them outside the file (sends them on) waits
// for whenSynced(). Checkpoints sync as SQLite does them, on the connection's
// thread.
//
// The commits of one turn of the event loop share one sync. Commits made
// inside a Lazy scope ask for none of their own: the next sync takes them to
// the disk with the others.
//
// One per connection; used on the connection's thread.
class WalSync : public QObject
{
    Q_OBJECT

public:
    explicit WalSync(QObject *parent = nullptr);
    ~WalSync() override;

    // What the first sync takes to the disk besides the log.
    enum class FirstSync {
        LogOnly,
        // The file's own pages were written without a sync (a set-up at
        // "synchronous = OFF"): the first sync takes the file there too,
        // before the log, so that no commit counts as on the disk before
        // the file that holds the log's schema is.
        FileAndLog,
    };

    // Watches the commits of db, an open connection in WAL mode, whose
    // sync level it lowers to NORMAL. False, and the connection unchanged,
    // when it is not in WAL mode or not a SQLite connection.
    bool attach(const QSqlDatabase &db, FirstSync first = FirstSync::LogOnly);
    // Stops watching; the connection gets back the level it had. Waiting
    // callers are dropped.
    void detach();
    bool isAttached() const { return m_handle != nullptr; }

    // Every commit that asked for a sync is on the disk.
    bool isSynced() const;
    // Runs then on this thread once every commit made so far is on the
    // disk: at once when it is, later from the event loop (unless context
    // is gone or detach() came first).
    void whenSynced(QObject *context, std::function<void()> then);
    // Syncs of the log so far, and the callers waiting for the next.
    quint64 syncCount() const;
    int waiterCount() const { return m_waiters.size(); }

    // What syncs the log's file descriptor (tests hold it; none: fdatasync).
    // Set before attach().
    using SyncCall = std::function<bool(int fd)>;
    void setSyncCall(SyncCall call);

    // Commits in its scope do not ask for a sync of their own.
    class Lazy
    {
    public:
        explicit Lazy(WalSync *sync);
        ~Lazy();
        Lazy(const Lazy &) = delete;
        Lazy &operator=(const Lazy &) = delete;

    private:
        WalSync *m_sync;
    };

private:
    struct Waiter
    {
        quint64 commit;
        QPointer<QObject> context;
        std::function<void()> then;
    };

    static int onCommit(void *self, sqlite3 *db, const char *name, int pages);
    void committed();
    void kick();
    void run();
    bool syncLog();
    void syncFile();
    void onSynced();

    sqlite3 *m_handle = nullptr;
    QString m_logPath;
    QString m_filePath; // synced with the first sync (FileAndLog), else empty
    int m_previousLevel = -1;
    int m_lazy = 0;
    bool m_kickPosted = false;
    QList<Waiter> m_waiters;

    // Counted in commits of the connection's thread; guarded by m_mutex.
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    quint64 m_committed = 0; // every commit
    quint64 m_required = 0; // the last commit that asked for a sync
    quint64 m_requested = 0; // handed to the sync thread
    quint64 m_synced = 0; // on the disk
    quint64 m_syncs = 0;
    bool m_notify = false; // a waiter wants to hear of the next sync
    bool m_stop = false;
    std::thread m_thread;

    // The sync thread's own.
    SyncCall m_syncCall;
    int m_logFd = -1;
};
