#pragma once

#include <QObject>
#include <QVersionNumber>

#include <functional>

class ClickableLabel;
class QTimer;
class QWidget;
class UpdateController;

// When a found update installs: the periodic check, the new-version notice
// in the window's status line, the unattended update while nobody looks
// (window hidden, no timer running, no earlier failure) and the hide hook.
// Also shows the change log over a darkened screen.
class UpdateFlow : public QObject
{
    Q_OBJECT

public:
    struct Window
    {
        QWidget *window = nullptr;
        // The status line and its clickable notice.
        QWidget *statusLine = nullptr;
        ClickableLabel *notice = nullptr;
        std::function<bool()> timerRunning;
        // The status line's height once it shows, 0 once it is hidden.
        std::function<void(int)> statusLineHeight;
    };

    UpdateFlow(Window window, UpdateController *controller);

    bool isUpdateAvailable() const { return m_updateAvailable; }
    QVersionNumber offeredVersion() const { return m_offeredVersion; }
    QTimer *checkTimer() const { return m_checkTimer; }

    void checkUpdate();
    void onUpdateFound(const QVersionNumber &version);
    void onUpdateNotFound();
    bool canAutoUpdate() const;
    void beginUpdate();
    bool startUpdate();
    // A waiting update installs once nobody looks.
    void updateOnHide();
    // From the window's destructor on, hiding starts no update.
    void close() { m_closing = true; }
    // The change log, centred on the area, over it darkened.
    void showChangelog(const QRect &area);

signals:
    // A found version, for the settings page.
    void versionFound(const QVersionNumber &version);

private:
    void showNotice();
    void setNoticeText(const QString &text);

    Window m_window;
    UpdateController *m_controller;
    QTimer *m_checkTimer = nullptr;
    bool m_updateAvailable = false;
    bool m_closing = false;
    QVersionNumber m_offeredVersion;
};
