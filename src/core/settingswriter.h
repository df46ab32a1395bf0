#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <QVariant>
#include <QVector>
#include <QWaitCondition>

#include <memory>

class QSettings;
class QThread;

// Writes to the program's settings file (the default QSettings) without
// making the caller wait for the disk: QSettings syncs every change with a
// locked, fsynced rewrite of the file, milliseconds each. Changes are handed
// to a thread of the writer's own, which applies them in the order given and
// syncs; what was handed over in the meantime goes with the next sync.
//
// value() sees every change given here at once, written or not; once it is
// written, value() reads the file again, so that a write through another
// QSettings object shows. Keys only: a removed key does not remove the keys
// below it. Other QSettings objects of the process see a change once it is
// applied (at the latest after flush()). A sync that fails is logged; Qt
// keeps its changes in memory (the writer's own QSettings object holds the
// file's state) and writes them with the next sync. Changes and stop() come
// from one thread.
class SettingsWriter
{
public:
    SettingsWriter();
    // The process's writer, kept by the hub. It stops with the application
    // object (see stop()).
    static SettingsWriter &shared();
    // Stops the thread (see stop()).
    ~SettingsWriter();
    Q_DISABLE_COPY(SettingsWriter)

    struct Change
    {
        QString key;
        QVariant value;
        bool removed = false;
    };
    // Changes that go into the file together.
    struct Values
    {
        QVector<Change> changes;
        void put(const QString &key, const QVariant &value) { changes.append({key, value, false}); }
        void drop(const QString &key) { changes.append({key, QVariant(), true}); }
    };

    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);
    void write(const Values &values);
    // The value last given for key here and not written yet, else what the
    // file holds. From the thread that makes the changes.
    QVariant value(const QString &key, const QVariant &fallback = QVariant()) const;
    bool contains(const QString &key) const;

    // Returns once every change handed over so far is in the file (or its
    // sync failed and was logged).
    void flush();
    // Flushes and ends the thread; later changes are written at once, on the
    // caller's thread, through a QSettings object made here: Qt's own state
    // may be gone by then (the settings' last save in the hub's destructor).
    // Run before the application object goes: no thread of the writer
    // outlives it.
    void stop();

private:
    struct Given
    {
        Change change;
        quint64 number = 0;
    };
    void hand(const QVector<Change> &changes);
    QSettings &own() const;
    void run();
    static void store(QSettings &file, const QVector<Given> &changes);

    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    QWaitCondition m_done;
    // The last change of each key not yet written: what value() answers
    // first.
    QHash<QString, Given> m_given;
    QVector<Given> m_pending;
    quint64 m_numbered = 0;
    bool m_writing = false;
    bool m_stopping = false;
    bool m_stopped = false;
    bool m_stopsWithApplication = false;
    std::unique_ptr<QThread> m_thread;
    // The caller's own object, made with the first change or read: it reads,
    // keeps what a failed sync did not write, and writes once the thread has
    // ended.
    mutable std::unique_ptr<QSettings> m_own;
};
