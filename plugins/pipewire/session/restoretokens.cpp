#include "restoretokens.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex tokensLock;
QHash<qint64, QString> tokens;
} // namespace

QString RestoreTokens::lookup(qint64 screenCount)
{
    QMutexLocker locker(&tokensLock);
    return tokens.value(screenCount);
}

void RestoreTokens::store(qint64 screenCount, const QString &token)
{
    QMutexLocker locker(&tokensLock);
    tokens.insert(screenCount, token);
}

void RestoreTokens::clear()
{
    QMutexLocker locker(&tokensLock);
    tokens.clear();
}
