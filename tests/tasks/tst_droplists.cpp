#include "../widgets/widgetfixtures.h"

#include "pickers/droplist.h"
#include "pickers/droprowdelegates.h"

#include <QListView>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTest>

using WidgetFixtures::near;

namespace {

QStringList names(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QStringLiteral("Task %1").arg(i + 1));
    return list;
}

} // namespace

class TestDropLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void heights_data();
    void heights();
    void opensWithoutCurrentRowAndReports();
    void outsideModelReplacesOwn();
    void micPlacement_data();
    void micPlacement();
    void rowPainters();
};

void TestDropLists::initTestCase()
{
    WidgetFixtures::setUpInterface();
    QVERIFY(WidgetFixtures::haveScreens(2, "the two-screen display"));
}

void TestDropLists::heights_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("visible");

    QTest::newRow("three rows") << 3 << 3;
    QTest::newRow("sixteen rows") << 16 << 16;
    QTest::newRow("twenty rows scroll") << 20 << 16;
    QTest::newRow("empty") << 0 << 0;
}

void TestDropLists::heights()
{
    QFETCH(int, rows);
    QFETCH(int, visible);

    DropDown drop;
    drop.setStringList(names(rows));
    drop.setRowHeight(30);
    drop.showDrop(QPoint(100, 100), 300);
    QVERIFY(QTest::qWaitForWindowExposed(&drop));
    const int margins = 2 * scaledPx(20);
    QCOMPARE(drop.width(), 300 + margins);
    QCOMPARE(drop.pos(), QPoint(100 - scaledPx(20), 100 - scaledPx(20)));
    const QListView *list = drop.listView();
    QCOMPARE(list->mapToGlobal(QPoint(0, 0)), QPoint(100, 100));
    // Exactly the rows, the list's frame and the shadow's margins.
    const int frame = list->contentsMargins().top() + list->contentsMargins().bottom();
    QCOMPARE(drop.height(), visible * 30 + margins + frame);
    QCOMPARE(list->verticalScrollBar()->isVisible(), rows > visible);
    if (rows > 0) {
        const QRect last = list->visualRect(list->model()->index(visible - 1, 0));
        QVERIFY(last.bottom() < list->viewport()->height());
    }
    WidgetFixtures::keepArtefact(drop.grab().toImage(), QStringLiteral("dropdown-%1").arg(rows));
}

void TestDropLists::opensWithoutCurrentRowAndReports()
{
    DropDown drop;
    drop.setStringList(names(5));
    drop.listView()->setCurrentIndex(drop.listView()->model()->index(2, 0));
    drop.showDrop(QPoint(50, 50), 200);
    QVERIFY(QTest::qWaitForWindowExposed(&drop));
    QVERIFY(!drop.listView()->currentIndex().isValid());
    QSignalSpy index(&drop, &DropList::currentIndexChanged);
    QSignalSpy text(&drop, &DropList::currentTextChanged);
    const QRect row = drop.listView()->visualRect(drop.listView()->model()->index(3, 0));
    QTest::mouseClick(drop.listView()->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    QCOMPARE(index.count(), 1);
    QCOMPARE(index.at(0).at(0).toInt(), 3);
    QCOMPARE(text.at(0).at(0).toString(), QStringLiteral("Task 4"));
    QVERIFY(!drop.isVisible());
}

void TestDropLists::outsideModelReplacesOwn()
{
    DropDown drop;
    drop.setStringList(names(2));
    QPointer<QAbstractItemModel> own = drop.listView()->model();
    QStandardItemModel outside(4, 1);
    drop.setModel(&outside);
    QVERIFY(own.isNull());
    QCOMPARE(drop.listView()->model(), &outside);
    drop.setStringList(names(3));
    QVERIFY(drop.listView()->model() != &outside);
    QCOMPARE(drop.listView()->model()->rowCount(), 3);
}

void TestDropLists::micPlacement_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("toRight");
    QTest::addColumn<bool>("toBottom");

    // The second screen: 1280 x 1024 at 1920, 0.
    QTest::newRow("fits") << QPoint(2000, 100) << 300 << 4 << false << false;
    QTest::newRow("bottom right corner") << QPoint(3100, 1000) << 300 << 4 << true << true;
    QTest::newRow("wider than the screen") << QPoint(2100, 10) << 1500 << 2 << true << false;
    QTest::newRow("forty rows, sixteen shown") << QPoint(2100, 300) << 200 << 40 << false << false;
}

void TestDropLists::micPlacement()
{
    QFETCH(QPoint, at);
    QFETCH(int, width);
    QFETCH(int, rows);
    QFETCH(bool, toRight);
    QFETCH(bool, toBottom);

    QWidget window;
    window.setGeometry(1920, 0, 1280, 1024);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *mic = new DropMic(&window);
    mic->setStringList(names(rows));
    mic->setRowHeight(40);
    mic->showDrop(at, width, &window);
    QCOMPARE(mic->width(), width);
    // Sixteen rows at most, whatever the screen.
    QVERIFY(mic->height() >= std::min(rows, 16) * 40);
    QVERIFY(mic->height() <= std::min(rows, 16) * 40 + 10);
    const QPoint topLeft = window.mapToGlobal(mic->pos());
    QCOMPARE(topLeft.x(), toRight ? 3199 - width + 1 : at.x());
    QCOMPARE(topLeft.y(), toBottom ? 1023 - mic->height() + 1 : at.y());
    WidgetFixtures::keepArtefact(window.grab().toImage(),
                                 QStringLiteral("mic-%1").arg(QTest::currentDataTag()));
}

void TestDropLists::rowPainters()
{
    QStandardItemModel model;
    auto *item = new QStandardItem(QStringLiteral("A rather long row text that must be elided"));
    model.appendRow(item);
    const int width = 200;
    for (bool dark : {false, true}) {
        QScopedPointer<DropRowDelegate> delegate(
            dark ? static_cast<DropRowDelegate *>(new ListViewDelegate)
                 : new HoveringListViewDelegate);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, width, delegate->rowHeight());
        QCOMPARE(delegate->sizeHint(option, model.index(0, 0)), QSize(width, scaledPx(50)));
        for (bool hovered : {false, true}) {
            option.state = hovered ? QStyle::State_MouseOver : QStyle::State_None;
            QImage image(option.rect.size(), QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            delegate->paint(&painter, option, model.index(0, 0));
            painter.end();
            const QColor corner = image.pixelColor(1, 1);
            const QColor expected = dark
                ? (hovered ? QColor(0x25, 0x25, 0x25) : QColor(0x10, 0x10, 0x10))
                : (hovered ? QColor(0xec, 0xec, 0xec) : QColor(Qt::white));
            QVERIFY(near(corner, expected));
            // No icon: the text starts at m(15) + m(8) - 1 and stops m(15)
            // before the right edge.
            const QRect ink = PaintFixtures::inkBox(
                image, [&](const QColor &c) { return !near(c, expected, 40); });
            QVERIFY(ink.left() >= scaledPx(15) + scaledPx(8) - 1);
            QVERIFY(ink.right() <= width - scaledPx(15));
        }
    }
}

int main(int argc, char **argv)
{
    WidgetFixtures::useDualDisplay();
    QApplication app(argc, argv);
    TestDropLists test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_droplists.moc"
