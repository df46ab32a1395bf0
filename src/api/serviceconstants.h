#pragma once

#include <QString>

class QUrl;

// Addresses and formats of the Tavo service shared by every call.
namespace Service {

// Date-times of the service, read as UTC.
inline const QString DateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// Time stamps in the names of uploaded files.
inline const QString FileTimeStampFormat = QStringLiteral("yyyy_MM_dd-HH_mm_ss");
// The locale the service speaks.
inline const QString LocaleName = QStringLiteral("en-US");

// The service addresses of a run: the built-in ones until config.ini
// replaces them. The hub holds the process's (Globals::serviceAddresses).
struct Addresses
{
    QString api = QStringLiteral("https://api.tavo.app/v2");
    QString socket = QStringLiteral("https://rt.tavo.app");
};

// The REST endpoint (interface version 2), without a trailing slash.
QString apiBaseUrl();
// The realtime server.
QString socketBaseUrl();
// The service's web site (sign-up page and the like).
QString webBaseUrl();

// Replace the built-in addresses (config.ini). The token travels with every
// call, so only https is accepted, or http to a loopback host; any other
// address is refused with a warning and the current one stays.
bool setApiBaseUrl(const QString &url);
bool setSocketBaseUrl(const QString &url);

// Whether url is https (or wss), or http (or ws) to a loopback host.
bool isSecureServiceUrl(const QUrl &url);

} // namespace Service
