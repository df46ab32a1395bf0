// The maintenance tool's answers that the update check reads: its version
// (which picks the query argument) and its list of offered updates (which
// gives the version the window and the settings page show as "New version
// %1").
// - the query argument is one of the tool's two fixed arguments: nothing
//   of the answer reaches the command line;
// - an offered version is read only from a line that names the program,
//   and its text holds digits and dots only, so a notice built from it
//   carries no markup.
//
// Input: the tool's output, as bytes (the first zero byte ends it, as the
// controller reads it).

#include "fuzzapp.h"
#include "fuzzlog.h"

#include "settings/updatecontroller.h"

#include <QRegularExpression>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using FuzzLog::fail;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzApp::startApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    const QString output = QString::fromUtf8(bytes);

    const QString argument = UpdateController::queryArgument(output);
    if (argument != QLatin1String("ch") && argument != QLatin1String("--checkupdates"))
        fail("query argument from the answer", argument);

    const QVersionNumber offered = UpdateController::offeredVersion(output);
    if (offered.isNull())
        return 0;
    static const QRegularExpression digits(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
    if (!digits.match(offered.toString()).hasMatch())
        fail("version text", offered.toString());
    bool named = false;
    for (const QString &line : output.split(QLatin1Char('\n')))
        named = named
            || (line.contains(QLatin1String("Tavo"))
                && line.contains(QLatin1String("version=\""), Qt::CaseInsensitive));
    if (!named)
        fail("version from a line that names no program", output);
    return 0;
}
