#pragma once

#include "privatebus.h"

#include <QByteArray>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// The built tavo run as a person runs it, for the process tests and the
// benchmarks: a profile of its own (HOME, XDG folders, TMPDIR, the runtime
// folder of its single-instance lock), a session bus of its own without a
// secret store (so no token another run left behind signs it in; the token
// then stays scrambled in the private settings file), and a config.ini in its
// data folder that names the service and the CA to trust.
//
// Driven through xdotool on the display of DISPLAY.
class TavoProcess
{
public:
    TavoProcess() = default;
    ~TavoProcess();
    TavoProcess(const TavoProcess &) = delete;
    TavoProcess &operator=(const TavoProcess &) = delete;

    // Starts program against the service at apiUrl; false with errorString()
    // when something could not be set up.
    bool start(const QString &program, const QString &apiUrl, const QString &socketUrl,
               const QString &caFile);
    QString errorString() const { return m_error; }
    // An environment variable for the program from its next start on.
    void setEnvironment(const QString &name, const QString &value);
    // Asks the profile's instance to quit ("--quit" to it: also one the
    // program started in its own place), kills the started program when it
    // does not go; also ends the private bus.
    void stop();
    // After stop(): the program again, in the same profile with the same
    // configuration, as a person starts it again.
    bool restart();

    QString dataFolder() const;
    QByteArray log() const;
    // The bounds of the waits here are for a busy machine, where a step of
    // the program under the sanitizers takes ten times as long as alone;
    // each wait ends as soon as what it waits for is there.
    bool waitForLog(const QByteArray &text, int timeoutMs = 60000) const;
    // Copies logs.txt to the test's artefacts.
    void keepLog(const QString &test) const;

    // The launcher's pid and the main process's (the launcher's child; 0
    // until it is there).
    qint64 launcherPid() const;
    qint64 mainPid(int timeoutMs = 10000) const;
    // Waits for the launcher to end by itself: true when it exited with 0.
    bool waitForExit(int timeoutMs = 60000);
    // The visible top-level window of the main process whose title starts
    // with "Tavo " (not the tray icon's, which may bear that name too);
    // empty after timeoutMs.
    QString mainWindow(int timeoutMs = 60000) const;
    // Gives window the keyboard focus (there is no window manager) and
    // waits until it has it.
    bool focus(const QString &window, int timeoutMs = 10000) const;
    // The visible top-level window of the main process whose title is
    // title; empty after timeoutMs (as long as the other waits: a window
    // such as the gallery takes seconds to build on a busy machine).
    QString visibleWindow(const QString &title, int timeoutMs = 60000) const;
    // The window's geometry on the root window.
    static QRect geometry(const QString &window);
    // Closes the window as a window manager's close button does
    // (WM_DELETE_WINDOW); false when the display cannot be opened.
    static bool closeWindow(const QString &window);

    // Signs in on the sign-in page: the e-mail field has the focus when the
    // page shows; Tab goes on to the password, Return signs in. With an
    // artefact folder the filled-in page is kept as "<test>/login-page-<function>.png".
    bool signIn(const QString &email, const QString &password, const QString &test = QString());

    // xdotool with its arguments: its standard output, ok when it ran and
    // exited with 0.
    static QByteArray xdotool(const QStringList &arguments, bool *ok = nullptr);
    // A left click at a point of the root window.
    static bool clickAt(const QPoint &point);

private:
    bool launch();

    std::unique_ptr<QTemporaryDir> m_profile;
    QProcessEnvironment m_env;
    QProcessEnvironment m_extraEnv;
    QString m_program;
    QProcess m_tavo;
    std::unique_ptr<PrivateBus> m_bus;
    QString m_error;
};
