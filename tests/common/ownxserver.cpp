#include "ownxserver.h"

#include <QStandardPaths>

OwnXServer::~OwnXServer()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    if (!m_server.waitForFinished(5000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

bool OwnXServer::start(const QStringList &arguments, const char *marker)
{
    if (!launch(arguments))
        return false;
    qputenv("DISPLAY", m_display);
    qputenv(marker, m_display);
    return true;
}

bool OwnXServer::launch(const QStringList &arguments)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        return false;
    // The server writes its display number to the descriptor named here
    // once it accepts connections. It does not reset when its last client
    // leaves: a client connecting right then would find no server.
    m_server.start(xvfb,
                   QStringList {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                QStringLiteral("-noreset")}
                       + arguments);
    if (!m_server.waitForStarted() || !m_server.waitForReadyRead(10000))
        return false;
    m_display = ':' + m_server.readLine().trimmed();
    return true;
}
