#include "tracking/screenshot.h"

#include <QDataStream>
#include <QTest>

class TestScreenshot : public QObject
{
    Q_OBJECT

private slots:
    void newRecord();
    void variantRoundTrip();
    void storedFormSurvivesSerialising();
    void missingKeys();
};

void TestScreenshot::newRecord()
{
    const Screenshot screenshot;
    QCOMPARE(screenshot.mimetype(), QStringLiteral("image/jpeg"));
    QCOMPARE(screenshot.idOwner(), -1);
    QCOMPARE(screenshot.isInstant(), false);
    QVERIFY(screenshot.screenshot().isEmpty());
    QVERIFY(!screenshot.dateTime().isValid());
    QVERIFY(screenshot.pixmap().isNull());
}

void TestScreenshot::variantRoundTrip()
{
    const QDateTime at(QDate(2024, 5, 7), QTime(14, 3, 9), Qt::UTC);
    Screenshot screenshot;
    screenshot.fromVariant(QVariantMap {{"dateTime", at},
                                        {"screenshot", QByteArray("\xff\xd8j")},
                                        {"mimetype", QStringLiteral("image/png")}});
    screenshot.setInstant(true);
    screenshot.setIdOwner(7);
    const QVariantMap map = screenshot.toVariant().toMap();
    QCOMPARE(map.keys(),
             (QStringList {"dateTime", "idOwner", "isInstant", "mimetype", "screenshot"}));

    Screenshot back;
    back.fromVariant(map);
    QCOMPARE(back.dateTime(), at);
    QCOMPARE(back.screenshot(), QByteArray("\xff\xd8j"));
    QCOMPARE(back.mimetype(), QStringLiteral("image/png"));
    QCOMPARE(back.isInstant(), true);
    QCOMPARE(back.idOwner(), 7);
    QVERIFY(back.pixmap().isNull());
}

void TestScreenshot::storedFormSurvivesSerialising()
{
    // The queue stores the form through QDataStream: the value types stay.
    Screenshot screenshot;
    screenshot.fromVariant(QVariantMap {{"mimetype", QStringLiteral("image/jpeg")},
                                        {"screenshot", QByteArray(300000, 'x')}});
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << screenshot.toVariant();
    }
    QDataStream in(bytes);
    QVariant read;
    in >> read;
    const QVariantMap map = read.toMap();
    QCOMPARE(map.value("screenshot").type(), QVariant::ByteArray);
    QCOMPARE(map.value("isInstant").type(), QVariant::Bool);
    QCOMPARE(map.value("idOwner").type(), QVariant::Int);
    QCOMPARE(map.value("dateTime").type(), QVariant::DateTime);
    QCOMPARE(map.value("screenshot").toByteArray().size(), 300000);
}

void TestScreenshot::missingKeys()
{
    Screenshot screenshot;
    screenshot.setInstant(true);
    screenshot.setIdOwner(9);
    screenshot.fromVariant(QVariantMap());
    QCOMPARE(screenshot.idOwner(), -1);
    QCOMPARE(screenshot.isInstant(), false);
    QCOMPARE(screenshot.mimetype(), QString()); // not "image/jpeg"
}

QTEST_MAIN(TestScreenshot)
#include "tst_screenshot.moc"
