#include "gallery/selector.h"
#include "widgets/uimetrics.h"

#include "artefacts.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

using namespace SelectorGeometry;

namespace {

void mouse(QWidget *widget, QEvent::Type type, const QPoint &at, Qt::MouseButtons held)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

QString text(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
}

} // namespace

class TestSelector : public QObject
{
    Q_OBJECT

private slots:
    void sequences_data();
    void sequences();
    void firstPressSetsUpHandles();
    void neverEnabled();
    void cropMapping_data();
    void cropMapping();
    void painted();
};

void TestSelector::sequences_data()
{
    QTest::addColumn<QSize>("label");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("editModes");

    const QSize size(300, 200);
    QTest::newRow("first press on a corner: no drag")
        << size << QStringList {"press 0 0", "move 40 40"} << "0,0 300x200" << 0 << 1;
    QTest::newRow("full selection: inside does not move")
        << size << QStringList {"press 5 100", "release 5 100", "press 150 100"} << "0,0 300x200"
        << 0 << 1;
    QTest::newRow("left handle 20 px past the right edge: 45 wide")
        << size << QStringList {"press 1 1", "release 1 1", "press 0 100", "move 319 100"}
        << "255,0 45x200" << 5 << 1;
    QTest::newRow("bottom-right outside the label: clipped")
        << size << QStringList {"press 1 1",       "release 1 1",   "press 299 199", "move 200 150",
                                "release 200 150", "press 200 150", "move 400 300"}
        << "0,0 300x200" << 4 << 1;
    QTest::newRow("move up and left against the top edge")
        << size << QStringList {"press 1 1",       "release 1 1",   "press 0 0",  "move 100 100",
                                "release 100 100", "press 200 150", "move 150 40"}
        << "50,0 200x100" << 9 << 1;
    QTest::newRow("move right against the right edge")
        << size << QStringList {"press 1 1",      "release 1 1",  "press 299 199", "move 199 99",
                                "release 199 99", "press 100 50", "move 250 60"}
        << "100,10 200x100" << 9 << 1;
    QTest::newRow("30 px label ends 30 wide")
        << QSize(30, 200) << QStringList {"press 1 1", "release 1 1", "press 0 100", "move 10 100"}
        << "0,0 30x200" << 5 << 1;
    QTest::newRow("clearSelection, then a new edit mode")
        << size << QStringList {"press 1 1",
                                "release 1 1",
                                "press 0 0",
                                "move 100 100",
                                "release 100 100",
                                "clear",
                                "check 100,100 200x100",
                                "press 150 150"}
        << "0,0 300x200" << 0 << 2;
    QTest::newRow("handle half outside, from the viewer")
        << size << QStringList {"press 1 1", "release 1 1", "pressAt -5 -5", "continue 50 40"}
        << "50,40 250x160" << 1 << 1;
    QTest::newRow("release ends the drag")
        << size
        << QStringList {"press 1 1", "release 1 1", "press 0 100", "move 20 100", "release 20 100"}
        << "20,0 280x200" << 0 << 1;
}

void TestSelector::sequences()
{
    QFETCH(QSize, label);
    QFETCH(QStringList, steps);
    QFETCH(QString, selection);
    QFETCH(int, mode);
    QFETCH(int, editModes);
    QWidget viewer;
    viewer.resize(label + QSize(100, 100));
    Selector selector(&viewer);
    selector.setGeometry(QRect(QPoint(50, 50), label));
    selector.enableSelection();
    QSignalSpy edit(&selector, &Selector::editMode);
    bool held = false;
    for (const QString &step : steps) {
        const QStringList w = step.split(' ');
        const QPoint at(w.value(1).toInt(), w.value(2).toInt());
        if (w[0] == "press") {
            mouse(&selector, QEvent::MouseButtonPress, at, Qt::LeftButton);
            held = true;
        } else if (w[0] == "move") {
            mouse(&selector, QEvent::MouseMove, at, held ? Qt::LeftButton : Qt::NoButton);
        } else if (w[0] == "release") {
            mouse(&selector, QEvent::MouseButtonRelease, at, Qt::NoButton);
            held = false;
        } else if (w[0] == "clear") {
            selector.clearSelection();
            QVERIFY(!selector.isEditing());
        } else if (w[0] == "check") {
            QCOMPARE(text(selector.selectionRect()), step.mid(6));
        } else if (w[0] == "pressAt") {
            selector.pressAt(at);
        } else if (w[0] == "continue") {
            QVERIFY(selector.isDragging());
            selector.continueDrag(at);
            QCOMPARE(selector.dragCursor().shape(), cursorFor(selector.dragMode()));
        }
    }
    QCOMPARE(text(selector.selectionRect()), selection);
    QCOMPARE(selector.dragMode(), mode);
    QCOMPARE(edit.count(), editModes);
    for (const QList<QVariant> &args : edit)
        QCOMPARE(args[0].toBool(), true);
    QVERIFY(selector.isEditing());
    // The handles sit on the selection's corners and edge middles.
    const QRect s = selector.selectionRect();
    QCOMPARE(selector.handles()[TopLeft].center(), s.topLeft());
    QCOMPARE(selector.handles()[Bottom].center(), QPoint(s.center().x(), s.bottom()));
    QCOMPARE(selector.handles()[Right].size(), QSize(px15, px15));
}

void TestSelector::firstPressSetsUpHandles()
{
    QWidget viewer;
    Selector selector(&viewer);
    selector.resize(300, 200);
    QCOMPARE(selector.selectionRect(), QRect(0, 0, 300, 200)); // never pressed
    selector.enableSelection();
    mouse(&selector, QEvent::MouseButtonPress, QPoint(0, 0), Qt::LeftButton);
    QVERIFY(selector.hasMouseTracking());
    QVERIFY(viewer.hasMouseTracking());
    const Handles h = selector.handles();
    QCOMPARE(h[TopLeft].center(), QPoint(0, 0));
    QCOMPARE(h[TopRight].center(), QPoint(299, 0));
    QCOMPARE(h[BottomLeft].center(), QPoint(0, 199));
    QCOMPARE(h[BottomRight].center(), QPoint(299, 199));
    QCOMPARE(h[Left].center(), QPoint(0, 99));
    QCOMPARE(h[Top].center(), QPoint(149, 0));
    QCOMPARE(h[Bottom].center(), QPoint(149, 199));
    QCOMPARE(h[Right].center(), QPoint(299, 99));
    QCOMPARE(selector.cursor().shape(), Qt::SizeFDiagCursor); // cursor only
    QCOMPARE(selector.cursorAt(QPoint(150, 100)).shape(), Qt::ArrowCursor);
    QCOMPARE(selector.cursorAt(QPoint(150, 0)).shape(), Qt::SizeVerCursor);
}

void TestSelector::neverEnabled()
{
    QWidget viewer;
    Selector selector(&viewer);
    selector.resize(100, 100);
    QSignalSpy edit(&selector, &Selector::editMode);
    QMouseEvent press(QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&selector, &press);
    QVERIFY(!press.isAccepted());
    QVERIFY(!selector.isEditing());
    QCOMPARE(edit.count(), 0);
}

void TestSelector::cropMapping_data()
{
    QTest::addColumn<QRect>("selection");
    QTest::addColumn<QSize>("label");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("crop");
    QTest::newRow("example") << QRect(100, 50, 200, 100) << QSize(1500, 1000) << QSize(3000, 2000)
                             << QRect(200, 100, 400, 200);
    QTest::newRow("clipped to the picture") << QRect(1400, 900, 100, 100) << QSize(1500, 1000)
                                            << QSize(3000, 1900) << QRect(2800, 1800, 200, 100);
    QTest::newRow("rounded") << QRect(1, 1, 3, 3) << QSize(3, 3) << QSize(4, 4)
                             << QRect(1, 1, 3, 3);
}

void TestSelector::cropMapping()
{
    QFETCH(QRect, selection);
    QFETCH(QSize, label);
    QFETCH(QSize, picture);
    QFETCH(QRect, crop);
    QCOMPARE(cropRect(selection, label, picture), crop);
}

void TestSelector::painted()
{
    QWidget viewer;
    viewer.resize(400, 300);
    Selector selector(&viewer);
    selector.setGeometry(50, 50, 300, 200);
    QPixmap white(300, 200);
    white.fill(Qt::white);
    selector.setPixmap(white);
    selector.enableSelection();
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    const QImage before = selector.grab().toImage();
    QCOMPARE(before.pixelColor(150, 100), QColor(Qt::white)); // no overlay yet
    mouse(&selector, QEvent::MouseButtonPress, QPoint(1, 1), Qt::LeftButton);
    mouse(&selector, QEvent::MouseButtonRelease, QPoint(1, 1), Qt::NoButton);
    mouse(&selector, QEvent::MouseButtonPress, QPoint(0, 0), Qt::LeftButton);
    mouse(&selector, QEvent::MouseMove, QPoint(100, 60), Qt::LeftButton);
    mouse(&selector, QEvent::MouseButtonRelease, QPoint(100, 60), Qt::NoButton);
    const QImage shot = selector.grab().toImage();
    shot.save(artefactPath("tst_selector", "selection.png"));
    // Outside: white under black at alpha 150; inside: the picture.
    const QColor shade = shot.pixelColor(40, 150);
    QVERIFY2(qAbs(shade.red() - 105) <= 2, qPrintable(shade.name()));
    QCOMPARE(shot.pixelColor(200, 130), QColor(Qt::white));
    // A handle: black inside its gray outline.
    const QPoint handle = selector.handles()[BottomRight].center();
    QCOMPARE(shot.pixelColor(handle), QColor(Qt::black));
    selector.clearSelection();
    QCOMPARE(selector.grab().toImage().pixelColor(40, 150), QColor(Qt::white));
}

QTEST_MAIN(TestSelector)
#include "tst_selector.moc"
