#pragma once

#include <QByteArray>
#include <QString>

class QSettings;

// The access token across program runs. It is kept in the desktop's secret
// store; only where no secret store answers it goes, scrambled and base64
// encoded, to the settings value "Authentication/access_token" (logged once
// per process). Nothing of the token is ever logged.
//
// Once the secret store has said that it holds no token (a read that found
// none, or a removal), the settings value "Authentication/no_secret_token"
// remembers it, and a load with no token in the settings file does not ask
// the store again: a signed-out start then makes no bus call. A save forgets
// it before it writes; it also leaves a settings file behind, so that a
// start that finds none (noteNoStoredToken) is a start of a new profile.
//
// Saves and removals are handed to the token's writer (AccessTokenWriter)
// and return at once; a load waits for those handed over before it, and so
// does finishAccessTokenWrites(), for a caller that goes on with the
// settings file or the secret store itself.

void saveAccessToken(const QString &token);
// Replaces held (the token Options keeps) with token and saves it.
void setAccessToken(QString &held, const QString &token);
// The stored token; empty when there is none.
QString loadAccessToken();
void readAccessToken(QString &token);
void removeAccessToken();
void finishAccessTokenWrites();
// For a settings file that did not exist before this start: no token was
// kept for it anywhere, and the first load need not ask the secret store.
// Written through store (with what else it holds) when given.
void noteNoStoredToken();
void noteNoStoredToken(QSettings &store);

// XOR with the token store's key stream; applying it twice restores bytes.
QByteArray scrambleToken(const QByteArray &bytes);
// Base64 of the scrambled bytes, and back.
QByteArray encodeToken(const QByteArray &bytes);
QByteArray decodeToken(const QByteArray &base64);
