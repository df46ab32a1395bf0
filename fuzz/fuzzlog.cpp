#include "fuzzlog.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

namespace {

void dropMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtFatalMsg)
        return;
    fprintf(stderr, "fatal: %s\n", qPrintable(message));
    abort();
}

} // namespace

namespace FuzzLog {

void silence()
{
    qInstallMessageHandler(dropMessage);
}

} // namespace FuzzLog
