#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class SingleInstance;

// Whether the main window starts hidden: by rule ("start-hidden", or
// "autostart" with both "launchOnStartup" and "launchToTray"), or once
// because "forceHiddenStart" was stored before an update.
struct HiddenStart
{
    bool byRule = false;
    bool forced = false;
    // Whether the hub's start-hidden flag must be set (the switch was not
    // given but the start is hidden all the same).
    bool setFlag = false;
};
HiddenStart decideHiddenStart(bool startHiddenSwitch, bool autostartSwitch, bool launchOnStartup,
                              bool launchToTray, bool forceHiddenStart);

// "QT_FONT_DPI" for an interface scale in percent.
QByteArray fontDpiForScale(int scalePercent);
// The application font's pixel size for an interface scale (0: not in the
// scale table, the family's default size stays).
int fontPixelSizeForScale(int scalePercent);

// The message a second instance sends for the given switches.
QByteArray instanceMessage(bool quit, bool uninstall);

// Removes the application data folder, switches autostart off, removes the
// stored access token and clears the settings. Refuses any folder that is
// not the application's own.
bool removeUserData(const QString &appDataFolder);

// main() of the main-process role. fontsWanted runs before the first font is
// registered.
int runMainProcess(int argc, char *argv[], std::function<void()> fontsWanted = {});
