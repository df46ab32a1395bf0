#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class MainForm;
class MinimalBarWindow;
class QStackedWidget;
class QVersionNumber;
class SettingsForm;
class UpdateController;

// The main window's settings page: one page per sign-in, in the window's
// page stack, shown in place of the main form's lists and deleted at
// sign-out. The page follows the update checks and shows or hides the mini
// timer window as its floating-timer switch says; the window connects the
// page's other requests to itself. GUI thread only.
class SettingsPageHost : public QObject
{
    Q_OBJECT

public:
    struct Window
    {
        // The page's parent; whatever the page sends it is cut at sign-out.
        QWidget *window;
        QStackedWidget *stack;
        MinimalBarWindow *miniTimer;
        // The main form of the current sign-in; null while signed out.
        std::function<MainForm *()> form;
    };

    SettingsPageHost(Window window, UpdateController *updates);

    // The page of the current sign-in; null while there is none.
    SettingsForm *page() const { return m_page; }

    // Makes the page, told of the version on offer (null: none); null
    // when a page exists already.
    SettingsForm *create(const QVersionNumber &offered);
    void destroy();
    // Reloads the page's hot-key rows when there is a page.
    void restoreHotkeys();
    // The avatar's click: the page shows in place of the lists, or, when
    // it shows, it is left.
    void toggle();
    // The lists show again.
    void close();

private:
    void onFloatingPanelToggled(bool on);

    Window m_window;
    UpdateController *m_updates;
    QPointer<SettingsForm> m_page;
};
