#pragma once

#include <QByteArray>
#include <QString>

// The access token across program runs. It is kept in the desktop's secret
// store; only where no secret store answers it goes, scrambled and base64
// encoded, to the settings value "Authentication/access_token" (logged once
// per process). Nothing of the token is ever logged.

void saveAccessToken(const QString &token);
// Replaces held (the token Options keeps) with token and saves it.
void setAccessToken(QString &held, const QString &token);
// The stored token; empty when there is none.
QString loadAccessToken();
void readAccessToken(QString &token);
void removeAccessToken();

// XOR with the token store's key stream; applying it twice restores bytes.
QByteArray scrambleToken(const QByteArray &bytes);
// Base64 of the scrambled bytes, and back.
QByteArray encodeToken(const QByteArray &bytes);
QByteArray decodeToken(const QByteArray &base64);
