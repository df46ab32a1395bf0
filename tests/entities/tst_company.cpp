#include "entities/company.h"

#include <QJsonDocument>
#include <QTest>
#include <QVariantMap>

#include <memory>

class TestCompany : public QObject
{
    Q_OBJECT

private slots:
    void screensQuality_data();
    void screensQuality();
    void fromJson();
    void cachedFormRoundTrip();
    void clearKeepsNameAndTracking();
    void fromVariantDefaults();
};

void TestCompany::screensQuality_data()
{
    QTest::addColumn<QByteArray>("value"); // JSON text of "screens_quality"; empty: missing
    QTest::addColumn<int>("height");
    QTest::newRow("fullhd") << QByteArray(R"("fullhd")") << 1080;
    QTest::newRow("hd") << QByteArray(R"("hd")") << 720;
    QTest::newRow("sd") << QByteArray(R"("sd")") << 480;
    QTest::newRow("FullHD") << QByteArray(R"("FullHD")") << 720;
    QTest::newRow("other text") << QByteArray(R"("4k")") << 720;
    QTest::newRow("900") << QByteArray("900") << 900;
    QTest::newRow("900.5") << QByteArray("900.5") << 720;
    QTest::newRow("true") << QByteArray("true") << 720;
    QTest::newRow("null") << QByteArray("null") << 720;
    QTest::newRow("missing") << QByteArray() << 720;
}

void TestCompany::screensQuality()
{
    QFETCH(QByteArray, value);
    QFETCH(int, height);
    const QByteArray json
        = value.isEmpty() ? QByteArray("{}") : "{\"screens_quality\": " + value + "}";
    Company company;
    company.fromJson(QJsonDocument::fromJson(json).object());
    QCOMPARE(company.screensQuality(), height);
}

void TestCompany::fromJson()
{
    Company company;
    QCOMPARE(company.id(), -1);
    company.fromJson(QJsonDocument::fromJson(R"({"id": 11, "id_user": 101, "uid": "acme",
        "name": "Acme", "timezone": "Europe/Berlin", "timezone_offset": 60,
        "screens_interval": 300, "screens_quality": "sd", "is_my": true})")
                         .object());
    QCOMPARE(company.id(), 11);
    QCOMPARE(company.idUser(), 101);
    QCOMPARE(company.uid(), QStringLiteral("acme"));
    QCOMPARE(company.name(), QStringLiteral("Acme"));
    QCOMPARE(company.timezone(), QStringLiteral("Europe/Berlin"));
    QCOMPARE(company.timezoneOffset(), 60);
    QCOMPARE(company.screensInterval(), 300);
    QCOMPARE(company.screensQuality(), 480);
    QVERIFY(company.isMy());

    // Missing or ill-typed values take the defaults: no interval means no
    // timer screenshots.
    Company sparse;
    sparse.fromJson(
        QJsonDocument::fromJson(R"({"id": "11", "is_my": 1, "timezone_offset": 1.5})").object());
    QCOMPARE(sparse.id(), -1);
    QCOMPARE(sparse.screensInterval(), 0);
    QCOMPARE(sparse.timezoneOffset(), 0);
    QVERIFY(!sparse.isMy());
}

void TestCompany::cachedFormRoundTrip()
{
    Company company;
    company.fromJson(QJsonDocument::fromJson(R"({"id": 3, "id_user": 4, "uid": "u", "name": "N",
        "timezone": "T", "timezone_offset": -180, "screens_interval": 600,
        "screens_quality": "fullhd", "is_my": true})")
                         .object());
    const QVariantMap form = company.toVariant().toMap();
    QCOMPARE(form.keys(),
             (QStringList {"id", "idUser", "is_my", "name", "screens_interval", "screens_quality",
                           "timezone", "timezone_offset", "uid"}));
    QCOMPARE(form.value("screens_quality"), QVariant(1080));
    Company copy;
    copy.fromVariant(form);
    QCOMPARE(copy.toVariant().toMap(), form);
}

void TestCompany::clearKeepsNameAndTracking()
{
    Company company;
    company.fromJson(QJsonDocument::fromJson(R"({"id": 3, "id_user": 4, "uid": "u", "name": "N",
        "timezone_offset": 30, "screens_interval": 600, "screens_quality": 900, "is_my": true})")
                         .object());
    company.clear();
    QCOMPARE(company.id(), -1);
    QCOMPARE(company.idUser(), -1);
    QCOMPARE(company.uid(), QString());
    QVERIFY(!company.isMy());
    QCOMPARE(company.name(), QStringLiteral("N"));
    QCOMPARE(company.timezoneOffset(), 30);
    QCOMPARE(company.screensInterval(), 600);
    QCOMPARE(company.screensQuality(), 900);
}

void TestCompany::fromVariantDefaults()
{
    Company company;
    company.fromVariant(QVariant()); // invalid: nothing changes
    QCOMPARE(company.id(), -1);
    company.fromVariant(QVariantMap {{"name", "only a name"}});
    QCOMPARE(company.id(), 0);
    QCOMPARE(company.idUser(), 0);
    QCOMPARE(company.screensQuality(), 0);
    QCOMPARE(company.name(), QStringLiteral("only a name"));
    std::unique_ptr<EntityBase> made(newCompany(nullptr));
    QVERIFY(qobject_cast<Company *>(made.get()));
    QCOMPARE(made->id(), -1);
}

QTEST_APPLESS_MAIN(TestCompany)
#include "tst_company.moc"
