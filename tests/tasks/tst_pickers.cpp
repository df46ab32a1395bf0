#include "../widgets/widgetfixtures.h"

#include "pickers/comboboxassignmodel.h"
#include "pickers/comboboxpropertydelegate.h"
#include "pickers/dropbase.h"
#include "pickers/pickerlistviews.h"
#include "widgets/uimetrics.h"

#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTest>

using namespace WidgetFixtures;

namespace {

QStringList rows(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("row %1").arg(i);
    return list;
}

template<typename Drop> Drop *openDrop(const QStringList &strings, int current, int rowHeight = 30)
{
    auto *drop = new Drop;
    drop->setAttribute(Qt::WA_DeleteOnClose);
    drop->setModel(new QStringListModel(strings, drop));
    drop->setItemHeight(rowHeight);
    drop->setCurrentIndex(current);
    return drop;
}

void press(DropBase *drop, int row)
{
    QListView *list = drop->listView();
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

} // namespace

class TestPickers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpInterface(15); }
    void heightFollowsRows_data();
    void heightFollowsRows();
    void placement_data();
    void placement();
    void choosingRows_data();
    void choosingRows();
    void altKeysChoosePriority_data();
    void altKeysChoosePriority();
    void watchersToggleOnceUntilConfirmed();
    void rowPainterColours_data();
    void rowPainterColours();
    void cursorOverRows();
};

void TestPickers::heightFollowsRows_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("shown");
    QTest::newRow("3 rows") << 3 << 3;
    QTest::newRow("40 rows") << 40 << 16;
    QTest::newRow("no rows") << 0 << 0;
}

void TestPickers::heightFollowsRows()
{
    QFETCH(int, count);
    QFETCH(int, shown);
    QPointer<DropCustom> drop = openDrop<DropCustom>(rows(count), -1, 30);
    const QMargins list = drop->listView()->contentsMargins();
    // The bottom edge of row shown - 1, -1 for no row.
    const int expected
        = list.top() + list.bottom() + scaledPx(5) + 2 * scaledPx(20) + shown * 30 - 1;
    QCOMPARE(drop->dropHeight(), expected);
    drop->showDrop(QPoint(300, 600), 200, true);
    QCOMPARE(drop->height(), expected);
    QCOMPARE(drop->width(), 200 + 2 * scaledPx(20));
    QCOMPARE(drop->listView()->verticalScrollBar()->isVisible(), count > 16);
    keepArtefact(*drop, QStringLiteral("drop-%1-rows").arg(count));
    drop->close();
}

void TestPickers::placement_data()
{
    QTest::addColumn<bool>("up");
    QTest::newRow("upward") << true;
    QTest::newRow("downward") << false;
}

void TestPickers::placement()
{
    QFETCH(bool, up);
    QPointer<DropCustom> drop = openDrop<DropCustom>(rows(3), -1);
    const QPoint anchor(400, 500);
    drop->showDrop(anchor, 150, up);
    const int margin = scaledPx(20);
    QCOMPARE(drop->x(), anchor.x() - margin);
    // The list ends at the anchor going up and starts below it going down.
    if (up)
        QCOMPARE(drop->y() + drop->height() - margin, anchor.y());
    else
        QCOMPARE(drop->y(), anchor.y());
    QCOMPARE(drop->mapToGlobal(drop->listView()->geometry().topLeft()).x(), anchor.x());
    drop->close();
}

void TestPickers::choosingRows_data()
{
    QTest::addColumn<bool>("priority");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("emitted");
    QTest::newRow("plain list, current row") << false << 1 << 0;
    QTest::newRow("plain list, other row") << false << 2 << 2;
    QTest::newRow("priority list, current row") << true << 1 << 0;
    QTest::newRow("priority list, other row") << true << 2 << 1;
}

void TestPickers::choosingRows()
{
    QFETCH(bool, priority);
    QFETCH(int, row);
    QFETCH(int, emitted);
    QPointer<DropBase> drop;
    if (priority)
        drop = openDrop<DropProperty>(rows(3), 1);
    else
        drop = openDrop<DropCustom>(rows(3), 1);
    QSignalSpy index(drop.data(), &DropBase::currentIndexChanged);
    QSignalSpy text(drop.data(), &DropBase::currentTextChanged);
    drop->showDrop(QPoint(200, 200), 150, false);
    press(drop, row);
    QCOMPARE(index.count() + text.count(), emitted);
    if (emitted) {
        QCOMPARE(index.first().first().toInt(), row);
        QVERIFY(!drop->isVisible());
        QCOMPARE(drop->currentRow(), row);
        if (!priority)
            QCOMPARE(text.first().first().toString(), QString("row %1").arg(row));
        drop->close();
    }
    // Closed and gone either way.
    QTRY_VERIFY(!drop);
}

void TestPickers::altKeysChoosePriority_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("row"); // -1: nothing
    QTest::newRow("Alt+1") << int(Qt::Key_1) << int(Qt::AltModifier) << 7;
    QTest::newRow("Alt+8") << int(Qt::Key_8) << int(Qt::AltModifier) << 0;
    QTest::newRow("Alt+9") << int(Qt::Key_9) << int(Qt::AltModifier) << -1;
    QTest::newRow("Alt+Shift+3") << int(Qt::Key_3) << int(Qt::AltModifier | Qt::ShiftModifier)
                                 << -1;
    QTest::newRow("plain 3") << int(Qt::Key_3) << int(Qt::NoModifier) << -1;
    QTest::newRow("down arrow") << int(Qt::Key_Down) << int(Qt::NoModifier) << -1;
}

void TestPickers::altKeysChoosePriority()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, row);
    QPointer<DropProperty> drop = new DropProperty;
    drop->setAttribute(Qt::WA_DeleteOnClose);
    drop->setModel(new ComboBoxTicketProperty(drop));
    drop->setItemHeight(30);
    drop->setCurrentIndex(4);
    QSignalSpy index(drop.data(), &DropBase::currentIndexChanged);
    drop->showDrop(QPoint(200, 200), 150, false);
    // Keys reach the list, which has the focus.
    QTest::keyClick(drop->listView(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    if (row < 0) {
        QCOMPARE(index.count(), 0);
        QVERIFY(drop->isVisible());
        QCOMPARE(drop->listView()->currentIndex().row(), 4);
        drop->close();
    } else {
        QCOMPARE(index.count(), 1);
        QCOMPARE(index.first().first().toInt(), row);
    }
    QTRY_VERIFY(!drop);
}

void TestPickers::watchersToggleOnceUntilConfirmed()
{
    QPointer<DropWatchers> drop = new DropWatchers;
    drop->setAttribute(Qt::WA_DeleteOnClose);
    auto *model = new ComboBoxWatchersModel(drop);
    model->setUsers({0, 101, 102});
    model->setExcludeUsers({102});
    drop->setModel(model);
    drop->setItemHeight(30);
    drop->showDrop(QPoint(200, 200), 150, false);
    QSignalSpy added(model, &ComboBoxWatchersModel::usersAdd);
    QSignalSpy deleted(model, &ComboBoxWatchersModel::usersDel);
    const QModelIndex current = drop->listView()->currentIndex();

    press(drop, 0); // the header
    QCOMPARE(added.count() + deleted.count(), 0);
    press(drop, 1);
    press(drop, 2); // before the owner confirmed: ignored
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.first().first().toInt(), 101);
    QCOMPARE(deleted.count(), 0);
    QVERIFY(drop->isChangePending());
    QVERIFY(drop->isVisible());
    // A press never moves the current row.
    QCOMPARE(drop->listView()->currentIndex(), current);

    drop->setExcludeUsers({102, 101});
    QVERIFY(!drop->isChangePending());
    QCOMPARE(model->excludeUsers(), QList<int>({102, 101}));
    press(drop, 2);
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(deleted.first().first().toInt(), 102);

    // Hiding (a click outside) closes it.
    drop->hide();
    QTRY_VERIFY(!drop);
}

void TestPickers::rowPainterColours_data()
{
    QTest::addColumn<bool>("fillSelected");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("header");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("text");
    const QColor none(Qt::white);
    const QColor active(0xec, 0xec, 0xec);
    const QColor list(0x12, 0x34, 0x56);
    QTest::newRow("plain row") << false << int(QStyle::State_None) << false << none << list;
    QTest::newRow("hovered row") << false << int(QStyle::State_MouseOver) << false << active
                                 << list;
    QTest::newRow("selected row") << false << int(QStyle::State_Selected) << false << none
                                  << QColor(0xbb, 0x38, 0x1d);
    QTest::newRow("selected header")
        << false << int(QStyle::State_Selected) << true << none << QColor(0x77, 0x77, 0x77);
    QTest::newRow("selected, filled")
        << true << int(QStyle::State_Selected) << false << active << list;
}

void TestPickers::rowPainterColours()
{
    QFETCH(bool, fillSelected);
    QFETCH(int, state);
    QFETCH(bool, header);
    QFETCH(QColor, background);
    QFETCH(QColor, text);
    QStandardItemModel model;
    auto *item = new QStandardItem("MMMM");
    QFont font;
    font.setPixelSize(40);
    font.setBold(true);
    item->setData(font, Qt::FontRole);
    item->setData(header, ComboBoxPropertyDelegate::HeaderRole);
    model.appendRow(item);
    ComboBoxPropertyDelegate delegate;
    delegate.setFillSelected(fillSelected);
    QImage image(300, 60, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.state = QStyle::State(state);
    option.palette.setColor(QPalette::Text, QColor(0x12, 0x34, 0x56));
    QPainter painter(&image);
    delegate.paint(&painter, option, model.index(0, 0));
    painter.end();
    keepArtefact(image,
                 QStringLiteral("row-%1").arg(
                     QString(QTest::currentDataTag()).replace(' ', '-').remove(',')));
    QVERIFY(same(image.pixelColor(image.width() - 2, 1), background));
    // Solid pixels of the thick text carry the pen colour.
    bool found = false;
    for (int y = 0; y < image.height() && !found; ++y)
        for (int x = 0; x < image.width() && !found; ++x)
            found = same(image.pixelColor(x, y), text, 1);
    QVERIFY(found);
    QCOMPARE(delegate.sizeHint(option, model.index(0, 0)), QSize(300, scaledPx(50)));
}

void TestPickers::cursorOverRows()
{
    QPointer<DropCustom> drop = openDrop<DropCustom>(rows(3), 1, 30);
    drop->showDrop(QPoint(200, 200), 150, false);
    QListView *list = drop->listView();
    QCOMPARE(list->font().pixelSize(), int(30 / 2.8));
    QCOMPARE(drop->textWidth("row 1"), list->fontMetrics().horizontalAdvance("row 1"));
    const auto moveTo = [list](const QPoint &at) {
        QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &move);
        return list->viewport()->cursor().shape();
    };
    const auto centre = [list](int row) {
        return list->visualRect(list->model()->index(row, 0)).center();
    };
    QCOMPARE(moveTo(centre(2)), Qt::PointingHandCursor);
    QCOMPARE(moveTo(centre(1)), Qt::ArrowCursor); // the current row
    QCOMPARE(moveTo(centre(0)), Qt::PointingHandCursor);
    QCOMPARE(moveTo(QPoint(5, list->viewport()->height() - 1)), Qt::ArrowCursor); // below the rows
    drop->close();
}

QTEST_MAIN(TestPickers)
#include "tst_pickers.moc"
