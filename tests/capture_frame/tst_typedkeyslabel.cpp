// The typed keys of a recording on their own: the box sits with its bottom
// edge centred on the point given, and goes 2 s after the last key.
#include "../widgets/manualclock.h"
#include "../widgets/paintfixtures.h"

#include "capture_frame/typedkeyslabel.h"

#include <QLabel>
#include <QPointer>
#include <QTest>

class TestTypedKeysLabel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PaintFixtures::useMetrics(15); }
    void showsAboveThePointForTwoSeconds();
    void goesWithItsOwner();
};

void TestTypedKeysLabel::showsAboveThePointForTwoSeconds()
{
    ManualClock clock;
    TypedKeysLabel keys;
    keys.setClock(&clock);
    QLabel *label = keys.label();
    QVERIFY(!label->isVisible());
    const QPoint bottomCentre(400, 500);
    keys.show(QStringLiteral("CTRL+K"), bottomCentre, 1.0);
    QVERIFY(label->isVisible());
    QVERIFY(label->isWindow());
    QVERIFY(label->testAttribute(Qt::WA_TransparentForMouseEvents));
    const QRect g = label->geometry();
    QVERIFY2(qAbs(g.center().x() - bottomCentre.x()) <= 1, qPrintable(QString::number(g.x())));
    QCOMPARE(g.bottom(), bottomCentre.y());
    // Double-size text: the box is higher than a line of the label's font.
    QVERIFY(g.height() > 2 * label->fontMetrics().height());
    QVERIFY(!label->pixmap(Qt::ReturnByValue).isNull());

    clock.advance(1500);
    keys.show(QStringLiteral("A"), bottomCentre, 1.0);
    clock.advance(TypedKeysLabel::ShowMs - 1);
    QVERIFY(label->isVisible()); // counted from the last key
    clock.advance(1);
    QVERIFY(!label->isVisible());
    QVERIFY(label->pixmap(Qt::ReturnByValue).isNull());
}

void TestTypedKeysLabel::goesWithItsOwner()
{
    auto *owner = new QObject;
    auto *keys = new TypedKeysLabel(owner);
    QPointer<QLabel> label = keys->label();
    delete owner;
    QTRY_VERIFY(label.isNull());
}

QTEST_MAIN(TestTypedKeysLabel)
#include "tst_typedkeyslabel.moc"
