#pragma once

#include <QObject>
#include <QRect>
#include <QSize>

class QMainWindow;
class QScreen;
class QWidget;

// The main window's places and states: the remembered normal geometry and
// where it fits on the screens present, the stored window settings, the
// fixed sign-in size and the main form's size, the state kept while hidden
// to the tray, and the raise and show-in-front sequences. Logs the screens
// and their changes.
class WindowGeometry : public QObject
{
    Q_OBJECT

public:
    explicit WindowGeometry(QMainWindow *window);

    // The screen at the rectangle's centre, else at one of its corners, else
    // the primary screen.
    QScreen *screenForRect(const QRect &rect) const;
    // The rectangle moved into, and clipped to, the available area of
    // screenForRect().
    QRect fitRectToScreen(const QRect &rect) const;
    // The main window's minimum size, centred on the primary screen's
    // available area when rect is null, else at rect's top-left corner.
    QRect defaultGeometry(const QRect &rect) const;

    QRect remembered() const { return m_remembered; }
    void save();
    void restore();

    // Reads the stored geometry (fitted to the screens, title bar included)
    // and the balloon flag, applies the geometry and logs the screens.
    void readSettings();
    void writeSettings() const;

    // The tray balloon is shown once: true the first time only.
    bool takeMinimizedNotification();

    // The fixed sign-in size, centred on the remembered geometry's screen.
    void sizeForSignIn();
    // The main form's size, the form's minimum lowered on a short screen.
    void sizeForMainForm(QWidget *form);
    // The status line below the page stack (0 while hidden): with the main
    // form in view the window's minimum grows by it, and the window with it,
    // kept on its screen, so that the line does not cover the form's bottom.
    void setStatusLineHeight(int height);
    bool isSignInSized() const { return m_signInSized; }

    // Remembers the state and hides the window.
    void hideRemembering();
    // Back at the remembered geometry in the state it had, active, in front.
    void raise();
    // In front without a state change when shown; false when hidden in a
    // state that the full raise() should handle.
    bool bringToFront();
    // Whether a hidden window in this state is raised by the show hot key.
    bool wantsRaiseWhenHidden() const;
    void toggleMaximized();

signals:
    void virtualScreenGeometryChanged();

private:
    void logScreens();
    void watchScreen(int index, QScreen *screen);
    // Switches the minimise and maximise buttons on or off.
    void setSizeButtons(bool on);
    // The main form's minimum and the status line's height, as the window's.
    void applyMainFormMinimum();

    QMainWindow *m_window;
    QRect m_remembered;
    bool m_showMinimizedNotification = true;
    Qt::WindowStates m_stateBeforeHide;
    bool m_signInSized = false;
    // Set by sizeForMainForm, empty while another size is in force.
    QSize m_formMinimum;
    int m_statusLineHeight = 0;
};
