// The drop menu on the two-screen display of the test script (1920x1080 at
// 0,0 and 1280x1024 at 1920,0): its tree, the check-box padding, placement
// by its anchor near screen edges, and the pointer paths that close it.

#include "testneeds.h"
#include "widgetfixtures.h"

#include "core/globals.h"
#include "widgets/dropmenu.h"
#include "widgets/eventfilters.h"

#include <QCheckBox>
#include <QCursor>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLayout>
#include <QPointer>

using namespace WidgetFixtures;

namespace {

QList<QWidget *> companyItems(const QStringList &names)
{
    QList<QWidget *> items;
    for (const QString &name : names) {
        auto *label = new QLabel(name);
        label->setContentsMargins(12, 6, 12, 6);
        items << label;
    }
    return items;
}

// The main window with the company label the menu hangs from.
struct Window
{
    QWidget main;
    QLabel *anchor;
    explicit Window(const QPoint &at = QPoint(300, 200))
    {
        main.setWindowFlags(Qt::FramelessWindowHint);
        main.setGeometry(QRect(at, QSize(600, 400)));
        anchor = new QLabel("Company", &main);
        anchor->setGeometry(20, 340, 160, 40);
        main.show();
        Globals::instance().setMainWindow(&main);
    }
    ~Window() { Globals::instance().setMainWindow(nullptr); }
    QPoint anchorGlobal(const QPoint &local) const { return anchor->mapToGlobal(local); }
};

int closeFilters(const DropMenu &menu)
{
    return menu.findChildren<MouseEventFilter *>().size();
}

// One step of a pointer path: where the pointer goes and what it does there.
struct Step
{
    enum Where { Anchor, Menu, Outside, OtherScreen } where;
    QEvent::Type type;
    bool openAfter;
};

QPoint place(Step::Where where, const Window &window, const DropMenu &menu)
{
    switch (where) {
    case Step::Anchor:
        return window.anchorGlobal(QPoint(80, 20));
    case Step::Menu:
        return menu.geometry().center();
    case Step::Outside:
        return window.main.geometry().topLeft() + QPoint(500, 50);
    case Step::OtherScreen:
        return QPoint(2500, 500);
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(QVector<Step>)

class TestDropMenu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void tree();
    void checkBoxPadding();
    void placement_data();
    void placement();
    void growingKeepsTheTopRight();
    void pointerPaths_data();
    void pointerPaths();
    void filtersOnlyWhileOpen();
    void deleteOnClose();
    void missingMainWindow();
};

void TestDropMenu::initTestCase()
{
    TAVO_NEED(QGuiApplication::screens().size() == 2, "the two-screen test display");
    setUpInterface();
    // As the main window installs it.
    qApp->setStyleSheet(appStyleSheet);
}

void TestDropMenu::cleanup()
{
    QCursor::setPos(QPoint(1000, 1000));
}

void TestDropMenu::tree()
{
    Window window;
    QPointer<DropMenu> menu = DropMenu::create("companiesDropDown", window.anchor,
                                               companyItems({"Northwind", "Contoso"}));
    QCOMPARE(menu->parentWidget(), window.anchor);
    QVERIFY(menu->isWindow());
    QCOMPARE(menu->windowFlags()
                 & (Qt::WindowType_Mask | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
             Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    QVERIFY(menu->testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(menu->focusPolicy(), Qt::StrongFocus);
    QCOMPARE(menu->styleSheet(), QStringLiteral("background-color: transparent;"));
    QVERIFY(menu->isHidden());
    QVERIFY(!menu->testAttribute(Qt::WA_DeleteOnClose));

    auto *card = menu->findChild<QWidget *>("companiesDropDown");
    QVERIFY(card);
    QCOMPARE(card->styleSheet(),
             QStringLiteral("#companiesDropDown {background-color: white; border-radius: 3px; "
                            "border: 1px solid #d0d0d0;}"));
    auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(card->graphicsEffect());
    QVERIFY(shadow);
    QCOMPARE(shadow->parent(), menu.data());
    QCOMPARE(shadow->color().name(QColor::HexArgb), QStringLiteral("#40444444"));
    QCOMPARE(shadow->blurRadius(), 20.0);
    QCOMPARE(card->layout()->contentsMargins(), QMargins(1, 6, 1, 6));
    QCOMPARE(card->parentWidget()->layout()->contentsMargins(), QMargins(20, 20, 20, 20));
    const auto labels = card->findChildren<QLabel *>();
    QCOMPARE(labels.size(), 2);
    QCOMPARE(labels.at(0)->text(), QStringLiteral("Northwind"));
    delete menu;
}

void TestDropMenu::checkBoxPadding()
{
    Window window;
    auto *wide = new QLabel("A rather long company name for the width");
    auto *box = new QCheckBox("Show all");
    const QString longText(60, QLatin1Char('W'));
    auto *longBox = new QCheckBox(longText);
    longBox->setFixedWidth(80); // its text is wider than the whole menu
    QScopedPointer<DropMenu> menu(DropMenu::create("menu", window.anchor, {wide, box, longBox}));
    const int limit = menu->width() - px50;
    QVERIFY(box->text().startsWith("Show all "));
    QCOMPARE(box->text().trimmed(), QStringLiteral("Show all"));
    const QFontMetrics metrics(box->font());
    QVERIFY(metrics.horizontalAdvance(box->text()) >= limit);
    QVERIFY(metrics.horizontalAdvance(box->text().chopped(1)) < limit);
    // Already wide enough: unchanged; labels are never touched.
    QCOMPARE(longBox->text(), longText);
    QCOMPARE(wide->text(), QStringLiteral("A rather long company name for the width"));

    menu->setBottomLeft(window.anchorGlobal(QPoint(0, 0)));
    menu->show();
    QVERIFY(QTest::qWaitForWindowExposed(menu.data()));
    keepArtefact(*menu, "check-boxes");
}

void TestDropMenu::placement_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("bottomLeft"); // else setTopRight
    QTest::addColumn<QString>("edge"); // which edge of the menu is checked
    QTest::addColumn<int>("expected");
    QTest::newRow("above and right of p") << QPoint(400, 700) << true << "left+bottom" << 0;
    QTest::newRow("top right on screen two") << QPoint(3000, 400) << false << "topright" << 0;
    // The anchor is on the second screen, close to its left edge: the menu
    // stays on that screen instead of reaching across.
    QTest::newRow("left edge of screen two") << QPoint(1930, 300) << false << "left" << 1920;
    QTest::newRow("right edge of screen one") << QPoint(1915, 300) << true << "right" << 1919;
    QTest::newRow("left edge of screen one") << QPoint(60, 300) << false << "left" << 0;
    QTest::newRow("top of screen two") << QPoint(2300, 10) << true << "top" << 0;
    // The second screen is 1024 high: the menu rises above its bottom, not
    // onto the first screen's longer height.
    QTest::newRow("bottom of screen two") << QPoint(2500, 1010) << false << "bottom" << 1023;
    QTest::newRow("bottom of screen one") << QPoint(500, 1070) << false << "bottom" << 1079;
}

void TestDropMenu::placement()
{
    QFETCH(QPoint, point);
    QFETCH(bool, bottomLeft);
    QFETCH(QString, edge);
    QFETCH(int, expected);
    Window window;
    QScopedPointer<DropMenu> menu(DropMenu::create(
        "companiesDropDown", window.anchor, companyItems({"Northwind", "Contoso", "Fabrikam"})));
    if (bottomLeft)
        menu->setBottomLeft(point);
    else
        menu->setTopRight(point);
    menu->show();
    QVERIFY(QTest::qWaitForWindowExposed(menu.data()));
    const QRect rect = menu->geometry();
    if (edge == "left+bottom") {
        QCOMPARE(rect.left(), point.x() + 1);
        QCOMPARE(rect.bottom(), point.y() - 1);
    } else if (edge == "topright") {
        QCOMPARE(rect.topRight(), point);
    } else if (edge == "left") {
        QCOMPARE(rect.left(), expected);
        QCOMPARE(rect.top(), point.y());
    } else if (edge == "right") {
        QCOMPARE(rect.right(), expected);
    } else if (edge == "top") {
        QCOMPARE(rect.top(), expected);
    } else {
        QCOMPARE(rect.bottom(), expected);
        QCOMPARE(rect.right(), point.x());
    }
    // Wholly on the screen that holds the point given.
    const QRect screen = QGuiApplication::screenAt(point)->geometry();
    QVERIFY2(screen.contains(rect),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(rect.x())
                            .arg(rect.y())
                            .arg(rect.width())
                            .arg(rect.height())));
    if (QTest::currentDataTag() == QByteArray("left edge of screen two"))
        keepArtefact(*menu, "on-screen-two");
}

void TestDropMenu::growingKeepsTheTopRight()
{
    Window window;
    auto *label = new QLabel("Short");
    QScopedPointer<DropMenu> menu(DropMenu::create("menu", window.anchor, {label}));
    menu->setTopRight(QPoint(1200, 300));
    menu->show();
    QVERIFY(QTest::qWaitForWindowExposed(menu.data()));
    const QRect before = menu->geometry();
    label->setText("A company with a much longer name\non two lines");
    QTRY_VERIFY(menu->width() > before.width());
    QTRY_COMPARE(menu->geometry().topRight(), QPoint(1200, 300));
    QVERIFY(menu->height() > before.height());
}

void TestDropMenu::pointerPaths_data()
{
    using S = QVector<Step>;
    const auto move = QEvent::MouseMove;
    const auto press = QEvent::MouseButtonPress;
    QTest::addColumn<S>("path");
    QTest::newRow("anchor, menu, outside")
        << S {{Step::Anchor, move, true}, {Step::Menu, move, true}, {Step::Outside, move, false}};
    QTest::newRow("menu back to the anchor")
        << S {{Step::Menu, move, true}, {Step::Anchor, move, true}, {Step::Menu, move, true}};
    QTest::newRow("straight out of the menu")
        << S {{Step::Menu, move, true}, {Step::Outside, move, false}};
    QTest::newRow("to the other screen")
        << S {{Step::Menu, move, true}, {Step::OtherScreen, move, false}};
    QTest::newRow("press on the anchor") << S {{Step::Anchor, press, true}};
    QTest::newRow("press in the menu") << S {{Step::Menu, press, true}};
    QTest::newRow("press outside") << S {{Step::Outside, press, false}};
}

void TestDropMenu::pointerPaths()
{
    QFETCH(QVector<Step>, path);
    Window window;
    QScopedPointer<DropMenu> menu(DropMenu::create("companiesDropDown", window.anchor,
                                                   companyItems({"Northwind", "Contoso"})));
    menu->setBottomLeft(window.anchorGlobal(QPoint(0, 0)) - QPoint(0, 1));
    QCursor::setPos(window.anchorGlobal(QPoint(80, 20)));
    menu->show();
    QVERIFY(QTest::qWaitForWindowExposed(menu.data()));
    for (const Step &step : path) {
        const QPoint at = place(step.where, window, *menu);
        QCursor::setPos(at);
        QTRY_COMPARE(QCursor::pos(), at);
        // The event goes to whatever widget; the filters watch them all.
        QWidget *receiver
            = step.where == Step::Menu ? static_cast<QWidget *>(menu.data()) : &window.main;
        const QPoint local = receiver->mapFromGlobal(at);
        QMouseEvent event(step.type, local, at, Qt::LeftButton,
                          step.type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(receiver, &event);
        QCOMPARE(menu->isVisible(), step.openAfter);
        if (!step.openAfter)
            break;
    }
}

void TestDropMenu::filtersOnlyWhileOpen()
{
    Window window;
    QScopedPointer<DropMenu> menu(
        DropMenu::create("menu", window.anchor, companyItems({"Northwind"})));
    QCOMPARE(closeFilters(*menu), 0);
    menu->show();
    QCOMPARE(closeFilters(*menu), 2);
    menu->hide();
    QTRY_COMPARE(closeFilters(*menu), 0);
    menu->show();
    QCOMPARE(closeFilters(*menu), 2);
}

void TestDropMenu::deleteOnClose()
{
    Window window;
    QPointer<DropMenu> menu
        = DropMenu::create("companiesDropDown", window.anchor, companyItems({"Northwind"}));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setBottomLeft(window.anchorGlobal(QPoint(0, 0)));
    QCursor::setPos(window.anchorGlobal(QPoint(10, 10)));
    menu->show();
    QVERIFY(QTest::qWaitForWindowExposed(menu.data()));
    const QPoint outside(100, 900);
    QCursor::setPos(outside);
    QTRY_COMPARE(QCursor::pos(), outside);
    QMouseEvent event(QEvent::MouseMove, window.main.mapFromGlobal(outside), outside, Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&window.main, &event);
    QTRY_VERIFY(menu.isNull());
}

void TestDropMenu::missingMainWindow()
{
    Window window;
    Globals::instance().setMainWindow(nullptr);
    QScopedPointer<DropMenu> menu(
        DropMenu::create("menu", window.anchor, companyItems({"Northwind"})));
    menu->setBottomLeft(window.anchorGlobal(QPoint(0, 0)));
    QCursor::setPos(menu->geometry().center());
    menu->show();
    QVERIFY(QTest::qWaitForWindowExposed(menu.data()));
    const QPoint onAnchor = window.anchorGlobal(QPoint(80, 20));
    QCursor::setPos(onAnchor);
    QTRY_COMPARE(QCursor::pos(), onAnchor);
    QTest::ignoreMessage(QtWarningMsg,
                         "DropMenu: no main window, only the menu itself keeps it open");
    QMouseEvent event(QEvent::MouseMove, window.anchor->mapFromGlobal(onAnchor), onAnchor,
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window.anchor, &event);
    QVERIFY(menu->isHidden());
}

int main(int argc, char **argv)
{
    useDualDisplay();
    QApplication app(argc, argv);
    TestDropMenu test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_dropmenu.moc"
