// The frame size bar: typed sizes, the validator, the lock and what the
// bar leaves in the hub when it goes (offscreen).

#include "../widgets/paintfixtures.h"
#include "artefacts.h"

#include "capture_frame/inputframesizelocker.h"
#include "core/globals.h"
#include "core/screenhelpers.h"
#include "widgets/clickablelabel.h"
#include "widgets/lineeditwithfocusgrab.h"

#include <QSignalSpy>
#include <QValidator>
#include <QtTest>

using namespace PaintFixtures;

class TestInputFrameSizeLocker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registerFonts();
        useMetrics(15);
    }
    void init()
    {
        Globals::instance().setFrameSizeLocked(false);
        Globals::instance().setLockedFrameSize(QSize(0, 0));
    }

    void typing_data();
    void typing();
    void validator_data();
    void validator();
    void emptiedFieldGetsAValueBack();
    void lockLook();
    void destructorHandsStateToHub();
};

void TestInputFrameSizeLocker::typing_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("emitted");
    QTest::addColumn<QString>("shown");
    const int extent = usableDesktopGeometry().width();
    QTest::newRow("5 is still typing") << "5" << 0 << "5";
    QTest::newRow("50") << "50" << 1 << "50";
    QTest::newRow("9999 is cut to the desktop") << "9999" << 3 << QString::number(extent);
}

void TestInputFrameSizeLocker::typing()
{
    QFETCH(QString, keys);
    QFETCH(int, emitted);
    QFETCH(QString, shown);
    QWidget window;
    InputFrameSizeLocker bar(&window);
    bar.setEnteredSize(QSize(320, 240));
    QSignalSpy edited(&bar, &InputFrameSizeLocker::sizeEdited);
    QTest::mouseClick(bar.widthField(), Qt::LeftButton);
    QVERIFY(bar.widthField()->isEditing());
    QCOMPARE(bar.widthField()->text(), QString());
    QTest::keyClicks(bar.widthField(), keys);
    QCOMPARE(bar.widthField()->text(), shown);
    QCOMPARE(edited.count(), emitted);
    if (emitted)
        QCOMPARE(edited.last().first().toSize(), QSize(shown.toInt(), 240));
}

void TestInputFrameSizeLocker::validator_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");
    QTest::newRow("leading 0") << "05" << int(QValidator::Invalid);
    QTest::newRow("five digits") << "12345" << int(QValidator::Invalid);
    QTest::newRow("four digits") << "1234" << int(QValidator::Acceptable);
    QTest::newRow("one digit") << "7" << int(QValidator::Intermediate);
}

void TestInputFrameSizeLocker::validator()
{
    QFETCH(QString, text);
    QFETCH(int, state);
    InputFrameSizeLocker bar;
    int pos = 0;
    QCOMPARE(int(bar.widthField()->validator()->validate(text, pos)), state);
    QCOMPARE(int(bar.heightField()->validator()->validate(text, pos)), state);
}

void TestInputFrameSizeLocker::emptiedFieldGetsAValueBack()
{
    QWidget window;
    InputFrameSizeLocker bar(&window);
    bar.setEnteredSize(QSize(320, 240));
    QSignalSpy edited(&bar, &InputFrameSizeLocker::sizeEdited);
    QTest::mouseClick(bar.heightField(), Qt::LeftButton);
    QCOMPARE(bar.heightField()->text(), QString());
    // A press elsewhere ends the editing.
    bar.finishEditingOutside(QPoint(-50, -50));
    QVERIFY(!bar.heightField()->isEditing());
    QCOMPARE(bar.heightField()->text(), QStringLiteral("240"));
    QCOMPARE(edited.count(), 1);
    QCOMPARE(edited.first().first().toSize(), QSize(320, 240));
}

void TestInputFrameSizeLocker::lockLook()
{
    QWidget window;
    window.resize(200, 60);
    auto *bar = new InputFrameSizeLocker(&window);
    bar->setEnteredSize(QSize(300, 200));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto lockColour = [bar] {
        const QImage image = bar->grab().toImage();
        const QRect r = bar->lockButton()->geometry();
        return image.pixelColor(r.left() + 2, r.top() + r.height() / 2);
    };
    QCOMPARE(bar->lockButton()->text(), QString(QChar(0xE950)));
    QVERIFY(same(lockColour(), Qt::black, 10));
    QTest::mouseClick(bar->lockButton(), Qt::LeftButton);
    QVERIFY(bar->isLocked());
    QCOMPARE(bar->lockButton()->text(), QString(QChar(0xE951)));
    QVERIFY(same(lockColour(), Qt::red, 10));
    QVERIFY(Globals::instance().isFrameSizeLocked());
    QCOMPARE(Globals::instance().lockedFrameSize(), QSize(300, 200));
    QVERIFY(bar->grab().save(artefactPath("tst_inputframesizelocker", "locked.png")));
    QTest::mouseClick(bar->lockButton(), Qt::LeftButton);
    QCOMPARE(bar->lockButton()->text(), QString(QChar(0xE950)));
    QVERIFY(same(lockColour(), Qt::black, 10));
    QVERIFY(!Globals::instance().isFrameSizeLocked());
}

void TestInputFrameSizeLocker::destructorHandsStateToHub()
{
    Globals &hub = Globals::instance();
    {
        InputFrameSizeLocker bar;
        bar.setEnteredSize(QSize(300, 200));
        bar.setLocked(true);
        bar.setEnteredSize(QSize(310, 210));
    }
    QVERIFY(hub.isFrameSizeLocked());
    QCOMPARE(hub.lockedFrameSize(), QSize(310, 210));
    {
        // Opens locked; a restored picture suspends the lock.
        InputFrameSizeLocker bar;
        QVERIFY(bar.isLocked());
        QCOMPARE(bar.enteredSize(), QSize(310, 210));
        bar.releaseLockAndSetSize(QSize(640, 480));
        QVERIFY(!hub.isFrameSizeLocked());
        QCOMPARE(bar.enteredSize(), QSize(640, 480));
        bar.releaseLockAndSetSize(QSize(800, 480));
    }
    QVERIFY(hub.isFrameSizeLocked());
    QCOMPARE(hub.lockedFrameSize(), QSize(310, 210));
}

QTEST_MAIN(TestInputFrameSizeLocker)
#include "tst_inputframesizelocker.moc"
