#include "accesstokenwriter.h"

#include "core/globals.h"
#include "core/globals_tables.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

AccessTokenWriter::AccessTokenWriter() = default;

AccessTokenWriter &AccessTokenWriter::shared()
{
    AccessTokenWriter &writer = Globals::instance().tables().tokenWriter;
    if (!writer.m_stopsWithApplication && QCoreApplication::instance()) {
        writer.m_stopsWithApplication = true;
        qAddPostRoutine([] { shared().stop(); });
    }
    return writer;
}

AccessTokenWriter::~AccessTokenWriter()
{
    stop();
}

void AccessTokenWriter::start()
{
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("AccessToken"));
    m_context = std::make_unique<QObject>();
    m_context->moveToThread(m_thread.get());
    m_thread->start();
}

void AccessTokenWriter::run(std::function<void()> write)
{
    {
        QMutexLocker lock(&m_mutex);
        // The secret store answers through an event loop: without an
        // application object there is none to run on the thread either.
        if (!m_stopped && QCoreApplication::instance()) {
            if (!m_thread)
                start();
            m_writes.push_back(std::move(write));
            ++m_waiting;
            QMetaObject::invokeMethod(
                m_context.get(), [this] { drain(); }, Qt::QueuedConnection);
            return;
        }
    }
    write();
}

void AccessTokenWriter::runAndWait(const std::function<void()> &work)
{
    if (m_thread && QThread::currentThread() == m_thread.get()) {
        work();
        return;
    }
    run(work);
    flush();
}

void AccessTokenWriter::drain()
{
    if (m_draining)
        return;
    m_draining = true;
    QMutexLocker lock(&m_mutex);
    while (!m_writes.empty()) {
        const std::function<void()> write = std::move(m_writes.front());
        m_writes.pop_front();
        lock.unlock();
        write();
        lock.relock();
        if (--m_waiting == 0)
            m_idle.wakeAll();
    }
    m_draining = false;
}

void AccessTokenWriter::flush()
{
    QMutexLocker lock(&m_mutex);
    while (m_waiting > 0)
        m_idle.wait(&m_mutex);
}

void AccessTokenWriter::stop()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stopped = true;
    }
    flush();
    if (!m_thread)
        return;
    m_thread->quit();
    m_thread->wait();
    m_context.reset();
    m_thread.reset();
}
