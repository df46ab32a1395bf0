#include "core/settingswriter.h"

#include "core/globals.h"
#include "core/globals_tables.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutexLocker>
#include <QSettings>
#include <QThread>

SettingsWriter::SettingsWriter() = default;

SettingsWriter &SettingsWriter::shared()
{
    SettingsWriter &writer = Globals::instance().tables().settingsWriter;
    if (!writer.m_stopsWithApplication && QCoreApplication::instance()) {
        writer.m_stopsWithApplication = true;
        qAddPostRoutine([] { shared().stop(); });
    }
    return writer;
}

SettingsWriter::~SettingsWriter()
{
    stop();
}

void SettingsWriter::setValue(const QString &key, const QVariant &value)
{
    hand({{key, value, false}});
}

void SettingsWriter::remove(const QString &key)
{
    hand({{key, QVariant(), true}});
}

void SettingsWriter::write(const Values &values)
{
    hand(values.changes);
}

QVariant SettingsWriter::value(const QString &key, const QVariant &fallback) const
{
    {
        QMutexLocker lock(&m_mutex);
        const auto given = m_given.constFind(key);
        if (given != m_given.constEnd())
            return given->change.removed ? fallback : given->change.value;
    }
    return own().value(key, fallback);
}

bool SettingsWriter::contains(const QString &key) const
{
    {
        QMutexLocker lock(&m_mutex);
        const auto given = m_given.constFind(key);
        if (given != m_given.constEnd())
            return !given->change.removed;
    }
    return own().contains(key);
}

QSettings &SettingsWriter::own() const
{
    if (!m_own)
        m_own = std::make_unique<QSettings>();
    return *m_own;
}

void SettingsWriter::hand(const QVector<Change> &changes)
{
    // Holds the file's state in this process, so that a failed sync loses
    // nothing.
    own();
    QMutexLocker lock(&m_mutex);
    QVector<Given> numbered;
    numbered.reserve(changes.size());
    for (const Change &change : changes)
        numbered.append({change, ++m_numbered});
    if (m_stopped) {
        lock.unlock();
        store(own(), numbered);
        return;
    }
    for (const Given &given : qAsConst(numbered))
        m_given.insert(given.change.key, given);
    m_pending += numbered;
    if (!m_thread) {
        m_thread.reset(QThread::create([this] { run(); }));
        m_thread->setObjectName(QStringLiteral("settings writer"));
        m_thread->start();
    }
    m_wake.wakeOne();
}

void SettingsWriter::flush()
{
    QMutexLocker lock(&m_mutex);
    while (m_thread && (!m_pending.isEmpty() || m_writing))
        m_done.wait(&m_mutex);
}

void SettingsWriter::stop()
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_stopped)
            return;
        m_stopping = true;
        m_wake.wakeOne();
    }
    // The thread writes what is pending before it ends.
    if (m_thread)
        m_thread->wait();
    QMutexLocker lock(&m_mutex);
    m_stopped = true;
    m_thread.reset();
    lock.unlock();
    // Made while Qt's state lives, for the writes that follow.
    if (QCoreApplication::instance())
        own();
}

void SettingsWriter::run()
{
    QMutexLocker lock(&m_mutex);
    for (;;) {
        while (m_pending.isEmpty() && !m_stopping)
            m_wake.wait(&m_mutex);
        if (m_pending.isEmpty())
            break;
        QVector<Given> batch;
        batch.swap(m_pending);
        m_writing = true;
        lock.unlock();
        {
            QSettings file;
            store(file, batch);
        }
        lock.relock();
        // Applied: the file's state answers for these keys again, unless a
        // later change of the key waits.
        for (const Given &done : qAsConst(batch)) {
            const auto given = m_given.constFind(done.change.key);
            if (given != m_given.constEnd() && given->number == done.number)
                m_given.erase(given);
        }
        m_writing = false;
        m_done.wakeAll();
    }
    m_done.wakeAll();
}

void SettingsWriter::store(QSettings &file, const QVector<Given> &changes)
{
    for (const Given &given : changes) {
        const Change &change = given.change;
        if (change.removed)
            file.remove(change.key);
        else
            file.setValue(change.key, change.value);
    }
    file.sync();
    if (file.status() != QSettings::NoError)
        qWarning().noquote() << "Settings: cannot write" << file.fileName()
                             << "; the changes stay in memory for the next write";
}
