#include "accesstokenstore.h"

#include "api/accesstokenwriter.h"
#include "api/secretstore.h"
#include "core/globals.h"
#include "core/globals_tables.h"
#include "core/scrambler.h"

#include <QDebug>
#include <QSettings>

namespace {

const QString kSettingsKey = QStringLiteral("Authentication/access_token");
const QString kSecretKey = QStringLiteral("access_token");
// Set once the secret store has said that it holds no token.
const QString kNoSecretKey = QStringLiteral("Authentication/no_secret_token");

void noteFallback()
{
    if (Globals::instance().tables().tokenFallbackNoted.exchange(true))
        return;
    qWarning("No secret store answered: keeping the access token scrambled in the settings file");
}

QString tokenText(const QByteArray &stored)
{
    const QByteArray bytes = decodeToken(stored);
    return QString::fromUtf8(bytes.constData()); // up to the first zero byte
}

// The writes below run on the writer's thread, one after the other.
void storeToken(const QByteArray &stored)
{
    QSettings settings;
    // Forgotten first: a save that goes wrong halfway leaves the store to be
    // asked again, never a token that a load would not look for.
    settings.setValue(kNoSecretKey, false);
    settings.sync();
    if (SecretStore::write(kSecretKey, stored) == SecretStore::Status::Ok) {
        settings.remove(kSettingsKey); // no copy outside the secret store
        return;
    }
    noteFallback();
    settings.setValue(kSettingsKey, stored);
}

void forgetToken()
{
    const SecretStore::Status removed = SecretStore::remove(kSecretKey);
    QSettings settings;
    settings.remove(kSettingsKey);
    if (removed == SecretStore::Status::Ok || removed == SecretStore::Status::NotFound)
        settings.setValue(kNoSecretKey, true);
}

} // namespace

QByteArray scrambleToken(const QByteArray &bytes)
{
    return scrambleBytes(bytes, StoreSeed::TokenStore);
}

QByteArray encodeToken(const QByteArray &bytes)
{
    return scrambleToken(bytes).toBase64();
}

QByteArray decodeToken(const QByteArray &base64)
{
    return scrambleToken(QByteArray::fromBase64(base64));
}

void saveAccessToken(const QString &token)
{
    const QByteArray stored = encodeToken(token.toUtf8());
    AccessTokenWriter::shared().run([stored] { storeToken(stored); });
}

void setAccessToken(QString &held, const QString &token)
{
    held = token;
    saveAccessToken(token);
}

void readAccessToken(QString &token)
{
    // What was handed over for writing is what a read finds.
    finishAccessTokenWrites();
    QSettings settings;
    QByteArray stored = settings.value(kSettingsKey).toByteArray();
    if (stored.isEmpty() && settings.value(kNoSecretKey).toBool()) {
        token.clear();
        return;
    }
    const SecretStore::Result secret = SecretStore::read(kSecretKey);
    if (secret.status == SecretStore::Status::Ok) {
        token = tokenText(secret.data);
        return;
    }
    stored = settings.value(kSettingsKey).toByteArray();
    if (secret.status == SecretStore::Status::Unavailable) {
        noteFallback();
    } else if (stored.isEmpty()) {
        settings.setValue(kNoSecretKey, true);
    } else {
        // Saved while no secret store answered: it moves there now.
        settings.setValue(kNoSecretKey, false);
        settings.sync();
        if (SecretStore::write(kSecretKey, stored) == SecretStore::Status::Ok)
            settings.remove(kSettingsKey);
    }
    token = tokenText(stored);
}

QString loadAccessToken()
{
    QString token;
    readAccessToken(token);
    return token;
}

void removeAccessToken()
{
    AccessTokenWriter::shared().run(forgetToken);
}

void finishAccessTokenWrites()
{
    AccessTokenWriter::shared().flush();
}

void noteNoStoredToken()
{
    QSettings store;
    noteNoStoredToken(store);
}

void noteNoStoredToken(QSettings &store)
{
    store.setValue(kNoSecretKey, true);
}
