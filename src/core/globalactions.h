#pragma once

#include <QString>

class QAction;

// The program's shared menu actions: the entries of the tray menu and of the
// window menus. The texts of four of them carry the current global hot key.
// Owns its actions. GUI thread only.
class GlobalActions
{
public:
    GlobalActions();
    ~GlobalActions();
    GlobalActions(const GlobalActions &) = delete;
    GlobalActions &operator=(const GlobalActions &) = delete;

    QAction *showMainWindowAction() const { return m_showMainWindow; }
    QAction *showSettingsAction() const { return m_showSettings; }
    QAction *startStopAction() const { return m_startStop; }
    QAction *screenshotAction() const { return m_screenshot; }
    QAction *captureVideoAction() const { return m_captureVideo; }
    QAction *saveLastRecordingAction() const { return m_saveLastRecording; }
    QAction *continuousRecordingAction() const { return m_continuousRecording; }
    QAction *quitAction() const { return m_quit; }
    QAction *logoutAction() const { return m_logout; }
    QAction *separatorAction() const { return m_separator; }

    // Each sets its action's text to its template with the hot key's text.
    void setStartStopShortcutText(const QString &text);
    void setScreenshotShortcutText(const QString &text);
    void setCaptureVideoShortcutText(const QString &text);
    void setShowMainWindowShortcutText(const QString &text);

private:
    QAction *m_showMainWindow;
    QAction *m_showSettings;
    QAction *m_startStop;
    QAction *m_screenshot;
    QAction *m_captureVideo;
    QAction *m_saveLastRecording;
    QAction *m_continuousRecording;
    QAction *m_quit;
    QAction *m_logout;
    QAction *m_separator;
};
