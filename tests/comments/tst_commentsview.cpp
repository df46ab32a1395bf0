// The comments view's own text selection: presses, drags, the quick second
// press, copying, the context menu and the wheel pause.

#include "../common/shownwindow.h"
#include "../widgets/widgetfixtures.h"
#include "commentrowsfixture.h"

#include "comments/commentdelegate.h"
#include "comments/commentrowgeometry.h"
#include "comments/commentsview.h"
#include "widgets/formmetrics.h"

#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>

using namespace WidgetFixtures;

namespace {

// Records the keys whose presses reach the view's own handling.
class CountingView : public CommentsView
{
public:
    using CommentsView::CommentsView;
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        keys.append(event->key());
        CommentsView::keyPressEvent(event);
    }
};

struct ViewFixture
{
    ViewFixture()
        : view(nullptr, [this] { return now; })
    {
        Comment *unread = rows.comment(CommentRows::Other, 1, false);
        Comment *read = rows.comment(CommentRows::Other, 1, true);
        rows.frame(read,
                   {CommentRows::item(read, CommentItem::Text, "<div>read words here</div>"),
                    CommentRows::item(unread, CommentItem::Text, "<div>unread words</div>"),
                    CommentRows::item(read, CommentItem::Text, "<div>last words</div>")});
        view.setModel(&rows.model);
        delegate = new CommentItemCacheDelegate(&view);
        view.setItemDelegate(delegate);
        view.resize(columnWidth() + 200, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }

    QPoint inRow(int row, int dx = 0) const
    {
        return view.visualRect(rows.model.index(row, 0)).center() + QPoint(dx, 0);
    }
    QPoint besideColumn(int row) const
    {
        return QPoint(view.commentColumn().left() - 20, inRow(row).y());
    }
    void press(const QPoint &at) { QTest::mousePress(view.viewport(), Qt::LeftButton, {}, at); }
    void release(const QPoint &at) { QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, at); }
    void move(const QPoint &at)
    {
        QMouseEvent event(QEvent::MouseMove, at, view.viewport()->mapToGlobal(at), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &event);
    }
    void paint() { view.viewport()->repaint(); }
    // A right click at a point of the viewport through the shown window; the
    // menu it opened, once shown, or nullptr.
    QMenu *openContextMenu(const QPoint &at)
    {
        const QString missed = ShownWindow::whyNotClickable(view.viewport(), at);
        if (!missed.isEmpty()) {
            qWarning("%s", qPrintable(missed));
            return nullptr;
        }
        ShownWindow::clickAt(view.window()->windowHandle(),
                             ShownWindow::inWindow(view.viewport(), at), Qt::RightButton);
        QMenu *menu = view.findChild<QMenu *>();
        return menu && QTest::qWaitForWindowExposed(menu) ? menu : nullptr;
    }

    CommentRows rows;
    qint64 now = 50000;
    CountingView view;
    CommentItemCacheDelegate *delegate = nullptr;
};

} // namespace

class TestCommentsView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpInterface(15); }

    void pressesInTime_data();
    void pressesInTime();
    void thirdQuickPressNeedsAPaint();
    void pressBesideTheColumn_data();
    void pressBesideTheColumn();
    void dragBesideTheColumn();
    void copyKeyAndClipboard();
    void contextMenuComesAndGoes();
    void rowTextsJoin_data();
    void rowTextsJoin();
    void wheelPausesBriefly();
};

void TestCommentsView::pressesInTime_data()
{
    QTest::addColumn<int>("gap");
    QTest::addColumn<bool>("selectsAll");
    QTest::newRow("100 ms apart") << 100 << true;
    QTest::newRow("6 ms apart") << 6 << true;
    QTest::newRow("349 ms apart") << 349 << true;
    QTest::newRow("3 ms apart") << 3 << false;
    QTest::newRow("350 ms apart") << 350 << false;
    QTest::newRow("400 ms apart") << 400 << false;
}

void TestCommentsView::pressesInTime()
{
    QFETCH(int, gap);
    QFETCH(bool, selectsAll);
    ViewFixture f;
    const QPoint first = f.inRow(2);
    f.press(first);
    f.release(first);
    QVERIFY(!f.view.selecting());
    f.now += gap;
    const QPoint second = f.inRow(4, 30);
    f.press(second);
    const int scroll = f.view.verticalScrollBar()->value();
    if (selectsAll) {
        const QRect column = f.view.commentColumn();
        QCOMPARE(f.view.selectionStart(), QPoint(column.left(), 0));
        QCOMPARE(f.view.selectionEnd(),
                 QPoint(column.left() + columnWidth() - 1,
                        f.view.viewport()->height() - 1 + f.view.verticalScrollBar()->maximum()));
        QCOMPARE(f.view.selectionFirstRow(), 0);
        QCOMPARE(f.view.selectionLastRow(), f.rows.model.rowCount() - 1);
        QVERIFY(f.view.hasSelection());
        QVERIFY(!f.view.selecting());
    } else {
        QVERIFY(f.view.selecting());
        QVERIFY(!f.view.hasSelection());
        QCOMPARE(f.view.selectionStart(), second + QPoint(0, scroll));
        QCOMPARE(f.view.selectionFirstRow(), 4);
        QCOMPARE(f.view.selectionLastRow(), 4);
    }
}

void TestCommentsView::thirdQuickPressNeedsAPaint()
{
    ViewFixture f;
    const QPoint at = f.inRow(2);
    f.press(at);
    f.release(at);
    f.now += 100;
    f.press(at); // selects all
    f.release(at);
    f.now += 100;
    f.press(at); // 200 ms after the last normal press, but no paint since
    QVERIFY(f.view.selecting());
    f.release(at);

    f.now += 100;
    f.press(at);
    f.release(at);
    f.now += 100;
    f.press(at);
    f.release(at);
    QVERIFY(!f.view.selecting());
    f.paint(); // clears the all-selected mark
    f.now += 100;
    f.press(at);
    QVERIFY(!f.view.selecting());
    QCOMPARE(f.view.selectionLastRow(), f.rows.model.rowCount() - 1);
}

void TestCommentsView::pressBesideTheColumn_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("taken");
    QTest::newRow("read comment") << 2 << false;
    QTest::newRow("unread comment") << 3 << true;
}

void TestCommentsView::pressBesideTheColumn()
{
    QFETCH(int, row);
    QFETCH(bool, taken);
    ViewFixture f;
    QSignalSpy pressed(&f.view, &QAbstractItemView::pressed);
    const QPoint at = f.besideColumn(row);
    QVERIFY(f.view.indexAt(at).isValid());
    f.press(at);
    QCOMPARE(f.view.selecting(), taken);
    QCOMPARE(f.view.hasSelection(), !taken);
    QCOMPARE(pressed.count(), taken ? 1 : 0);
}

void TestCommentsView::dragBesideTheColumn()
{
    ViewFixture f;
    const int scroll = f.view.verticalScrollBar()->value();
    const QPoint start = f.inRow(2);
    f.press(start);
    f.move(f.inRow(3));
    QCOMPARE(f.view.selectionEnd(), f.inRow(3) + QPoint(0, scroll));
    QCOMPARE(f.view.selectionLastRow(), 3);
    const QPoint outside = f.besideColumn(4);
    f.move(outside);
    QCOMPARE(f.view.selectionEnd(), f.inRow(3) + QPoint(0, scroll));
    QCOMPARE(f.view.selectionLastRow(), 3);
    f.release(outside);
    QVERIFY(!f.view.selecting());
    QVERIFY(f.view.hasSelection());
    QCOMPARE(f.view.selectionEnd(), outside + QPoint(0, scroll));
    QCOMPARE(f.view.selectionLastRow(), 4);
}

void TestCommentsView::copyKeyAndClipboard()
{
    ViewFixture f;
    const QRect text = f.view.visualRect(f.rows.model.index(2, 0));
    const QRect content = CommentRowGeometry::contentRect(text, 1, 2, f.rows.model.rowCount());
    // From the first word of row 2 to the middle of row 4's text.
    f.press(QPoint(content.left() + 2, content.center().y()));
    const int lastTop = f.view.visualRect(f.rows.model.index(4, 0)).top() + 5;
    f.move(QPoint(content.left() + 2, lastTop));
    const int intoLast = QFontMetrics(f.view.font()).horizontalAdvance("la");
    f.release(QPoint(content.left() + intoLast, lastTop));
    f.paint();
    QCOMPARE(f.view.selectedText(), QString("read words here\nunread words\nlast\n"));

    QApplication::clipboard()->setText("old");
    QTest::keyClick(&f.view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QString("read words here\nunread words\nlast"));
    QVERIFY(!f.view.keys.contains(Qt::Key_C));
    QTest::keyClick(&f.view, Qt::Key_Down);
    QVERIFY(f.view.keys.contains(Qt::Key_Down));

    // Nothing selected: the menu's copy empties the clipboard.
    f.view.clearTextSelection();
    f.paint();
    QMenu *menu = f.openContextMenu(f.inRow(2));
    QVERIFY(menu);
    SHOWN_CLICK(ShownWindow::click(menu, menu->actionGeometry(f.view.copyAction()).center()));
    QCOMPARE(QApplication::clipboard()->text(), QString());
}

void TestCommentsView::contextMenuComesAndGoes()
{
    ViewFixture f;
    QCOMPARE(f.view.copyAction()->parent(), &f.view);
    QCOMPARE(f.view.copyAction()->text(), QString("Copy selected text"));
    for (int i = 0; i < 3; ++i) {
        QMenu *menu = f.openContextMenu(f.inRow(2));
        QVERIFY(menu);
        QVERIFY(menu->actions().contains(f.view.copyAction()));
        QCOMPARE(menu->styleSheet(), QString("background-color: #bcbcbc; color: black"));
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_COMPARE(f.view.findChildren<QMenu *>().size(), 0);
    }
}

void TestCommentsView::rowTextsJoin_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("joined");
    QTest::newRow("gap between two rows") << QStringList {"", "A\n", "", "", "B\n"} << "A\n\nB\n";
    QTest::newRow("neighbouring rows") << QStringList {"A\n", "B\n"} << "A\nB\n";
    QTest::newRow("leading empties") << QStringList {"", "", "A\n"} << "A\n";
    QTest::newRow("trailing empties") << QStringList {"A\n", "", ""} << "A\n";
    QTest::newRow("nothing") << QStringList {"", ""} << "";
}

void TestCommentsView::rowTextsJoin()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, joined);
    QCOMPARE(CommentsView::joinRowTexts(texts), joined);
}

void TestCommentsView::wheelPausesBriefly()
{
    ViewFixture f;
    QVERIFY(!f.view.wheelScrolling());
    QWheelEvent wheel(QPointF(f.inRow(2)), QPointF(f.view.viewport()->mapToGlobal(f.inRow(2))),
                      QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(f.view.viewport(), &wheel);
    QVERIFY(f.view.wheelScrolling());
    QTRY_VERIFY_WITH_TIMEOUT(!f.view.wheelScrolling(), 1500);
}

QTEST_MAIN(TestCommentsView)
#include "tst_commentsview.moc"
