#include "entities/imagedownloader.h"
#include "entities/user.h"
#include "fakeservice.h"
#include "widgets/uimetrics.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QVariantMap>

namespace {

QJsonObject json(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

QPixmap filled(const QColor &color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return pixmap;
}

int pixelsOf(const QPixmap &pixmap, const QColor &color)
{
    const QImage image = pixmap.toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y).rgb() == color.rgb() && qAlpha(image.pixel(x, y)) == 255;
    return n;
}

const QColor kTimer(0x58, 0x9A, 0xE8);
const QColor kOnline(0x23, 0x8E, 0x24);

} // namespace

class TestUser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void jsonQuirks_data();
    void jsonQuirks();
    void updatedOnlyOnceLoaded();
    void cachedFormRoundTrip();
    void restoredAvatar();
    void clearAndCompanyData();
    void settings();
    void avatarPainting_data();
    void avatarPainting();

private:
    FakeService m_service;
};

void TestUser::initTestCase()
{
    baseFontPixelSize = 15; // as start-up does before any painting
    buildUiMetrics(100);
    QVERIFY2(m_service.open(), qPrintable(m_service.errorString()));
}

void TestUser::jsonQuirks_data()
{
    QTest::addColumn<QByteArray>("object");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("online true") << QByteArray(R"({"is_online": true})") << "isOnline"
                                 << QVariant(false);
    QTest::newRow("online 1") << QByteArray(R"({"is_online": 1})") << "isOnline" << QVariant(true);
    QTest::newRow("online '1'") << QByteArray(R"({"is_online": "1"})") << "isOnline"
                                << QVariant(false);
    QTest::newRow("timer 1") << QByteArray(R"({"is_timer_online": 1})") << "isTimerWorking"
                             << QVariant(true);
    QTest::newRow("timer 2") << QByteArray(R"({"is_timer_online": 2})") << "isTimerWorking"
                             << QVariant(false);
    QTest::newRow("activity as UTC")
        << QByteArray(R"({"dta_activity": "2024-03-05 14:07:09"})") << "dtaActivity"
        << QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC));
    QTest::newRow("activity unreadable") << QByteArray(R"({"dta_activity": "05.03.2024"})")
                                         << "dtaActivity" << QVariant(QDateTime());
    QTest::newRow("id missing") << QByteArray("{}") << "id" << QVariant(-1);
    QTest::newRow("id as text") << QByteArray(R"({"id": "7"})") << "id" << QVariant(-1);
    QTest::newRow("owner") << QByteArray(R"({"role": "owner"})") << "isOwner" << QVariant(true);
    QTest::newRow("Owner") << QByteArray(R"({"role": "Owner"})") << "isOwner" << QVariant(false);
}

void TestUser::jsonQuirks()
{
    QFETCH(QByteArray, object);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    User user;
    user.fromJson(json(object));
    QVariant actual;
    if (field == "isOnline")
        actual = user.isOnline();
    else if (field == "isTimerWorking")
        actual = user.isTimerWorking();
    else if (field == "dtaActivity")
        actual = user.dtaActivity();
    else if (field == "id")
        actual = user.id();
    else
        actual = user.isOwner();
    QCOMPARE(actual, value);
    if (field == "dtaActivity" && value.toDateTime().isValid())
        QCOMPARE(user.dtaActivity().timeSpec(), Qt::UTC);
}

void TestUser::updatedOnlyOnceLoaded()
{
    User user;
    QSignalSpy updated(&user, &User::updated);
    user.fromJson(json(R"({"id": 5, "name": "Ada", "avatar_url": ""})"));
    QCOMPARE(updated.count(), 0); // a fresh user says nothing
    user.fromJson(json(R"({"id": 5, "name": "Ada", "avatar_url": ""})"));
    QCOMPARE(updated.count(), 1);

    // A downloaded avatar arrives later, with one signal.
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    filled(Qt::magenta).toImage().save(&png, "PNG");
    const QString path = "/img/ada.png";
    QVERIFY(
        m_service.script(QJsonObject {{"path", path},
                                      {"bodyBase64", QString::fromLatin1(png.data().toBase64())},
                                      {"delayMs", 100}}));
    QJsonObject withAvatar = json(R"({"id": 5, "name": "Ada"})");
    withAvatar.insert("avatar_url", m_service.baseUrl() + path);
    user.fromJson(withAvatar);
    QCOMPARE(updated.count(), 1);
    QTRY_COMPARE(updated.count(), 2);
    QCOMPARE(user.avatarPixmap().toImage().pixelColor(1, 1), QColor(Qt::magenta));
}

void TestUser::cachedFormRoundTrip()
{
    User user;
    user.fromJson(json(R"({"id": 9, "id_company": 11, "id_issue_working": 301,
        "timezone_offset": 60, "issue_working": 1, "is_online": 1, "is_timer_online": 1,
        "role": "member", "name": "Bob", "avatar_url": "", "email": "bob@example.test",
        "email_signature": "-- Bob", "settings_md5": "abc",
        "dta_activity": "2024-03-05 14:07:09", "dta_timer_activity": "2024-03-05 15:00:00"})"));
    UserSettings settings;
    settings.fromJson(
        json(R"({"is_show_hidden_chats": true, "lang": "de-DE", "mute_until_period": 30})"));
    user.setUserSettings(settings);
    AuthItems roles;
    roles.fromJson(json(R"({"owner": true})"));
    user.setAuthItems(roles);

    const QVariantMap form = user.toVariant().toMap();
    QCOMPARE(form.size(), 18);
    QVERIFY(form.contains("avatarPixamp"));
    QVERIFY(form.value("userSettings").toMap().value("isShowHiddenCharts").toBool());
    QCOMPARE(form.value("authItems").toMap().value("isOwner"), QVariant(true));

    User copy;
    copy.fromVariant(form);
    QCOMPARE(copy.toVariant().toMap(), form);
    QCOMPARE(copy.userSettings().lang(), QStringLiteral("de-DE"));
    QVERIFY(copy.authItems().isOwner());
    QCOMPARE(copy.dtaTimerActivity(), QDateTime(QDate(2024, 3, 5), QTime(15, 0), Qt::UTC));

    User sparse;
    sparse.fromVariant(QVariantMap {{"name", "no id"}});
    QCOMPARE(sparse.id(), 0); // not -1
    sparse.fromVariant(QVariant()); // invalid: nothing changes
    QCOMPARE(sparse.name(), QStringLiteral("no id"));
}

void TestUser::restoredAvatar()
{
    // A cached avatar goes into the picture table and is announced once.
    const QString url = m_service.baseUrl() + "/img/restored.png";
    User user;
    QSignalSpy updated(&user, &User::updated);
    user.fromVariant(
        QVariantMap {{"id", 3}, {"avatarUrl", url}, {"avatarPixamp", filled(Qt::red)}});
    QCOMPARE(updated.count(), 1);
    QPixmap cached;
    QVERIFY(ImageDownloader::findPixmap(url, cached));
    QCOMPARE(cached.toImage().pixelColor(0, 0), QColor(Qt::red));

    // Without a cached picture nothing is said until it arrives (or fails).
    User other;
    QSignalSpy otherUpdated(&other, &User::updated);
    other.fromVariant(
        QVariantMap {{"id", 4}, {"avatarUrl", m_service.baseUrl() + "/img/none.png"}});
    QCOMPARE(otherUpdated.count(), 0);
}

void TestUser::clearAndCompanyData()
{
    User user;
    user.fromJson(json(R"({"id": 9, "id_company": 11, "role": "owner", "name": "Bob",
        "email": "b@x", "is_online": 1, "is_timer_online": 1, "id_issue_working": 5})"));
    user.setCompanyUid("acme");
    user.resetCompanyData();
    QCOMPARE(user.id(), 9);
    QCOMPARE(user.name(), QStringLiteral("Bob"));
    QVERIFY(user.isOnline());
    QCOMPARE(user.idCompany(), -1);
    QCOMPARE(user.role(), QString());
    QCOMPARE(user.email(), QString());
    QVERIFY(!user.isTimerWorking());
    QCOMPARE(user.idIssueWorking(), -1);
    user.clear();
    QCOMPARE(user.id(), -1);
    QCOMPARE(user.name(), QString());
    QVERIFY(!user.isOnline());
    QCOMPARE(user.companyUid(), QStringLiteral("acme")); // not the user's to forget
}

void TestUser::settings()
{
    UserSettings settings;
    QCOMPARE(settings.lang(), QStringLiteral("en-US"));
    settings.fromJson(
        json(R"({"lang": 5, "submit_key": "ctrl+enter", "hide_inactive_users": true})"));
    QCOMPARE(settings.lang(), QStringLiteral("en-US")); // missing or not text
    QCOMPARE(settings.submitKey(), QStringLiteral("ctrl+enter"));
    QVERIFY(settings.isHideInactiveUsers());
    const QVariantMap form = settings.toVariant().toMap();
    QCOMPARE(form.size(), 11);
    UserSettings copy;
    copy.fromVariant(form);
    QCOMPARE(copy.toVariant().toMap(), form);
    QVariantMap withoutLang = form;
    withoutLang.remove("lang");
    copy.fromVariant(withoutLang);
    QCOMPARE(copy.lang(), QString());
}

void TestUser::avatarPainting_data()
{
    QTest::addColumn<bool>("picture");
    QTest::addColumn<bool>("online");
    QTest::addColumn<bool>("timer");
    QTest::addColumn<QColor>("dot"); // invalid: no dot
    QTest::newRow("initials, offline") << false << false << false << QColor();
    QTest::newRow("initials, online") << false << true << false << kOnline;
    QTest::newRow("picture, timer and online") << true << true << true << kTimer;
    QTest::newRow("picture, timer") << true << false << true << kTimer;
}

void TestUser::avatarPainting()
{
    QFETCH(bool, picture);
    QFETCH(bool, online);
    QFETCH(bool, timer);
    QFETCH(QColor, dot);
    const QString url = QStringLiteral("cached://avatar-%1").arg(QTest::currentDataTag());
    if (picture)
        ImageDownloader::insertPixmap(url, filled(Qt::yellow));
    User user;
    QVariantMap form {{"id", 1}, {"name", "Ada Lovelace"}};
    if (picture)
        form.insert("avatarUrl", url);
    user.fromVariant(form);
    user.setIsOnline(online);
    user.setIsTimerWorking(timer);
    const QSize size(48, 48);

    const QPixmap plain = user.avatar(size);
    QCOMPARE(plain.size(), size);
    QVERIFY(qAlpha(plain.toImage().pixel(0, 0)) == 0); // a circle: corners stay clear
    if (picture) {
        QVERIFY(pixelsOf(plain, Qt::yellow) > 0);
        QCOMPARE(pixelsOf(plain, QColor(0xB2, 0x22, 0x22)), 0);
    } else {
        QVERIFY(pixelsOf(plain, QColor(0xB2, 0x22, 0x22)) > 0);
        QVERIFY(pixelsOf(plain, Qt::white) > 0); // the initials
    }

    const QPixmap withStatus = user.avatarWithStatus(size);
    QCOMPARE(pixelsOf(withStatus, kTimer) > 0, dot == kTimer);
    QCOMPARE(pixelsOf(withStatus, kOnline) > 0, dot == kOnline);
    if (!dot.isValid())
        QCOMPARE(withStatus.toImage(), plain.toImage());
}

QTEST_MAIN(TestUser)
#include "tst_user.moc"
