#include "api/accesstokenstore.h"
#include "api/secretstore.h"
#include "logcapture.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

// Built twice: with the secret store of the test bus, and (with
// TAVO_NO_SECRET_STORE) with no bus at all, where the token goes to the
// settings file scrambled.
class TestAccessTokenStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void roundTrip_data();
    void roundTrip();
    void remove();
    void encoding();
    void damagedValueGivesGarbledToken();
    void fallbackValueMovesIntoTheSecretStore();
    void knownEmptyStoreIsNotAskedAgain();

private:
    static QByteArray settingsValue()
    {
        return QSettings().value("Authentication/access_token").toByteArray();
    }
    bool m_secretStore = true;
};

void TestAccessTokenStore::initTestCase()
{
    QCoreApplication::setOrganizationName("Vantoral");
    QCoreApplication::setApplicationName(QCoreApplication::applicationName() + "-test");
#ifdef TAVO_NO_SECRET_STORE
    m_secretStore = false;
#endif
    const bool answered = SecretStore::write("probe", "x") == SecretStore::Status::Ok;
    QCOMPARE(answered, m_secretStore);
}

void TestAccessTokenStore::init()
{
    removeAccessToken();
    finishAccessTokenWrites(); // before a test reaches into the stores itself
}

void TestAccessTokenStore::roundTrip_data()
{
    QTest::addColumn<QString>("token");
    QTest::newRow("abc") << "abc";
    QTest::newRow("long") << QString(300, QLatin1Char('t'));
    QTest::newRow("non-ASCII") << QString::fromUtf8("t\xc3\xb6ken-\xe2\x82\xac");
    QTest::newRow("empty") << "";
}

void TestAccessTokenStore::roundTrip()
{
    QFETCH(QString, token);
    LogCapture log;
    QString held = QStringLiteral("old");
    setAccessToken(held, token);
    QCOMPARE(held, token);
    QCOMPARE(loadAccessToken(), token);
    QString read = QStringLiteral("something");
    readAccessToken(read);
    QCOMPARE(read, token);
    // Outside the secret store only where there is none, and never in clear.
    const QByteArray stored = settingsValue();
    QCOMPARE(stored.isEmpty(), m_secretStore || token.isEmpty());
    if (!token.isEmpty())
        QVERIFY(!stored.contains(token.toUtf8()));
    for (const QString &line : log.lines())
        QVERIFY(token.isEmpty() || !line.contains(token));
}

void TestAccessTokenStore::remove()
{
    saveAccessToken("abc");
    removeAccessToken();
    QCOMPARE(loadAccessToken(), QString());
    QVERIFY(!QSettings().contains("Authentication/access_token"));
}

void TestAccessTokenStore::encoding()
{
    // The stored text: base64 of 4 x ceil(n / 3) characters, the same for
    // every save of one token, and the token again when decoded.
    QCOMPARE(encodeToken("abc").size(), 4);
    QCOMPARE(encodeToken("abcd").size(), 8);
    QCOMPARE(encodeToken("abc"), encodeToken("abc"));
    QVERIFY(encodeToken("abc") != QByteArray("abc").toBase64());
    QCOMPARE(decodeToken(encodeToken("secret-token")), QByteArray("secret-token"));
    QCOMPARE(scrambleToken(scrambleToken("xyz")), QByteArray("xyz"));
    QCOMPARE(encodeToken(""), QByteArray());
}

void TestAccessTokenStore::damagedValueGivesGarbledToken()
{
    if (m_secretStore)
        QSKIP("the settings value is read only where no secret store answers");
    QSettings().setValue("Authentication/access_token", QByteArray("!!not*base64??"));
    const QString token = loadAccessToken(); // no error, just another text
    QVERIFY(token != QLatin1String("!!not*base64??"));
}

void TestAccessTokenStore::fallbackValueMovesIntoTheSecretStore()
{
    if (!m_secretStore)
        QSKIP("needs a secret store");
    // Saved by a run that had no secret store.
    QSettings().setValue("Authentication/access_token", encodeToken("from-settings"));
    QCOMPARE(loadAccessToken(), QStringLiteral("from-settings"));
    QVERIFY(settingsValue().isEmpty());
    QCOMPARE(loadAccessToken(), QStringLiteral("from-settings"));
}

// A store that has said it holds no token is not asked again until a save:
// shown by a token put into the store behind the token store's back, which
// only a load that asks finds.
void TestAccessTokenStore::knownEmptyStoreIsNotAskedAgain()
{
    const auto putBehind = [] {
        return SecretStore::write("access_token", encodeToken("behind")) == SecretStore::Status::Ok;
    };
    if (!m_secretStore) {
        // Nothing answered, so nothing is known: every load asks.
        QVERIFY(!QSettings().value("Authentication/no_secret_token").toBool());
        saveAccessToken("kept");
        QCOMPARE(loadAccessToken(), QStringLiteral("kept"));
        return;
    }
    // After a removal (init) and after a load that found nothing.
    QVERIFY(putBehind());
    QCOMPARE(loadAccessToken(), QString());
    QSettings().clear(); // as the uninstall leaves it: nothing known
    QVERIFY(SecretStore::remove("access_token") == SecretStore::Status::Ok);
    QCOMPARE(loadAccessToken(), QString());
    QVERIFY(putBehind());
    QCOMPARE(loadAccessToken(), QString());
    // A save forgets it; so does a settings file without the mark.
    saveAccessToken("saved");
    QCOMPARE(loadAccessToken(), QStringLiteral("saved"));
    QVERIFY(putBehind());
    QCOMPARE(loadAccessToken(), QStringLiteral("behind"));
    removeAccessToken();
    finishAccessTokenWrites();
    QSettings().clear();
    QVERIFY(putBehind());
    QCOMPARE(loadAccessToken(), QStringLiteral("behind"));
    // A start with a new settings file: nothing was kept for it.
    QSettings().clear();
    noteNoStoredToken();
    QCOMPARE(loadAccessToken(), QString());
    // A save leaves a settings file behind, even where it holds nothing else.
    {
        QSettings settings;
        settings.clear();
        settings.sync();
        QFile::remove(settings.fileName());
    }
    saveAccessToken("saved");
    finishAccessTokenWrites();
    QVERIFY(QFileInfo::exists(QSettings().fileName()));
    // A token kept in the settings file is read whatever the mark says.
    removeAccessToken();
    finishAccessTokenWrites();
    QSettings().setValue("Authentication/access_token", encodeToken("from-settings"));
    QCOMPARE(loadAccessToken(), QStringLiteral("from-settings"));
    QVERIFY(settingsValue().isEmpty());
    QCOMPARE(loadAccessToken(), QStringLiteral("from-settings")); // now in the store
}

int main(int argc, char **argv)
{
#ifdef TAVO_NO_SECRET_STORE
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
#endif
    QCoreApplication app(argc, argv);
    TestAccessTokenStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_accesstokenstore.moc"
