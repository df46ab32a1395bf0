#include "walsync.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

// SQLite's own threshold for the checkpoint that its default hook runs: a
// hook of our own replaces that one.
constexpr int kCheckpointPages = 1000;

sqlite3 *handleOf(const QSqlDatabase &db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

int pragmaValue(QSqlQuery &query, const QString &pragma)
{
    return query.exec(pragma) && query.next() ? query.value(0).toInt() : -1;
}

// Makes a new file's name durable in its folder, as SQLite does for a log
// it has just created.
void syncFolderOf(const QString &path)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

WalSync::WalSync(QObject *parent)
    : QObject(parent)
{
    setSyncCall(nullptr);
}

WalSync::~WalSync()
{
    detach();
}

void WalSync::setSyncCall(SyncCall call)
{
    m_syncCall = call ? std::move(call) : [](int fd) {
        return ::fdatasync(fd) == 0;
    };
}

bool WalSync::attach(const QSqlDatabase &db, FirstSync first)
{
    detach();
    sqlite3 *handle = handleOf(db);
    if (!handle)
        return false;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA journal_mode")) || !query.next()
        || query.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        return false;
    const char *file = sqlite3_db_filename(handle, "main");
    if (!file || !*file)
        return false;
    const int level = pragmaValue(query, QStringLiteral("PRAGMA synchronous"));
    if (!query.exec(QStringLiteral("PRAGMA synchronous = NORMAL"))) {
        qWarning().noquote() << "WalSync: cannot lower the sync level:" << query.lastError().text();
        return false;
    }
    m_handle = handle;
    m_logPath = QString::fromUtf8(file) + QStringLiteral("-wal");
    m_filePath = first == FirstSync::FileAndLog ? QString::fromUtf8(file) : QString();
    m_previousLevel = level;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_committed = m_required = m_requested = m_synced = 0;
        m_notify = m_stop = false;
    }
    sqlite3_wal_hook(m_handle, &WalSync::onCommit, this);
    m_thread = std::thread([this] { run(); });
    return true;
}

void WalSync::detach()
{
    if (!m_handle)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
    if (m_logFd >= 0) {
        ::close(m_logFd);
        m_logFd = -1;
    }
    sqlite3_wal_autocheckpoint(m_handle, kCheckpointPages);
    if (m_previousLevel > 1) {
        char *error = nullptr;
        const QByteArray sql = "PRAGMA synchronous = " + QByteArray::number(m_previousLevel);
        if (sqlite3_exec(m_handle, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            qWarning() << "WalSync: cannot restore the sync level:" << error;
            sqlite3_free(error);
        }
    }
    m_handle = nullptr;
    m_waiters.clear();
    m_lazy = 0;
}

// --- The connection's thread -----------------------------------------------

int WalSync::onCommit(void *self, sqlite3 *db, const char *name, int pages)
{
    if (pages >= kCheckpointPages)
        sqlite3_wal_checkpoint(db, name);
    static_cast<WalSync *>(self)->committed();
    return SQLITE_OK;
}

void WalSync::committed()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_committed;
        if (m_lazy == 0)
            m_required = m_committed;
        if (m_required <= m_requested)
            return;
    }
    // The commits still to come in this turn of the event loop share the
    // sync.
    if (m_kickPosted)
        return;
    m_kickPosted = true;
    QMetaObject::invokeMethod(
        this, [this] { kick(); }, Qt::QueuedConnection);
}

void WalSync::kick()
{
    m_kickPosted = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stop || m_required <= m_requested)
            return;
        m_requested = m_required;
    }
    m_wake.notify_one();
}

bool WalSync::isSynced() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_synced >= m_required;
}

quint64 WalSync::syncCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_syncs;
}

void WalSync::whenSynced(QObject *context, std::function<void()> then)
{
    quint64 required;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        required = m_required;
        if (!m_handle || m_synced >= required) {
            required = 0;
        } else {
            m_notify = true;
        }
    }
    if (required == 0) {
        then();
        return;
    }
    m_waiters.append({required, context, std::move(then)});
    // No need to wait for the turn's end: the caller acts after the sync.
    kick();
}

void WalSync::onSynced()
{
    QList<Waiter> due;
    {
        // One lock from reading the synced commit to asking for the next
        // notice: a sync that ends in between would otherwise find no one
        // asking and leave its waiters waiting.
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_waiters.begin(); it != m_waiters.end();) {
            if (it->commit <= m_synced) {
                due.append(std::move(*it));
                it = m_waiters.erase(it);
            } else {
                ++it;
            }
        }
        if (!m_waiters.isEmpty())
            m_notify = true;
    }
    for (const Waiter &waiter : qAsConst(due)) {
        if (waiter.context)
            waiter.then();
    }
}

WalSync::Lazy::Lazy(WalSync *sync)
    : m_sync(sync && sync->isAttached() ? sync : nullptr)
{
    if (m_sync) {
        std::lock_guard<std::mutex> lock(m_sync->m_mutex);
        ++m_sync->m_lazy;
    }
}

WalSync::Lazy::~Lazy()
{
    if (m_sync) {
        std::lock_guard<std::mutex> lock(m_sync->m_mutex);
        --m_sync->m_lazy;
    }
}

// --- The sync thread ---------------------------------------------------------

void WalSync::run()
{
    pthread_setname_np(pthread_self(), "WalSync");
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || m_requested > m_synced; });
        if (m_stop)
            return;
        const quint64 target = m_requested;
        lock.unlock();
        syncLog();
        lock.lock();
        // A failed sync is logged; the rows stay in the system's cache and
        // are written with the next sync that works.
        m_synced = target;
        ++m_syncs;
        if (m_notify) {
            m_notify = false;
            QMetaObject::invokeMethod(
                this, [this] { onSynced(); }, Qt::QueuedConnection);
        }
    }
}

bool WalSync::syncLog()
{
    // A failed sync of the file is tried again with the next one.
    if (!m_filePath.isEmpty())
        syncFile();
    if (m_logFd < 0) {
        m_logFd = ::open(QFile::encodeName(m_logPath).constData(), O_RDONLY | O_CLOEXEC);
        if (m_logFd < 0) {
            qWarning().noquote() << "WalSync: cannot open" << m_logPath
                                 << "to sync it:" << std::strerror(errno);
            return false;
        }
        syncFolderOf(m_logPath);
    }
    if (m_syncCall(m_logFd))
        return true;
    qWarning().noquote() << "WalSync: syncing" << m_logPath << "failed:" << std::strerror(errno);
    return false;
}

void WalSync::syncFile()
{
    const int fd = ::open(QFile::encodeName(m_filePath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0 && m_syncCall(fd)) {
        // Its name in the folder: the log's first sync syncs the folder.
        m_filePath.clear();
    } else {
        qWarning().noquote() << "WalSync: syncing" << m_filePath
                             << "failed:" << std::strerror(errno);
    }
    if (fd >= 0)
        ::close(fd);
}
