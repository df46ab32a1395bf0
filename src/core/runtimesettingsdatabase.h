#pragma once

#include <QString>
#include <QVariant>

#include <memory>

class QSqlDatabase;

// The small SQLite store "runtime.db" of named values that pass from one
// process of the program to the next (the restart marker). Values are kept
// scrambled with the store's own seed.
//
// The connection never holds the file locked between statements: a
// restarted process or a second instance reads the marker while the old
// process may still have the database open.
class RuntimeSettingsDatabase
{
public:
    static constexpr const char *ConnectionName = "dbRuntimeConnection";
    // How long a statement waits for another process's write to finish.
    static constexpr int BusyTimeoutMs = 3000;

    RuntimeSettingsDatabase();
    ~RuntimeSettingsDatabase();
    RuntimeSettingsDatabase(const RuntimeSettingsDatabase &) = delete;
    RuntimeSettingsDatabase &operator=(const RuntimeSettingsDatabase &) = delete;

    // Opens (creating when needed) the file at path and its folder. True on
    // success; on failure every later read is invalid and writes do nothing.
    bool open(const QString &path);
    void close();
    bool isOpen() const;

    // Replaces the row of name with value.
    void setValue(const QString &name, const QVariant &value);
    // The stored value, or an invalid QVariant when there is none or it
    // cannot be read.
    QVariant value(const QString &name) const;

    // The connection, for inspection.
    QSqlDatabase database() const;

private:
    void configure();

    // Held apart so that the header does not bring Qt SQL to the hub's
    // users; never null.
    std::unique_ptr<QSqlDatabase> m_db;
};
