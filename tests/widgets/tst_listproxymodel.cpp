// The column-folding model over a flat list, the grid completer that reads
// the chosen cell, and the grid's walk with Up and Down.
#include "widgetfixtures.h"

#include "tasks/ticketcategorytableview.h"
#include "widgets/customcompliter.h"
#include "widgets/listproxymodel.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QStringListModel>

using namespace WidgetFixtures;

namespace {

QStringList names(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("tag%1").arg(i);
    return list;
}

// A list of n tags folded into the grid of 5 rows, and the grid's table.
struct Grid
{
    explicit Grid(int n)
        : source(names(n))
    {
        grid.setSourceModel(&source);
        table.setModel(&grid);
    }
    QStringListModel source;
    ListProxyModel grid {5};
    TicketCategoryTableView table;
};

} // namespace

class TestListProxyModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpInterface(15); }
    void folding_data();
    void folding();
    void dataChangedIsMapped();
    void insertionResets();
    void sameSourceTwice();
    void laterSourceReplacesEarlier();
    void tagModeMatchesNothing_data();
    void tagModeMatchesNothing();
    void gridWalk_data();
    void gridWalk();
    void otherKeysLeaveTheGrid();
    void cursorOverCells_data();
    void cursorOverCells();
    void widthFollowsColumns_data();
    void widthFollowsColumns();
};

void TestListProxyModel::folding_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QPoint>("cell"); // (row, column) probed
    QTest::addColumn<QString>("text"); // "" for a cell without an item

    QTest::newRow("empty") << 0 << 0 << 1 << QPoint(0, 0) << "";
    QTest::newRow("one column") << 5 << 5 << 1 << QPoint(4, 0) << "tag4";
    QTest::newRow("sixth item opens column 2") << 6 << 5 << 2 << QPoint(0, 1) << "tag5";
    QTest::newRow("hole after the last item") << 7 << 5 << 2 << QPoint(4, 1) << "";
    QTest::newRow("ten items, two columns") << 10 << 5 << 2 << QPoint(4, 1) << "tag9";
    QTest::newRow("eleven items, three columns") << 11 << 5 << 3 << QPoint(0, 2) << "tag10";
    QTest::newRow("twenty items stay three columns") << 20 << 5 << 3 << QPoint(4, 2) << "tag14";
}

void TestListProxyModel::folding()
{
    QFETCH(int, items);
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(QPoint, cell);
    QFETCH(QString, text);

    Grid fixture(items);
    ListProxyModel &grid = fixture.grid;

    QCOMPARE(grid.rowCount(), rows);
    QCOMPARE(grid.columnCount(), columns);
    const QModelIndex index = grid.index(cell.x(), cell.y());
    QCOMPARE(grid.data(index).toString(), text);
    QCOMPARE(grid.flags(index) == Qt::NoItemFlags, text.isEmpty());
    QVERIFY(!grid.hasChildren(index));
    QVERIFY(!grid.parent(index).isValid());
    QCOMPARE(grid.rowCount(index), 0);
    QCOMPARE(grid.columnCount(index), 0);
    QVERIFY(!grid.data(QModelIndex()).isValid());
    QCOMPARE(grid.flags(QModelIndex()), Qt::NoItemFlags);
    if (!text.isEmpty())
        QCOMPARE(grid.mapFromSource(grid.mapToSource(index)), index);
}

void TestListProxyModel::dataChangedIsMapped()
{
    Grid fixture(10);
    QStringListModel &source = fixture.source;
    ListProxyModel &grid = fixture.grid;
    QSignalSpy changed(&grid, &QAbstractItemModel::dataChanged);
    emit source.dataChanged(source.index(3), source.index(7), {Qt::DisplayRole});
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex(), grid.index(3, 0));
    QCOMPARE(changed.first().at(1).toModelIndex(), grid.index(2, 1));
    QCOMPARE(changed.first().at(2).value<QVector<int>>(), QVector<int> {Qt::DisplayRole});
}

// One new row moves every later cell: the grid resets, it never reports rows.
void TestListProxyModel::insertionResets()
{
    Grid fixture(7);
    QStringListModel &source = fixture.source;
    ListProxyModel &grid = fixture.grid;
    QSignalSpy aboutToReset(&grid, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(&grid, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&grid, &QAbstractItemModel::rowsInserted);

    QVERIFY(source.insertRows(0, 1));
    source.setData(source.index(0), "first");
    QVERIFY(source.removeRows(7, 1));
    source.setStringList(names(3));
    QCOMPARE(aboutToReset.size(), 3);
    QCOMPARE(reset.size(), 3);
    QCOMPARE(inserted.size(), 0);
    QCOMPARE(grid.columnCount(), 1);
}

void TestListProxyModel::sameSourceTwice()
{
    Grid fixture(3);
    QStringListModel &source = fixture.source;
    ListProxyModel &grid = fixture.grid;
    grid.setSourceModel(&source);
    QSignalSpy reset(&grid, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&grid, &QAbstractItemModel::dataChanged);
    QVERIFY(source.insertRows(0, 1));
    source.setData(source.index(0), "x");
    QCOMPARE(reset.size(), 1);
    QCOMPARE(changed.size(), 1);
}

void TestListProxyModel::laterSourceReplacesEarlier()
{
    QStringListModel first(names(3));
    QStringListModel second(names(12));
    ListProxyModel grid(5);
    grid.setSourceModel(&first);
    grid.setSourceModel(&second);
    QCOMPARE(grid.columnCount(), 3);
    QSignalSpy reset(&grid, &QAbstractItemModel::modelReset);
    first.setStringList(names(1));
    QCOMPARE(reset.size(), 0);
    grid.setSourceModel(nullptr);
    QCOMPARE(grid.rowCount(), 0);
    QCOMPARE(grid.columnCount(), 1);
}

// Typing into a line edit with the completer: in tag mode nothing matches
// unless a name begins with the tag-mode prefix.
void TestListProxyModel::tagModeMatchesNothing_data()
{
    QTest::addColumn<bool>("tagMode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<int>("matches");

    const QStringList tags {"Design", "design review", "Deploy", "QA"};
    QTest::newRow("normal mode, case ignored") << false << "DE" << tags << 3;
    QTest::newRow("normal mode, no match") << false << "zz" << tags << 0;
    QTest::newRow("tag mode matches nothing") << true << "de" << tags << 0;
    QTest::newRow("tag mode, empty text") << true << "" << tags << 0;
    QTest::newRow("tag mode, the prefix itself")
        << true << "x" << QStringList {"Design", CustomCompliter::tagModePrefix() + "x"} << 1;
}

void TestListProxyModel::tagModeMatchesNothing()
{
    QFETCH(bool, tagMode);
    QFETCH(QString, typed);
    QFETCH(QStringList, tags);
    QFETCH(int, matches);

    QStringListModel model(tags);
    CustomCompliter completer;
    completer.setModel(&model);
    completer.setCaseSensitivity(Qt::CaseInsensitive);
    completer.setTagMode(tagMode);
    if (tagMode)
        QCOMPARE(completer.splitPath(typed), QStringList {CustomCompliter::tagModePrefix()});
    completer.setCompletionPrefix(typed);
    QCOMPARE(completer.completionCount(), matches);
}

// Steps: "down", "up", "set:r,c" (current cell); the grid holds `items`.
void TestListProxyModel::gridWalk_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QPoint>("current"); // (row, column)

    QTest::newRow("down without a current cell") << 12 << "down" << QPoint(0, 0);
    QTest::newRow("up, last column holds row 0") << 11 << "up" << QPoint(0, 2);
    QTest::newRow("up, last column holds rows 0 to 2") << 13 << "up" << QPoint(2, 2);
    QTest::newRow("up, one full column") << 5 << "up" << QPoint(4, 0);
    QTest::newRow("down within a column") << 12 << "set:1,1 down" << QPoint(2, 1);
    QTest::newRow("down from row 4 to the next column") << 12 << "set:4,0 down" << QPoint(0, 1);
    QTest::newRow("down from the last column wraps") << 15 << "set:4,2 down" << QPoint(0, 0);
    QTest::newRow("up from the first column wraps") << 15 << "set:0,0 up" << QPoint(4, 2);
    QTest::newRow("up wraps over the holes to the last tag") << 12 << "set:0,0 up" << QPoint(1, 2);
    QTest::newRow("down after the last tag wraps to the first")
        << 12 << "set:1,2 down" << QPoint(0, 0);
    QTest::newRow("down from a short column's end") << 7 << "set:1,1 down" << QPoint(0, 0);
    QTest::newRow("up to the previous column") << 12 << "set:0,2 up" << QPoint(4, 1);
    QTest::newRow("a full walk round") << 10
                                       << "down down down down down down down down down "
                                          "down down"
                                       << QPoint(0, 0);
}

void TestListProxyModel::gridWalk()
{
    QFETCH(int, items);
    QFETCH(QString, steps);
    QFETCH(QPoint, current);

    Grid fixture(items);
    ListProxyModel &grid = fixture.grid;
    TicketCategoryTableView &table = fixture.table;
    for (const QString &step : steps.split(' ')) {
        if (step == "down" || step == "up") {
            QTest::keyClick(&table, step == "down" ? Qt::Key_Down : Qt::Key_Up);
        } else {
            const QStringList cell = step.section(':', 1).split(',');
            table.setCurrentIndex(grid.index(cell.at(0).toInt(), cell.at(1).toInt()));
        }
    }
    QCOMPARE(table.currentIndex(), grid.index(current.x(), current.y()));
}

void TestListProxyModel::otherKeysLeaveTheGrid()
{
    Grid fixture(8);
    ListProxyModel &grid = fixture.grid;
    TicketCategoryTableView &table = fixture.table;
    table.setCurrentIndex(grid.index(2, 0));
    for (int key : {int(Qt::Key_A), int(Qt::Key_Right), int(Qt::Key_End), int(Qt::Key_PageDown)})
        QTest::keyClick(&table, Qt::Key(key));
    QCOMPARE(table.currentIndex(), grid.index(2, 0));
}

void TestListProxyModel::cursorOverCells_data()
{
    QTest::addColumn<QPoint>("hovered"); // (row, column); 7 tags, current (1, 0)
    QTest::addColumn<int>("cursor");

    QTest::newRow("another row") << QPoint(3, 0) << int(Qt::PointingHandCursor);
    QTest::newRow("the current row, another column") << QPoint(1, 1) << int(Qt::ArrowCursor);
    QTest::newRow("a hole") << QPoint(3, 1) << int(Qt::ArrowCursor);
}

void TestListProxyModel::cursorOverCells()
{
    QFETCH(QPoint, hovered);
    QFETCH(int, cursor);

    Grid fixture(7);
    TicketCategoryTableView &table = fixture.table;
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    table.setCurrentIndex(fixture.grid.index(1, 0));
    // From a pointing-hand cell, so an unchanged cursor cannot pass.
    QTest::mouseMove(table.viewport(), table.visualRect(fixture.grid.index(4, 0)).center());
    QTRY_COMPARE(table.viewport()->cursor().shape(), Qt::PointingHandCursor);
    const QModelIndex cell = fixture.grid.index(hovered.x(), hovered.y());
    QTest::mouseMove(table.viewport(), table.visualRect(cell).center());
    QTRY_COMPARE(int(table.viewport()->cursor().shape()), cursor);
}

void TestListProxyModel::widthFollowsColumns_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("columns");
    QTest::newRow("7 suggestions") << 7 << 2;
    QTest::newRow("12 suggestions") << 12 << 3;
    QTest::newRow("30 suggestions") << 30 << 3;
}

void TestListProxyModel::widthFollowsColumns()
{
    QFETCH(int, items);
    QFETCH(int, columns);

    Grid fixture(items);
    QStringListModel &source = fixture.source;
    TicketCategoryTableView &table = fixture.table;
    table.resize(10, 10);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QCOMPARE(TicketCategoryTableView::cellWidth(), (contentWidth - px10) / 3);
    QCOMPARE(table.width(), columns * TicketCategoryTableView::cellWidth());

    // A new filter with fewer columns narrows the open table.
    source.setStringList(names(4));
    QCOMPARE(table.width(), TicketCategoryTableView::cellWidth());
}

QTEST_MAIN(TestListProxyModel)
#include "tst_listproxymodel.moc"
