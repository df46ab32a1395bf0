#include "serviceconstants.h"

#include "core/globals.h"
#include "core/globals_tables.h"

#include <QDebug>
#include <QHostAddress>
#include <QUrl>

namespace Service {
namespace {

QString &apiUrl()
{
    return Globals::instance().tables().serviceAddresses.api;
}

QString &socketUrl()
{
    return Globals::instance().tables().serviceAddresses.socket;
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool replace(QString &target, const QString &url, const char *what)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty() || !isSecureServiceUrl(parsed)) {
        qWarning().noquote() << "Ignoring the" << what << "url" << parsed.toDisplayString()
                             << "(only https, or http to this computer): keeping" << target;
        return false;
    }
    target = url;
    return true;
}

} // namespace

QString apiBaseUrl()
{
    return apiUrl();
}

QString socketBaseUrl()
{
    return socketUrl();
}

QString webBaseUrl()
{
    return QStringLiteral("https://tavo.app");
}

bool isSecureServiceUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("wss"))
        return true;
    const bool plain = scheme == QLatin1String("http") || scheme == QLatin1String("ws");
    return plain && isLoopbackHost(url.host());
}

bool setApiBaseUrl(const QString &url)
{
    return replace(apiUrl(), url, "API");
}

bool setSocketBaseUrl(const QString &url)
{
    return replace(socketUrl(), url, "socket");
}

} // namespace Service
