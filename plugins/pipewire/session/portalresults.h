#pragma once

#include "streaminfo.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// Readers of the results that the desktop portal's Responses carry. Each
// checks the D-Bus types before reading: a malformed value gives no result
// (and a log line) instead of a half-read one.
class PortalResults
{
public:
    // "session_handle" of a CreateSession Response; empty when missing or not
    // a string or object path.
    static QString sessionHandle(const QVariantMap &results);

    // "streams" of a Start Response: one entry per distinct screen rectangle,
    // ordered by left edge. Nothing when "streams" or a stream's "position" or
    // "size" is missing or mistyped, or a size is empty.
    static std::optional<QList<StreamInfo>> streams(const QVariantMap &results);

    // "restore_token" of a Start Response: empty when missing, nothing when it
    // is not text.
    static std::optional<QString> restoreToken(const QVariantMap &results);
};
