#pragma once

#include <QProcess>
#include <QStringList>

// An X server of a test program's own (Xvfb), started by main() before the
// application, so that the test's own connection, xdotool and the programs
// it starts all use it; ended when the object goes. It stays as it is when
// its last client leaves (no reset), so a client may connect at any time.
class OwnXServer
{
public:
    OwnXServer() = default;
    ~OwnXServer();
    OwnXServer(const OwnXServer &) = delete;
    OwnXServer &operator=(const OwnXServer &) = delete;

    // Starts Xvfb with arguments (screens, extensions) and, once it is up,
    // sets DISPLAY and the variable named marker to its display, so that
    // the test can tell that it got its server. False when it did not start.
    bool start(const QStringList &arguments, const char *marker);
    // Starts it like start() and leaves this process's environment alone:
    // for programs the test starts with display() in theirs.
    bool launch(const QStringList &arguments);
    // ":N", once it is up.
    QByteArray display() const { return m_display; }

private:
    QProcess m_server;
    QByteArray m_display;
};
