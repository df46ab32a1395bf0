#include "../widgets/widgetfixtures.h"
#include "combofixture.h"

#include "tasks/combobox.h"

#include <QLabel>
#include <QListView>
#include <QSignalSpy>
#include <QTest>

using WidgetFixtures::near;

namespace {

const QStringList states {QStringLiteral("Open"), QStringLiteral("In progress"),
                          QStringLiteral("Done")};

QLabel *textLabel(ComboBox &box)
{
    return box.findChildren<QLabel *>().at(0);
}

QLabel *iconLabel(ComboBox &box)
{
    return box.findChildren<QLabel *>().at(1);
}

} // namespace

class TestComboBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pointerPaths_data();
    void pointerPaths();
    void indexSignals_data();
    void indexSignals();
    void opensBelowOnEitherScreen_data();
    void opensBelowOnEitherScreen();
    void lookAndIcon();
};

void TestComboBox::initTestCase()
{
    WidgetFixtures::setUpInterface();
    QVERIFY(WidgetFixtures::haveScreens(2, "the two-screen display"));
    qApp->setStyleSheet(appStyleSheet);
}

void TestComboBox::pointerPaths_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QString>("colour");

    QTest::newRow("left click") << "enter pLin rLin" << 1 << "#ffececec";
    QTest::newRow("right click") << "enter pRin rRin" << 1 << "#ffececec";
    QTest::newRow("release outside") << "enter pLin rLout leave" << 0 << "#ffffffff";
    QTest::newRow("release without a press") << "enter rLin" << 0 << "#ffececec";
    QTest::newRow("second release") << "pLin rLin rLin" << 1 << "";
    QTest::newRow("enter and leave") << "enter leave" << 0 << "#ffffffff";
}

void TestComboBox::pointerPaths()
{
    QFETCH(QString, script);
    QFETCH(int, clicks);
    QFETCH(QString, colour);

    ComboBox box;
    box.setItems(states);
    box.resize(200, 30);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QString sheet = box.styleSheet();
    // Nothing opens the list in this test: only the signal counts.
    disconnect(&box, &ComboBox::clicked, &box, &ComboBox::showDropBox);
    QSignalSpy clicked(&box, &ComboBox::clicked);
    WidgetFixtures::play(&box, script);
    QCOMPARE(clicked.count(), clicks);
    const QString expected = colour.isEmpty()
        ? sheet
        : QStringLiteral("ComboBox { border-radius: %1px; background-color: %2; }")
              .arg(cornerRadius)
              .arg(colour);
    QCOMPARE(box.styleSheet(), expected);
}

void TestComboBox::indexSignals_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");

    // Steps: "items" (the three states), "set N" by the program, "choose N"
    // in the open list, "clear".
    QTest::newRow("first items") << "items" << QStringList {"changed 0"} << 0 << "Open";
    QTest::newRow("items again at 0")
        << "items | items" << QStringList {"changed 0"} << 0 << "Open";
    QTest::newRow("set by the program")
        << "items | set 2" << QStringList {"changed 0", "changed 2"} << 2 << "Done";
    QTest::newRow("chosen in the list")
        << "items | choose 1" << QStringList {"changed 0", "changed 1", "activated 1"} << 1
        << "In progress";
    QTest::newRow("current row chosen again")
        << "items | set 2 | choose 2" << QStringList {"changed 0", "changed 2"} << 2 << "Done";
    QTest::newRow("clear at 2") << "items | set 2 | clear"
                                << QStringList {"changed 0", "changed 2", "changed 0", "changed -1"}
                                << -1 << "";
    QTest::newRow("outside the items")
        << "items | set 7" << QStringList {"changed 0", "changed 7"} << 7 << "";
    QTest::newRow("before any items") << "set 0" << QStringList {"changed 0"} << 0 << "";
}

void TestComboBox::indexSignals()
{
    QFETCH(QString, steps);
    QFETCH(QStringList, events);
    QFETCH(int, index);
    QFETCH(QString, text);

    ComboBox box;
    box.resize(200, 30);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCOMPARE(box.currentIndex(), -1);
    // "items": a copy each time, the box must not rely on sharing the data.
    const QStringList reported
        = ComboFixture::play(box, box.dropList(), steps, [&box](const QStringList &) {
              box.setItems(QStringList(states.mid(0)));
          });
    QCOMPARE(reported, events);
    QCOMPARE(box.currentIndex(), index);
    QCOMPARE(box.currentText(), text);
    QCOMPARE(textLabel(box)->text(), text);
}

void TestComboBox::opensBelowOnEitherScreen_data()
{
    QTest::addColumn<QPoint>("at");

    QTest::newRow("screen one") << QPoint(300, 200);
    QTest::newRow("screen two") << QPoint(2300, 500);
}

void TestComboBox::opensBelowOnEitherScreen()
{
    QFETCH(QPoint, at);

    QWidget window;
    window.setGeometry(QRect(at, QSize(400, 200)));
    auto *box = new ComboBox(&window);
    box->setItems(states);
    box->setIcon(QPixmap(QStringLiteral(":/assets/images/tool.svg")));
    box->setGeometry(40, 30, 220, 30);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(box, Qt::LeftButton);
    DropDown *drop = box->dropList();
    QVERIFY(QTest::qWaitForWindowExposed(drop));
    const QListView *list = drop->listView();
    const QPoint expected = box->mapToGlobal(QPoint(0, box->height() - 1)) + QPoint(0, px1);
    QCOMPARE(list->mapToGlobal(QPoint(0, 0)), expected);
    QCOMPARE(list->width(), box->width());
    QCOMPARE(list->visualRect(list->model()->index(0, 0)).height(), px30);
    QCOMPARE(QGuiApplication::screenAt(drop->geometry().center()), QGuiApplication::screenAt(at));
    // The field and its list as they look together.
    QImage picture(window.width(), window.height() + drop->height(), QImage::Format_ARGB32);
    picture.fill(Qt::lightGray);
    {
        QPainter painter(&picture);
        painter.drawImage(0, 0, window.grab().toImage());
        painter.drawImage(window.mapFromGlobal(drop->pos()), drop->grab().toImage());
    }
    WidgetFixtures::keepArtefact(picture,
                                 QStringLiteral("open-%1")
                                     .arg(QTest::currentDataTag())
                                     .replace(QLatin1Char(' '), QLatin1Char('-')));
    drop->hide();
}

void TestComboBox::lookAndIcon()
{
    ComboBox box;
    box.setItems(states);
    box.resize(200, 30);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // The text starts after the rounded end.
    QCOMPARE(box.contentsMargins(), QMargins(15, px3, 15, px3));
    box.resize(200, 41);
    QCOMPARE(box.contentsMargins(), QMargins(20, px3, 20, px3));
    box.resize(200, 30);
    // Wide enough for the longest item.
    QVERIFY(textLabel(box)->minimumWidth()
            == QFontMetrics(textLabel(box)->font()).horizontalAdvance(states.at(1)) + px4);

    const QPixmap source(QStringLiteral(":/assets/images/tool.svg"));
    QVERIFY(!source.isNull());
    box.setIcon(source);
    QVERIFY(!iconLabel(box)->isHidden());
    const int fontHeight = QFontInfo(textLabel(box)->font()).pixelSize();
    QCOMPARE(iconLabel(box)->pixmap(Qt::ReturnByValue).height(),
             int(fontHeight * box.devicePixelRatioF()));
    box.setIcon(QPixmap());
    QVERIFY(iconLabel(box)->isHidden());

    // Inside the rounded field: white, then #ececec under the pointer.
    const QPoint probe(box.width() - 20, box.height() / 2);
    QVERIFY(near(WidgetFixtures::render(&box).pixelColor(probe), Qt::white));
    WidgetFixtures::enter(&box);
    const QImage hovered = WidgetFixtures::render(&box);
    QVERIFY(near(hovered.pixelColor(probe), QColor(0xec, 0xec, 0xec)));
    WidgetFixtures::keepArtefact(hovered, QStringLiteral("hovered"));
    WidgetFixtures::leave(&box);
    QVERIFY(near(WidgetFixtures::render(&box).pixelColor(probe), Qt::white));
}

int main(int argc, char **argv)
{
    WidgetFixtures::useDualDisplay();
    QApplication app(argc, argv);
    TestComboBox test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_combobox.moc"
