#pragma once

#include <QObject>
#include <QString>

// Writes or removes the desktop entry that starts the program with the
// user's desktop session ("~/.config/autostart/<name>_app.desktop"). Made
// for a single call and destroyed afterwards.
class Autostart : public QObject
{
    Q_OBJECT

public:
    explicit Autostart(QObject *parent = nullptr);

    // Removes the entry and the older "<name>.desktop", then writes the entry
    // anew when enabled. Failures leave things as they are.
    void setEnabled(bool enabled);

    // The Exec command: the quoted program path and " --autostart".
    QString command() const;
    // The application name, or the program file's base name without one.
    QString appName() const;

    // argument as one quoted argument of an Exec line.
    static QString execArgument(const QString &argument);

    static QString folder();
    QString entryPath() const;
    QString legacyEntryPath() const;
};
