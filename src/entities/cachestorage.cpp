#include "cachestorage.h"

#include "core/globals.h"
#include "core/options.h"
#include "core/privatefiles.h"
#include "core/safefilename.h"
#include "core/scrambler.h"
#include "core/settingswriter.h"
#include "core/sqlitefile.h"
#include "entities/user.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

struct CacheStorage::PendingWrite
{
    int type = 0;
    QString key;
    QVariant value; // until encoded
    QVariant scrambled; // once encoded
    bool encoded = false; // guarded by m_mutex
    bool cancelled = false; // GUI thread only
};

namespace {

// Committed rows must survive a crash and a power loss: the file also holds
// the timer action queue. Every commit is synced; while the file is open,
// WalSync does that off the GUI thread. The set-up's own commits (the table,
// its version) come before the last line: they hold no rows and need no
// sync of their own (openSqliteFile leaves the log at NORMAL, or a new file at
// OFF, which WalSync's first sync makes good).
const char *const kPragmas[] = {
    "PRAGMA temp_store = MEMORY",
    "PRAGMA journal_mode = WAL",
    "PRAGMA locking_mode = EXCLUSIVE",
};
const char *const kSyncLevel = "PRAGMA synchronous = FULL";

bool isPictureType(int type)
{
    return type == CacheStorage::CompanyLogo || type == CacheStorage::RecentScreenshots;
}

void bindRow(QSqlQuery &query, int type, const QString &key)
{
    query.bindValue(QStringLiteral(":type"), type);
    // A null text would bind as NULL, which the key column refuses and no
    // row matches; it means the empty key.
    query.bindValue(QStringLiteral(":mykey"), key.isNull() ? QStringLiteral("") : key);
}

} // namespace

CacheStorage &CacheStorage::instance()
{
    static CacheStorage storage;
    return storage;
}

CacheStorage::CacheStorage()
    : m_worker(std::make_unique<QObject>())
{
    m_thread.setObjectName(QStringLiteral("CacheStorage"));
    m_worker->moveToThread(&m_thread);
    m_thread.start(QThread::InheritPriority);
    m_db
        = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QString::fromLatin1(ConnectionName));
    // Write what is still on its way and close the file while the
    // application object and Qt SQL are still complete.
    if (QCoreApplication::instance())
        qAddPostRoutine([] { CacheStorage::instance().close(); });
}

CacheStorage::~CacheStorage()
{
    if (m_db.isOpen())
        close();
    m_pending.clear();
    m_thread.quit();
    m_thread.wait();
    m_worker.reset();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QString::fromLatin1(ConnectionName));
}

QString CacheStorage::filePathFor(const QString &email)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QStringLiteral("%1/%2.db").arg(folder, safeFileName(email));
}

// --- Opening and closing ---------------------------------------------------

QStringList CacheStorage::takeLeftoverFiles()
{
    QStringList files;
    files.swap(m_leftovers);
    return files;
}

void CacheStorage::initDb()
{
    initDb(Globals::instance().options()->currentUser().email());
}

void CacheStorage::initDb(const QString &signedInEmail)
{
    QString email = User::normalizedEmail(signedInEmail);
    if (email.isEmpty())
        email = User::normalizedEmail(
            SettingsWriter::shared().value(QStringLiteral("Authentication/last_email")).toString());
    if (email.isEmpty()) {
        qInfo() << "CacheStorage: no known user email, can't init db";
        return;
    }
    if (m_db.isOpen())
        close();
    const QString path = filePathFor(email);
    makePrivateFolder(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    m_db.setDatabaseName(path);
    // The file holds the user's tracked time, screenshots and cached service
    // data: for its owner alone. A damaged file is set aside, so the timer
    // actions go on being stored.
    m_notice.clear();
    m_leftovers.clear();
    if (!openSqliteFile(m_db, "CacheStorage", true, &m_leftovers, SqliteProbe::Wal)) {
        qInfo() << false << path;
        qInfo() << m_db.lastError().text();
        m_notice = QCoreApplication::translate(
                       "CacheStorage",
                       "Tavo cannot write its data file %1 nor keep it anywhere else. Tracked "
                       "time that the service has not taken yet is kept only until Tavo quits: "
                       "make the folder writable or free some disk space, then start Tavo again.")
                       .arg(QDir::toNativeSeparators(path));
        return;
    }
    if (QFileInfo(m_db.databaseName()).absolutePath() != QFileInfo(path).absolutePath())
        m_notice = QCoreApplication::translate(
                       "CacheStorage",
                       "Tavo cannot write its data file %1, so it keeps your data in %2 "
                       "for now. Make the folder %3 writable to have it back in its place.")
                       .arg(QDir::toNativeSeparators(path),
                            QDir::toNativeSeparators(m_db.databaseName()),
                            QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
    createTable();
    // The set-up may have run unsynced (openSqliteFile): the first sync
    // takes the file along.
    if (!m_walSync.attach(m_db, WalSync::FirstSync::FileAndLog))
        qInfo() << "CacheStorage: every commit waits for the disk (no write-ahead log)";
    m_synchronousWrite = false;
}

void CacheStorage::createTable()
{
    QSqlQuery query(m_db);
    for (const char *pragma : kPragmas)
        query.exec(QString::fromLatin1(pragma));
    if (!query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS cache ("
                                   " id INTEGER PRIMARY KEY,"
                                   " type INTEGER NOT NULL,"
                                   " data BLOB,"
                                   " mykey TEXT NOT NULL DEFAULT '')"))) {
        qWarning() << "CacheStorage: cannot create the cache table:" << query.lastError().text();
    } else {
        const bool current = query.exec(QStringLiteral("PRAGMA user_version;")) && query.next()
            && query.value(0).toInt() > 0;
        query.finish();
        if (!current)
            addKeyColumn();
    }
    query.exec(QString::fromLatin1(kSyncLevel));
}

void CacheStorage::addKeyColumn()
{
    // A file from before the key column gets it, every old row with the
    // empty key; on a table created just now the statement fails harmlessly.
    QSqlQuery query(m_db);
    query.exec(QStringLiteral("ALTER TABLE cache ADD COLUMN mykey TEXT NOT NULL DEFAULT '';"));
    query.exec(QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion));
    qInfo() << "CacheStorage: cache table altered to version" << SchemaVersion;
}

void CacheStorage::close()
{
    flushPendingWrites();
    // Closing checkpoints the log, which syncs it and the file.
    m_walSync.detach();
    m_db.close();
}

// --- Saving ------------------------------------------------------------------

void CacheStorage::saveDataAsync(int type, const QVariant &value, const QString &key)
{
    if (m_synchronousWrite || !isPictureType(type)) {
        // An older background save of the same row must not land after this.
        cancelPendingWrites(type, key);
        saveData(type, key, encodeCacheVariant(value, StoreSeed::CacheDb));
        return;
    }
    auto write = std::make_shared<PendingWrite>();
    write->type = type;
    write->key = key;
    write->value = value;
    m_pending.push_back(write);
    QMetaObject::invokeMethod(
        m_worker.get(), [this, write] { encodeInBackground(write); }, Qt::QueuedConnection);
}

void CacheStorage::encodeInBackground(const std::shared_ptr<PendingWrite> &write)
{
    // Storage thread.
    const QVariant scrambled = encodeCacheVariant(write->value, StoreSeed::CacheDb);
    {
        QMutexLocker lock(&m_mutex);
        write->scrambled = scrambled;
        write->value = QVariant();
        write->encoded = true;
    }
    m_encoded.wakeAll();
    QMetaObject::invokeMethod(
        &m_guiContext, [this] { writeEncodedWrites(); }, Qt::QueuedConnection);
}

void CacheStorage::writeEncodedWrites()
{
    // Writes in the order posted: a save still being encoded holds back the
    // ones behind it.
    while (!m_pending.empty()) {
        const std::shared_ptr<PendingWrite> write = m_pending.front();
        {
            QMutexLocker lock(&m_mutex);
            if (!write->encoded)
                return;
        }
        m_pending.pop_front();
        if (!write->cancelled)
            saveData(write->type, write->key, write->scrambled);
    }
}

void CacheStorage::flushPendingWrites()
{
    while (!m_pending.empty()) {
        {
            QMutexLocker lock(&m_mutex);
            while (!m_pending.front()->encoded)
                m_encoded.wait(&m_mutex);
        }
        writeEncodedWrites();
    }
}

void CacheStorage::cancelPendingWrites(int type, const QString &key)
{
    for (const std::shared_ptr<PendingWrite> &write : m_pending) {
        if (write->type == type && write->key == key)
            write->cancelled = true;
    }
}

void CacheStorage::saveData(int type, const QString &key, const QVariant &scrambled)
{
    if (!m_db.isOpen()) {
        qDebug() << "CacheStorage::saveData database not open";
        return;
    }
    // One transaction: a crash between the two statements must not lose the
    // row. When the action queue has one running, this joins it.
    const bool ownTransaction = m_db.transaction();
    QSqlQuery remove(m_db);
    remove.prepare(QStringLiteral("DELETE FROM cache WHERE type = :type AND mykey = :mykey"));
    bindRow(remove, type, key);
    QSqlQuery insert(m_db);
    insert.prepare(QStringLiteral("INSERT INTO cache (type, data, mykey)"
                                  " VALUES (:type, :data, :mykey)"));
    bindRow(insert, type, key);
    insert.bindValue(QStringLiteral(":data"), scrambled.toByteArray());
    const bool written = remove.exec() && insert.exec();
    if (!written || (ownTransaction && !m_db.commit())) {
        qWarning() << "CacheStorage::saveData type" << type
                   << "failed:" << (written ? m_db.lastError() : insert.lastError()).text()
                   << remove.lastError().text();
        if (ownTransaction)
            m_db.rollback();
        return;
    }
    qInfo() << "CacheStorage::saveData type" << type << "finished";
}

// --- Reading and removing ----------------------------------------------------

QVariant CacheStorage::getData(int type, const QString &key)
{
    if (!m_db.isOpen()) {
        qDebug() << "CacheStorage::getData database not open";
        return {};
    }
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT * FROM cache WHERE type = :type AND mykey = :mykey"
                                 " LIMIT 1"));
    bindRow(query, type, key);
    if (!query.exec() || !query.next()) {
        qInfo() << "CacheStorage::getData type" << type << "failed";
        return {};
    }
    const QVariant value
        = decodeCacheVariant(query.value(QStringLiteral("data")), StoreSeed::CacheDb);
    qInfo() << "CacheStorage::getData type" << type << "finished";
    return value;
}

void CacheStorage::removeData(int type, const QString &key)
{
    if (!m_db.isOpen()) {
        qDebug() << "CacheStorage::removeData database not open";
        return;
    }
    cancelPendingWrites(type, key);
    QSqlQuery remove(m_db);
    remove.prepare(QStringLiteral("DELETE FROM cache WHERE type = :type AND mykey = :mykey"));
    bindRow(remove, type, key);
    if (!remove.exec()) {
        qWarning() << "CacheStorage::removeData type" << type
                   << "failed:" << remove.lastError().text();
        return;
    }
    qInfo().noquote() << "CacheStorage::removeData type" << type << "key" << key << "finished";
}
