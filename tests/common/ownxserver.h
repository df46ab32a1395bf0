#pragma once

#include <QProcess>
#include <QStringList>

// An X server of a test program's own (Xvfb), started by main() before the
// application, so that the test's own connection, xdotool and the programs
// it starts all use it; ended when the object goes.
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

private:
    QProcess m_server;
};
