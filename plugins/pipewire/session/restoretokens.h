#pragma once

#include <QString>

// The restore tokens that screenshot sessions were granted, one per number of
// screens. A token lets a later session of this process skip the portal's
// dialog, so it is kept in memory only: never stored, never logged.
class RestoreTokens
{
public:
    // The token last granted for that many screens; empty when none.
    static QString lookup(qint64 screenCount);
    // Replaces the token for that many screens (an empty token included).
    static void store(qint64 screenCount, const QString &token);
    static void clear();
};
