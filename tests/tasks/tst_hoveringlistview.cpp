#include "../widgets/widgetfixtures.h"

#include "tasks/hoveringlistview.h"
#include "widgets/smoothscrollbar.h"

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

namespace {

// Rows 0..count-1, each with its cursor shape in role 257.
QStandardItemModel *rows(int count, QObject *parent)
{
    auto *model = new QStandardItemModel(parent);
    for (int row = 0; row < count; ++row) {
        auto *item = new QStandardItem(QStringLiteral("row %1").arg(row));
        item->setData(int(Qt::PointingHandCursor), Qt::UserRole + 1);
        item->setSizeHint(QSize(100, 40));
        model->appendRow(item);
    }
    return model;
}

void moveTo(HoveringListView &view, int row)
{
    const QPoint at = view.visualRect(view.model()->index(row, 0)).center();
    QMouseEvent move(QEvent::MouseMove, at, view.viewport()->mapToGlobal(at), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
}

void moveOutsideRows(HoveringListView &view)
{
    const QPoint at(5, view.viewport()->height() - 2);
    QMouseEvent move(QEvent::MouseMove, at, view.viewport()->mapToGlobal(at), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
}

} // namespace

class TestHoveringListView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void scrollingFlag_data();
    void scrollingFlag();
    void keysScrollOnly_data();
    void keysScrollOnly();
    void rowCursor();
    void buttonCursorWithoutRole();
    void scrollBarShownOnce();

private:
    qint64 m_now = 0;
};

void TestHoveringListView::initTestCase()
{
    WidgetFixtures::setUpInterface();
}

void TestHoveringListView::scrollingFlag_data()
{
    QTest::addColumn<QList<int>>("steps");
    QTest::addColumn<QList<int>>("readAt");
    QTest::addColumn<QList<bool>>("scrolling");

    QTest::newRow("one step holds 200 ms") << QList<int> {0} << QList<int> {0, 199, 200, 500}
                                           << QList<bool> {true, true, false, false};
    // The first step's time ends the run, although steps go on.
    QTest::newRow("steps in a run") << QList<int> {0, 100, 150} << QList<int> {199, 200, 349, 350}
                                    << QList<bool> {true, false, false, false};
    // The step at 250 sets the flag again; the timer of the step at 100
    // still clears it at 300.
    QTest::newRow("a step after the run ended")
        << QList<int> {0, 100, 250} << QList<int> {249, 250, 299, 300}
        << QList<bool> {false, true, true, false};
}

void TestHoveringListView::scrollingFlag()
{
    QFETCH(QList<int>, steps);
    QFETCH(QList<int>, readAt);
    QFETCH(QList<bool>, scrolling);

    HoveringListView view;
    view.setClock([this] { return m_now; });
    QVERIFY(!view.isScrolling());
    // Steps and reads in time order, reads of a time after its steps.
    int step = 0;
    for (int i = 0; i < readAt.size(); ++i) {
        while (step < steps.size() && steps.at(step) <= readAt.at(i)) {
            m_now = steps.at(step++);
            emit view.smoothScrollBar()->scrollAnimation();
        }
        m_now = readAt.at(i);
        QCOMPARE(view.isScrolling(), scrolling.at(i));
    }
}

void TestHoveringListView::keysScrollOnly_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("scrolls");

    QTest::newRow("down") << int(Qt::Key_Down) << true;
    QTest::newRow("page down") << int(Qt::Key_PageDown) << true;
    QTest::newRow("end") << int(Qt::Key_End) << false;
    QTest::newRow("home") << int(Qt::Key_Home) << false;
    QTest::newRow("letter") << int(Qt::Key_R) << false;
}

void TestHoveringListView::keysScrollOnly()
{
    QFETCH(int, key);
    QFETCH(bool, scrolls);

    HoveringListView view;
    view.setModel(rows(60, &view));
    view.resize(200, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setCurrentIndex(view.model()->index(3, 0));
    QSignalSpy steps(view.smoothScrollBar(), &SmoothScrollBar::scrollAnimation);
    QTest::keyClick(&view, Qt::Key(key));
    QCOMPARE(view.currentIndex().row(), 3);
    QCOMPARE(steps.count(), scrolls ? 1 : 0);
    QCOMPARE(view.smoothScrollBar()->targetValue() > 0, scrolls);
    QCOMPARE(view.isScrolling(), scrolls);
}

void TestHoveringListView::rowCursor()
{
    HoveringListView view;
    view.setModel(rows(5, &view));
    view.setCursorRole(Qt::UserRole + 1);
    view.resize(200, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.onHoverChanged(true);

    // Row 0 is where the view starts: no cursor until another row.
    moveTo(view, 0);
    QCOMPARE(view.cursor().shape(), Qt::ArrowCursor);
    moveTo(view, 1);
    QCOMPARE(view.cursor().shape(), Qt::PointingHandCursor);
    // The painter reports the pointer off the card: the arrow, once.
    view.onHoverChanged(false);
    moveTo(view, 1);
    QCOMPARE(view.cursor().shape(), Qt::ArrowCursor);
    view.setCursor(Qt::IBeamCursor);
    moveTo(view, 2);
    QCOMPARE(view.cursor().shape(), Qt::IBeamCursor);
    // Back on a card, the row's shape; off all rows, the arrow.
    view.onHoverChanged(true);
    moveTo(view, 0);
    QCOMPARE(view.cursor().shape(), Qt::PointingHandCursor);
    moveOutsideRows(view);
    QCOMPARE(view.cursor().shape(), Qt::ArrowCursor);
}

void TestHoveringListView::buttonCursorWithoutRole()
{
    HoveringListView view;
    view.setModel(rows(5, &view));
    view.resize(200, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.onHoverChanged(true);
    moveTo(view, 2);
    QCOMPARE(view.cursor().shape(), Qt::ArrowCursor); // no role: no row cursor
    view.onButtonHoverChanged(1);
    moveTo(view, 2);
    QCOMPARE(view.cursor().shape(), Qt::PointingHandCursor);
    view.onButtonHoverChanged(2);
    moveTo(view, 3);
    QCOMPARE(view.cursor().shape(), Qt::ArrowCursor);
}

void TestHoveringListView::scrollBarShownOnce()
{
    HoveringListView view;
    QStandardItemModel *model = rows(2, &view);
    view.setModel(model);
    view.resize(200, 300);
    QSignalSpy shown(&view, &HoveringListView::verticalScrollBarShown);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(shown.count(), 0);

    for (int row = 0; row < 30; ++row)
        model->appendRow(new QStandardItem(QStringLiteral("more")));
    QTRY_COMPARE(shown.count(), 1);
    QCOMPARE(shown.at(0).at(0).toBool(), true);
    QCOMPARE(shown.at(0).at(1).toInt(), view.verticalScrollBar()->width());
    // Another show of the visible bar changes nothing.
    QShowEvent again;
    QApplication::sendEvent(view.verticalScrollBar(), &again);
    QCOMPARE(shown.count(), 1);

    model->removeRows(2, 30);
    QTRY_COMPARE(shown.count(), 2);
    QCOMPARE(shown.at(1).at(0).toBool(), false);
}

QTEST_MAIN(TestHoveringListView)
#include "tst_hoveringlistview.moc"
