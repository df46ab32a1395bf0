// The task-name field's tag pop-up on the test display, inside the real main
// window: it opens while typing, walks its grid with the keys, writes the
// chosen cell into the field, and closes with the main window, which does
// close.
#include "widgetfixtures.h"

#include "mainwindow/mainwindow.h"
#include "tasks/ticketcategorytableview.h"
#include "tasks/ticketnameeditcompleter.h"

#include <QCompleter>

using namespace WidgetFixtures;

namespace {

const QStringList kTags {"Data", "Database", "Debug", "Demo",    "Deploy",  "Design", "Desktop",
                         "Docs", "Domain",   "Draft", "Drivers", "Dev ops", "Bug",    "QA"};

} // namespace

class TestTagCompleterPopup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void popupWhileTyping();
    void keysWalkTheGridAndChoose_data();
    void keysWalkTheGridAndChoose();
    void closesWithTheMainWindow();

private:
    MainWindow *m_window = nullptr;
    TicketNameEditCompleter *m_field = nullptr;
};

void TestTagCompleterPopup::initTestCase()
{
    if (!haveScreens(1, "the test display"))
        return;
    setUpInterface(15);
}

void TestTagCompleterPopup::init()
{
    m_window = new MainWindow;
    m_window->resize(contentWidth + px40, px300 + px300);
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    // Over the window's own pages, which stay as the window built them.
    m_field = new TicketNameEditCompleter(m_window->centralWidget());
    m_field->setCompletionList(kTags);
    m_field->setGeometry(px20, px20, contentWidth, px40);
    m_field->raise();
    m_field->show();
    m_field->setFocus();
    QTRY_VERIFY(m_field->hasFocus());
}

void TestTagCompleterPopup::cleanup()
{
    delete m_window;
    m_window = nullptr;
}

void TestTagCompleterPopup::popupWhileTyping()
{
    QTest::keyClicks(m_field, "d");
    TicketCategoryTableView *popup = m_field->popupView();
    QTRY_VERIFY(popup->isVisible());
    QCOMPARE(popup->model()->rowCount(), 5);
    QCOMPARE(popup->model()->columnCount(), 3);
    QTRY_COMPARE(popup->width(), 3 * TicketCategoryTableView::cellWidth());
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::qWait(50);
    const QImage picture = keepArtefact(*popup, "tag-popup");
    // Every cell is one tag cell wide and a row of the painter's height.
    QCOMPARE(popup->columnWidth(1), TicketCategoryTableView::cellWidth());
    QCOMPARE(popup->rowHeight(3), scaledPx(41));
    QVERIFY(popup->viewport()->height() >= 5 * scaledPx(41));

    // The white card with its grey border, the first cell grey as current.
    QCOMPARE(picture.pixelColor(picture.width() / 2, px1), borderColor);
    const QRect first = popup->visualRect(popup->model()->index(0, 0));
    const QPoint inFirst = popup->viewport()->mapTo(popup, first.topLeft() + QPoint(px2, px2));
    QCOMPARE(picture.pixelColor(inFirst), hoverColor);
    const QRect third = popup->visualRect(popup->model()->index(2, 2));
    const QPoint inThird = popup->viewport()->mapTo(popup, third.topLeft() + QPoint(px2, px2));
    QCOMPARE(picture.pixelColor(inThird), QColor(Qt::white));

    // Walking the grid wrote the current tag into the field; start again.
    QCOMPARE(m_field->text(), QStringLiteral("Data"));
    m_field->clear();
    QTest::keyClicks(m_field, "de");
    QTRY_COMPARE(popup->model()->columnCount(), 2); // De...: 6 tags
    keepArtefact(*popup, "tag-popup-narrowed");
    QTRY_COMPARE(popup->width(), 2 * TicketCategoryTableView::cellWidth());
}

// Keys pressed while the pop-up is open, then Return: the field takes the
// text of the current cell, in whatever column.
void TestTagCompleterPopup::keysWalkTheGridAndChoose_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("chosen");

    QTest::newRow("first cell") << "down"
                                << "Data";
    QTest::newRow("down into column 2") << "down down down down down down"
                                        << "Design";
    QTest::newRow("column 3") << "down down down down down down down down down down down"
                              << "Drivers";
    QTest::newRow("up wraps to the last column") << "up"
                                                 << "Dev ops";
    QTest::newRow("down through the holes wraps to the first") << "up down"
                                                               << "Data";
}

void TestTagCompleterPopup::keysWalkTheGridAndChoose()
{
    QFETCH(QString, keys);
    QFETCH(QString, chosen);

    QTest::keyClicks(m_field, "d");
    TicketCategoryTableView *popup = m_field->popupView();
    QTRY_VERIFY(popup->isVisible());
    for (const QString &key : keys.split(' '))
        QTest::keyClick(popup, key == "down" ? Qt::Key_Down : Qt::Key_Up);
    QTest::keyClick(popup, Qt::Key_Return);
    QTRY_VERIFY(!popup->isVisible());
    QCOMPARE(m_field->text(), chosen);
}

void TestTagCompleterPopup::closesWithTheMainWindow()
{
    QTest::keyClicks(m_field, "de");
    TicketCategoryTableView *popup = m_field->popupView();
    QTRY_VERIFY(popup->isVisible());
    // The window's own close handling runs (to the tray or to the end).
    QTest::ignoreMessage(QtDebugMsg, "MainWindow closeEvent");
    m_window->close();
    QVERIFY(!popup->isVisible());
    QVERIFY(!m_window->isVisible());
}

QTEST_MAIN(TestTagCompleterPopup)
#include "tst_tagcompleterpopup.moc"
