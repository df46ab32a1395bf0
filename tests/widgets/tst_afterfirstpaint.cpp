#include "widgets/afterfirstpaint.h"

#include <QPaintEvent>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {

// A window that counts its paints.
class Window : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

} // namespace

class TestAfterFirstPaint : public QObject
{
    Q_OBJECT

private slots:
    void runsOnceAfterThePaint_data();
    void runsOnceAfterThePaint();
    void notForADeletedWindow();
};

void TestAfterFirstPaint::runsOnceAfterThePaint_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("exposedFirst"); // the window is on screen before the call
    QTest::newRow("shown after the call") << true << false;
    QTest::newRow("already on screen") << true << true;
    QTest::newRow("never shown") << false << false;
}

// The function never runs inside run() itself, runs exactly once, and for a
// shown window only once the window has painted.
void TestAfterFirstPaint::runsOnceAfterThePaint()
{
    QFETCH(bool, shown);
    QFETCH(bool, exposedFirst);
    Window window;
    window.resize(200, 120);
    if (exposedFirst) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    int calls = 0;
    int paintsAtCall = -1;
    AfterFirstPaint::run(&window, [&] {
        ++calls;
        paintsAtCall = window.paints;
    });
    QCOMPARE(calls, 0);
    if (shown && !exposedFirst)
        window.show();
    QTRY_COMPARE(calls, 1);
    if (shown)
        QVERIFY2(paintsAtCall >= 1, "ran before the window's first paint");
    else
        QCOMPARE(paintsAtCall, 0);
    // Once only, also after later exposes.
    window.hide();
    window.show();
    if (shown)
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(AfterFirstPaint::LatestMs / 10);
    QCOMPARE(calls, 1);
}

void TestAfterFirstPaint::notForADeletedWindow()
{
    auto window = std::make_unique<Window>();
    window->resize(200, 120);
    int calls = 0;
    AfterFirstPaint::run(window.get(), [&] { ++calls; });
    window->show();
    window.reset();
    QTest::qWait(AfterFirstPaint::LatestMs + 200);
    QCOMPARE(calls, 0);
}

QTEST_MAIN(TestAfterFirstPaint)
#include "tst_afterfirstpaint.moc"
