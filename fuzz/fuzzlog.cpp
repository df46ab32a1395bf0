#include "fuzzlog.h"

#include <QString>

#include <cerrno>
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

void fail(const char *why, const QString &detail)
{
    if (detail.isEmpty())
        fprintf(stderr, "%s: %s\n", program_invocation_short_name, why);
    else
        fprintf(stderr, "%s: %s: %s\n", program_invocation_short_name, why, qPrintable(detail));
    abort();
}

} // namespace FuzzLog
