#include "runtimesettingsdatabase.h"

#include "core/privatefiles.h"
#include "core/scrambler.h"
#include "core/sqlitefile.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

RuntimeSettingsDatabase::RuntimeSettingsDatabase()
    : m_db(std::make_unique<QSqlDatabase>())
{ }

RuntimeSettingsDatabase::~RuntimeSettingsDatabase()
{
    // The hub's copy goes after main() has returned, possibly after Qt SQL's
    // own registry of connections: close the file, but leave the registry
    // alone.
    if (m_db->isValid())
        m_db->close();
}

bool RuntimeSettingsDatabase::open(const QString &path)
{
    close();
    qDebug() << "Globals::initializing runtime db...";
    makePrivateFolder(QFileInfo(path).absolutePath());

    const QString name = QString::fromLatin1(ConnectionName);
    *m_db = QSqlDatabase::contains(name)
        ? QSqlDatabase::database(name, false)
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    m_db->setDatabaseName(path);
    m_db->setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    // The store runs unsynced (configure()); opened so from the start, its
    // writability proof and a new file's first pages do not wait for the
    // disk while the program starts.
    if (!openSqliteFile(*m_db, "RuntimeSettingsDatabase", false, nullptr, SqliteProbe::Unsynced)) {
        qInfo().noquote() << false << path;
        qInfo().noquote() << m_db->lastError().text();
        return false;
    }
    configure();
    return true;
}

void RuntimeSettingsDatabase::configure()
{
    // Normal locking: the file is locked only while a statement runs, so the
    // next process can read the restart marker while this one still runs.
    static const char *const pragmas[] = {
        "PRAGMA temp_store = MEMORY",
        "PRAGMA journal_mode = WAL",
        "PRAGMA locking_mode = NORMAL",
        "PRAGMA synchronous = OFF",
    };
    QSqlQuery query(*m_db);
    for (const char *pragma : pragmas)
        query.exec(QString::fromLatin1(pragma));
    if (!query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS settings ("
                                   " id INTEGER PRIMARY KEY,"
                                   " name VARCHAR NOT NULL,"
                                   " value BLOB)")))
        qWarning() << "runtime db: cannot create the settings table:" << query.lastError().text();
}

void RuntimeSettingsDatabase::close()
{
    if (!m_db->isValid())
        return;
    const QString name = m_db->connectionName();
    m_db->close();
    *m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

QSqlDatabase RuntimeSettingsDatabase::database() const
{
    return *m_db;
}

bool RuntimeSettingsDatabase::isOpen() const
{
    return m_db->isOpen();
}

void RuntimeSettingsDatabase::setValue(const QString &name, const QVariant &value)
{
    if (!m_db->isOpen())
        return;
    // One transaction, so a process killed between the two statements
    // cannot lose the value.
    m_db->transaction();
    QSqlQuery remove(*m_db);
    remove.prepare(QStringLiteral("DELETE FROM settings"
                                  " WHERE name = :name"));
    remove.bindValue(QStringLiteral(":name"), name);
    if (!remove.exec()) {
        qWarning() << "runtime db: cannot replace" << name << ":" << remove.lastError().text();
        m_db->rollback();
        return;
    }
    remove.finish();

    QSqlQuery insert(*m_db);
    insert.prepare(QStringLiteral("INSERT INTO settings (name, value)"
                                  " VALUES (:name, :value)"));
    insert.bindValue(QStringLiteral(":name"), name);
    insert.bindValue(QStringLiteral(":value"), encodeCacheVariant(value, StoreSeed::RuntimeDb));
    if (!insert.exec() || !m_db->commit()) {
        qWarning() << "runtime db: cannot store" << name << ":" << insert.lastError().text();
        m_db->rollback();
    }
}

QVariant RuntimeSettingsDatabase::value(const QString &name) const
{
    if (!m_db->isOpen())
        return {};
    QSqlQuery query(*m_db);
    query.prepare(QStringLiteral("SELECT * FROM settings"
                                 " WHERE name = :name LIMIT 1"));
    query.bindValue(QStringLiteral(":name"), name);
    if (!query.exec() || !query.next())
        return {};
    return decodeCacheVariant(query.value(QStringLiteral("value")), StoreSeed::RuntimeDb);
}
