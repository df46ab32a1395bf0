#include "core/globals.h"
#include "tracking/activityscreens.h"
#include "tracking/keymouseeventstracker.h"
#include "tracking/uiohookworker.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <cmath>

namespace {

struct Screen
{
    QRect geometry;
    QSizeF millimetres;
};

// Screens of exact sizes; the first one is the primary screen.
class FakeScreens : public ActivityScreens
{
public:
    FakeScreens(QVector<Screen> screens, QPoint cursor)
        : m_screens(std::move(screens))
        , m_cursor(cursor)
    { }
    QRect primaryGeometry() const override
    {
        return m_screens.isEmpty() ? QRect() : m_screens.first().geometry;
    }
    QSizeF primaryPhysicalSize() const override
    {
        return m_screens.isEmpty() ? QSizeF() : m_screens.first().millimetres;
    }
    QRect geometryAt(const QPoint &global) const override { return find(global).geometry; }
    QSizeF physicalSizeAt(const QPoint &global) const override { return find(global).millimetres; }
    QPoint cursorPos() const override { return m_cursor; }

private:
    Screen find(const QPoint &global) const
    {
        for (const Screen &screen : m_screens) {
            if (screen.geometry.contains(global))
                return screen;
        }
        return {};
    }
    QVector<Screen> m_screens;
    QPoint m_cursor;
};

const Screen kFullHd {QRect(0, 0, 1920, 1080), QSizeF(477, 268)};
const double kFullHdDensity = 0.5 * (1920.0 / 477 + 1080.0 / 268);
const double kSqrt2 = std::sqrt(2.0);

KeyMouseEventsTracker *tracker()
{
    return KeyMouseEventsTracker::instance();
}

void useScreens(QVector<Screen> screens, QPoint cursor = QPoint(1, 1))
{
    tracker()->setScreens(std::make_unique<FakeScreens>(std::move(screens), cursor));
}

// Moves from a to b and back, segments times.
QVector<QPoint> zigzag(QPoint a, QPoint b, int segments)
{
    QVector<QPoint> moves {a};
    for (int i = 0; i < segments; ++i)
        moves << (i % 2 ? a : b);
    return moves;
}

void moveTo(const QPoint &hookPos)
{
    emit UiohookWorker::instance()->mouseMoved(hookPos);
}

int g_blockWarnings = 0;
QtMessageHandler g_previousHandler = nullptr;

void countBlockWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (text.contains(QStringLiteral("block scrolling not fully supported")))
        ++g_blockWarnings;
    else
        g_previousHandler(type, context, text);
}

} // namespace

Q_DECLARE_METATYPE(QVector<Screen>)

class TestKeyMouseEventsTracker : public QObject
{
    Q_OBJECT

private slots:
    void mainWindowInUse();
    void cursorTravel_data();
    void cursorTravel();
    void foldedTravel_data();
    void foldedTravel();
    void travelTotalsTruncate_data();
    void travelTotalsTruncate();
    void globalPositionOfMoves();
    void wheelTravel();
    void keystrokesAndClicks();
    void resetTotals();
    void startTwice();
    void layoutChangeRestarts();
    void cleanupTestCase();
};

// Before any input, and whenever the window is hidden or inactive, the main
// window is not in use.
void TestKeyMouseEventsTracker::mainWindowInUse()
{
    QWidget window;
    Globals::instance().setMainWindow(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QVERIFY(!tracker()->isMainWindowInUse());
    tracker()->incrementMouseCount();
    QVERIFY(tracker()->isMainWindowInUse());
    window.hide();
    QVERIFY(!tracker()->isMainWindowInUse());
    Globals::instance().setMainWindow(nullptr);
    QVERIFY(!tracker()->isMainWindowInUse());
}

void TestKeyMouseEventsTracker::cursorTravel_data()
{
    QTest::addColumn<QVector<Screen>>("screens");
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<bool>("tracking");
    QTest::addColumn<QVector<QPoint>>("moves");
    QTest::addColumn<double>("millimetres");
    QTest::addColumn<double>("diagonals");

    // 1000 moves of 5 px each (3 across, 4 down), so the truncating getters
    // show the sums to three digits.
    QTest::newRow("1920x1080 at 477x268 mm")
        << QVector<Screen> {kFullHd} << QPoint(10, 10) << true
        << zigzag({103, 104}, {106, 108}, 1000) << 5000 / kFullHdDensity << 5000 / (kSqrt2 * 1080);
    QTest::newRow("the first move only sets the reference")
        << QVector<Screen> {kFullHd} << QPoint(10, 10) << true << zigzag({103, 104}, {106, 108}, 0)
        << 0.0 << 0.0;
    QTest::newRow("not tracking") << QVector<Screen> {kFullHd} << QPoint(10, 10) << false
                                  << zigzag({103, 104}, {106, 108}, 1000) << 0.0 << 0.0;
    const double back = std::sqrt(2400.0 * 2400 + 100 * 100);
    QTest::newRow("moves off every screen add nothing")
        << QVector<Screen> {kFullHd} << QPoint(10, 10) << true
        << QVector<QPoint> {{100, 100}, {2500, 100}, {2500, 200}, {100, 100}}
        << back / kFullHdDensity << back / (kSqrt2 * 1080);
    const Screen primary {QRect(0, 0, 1000, 1000), QSizeF(250, 250)};
    const Screen noSize {QRect(1000, 0, 1000, 800), QSizeF(0, 0)};
    QTest::newRow("a screen without size falls back to the primary screen")
        << QVector<Screen> {primary, noSize} << QPoint(1500, 500) << true
        << zigzag({1500, 500}, {1503, 504}, 1000) << 5000 / 4.0 << 5000 / (kSqrt2 * 800);
    const Screen primaryNoSize {QRect(0, 0, 1000, 1000), QSizeF(0, 0)};
    QTest::newRow("no size anywhere is 96 dpi")
        << QVector<Screen> {primaryNoSize, noSize} << QPoint(1500, 500) << true
        << zigzag({1500, 500}, {1503, 504}, 1000) << 5000 / (96 / 25.4) << 5000 / (kSqrt2 * 800);
    // The density is the one where the moves go, wherever QCursor says.
    const Screen dense {QRect(0, 0, 1000, 1000), QSizeF(250, 250)};
    const Screen sparse {QRect(1000, 0, 1000, 1000), QSizeF(500, 500)};
    QTest::newRow("density of the screen the moves are on")
        << QVector<Screen> {dense, sparse} << QPoint(10, 10) << true
        << zigzag({1500, 500}, {1503, 504}, 1000) << 5000 / 2.0 << 5000 / (kSqrt2 * 1000);
}

void TestKeyMouseEventsTracker::cursorTravel()
{
    QFETCH(QVector<Screen>, screens);
    QFETCH(QPoint, cursor);
    QFETCH(bool, tracking);
    QFETCH(QVector<QPoint>, moves);
    QFETCH(double, millimetres);
    QFETCH(double, diagonals);
    useScreens(screens, cursor);
    Globals::instance().setTracking(tracking);
    for (const QPoint &move : qAsConst(moves))
        moveTo(move);
    QCOMPARE(tracker()->mouseCursorDistance(), int(millimetres));
    QCOMPARE(tracker()->mouseCursorDistanceNorm(), int(100 * diagonals));
    Globals::instance().setTracking(false);
}

void TestKeyMouseEventsTracker::foldedTravel_data()
{
    QTest::addColumn<QVector<QPoint>>("moves");
    QTest::addColumn<int>("runLength");
    QTest::newRow("runs of 7") << zigzag({103, 104}, {106, 108}, 1000) << 7;
    QTest::newRow("all in one run") << zigzag({103, 104}, {106, 108}, 1000) << 1001;
    QTest::newRow("the first run after a reset") << QVector<QPoint> {{500, 500}, {800, 900}} << 2;
    QTest::newRow("each move its own run") << zigzag({103, 104}, {106, 108}, 20) << 1;
}

// The hook folds runs of moves into one (their first and last position and
// the pixels between consecutive moves): the totals are those of the moves
// one by one, and each run is one mouseMoved at its last global position.
void TestKeyMouseEventsTracker::foldedTravel()
{
    QFETCH(QVector<QPoint>, moves);
    QFETCH(int, runLength);
    useScreens({{QRect(1920, 0, 1920, 1080), QSizeF(477, 268)}}, QPoint(2000, 10));
    Globals::instance().setTracking(true);
    tracker()->resetTotals();
    for (const QPoint &move : qAsConst(moves))
        moveTo(move);
    const int millimetres = tracker()->mouseCursorDistance();
    const int norm = tracker()->mouseCursorDistanceNorm();
    QVERIFY(norm > 0);

    tracker()->resetTotals();
    QSignalSpy moved(tracker(), &KeyMouseEventsTracker::mouseMoved);
    for (int start = 0; start < moves.size(); start += runLength) {
        const int end = qMin(start + runLength, int(moves.size())) - 1;
        double travel = 0;
        for (int i = start + 1; i <= end; ++i) {
            const QPoint step = moves.at(i) - moves.at(i - 1);
            travel += std::sqrt(double(step.x()) * step.x() + double(step.y()) * step.y());
        }
        emit UiohookWorker::instance()->mouseMovesFolded(moves.at(start), moves.at(end), travel,
                                                         end - start + 1);
    }
    QCOMPARE(tracker()->mouseCursorDistance(), millimetres);
    QCOMPARE(tracker()->mouseCursorDistanceNorm(), norm);
    QCOMPARE(moved.size(), (moves.size() + runLength - 1) / runLength);
    QCOMPARE(moved.last().first().toPoint(), moves.last() + QPoint(1920, 0));
    Globals::instance().setTracking(false);
}

void TestKeyMouseEventsTracker::travelTotalsTruncate_data()
{
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<int>("millimetres");
    QTest::addColumn<int>("norm");
    // One pixel is one millimetre; the diagonal of the 100 px square is 141.42 px.
    QTest::newRow("9.2 mm") << QPoint(7, 6) << 9 << 6;
    QTest::newRow("0.509 diagonals") << QPoint(72, 0) << 72 << 50;
    QTest::newRow("nothing") << QPoint(0, 0) << 0 << 0;
}

void TestKeyMouseEventsTracker::travelTotalsTruncate()
{
    QFETCH(QPoint, to);
    QFETCH(int, millimetres);
    QFETCH(int, norm);
    useScreens({{QRect(0, 0, 100, 100), QSizeF(100, 100)}});
    Globals::instance().setTracking(true);
    moveTo(QPoint(0, 0));
    moveTo(to);
    QCOMPARE(tracker()->mouseCursorDistance(), millimetres);
    QCOMPARE(tracker()->mouseCursorDistanceNorm(), norm);
    Globals::instance().setTracking(false);
}

// Moves are reported at their global position: the hook position plus the
// primary screen's top-left corner; distances use the hook positions.
void TestKeyMouseEventsTracker::globalPositionOfMoves()
{
    useScreens({{QRect(1920, 0, 1920, 1080), QSizeF(477, 268)}}, QPoint(2000, 10));
    Globals::instance().setTracking(true);
    QSignalSpy moved(tracker(), &KeyMouseEventsTracker::mouseMoved);
    moveTo(QPoint(10, 20));
    moveTo(QPoint(13, 24));
    QCOMPARE(moved.size(), 2);
    QCOMPARE(moved.at(0).first().toPoint(), QPoint(1930, 20));
    QCOMPARE(moved.at(1).first().toPoint(), QPoint(1933, 24));
    QCOMPARE(tracker()->mouseCursorDistanceNorm(), int(100 * 5 / (kSqrt2 * 1080)));
    QCOMPARE(tracker()->mouseCursorDistance(), int(5 / kFullHdDensity));
    Globals::instance().setTracking(false);
}

void TestKeyMouseEventsTracker::wheelTravel()
{
    useScreens({kFullHd}, QPoint(10, 10));
    UiohookWorker *worker = UiohookWorker::instance();
    g_blockWarnings = 0;
    g_previousHandler = qInstallMessageHandler(countBlockWarnings);
    emit worker->mouseWheel(QPoint(5, 5), true, 3, -3); // not tracking: nothing
    Globals::instance().setTracking(true);
    for (int i = 0; i < 3; ++i)
        emit worker->mouseWheel(QPoint(5, 5), true, 3, -3);
    emit worker->mouseWheel(QPoint(5000, 5), false, 3, -3); // off every screen
    qInstallMessageHandler(g_previousHandler);
    QCOMPARE(tracker()->mouseWheelDistanceNorm(), 3);
    QCOMPARE(tracker()->mouseWheelDistance(), int(9 / kFullHdDensity));
    QCOMPARE(g_blockWarnings, 1);
    Globals::instance().setTracking(false);
}

void TestKeyMouseEventsTracker::keystrokesAndClicks()
{
    useScreens({kFullHd}, QPoint(321, 123));
    UiohookWorker *worker = UiohookWorker::instance();
    QSignalSpy keyReleased(tracker(), &KeyMouseEventsTracker::keyReleased);
    QSignalSpy mouseReleased(tracker(), &KeyMouseEventsTracker::mouseReleased);
    QSignalSpy mousePressed(tracker(), &KeyMouseEventsTracker::mousePressed);

    emit worker->keyReleased(QStringLiteral("A"));
    emit worker->mouseReleased(QPoint(1, 1), 1);
    QCOMPARE(tracker()->keyboardKeystrokes(), 0);
    QCOMPARE(tracker()->mouseClicks(), 0);

    Globals::instance().setTracking(true);
    emit worker->keyReleased(QStringLiteral("B"));
    emit worker->mousePressed(QPoint(2, 2), 2, 3);
    emit worker->mouseReleased(QPoint(2, 2), 3);
    QCOMPARE(tracker()->keyboardKeystrokes(), 1);
    QCOMPARE(tracker()->mouseClicks(), 1);
    Globals::instance().setTracking(false);

    QCOMPARE(keyReleased.size(), 2);
    QCOMPARE(keyReleased.at(1).first().toString(), QStringLiteral("B"));
    // Button positions are the cursor's, not the hook's.
    QCOMPARE(mouseReleased.size(), 2);
    QCOMPARE(mouseReleased.at(1),
             (QVariantList {QPoint(321, 123), QVariant::fromValue<uint16_t>(3)}));
    QCOMPARE(mousePressed.size(), 1);
    QCOMPARE(mousePressed.first(),
             (QVariantList {QPoint(321, 123), 2, QVariant::fromValue<uint16_t>(3)}));
}

void TestKeyMouseEventsTracker::resetTotals()
{
    useScreens({kFullHd}, QPoint(10, 10));
    Globals::instance().setTracking(true);
    moveTo(QPoint(0, 0));
    moveTo(QPoint(300, 400));
    emit UiohookWorker::instance()->keyReleased(QStringLiteral("A"));
    emit UiohookWorker::instance()->mouseWheel(QPoint(5, 5), false, 3, 30);
    QVERIFY(tracker()->mouseCursorDistance() > 0);
    Globals::instance().setTracking(true); // every call resets the totals
    QCOMPARE(tracker()->keyboardKeystrokes(), 0);
    QCOMPARE(tracker()->mouseCursorDistance(), 0);
    QCOMPARE(tracker()->mouseCursorDistanceNorm(), 0);
    QCOMPARE(tracker()->mouseWheelDistance(), 0);
    QCOMPARE(tracker()->mouseWheelDistanceNorm(), 0);
    moveTo(QPoint(900, 900)); // the first move after a reset adds nothing
    QCOMPARE(tracker()->mouseCursorDistanceNorm(), 0);
    Globals::instance().setTracking(false);
}

// Without a display the hook fails to start; the thread logic still runs.
void TestKeyMouseEventsTracker::startTwice()
{
    QSignalSpy failed(tracker(), &KeyMouseEventsTracker::startFailed);
    tracker()->start();
    QVERIFY(tracker()->isHookThreadRunning());
    tracker()->incrementKeyCount();
    tracker()->start(); // running: neither restarts nor resets the counts
    QCOMPARE(tracker()->keyCount(), 1);
    QTRY_COMPARE(failed.size(), 1);
    QCOMPARE(failed.first().first().toInt(), 32);
    QTRY_VERIFY(!tracker()->isHookThreadRunning());
}

void TestKeyMouseEventsTracker::layoutChangeRestarts()
{
    UiohookWorker *worker = UiohookWorker::instance();
    tracker()->onKeyboardLanguageChanged();
    tracker()->onKeyboardLanguageChanged();
    QCOMPARE(tracker()->pendingRestarts(), 2);
    QVERIFY(tracker()->isHookThreadRunning());
    tracker()->stopUiohookWorker();
    emit worker->started(); // the first restart is up: one more follows
    QCOMPARE(tracker()->pendingRestarts(), 1);
    QVERIFY(tracker()->isHookThreadRunning());
    tracker()->stopUiohookWorker();
    emit worker->started();
    QCOMPARE(tracker()->pendingRestarts(), 0);
    QVERIFY(!tracker()->isHookThreadRunning());
    emit worker->started();
    QCOMPARE(tracker()->pendingRestarts(), 0);
}

void TestKeyMouseEventsTracker::cleanupTestCase()
{
    tracker()->stopUiohookWorker();
}

int main(int argc, char **argv)
{
    // The hook must not see the test display: every start fails at once.
    qunsetenv("DISPLAY");
    QApplication app(argc, argv);
    TestKeyMouseEventsTracker test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keymouseeventstracker.moc"
