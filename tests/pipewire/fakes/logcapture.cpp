#include "logcapture.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex captureLock;
QStringList captured;
QtMessageHandler previous = nullptr;

void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker locker(&captureLock);
        captured.append(message);
    }
    if (previous)
        previous(type, context, message);
}
} // namespace

LogCapture::LogCapture()
{
    QMutexLocker locker(&captureLock);
    captured.clear();
    previous = qInstallMessageHandler(collect);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previous);
    QMutexLocker locker(&captureLock);
    previous = nullptr;
}

QStringList LogCapture::messages() const
{
    QMutexLocker locker(&captureLock);
    return captured;
}

bool LogCapture::contains(const QString &text) const
{
    const QStringList all = messages();
    for (const QString &message : all) {
        if (message.contains(text))
            return true;
    }
    return false;
}
