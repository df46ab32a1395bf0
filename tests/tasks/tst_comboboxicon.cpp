// The icon combo box on the test display: which of its signals each change
// of the current row raises, the pictures it shows, and its pop-up list's
// height, current row and look.
#include "../widgets/widgetfixtures.h"
#include "combofixture.h"

#include "tasks/comboboxicon.h"
#include "tasks/comboboxiconmodel.h"

#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>

using WidgetFixtures::near;

namespace {

QStringList priorities(int count = 8)
{
    QStringList icons;
    for (int n = count; n >= 1; --n)
        icons << QStringLiteral(":/assets/images/priorities/%1.svg").arg((n - 1) % 8 + 1);
    return icons;
}

QLabel *iconLabel(ComboBoxIcon &box)
{
    return box.findChildren<QLabel *>().at(1);
}

QImage shownPicture(ComboBoxIcon &box)
{
    return iconLabel(box)->pixmap(Qt::ReturnByValue).toImage();
}

QImage rowPicture(ComboBoxIcon &box, int row)
{
    return box.model()
        ->data(box.model()->index(row), Qt::DecorationRole)
        .value<QPixmap>()
        .toImage();
}

void open(ComboBoxIcon &box)
{
    QTest::mouseClick(&box, Qt::LeftButton);
    QVERIFY(QTest::qWaitForWindowExposed(box.dropDown()));
}

} // namespace

class TestComboBoxIcon : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void indexSignals_data();
    void indexSignals();
    void picturesFollowTheRow();
    void dropIndexMarksTheListQuietly();
    void sixteenRowsAtMost();
    void look();
};

void TestComboBoxIcon::initTestCase()
{
    WidgetFixtures::setUpInterface();
    QVERIFY(WidgetFixtures::haveScreens(1, "the test display"));
}

void TestComboBoxIcon::indexSignals_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("index");

    // Steps: "icons" (the eight priorities), "set N" by the program,
    // "choose N" in the open list, "drop N" (setDropIndex), "clear".
    QTest::newRow("icons select row 4 without activated")
        << "icons" << QStringList {"changed 4"} << 4;
    QTest::newRow("a choice in the list")
        << "icons | choose 2" << QStringList {"changed 4", "changed 2", "activated 2"} << 2;
    QTest::newRow("the current row chosen again")
        << "icons | choose 4" << QStringList {"changed 4"} << 4;
    QTest::newRow("set by the program")
        << "icons | set 7" << QStringList {"changed 4", "changed 7"} << 7;
    QTest::newRow("drop index is quiet") << "icons | drop 6" << QStringList {"changed 4"} << 4;
    QTest::newRow("clear at 4") << "icons | clear"
                                << QStringList {"changed 4", "changed 0", "changed -1"} << -1;
}

void TestComboBoxIcon::indexSignals()
{
    QFETCH(QString, steps);
    QFETCH(QStringList, events);
    QFETCH(int, index);

    ComboBoxIcon box;
    box.resize(80, 35);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCOMPARE(box.currentIndex(), -1);
    const QStringList reported
        = ComboFixture::play(box, box.dropDown(), steps, [&box](const QStringList &words) {
              if (words.at(0) == QLatin1String("icons"))
                  box.setIcons(priorities());
              else
                  box.setDropIndex(words.at(1).toInt());
          });
    QCOMPARE(reported, events);
    QCOMPARE(box.currentIndex(), index);
    QCOMPARE(box.currentText(), QString());
}

void TestComboBoxIcon::picturesFollowTheRow()
{
    ComboBoxIcon box;
    box.setIcons(priorities());
    // The pictures are as high as the text label's font.
    const QImage four = rowPicture(box, 4);
    QCOMPARE(four.height(), QFontInfo(box.findChildren<QLabel *>().at(0)->font()).pixelSize());
    QCOMPARE(shownPicture(box), four);
    box.setCurrentIndex(2);
    QCOMPARE(shownPicture(box), rowPicture(box, 2));
    QVERIFY(shownPicture(box) != four);
    // Outside the rows: no text, no picture.
    box.setCurrentIndex(9);
    QCOMPARE(box.currentText(), QString());
    QVERIFY(shownPicture(box).isNull());

    // Cleared, the list holds the (empty) texts in place of the pictures.
    box.setCurrentIndex(4);
    box.clear();
    QVERIFY(shownPicture(box).isNull());
    QCOMPARE(box.currentText(), QString());
    QVERIFY(qobject_cast<QStringListModel *>(box.dropDown()->listView()->model()));
    QCOMPARE(box.dropDown()->listView()->model()->rowCount(), 0);
}

void TestComboBoxIcon::dropIndexMarksTheListQuietly()
{
    ComboBoxIcon box;
    box.resize(80, 35);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.setIcons(priorities());
    box.setDropIndex(6);
    open(box);
    QCOMPARE(box.dropDown()->listView()->currentIndex().row(), 6);
    QCOMPARE(box.currentIndex(), 4);
    box.dropDown()->hide();
}

void TestComboBoxIcon::sixteenRowsAtMost()
{
    ComboBoxIcon box;
    box.resize(80, 35);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.setIcons(priorities(20));
    open(box);
    QListView *list = box.dropDown()->listView();
    const QRect viewport = list->viewport()->rect();
    const QRect sixteenth = list->visualRect(list->model()->index(15, 0));
    QVERIFY2(viewport.contains(sixteenth), "the sixteenth row is shown whole");
    QVERIFY(!viewport.intersects(list->visualRect(list->model()->index(16, 0))));
    QVERIFY(!list->verticalScrollBar()->isVisible());
    QCOMPARE(sixteenth.height(), scaledPx(30));
    // The list starts at the combo's lower left corner, one pixel further.
    QCOMPARE(list->mapToGlobal(QPoint(0, 0)),
             box.mapToGlobal(QPoint(0, box.height() - 1)) + QPoint(0, px1));
    box.dropDown()->hide();
}

void TestComboBoxIcon::look()
{
    QWidget window;
    window.setStyleSheet(QStringLiteral("background: white;"));
    window.resize(160, 320);
    auto *box = new ComboBoxIcon(&window);
    box->setGeometry(20, 20, 80, 35);
    box->setIcons(priorities());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // White, then #ececec under the pointer.
    const QPoint probe(box->width() - 4, box->height() / 2);
    QVERIFY(near(WidgetFixtures::render(box).pixelColor(probe), Qt::white));
    WidgetFixtures::enter(box);
    const QImage hovered = WidgetFixtures::render(box);
    QVERIFY(near(hovered.pixelColor(probe), QColor(0xec, 0xec, 0xec)));
    WidgetFixtures::keepArtefact(hovered, QStringLiteral("hovered"));
    WidgetFixtures::leave(box);

    box->setDropIndex(4);
    open(*box);
    DropDownIcon *drop = box->dropDown();
    QListView *list = drop->listView();
    QTRY_VERIFY(list->viewport()->isVisible());
    const QImage opened = drop->grab().toImage();
    WidgetFixtures::keepArtefact(opened, QStringLiteral("open"));
    // The current row is filled, the others stay white.
    const QRect current = list->visualRect(list->model()->index(4, 0));
    const QPoint inDrop
        = list->viewport()->mapTo(drop, QPoint(current.right() - 6, current.center().y()));
    QVERIFY(near(opened.pixelColor(inDrop * opened.devicePixelRatio()), QColor(0xec, 0xec, 0xec)));
    const QRect other = list->visualRect(list->model()->index(1, 0));
    const QPoint otherInDrop
        = list->viewport()->mapTo(drop, QPoint(other.right() - 6, other.center().y()));
    QVERIFY(near(opened.pixelColor(otherInDrop * opened.devicePixelRatio()), Qt::white));
    drop->hide();
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestComboBoxIcon test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_comboboxicon.moc"
