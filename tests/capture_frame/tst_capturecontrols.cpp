// The capture window's corner controls on a plain host: where the corner
// widget and the cursor widget go, which controls show in which state, and
// that a click on STOP stops only while recording.
#include "../widgets/paintfixtures.h"

#include "capture_frame/capturecontrols.h"
#include "capture_frame/videorecindicatorlabel.h"
#include "widgets/styledwidget.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class TestCaptureControls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PaintFixtures::useMetrics(15); }
    void placed_data();
    void placed();
    void shownByState_data();
    void shownByState();
    void stopOnlyWhileRecording();
};

void TestCaptureControls::placed_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("corner");
    QTest::addColumn<bool>("cursorWidgetRight");
    QTest::newRow("top left") << 0 << "tl" << false;
    QTest::newRow("top right") << 1 << "tr" << false;
    QTest::newRow("bottom left: the cursor widget moves right") << 2 << "bl" << true;
    QTest::newRow("bottom right") << 3 << "br" << false;
}

void TestCaptureControls::placed()
{
    QFETCH(int, position);
    QFETCH(QString, corner);
    QFETCH(bool, cursorWidgetRight);
    QWidget host;
    host.resize(800, 600);
    CaptureControls controls(&host, [] { return false; });
    const QRect w(10, 20, 700, 500);
    const QRect av(0, 0, 780, 560);
    controls.place(position, w, av, false);
    const QRect c = controls.widget()->geometry();
    QCOMPARE(c.size(), controls.widget()->sizeHint());
    const QPoint expected = corner == "tl" ? w.topLeft()
        : corner == "tr"                   ? w.topRight()
        : corner == "bl"                   ? w.bottomLeft()
                                           : w.bottomRight();
    const QPoint actual = corner == "tl" ? c.topLeft()
        : corner == "tr"                 ? c.topRight()
        : corner == "bl"                 ? c.bottomLeft()
                                         : c.bottomRight();
    QCOMPARE(actual, expected);
    const QRect k = controls.cancelWidget()->geometry();
    QCOMPARE(cursorWidgetRight ? k.bottomRight() : k.bottomLeft(),
             cursorWidgetRight ? av.bottomRight() : av.bottomLeft());
}

void TestCaptureControls::shownByState_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("cursorWidget");
    using Shown = CaptureControls::Shown;
    QTest::newRow("recording") << int(Shown::Recording) << true << false << true;
    QTest::newRow("video region") << int(Shown::Video) << false << true << false;
    QTest::newRow("screenshot, choosing")
        << int(Shown::ScreenshotSelecting) << false << false << true;
    QTest::newRow("screenshot, chosen") << int(Shown::Screenshot) << false << false << false;
}

void TestCaptureControls::shownByState()
{
    QFETCH(int, state);
    QFETCH(bool, stop);
    QFETCH(bool, cancel);
    QFETCH(bool, cursorWidget);
    QWidget host;
    host.resize(800, 600);
    CaptureControls controls(&host, [] { return false; });
    // The cursor widget keeps what it had where the state does not decide.
    controls.cancelWidget()->setVisible(state == int(CaptureControls::Shown::Recording));
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    controls.showFor(CaptureControls::Shown(state));
    QCOMPARE(controls.stopButton()->isVisible(), stop);
    QCOMPARE(controls.recIndicator()->isVisible(), stop);
    QCOMPARE(controls.cancelButton()->isVisible(), cancel);
    QCOMPARE(controls.cancelWidget()->isVisible(), cursorWidget);
}

void TestCaptureControls::stopOnlyWhileRecording()
{
    QWidget host;
    host.resize(800, 600);
    bool recording = false;
    CaptureControls controls(&host, [&recording] { return recording; });
    controls.place(1, host.rect(), host.rect(), true);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QSignalSpy stops(&controls, &CaptureControls::stopPressed);
    QSignalSpy cancels(&controls, &CaptureControls::cancelClicked);

    controls.showFor(CaptureControls::Shown::Video);
    QTest::mouseClick(controls.cancelButton(), Qt::LeftButton);
    QCOMPARE(cancels.count(), 1);
    QCOMPARE(stops.count(), 0);

    recording = true;
    controls.showFor(CaptureControls::Shown::Recording);
    QTest::mouseClick(controls.stopButton(), Qt::LeftButton);
    QCOMPARE(stops.count(), 1);
    QTest::mouseClick(controls.stopButton(), Qt::RightButton);
    QCOMPARE(stops.count(), 1);

    recording = false;
    QTest::mouseClick(controls.stopButton(), Qt::LeftButton);
    QCOMPARE(stops.count(), 1);
    QCOMPARE(cancels.count(), 1);
}

QTEST_MAIN(TestCaptureControls)
#include "tst_capturecontrols.moc"
