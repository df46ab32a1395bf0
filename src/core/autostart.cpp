#include "autostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

// One argument of an Exec line as the Desktop Entry specification wants it:
// in double quotes with ", `, $ and \ escaped, "%" doubled (it starts field
// codes), then written as a string value (backslashes and control
// characters escaped once more).
QString Autostart::execArgument(const QString &argument)
{
    QString quoted;
    quoted.reserve(argument.size() + 2);
    quoted += QLatin1Char('"');
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$')
            || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        else if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');

    QString value;
    value.reserve(quoted.size());
    for (const QChar c : qAsConst(quoted)) {
        if (c == QLatin1Char('\\'))
            value += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QLatin1String("\\n");
        else if (c == QLatin1Char('\t'))
            value += QLatin1String("\\t");
        else if (c == QLatin1Char('\r'))
            value += QLatin1String("\\r");
        else
            value += c;
    }
    return value;
}

Autostart::Autostart(QObject *parent)
    : QObject(parent)
{ }

QString Autostart::folder()
{
    return QDir::homePath() + QStringLiteral("/.config/autostart/");
}

QString Autostart::appName() const
{
    const QString name = QCoreApplication::applicationName();
    if (!name.isEmpty())
        return name;
    return QFileInfo(QCoreApplication::applicationFilePath()).baseName();
}

QString Autostart::entryPath() const
{
    return folder() + appName() + QStringLiteral("_app.desktop");
}

QString Autostart::legacyEntryPath() const
{
    return folder() + appName() + QStringLiteral(".desktop");
}

QString Autostart::command() const
{
    return execArgument(QCoreApplication::applicationFilePath()) + QStringLiteral(" --autostart");
}

void Autostart::setEnabled(bool enabled)
{
    const QString entry = entryPath();
    QFile::remove(entry);
    QFile::remove(legacyEntryPath());
    if (!enabled)
        return;

    QDir().mkpath(folder());
    QFile file(entry);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate))
        return;
    QTextStream out(&file);
    out.setCodec("UTF-8");
    out << "[Desktop Entry]\n"
        << "Exec=" << command() << '\n'
        << "Type=Application\n";
}
