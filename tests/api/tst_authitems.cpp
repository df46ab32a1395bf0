#include "api/authitems.h"

#include <QJsonDocument>
#include <QTest>
#include <QVariantMap>

class TestAuthItems : public QObject
{
    Q_OBJECT

private slots:
    void fromJson_data();
    void fromJson();
    void variantForm();
};

void TestAuthItems::fromJson_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("owner");
    QTest::addColumn<bool>("coder");
    QTest::newRow("both") << QByteArray(R"({"owner": true, "coder": true})") << true << true;
    QTest::newRow("owner only") << QByteArray(R"({"owner": true, "coder": false})") << true
                                << false;
    QTest::newRow("text true") << QByteArray(R"({"owner": "true", "coder": 1})") << false << false;
    QTest::newRow("missing") << QByteArray("{}") << false << false;
}

void TestAuthItems::fromJson()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, owner);
    QFETCH(bool, coder);
    AuthItems items;
    items.fromJson(QJsonDocument::fromJson(R"({"owner": true, "coder": true})").object());
    items.fromJson(QJsonDocument::fromJson(json).object()); // resets first
    QCOMPARE(items.isOwner(), owner);
    QCOMPARE(items.isCoder(), coder);
}

void TestAuthItems::variantForm()
{
    AuthItems items;
    items.fromJson(QJsonDocument::fromJson(R"({"owner": false, "coder": true})").object());
    const QVariant form = items.toVariantMap();
    QCOMPARE(form.toMap(), (QVariantMap {{"isOwner", false}, {"isCoder", true}}));

    AuthItems copy;
    copy.fromVariantMap(form);
    QVERIFY(!copy.isOwner());
    QVERIFY(copy.isCoder());
    copy.fromVariantMap(QVariant()); // invalid: unchanged
    QVERIFY(copy.isCoder());
    copy.fromVariantMap(QVariantMap()); // keys missing: both false
    QVERIFY(!copy.isCoder());
}

QTEST_APPLESS_MAIN(TestAuthItems)
#include "tst_authitems.moc"
