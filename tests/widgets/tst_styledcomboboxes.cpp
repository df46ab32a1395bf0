// The two styled combo boxes, their pop-up placement and row painters, and
// the model with a heading row. Runs on the test display (the pop-ups are
// real windows).

#include "widgetfixtures.h"

#include "widgets/comboboxpopup.h"
#include "widgets/comboboxwithnamemodel.h"
#include "widgets/customqcombobox.h"

#include <QAbstractItemView>
#include <QGraphicsDropShadowEffect>
#include <QSignalSpy>
#include <QVBoxLayout>

using namespace WidgetFixtures;

namespace {

// Records where Qt put the pop-up container before the combo box's own
// filter moved it (filters installed later run first).
class PlacementProbe : public QObject
{
public:
    QPoint before;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            before = static_cast<QWidget *>(watched)->parentWidget()->pos();
        return false;
    }
};

QWidget *container(QComboBox &combo)
{
    return combo.view()->window();
}

// The combo box in a window of its own at a global position.
struct Host
{
    QWidget window;
    QComboBox *combo;
    template<class Combo> static void make(Host &host, const QPoint &at)
    {
        host.window.setWindowFlags(Qt::FramelessWindowHint);
        auto *layout = new QVBoxLayout(&host.window);
        layout->setContentsMargins(0, 0, 0, 0);
        host.combo = new Combo(&host.window);
        host.combo->setFixedWidth(240);
        layout->addWidget(host.combo);
        host.window.move(at);
        host.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    }
};

void openPopup(QComboBox &combo)
{
    combo.showPopup();
    QVERIFY(QTest::qWaitForWindowExposed(container(combo)));
}

QString expectedSheet(bool up, int p1, const char *border, int p3, int p4, int p5, int p6, int p7,
                      int p9)
{
    const QString field = up
        ? QStringLiteral(
              "QComboBox {  padding: %1px; background-color: #d2d2d2; border: 1px "
              "solid %2;  border-radius: %3px; selection-background-color: #40999999;  }")
              .arg(p1)
              .arg(QLatin1String(border))
              .arg(p9)
        : QStringLiteral(
              "QComboBox {  padding: %1px; background-color: white; border: 1px "
              "solid %2;  border-radius: %3px; selection-background-color: #40999999;  }")
              .arg(p1)
              .arg(QLatin1String(border))
              .arg(p5);
    return field
        + QStringLiteral(R"(
QComboBox QAbstractItemView {
    border: 1px solid #cccccc;
    border-radius: %1px;
    background-color: white;
    selection-background-color: #40999999;
    outline: none;
    margin: %2px;
}
QComboBox QAbstractItemView::item {
    padding-left:  %3px;
}
QComboBox QAbstractItemView::item:selected {
    border: none;
    background-color: #40999999;
    color: black;
}
QComboBox QAbstractItemView::item:!selected {
    border: none;
    color: black;
    padding-left: %3px;
}
QComboBox QAbstractItemView::item:hover {
    border: none;
    background-color: #40999999;
    color: black;
}
QComboBox::drop-down { border: 0px solid none;}
QComboBox::down-arrow { left: %4px; width: %5px; height: %5px; border: 0px solid none; }
QComboBox::down-arrow { image: url(:/assets/images/FontelloDirDown.png); }
QComboBox::down-arrow:disabled { image: url(:/assets/images/FontelloDirDownDisabled.png); })")
              .arg(p5)
              .arg(p6)
              .arg(p7)
              .arg(p3)
              .arg(p4);
}

} // namespace

class TestStyledComboBoxes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void styleSheets_data();
    void styleSheets();
    void popupWindow_data();
    void popupWindow();
    void nameModel();
    void rowHeights();
    void placement_data();
    void placement();
    void pointerPaths_data();
    void pointerPaths();
    void nameRowPainting();
};

void TestStyledComboBoxes::initTestCase()
{
    setUpInterface();
}

void TestStyledComboBoxes::cleanup()
{
    setUpInterface();
}

void TestStyledComboBoxes::styleSheets_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("expected");
    // Base 15: every pxK is K. Base 20: px6 is 8, px14 19, px8 11, px20 27,
    // px1 1, cornerRadius (px3) 4; base 17 makes px6 7, whose even floor is 6.
    QTest::newRow("white 15") << 15 << false
                              << expectedSheet(false, 8, "#ffdedede", -6, 14, 3, 21, 6, 0);
    QTest::newRow("up 15") << 15 << true << expectedSheet(true, 8, "#9b9b9b", -6, 14, 3, 21, 6, 4);
    QTest::newRow("white 20") << 20 << false
                              << expectedSheet(false, 11, "#ffdedede", -8, 19, 4, 28, 8, 0);
    QTest::newRow("up 17") << 17 << true << expectedSheet(true, 9, "#9b9b9b", -6, 16, 3, 24, 7, 4);
}

void TestStyledComboBoxes::styleSheets()
{
    QFETCH(int, base);
    QFETCH(bool, up);
    QFETCH(QString, expected);
    setUpInterface(base);
    QCOMPARE(up ? CustomQComboBoxUp::styleSheetText() : CustomQComboBox::styleSheetText(),
             expected);
    QScopedPointer<QComboBox> combo(up ? static_cast<QComboBox *>(new CustomQComboBoxUp)
                                       : new CustomQComboBox);
    QCOMPARE(combo->styleSheet(), expected);
}

void TestStyledComboBoxes::popupWindow_data()
{
    QTest::addColumn<bool>("up");
    QTest::newRow("white") << false;
    QTest::newRow("up") << true;
}

void TestStyledComboBoxes::popupWindow()
{
    QFETCH(bool, up);
    QApplication::setEffectEnabled(Qt::UI_AnimateCombo, true);
    QScopedPointer<QComboBox> combo(up ? static_cast<QComboBox *>(new CustomQComboBoxUp)
                                       : new CustomQComboBox);
    // Every combo box of the application opens without animation now.
    QVERIFY(!QApplication::isEffectEnabled(Qt::UI_AnimateCombo));

    QWidget *popup = container(*combo);
    QCOMPARE(popup->windowFlags()
                 & (Qt::WindowType_Mask | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
             Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    QVERIFY(popup->testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(popup->styleSheet(),
             QStringLiteral("QComboBoxPrivateContainer { background-color: transparent; }"));
    auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(combo->view()->graphicsEffect());
    QVERIFY(shadow);
    QCOMPARE(shadow->parent(), combo.data());
    QCOMPARE(shadow->offset(), QPointF(0, 0));
    QCOMPARE(shadow->color().name(QColor::HexArgb), QStringLiteral("#40444444"));
    QCOMPARE(shadow->blurRadius(), 20.0);
    if (up)
        QVERIFY(qobject_cast<PopupUpItemDelegate *>(combo->view()->itemDelegate()));
    else
        QVERIFY(qobject_cast<PopupItemDelegate *>(combo->view()->itemDelegate()));
}

void TestStyledComboBoxes::nameModel()
{
    ComboBoxWithNameModel model;
    model.setStringListWithName({"Newest", "Oldest"}, QString());
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.index(0).data(Qt::UserRole), QVariant(false));
    QVERIFY(model.flags(model.index(0)) & Qt::ItemIsSelectable);

    model.setStringListWithName({"Newest", "Oldest"}, "Sort\nby date");
    QCOMPARE(model.rowCount(), 3);
    const QModelIndex name = model.index(0);
    QCOMPARE(name.data().toString(), QStringLiteral("-"));
    QCOMPARE(name.data(Qt::UserRole), QVariant(true));
    QCOMPARE(name.data(Qt::UserRole + 1).toString(), QStringLiteral("Sort\nby date"));
    QCOMPARE(model.flags(name), Qt::NoItemFlags);
    QCOMPARE(model.index(1).data(Qt::UserRole), QVariant());
    QVERIFY(model.flags(model.index(2)) & Qt::ItemIsEnabled);
    QCOMPARE(model.data(QModelIndex(), Qt::UserRole), QVariant());

    // The application font (15 px here), italic, weight 57, px2 smaller.
    const QFont font = name.data(Qt::FontRole).value<QFont>();
    QVERIFY(font.italic());
    QCOMPARE(font.weight(), 57);
    QCOMPARE(font.pixelSize(), 13);

    // In the combo box, index i is list item i - 1 and the heading cannot be
    // chosen.
    CustomQComboBoxUp combo;
    combo.setModel(&model);
    QCOMPARE(combo.itemText(1), QStringLiteral("Newest"));
    QCOMPARE(combo.model()->flags(combo.model()->index(0, 0)), Qt::NoItemFlags);
}

void TestStyledComboBoxes::rowHeights()
{
    CustomQComboBoxUp up;
    up.addItems({"one", "two"});
    const QStyleOptionViewItem option;
    auto *delegate = up.view()->itemDelegate();
    // An ordinary model has no heading row.
    QCOMPARE(delegate->sizeHint(option, up.model()->index(0, 0)).height(), 35);

    ComboBoxWithNameModel model;
    model.setStringListWithName({"one"}, "Name");
    up.setModel(&model);
    QCOMPARE(delegate->sizeHint(option, model.index(0)).height(), 60);
    QCOMPARE(delegate->sizeHint(option, model.index(1)).height(), 35);

    CustomQComboBox white;
    white.setModel(&model);
    QCOMPARE(white.view()->itemDelegate()->sizeHint(option, model.index(0)).height(), 35);
}

void TestStyledComboBoxes::placement_data()
{
    QTest::addColumn<bool>("up");
    QTest::addColumn<QPoint>("at");
    QTest::newRow("white mid-screen") << false << QPoint(400, 300);
    QTest::newRow("white at the bottom edge") << false << QPoint(400, 1040);
    QTest::newRow("up mid-screen") << true << QPoint(400, 600);
    QTest::newRow("up at the top edge") << true << QPoint(400, 0);
}

void TestStyledComboBoxes::placement()
{
    QFETCH(bool, up);
    QFETCH(QPoint, at);
    Host host;
    if (up)
        Host::make<CustomQComboBoxUp>(host, at);
    else
        Host::make<CustomQComboBox>(host, at);
    QComboBox &combo = *host.combo;
    combo.addItems({"Every day", "Every week", "Every month", "Never"});
    PlacementProbe probe;
    combo.view()->installEventFilter(&probe);
    openPopup(combo);
    QWidget *popup = container(combo);
    const int g = combo.view()->contentsMargins().left();
    // The list's margin and its border.
    QCOMPARE(g, px1 + px20 + 1);
    QCOMPARE(combo.view()->width(), combo.width() + 2 * g);
    const QPoint field = combo.mapToGlobal(QPoint(0, 0));
    if (up) {
        // The card's bottom edge meets the field's top, also where that
        // leaves the screen.
        QCOMPARE(popup->pos(), QPoint(field.x() - g, field.y() - combo.view()->height() + g));
        QVERIFY(popup->geometry().top() < field.y());
    } else {
        const int dy = probe.before.y() < field.y() ? g : -g;
        QCOMPARE(popup->pos(), probe.before + QPoint(-g, dy));
    }
    // The card lines up with the field on the left.
    QCOMPARE(popup->mapToGlobal(combo.view()->geometry().topLeft()).x() + g, field.x());
    const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
    keepArtefact(host.window, name + "-field");
    keepArtefact(*popup, name);
    combo.hidePopup();
}

void TestStyledComboBoxes::pointerPaths_data()
{
    QTest::addColumn<bool>("named");
    QTest::addColumn<int>("row"); // -1: a click outside the list
    QTest::addColumn<int>("index"); // the combo box's index afterwards
    QTest::addColumn<bool>("activates");
    QTest::newRow("a choice") << false << 2 << 2 << true;
    QTest::newRow("the current row") << false << 0 << 0 << true;
    QTest::newRow("outside the list") << false << -1 << 0 << false;
    QTest::newRow("named: a choice") << true << 2 << 2 << true;
    // The heading cannot become current: the click takes the row that was.
    QTest::newRow("named: the heading") << true << 0 << 1 << true;
    QTest::newRow("named: outside") << true << -1 << 1 << false;
}

void TestStyledComboBoxes::pointerPaths()
{
    QFETCH(bool, named);
    QFETCH(int, row);
    QFETCH(int, index);
    QFETCH(bool, activates);
    Host host;
    Host::make<CustomQComboBoxUp>(host, QPoint(500, 700));
    QComboBox &combo = *host.combo;
    ComboBoxWithNameModel model;
    model.setStringListWithName({"Screenshots", "Videos", "All"}, named ? "Show" : "");
    combo.setModel(&model);
    combo.setCurrentIndex(named ? 1 : 0);
    QSignalSpy activated(&combo, qOverload<int>(&QComboBox::activated));

    QTest::mouseClick(&combo, Qt::LeftButton, {}, combo.rect().center());
    QVERIFY(QTest::qWaitForWindowExposed(container(combo)));
    // The list holds the pointer while it is open: any real click on the
    // display closes it (the tests that click through XTEST never run beside
    // this one). Moving into the list is what lets it take a release this
    // soon after the opening press.
    QVERIFY2(container(combo)->isVisible(), "the list closed before the pointer reached it");
    QAbstractItemView *view = combo.view();
    if (row >= 0) {
        const QPoint point = view->visualRect(model.index(row)).center();
        QMouseEvent move(QEvent::MouseMove, point, view->viewport()->mapToGlobal(point),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
    } else {
        QTest::mouseClick(container(combo), Qt::LeftButton, {}, QPoint(-50, -50));
    }
    QTRY_VERIFY(!container(combo)->isVisible());
    QCOMPARE(combo.currentIndex(), index);
    QCOMPARE(activated.count(), activates ? 1 : 0);
}

void TestStyledComboBoxes::nameRowPainting()
{
    Host host;
    Host::make<CustomQComboBoxUp>(host, QPoint(300, 700));
    QComboBox &combo = *host.combo;
    ComboBoxWithNameModel model;
    model.setStringListWithName({"Screenshots", "Videos"}, "Show\nonly");
    combo.setModel(&model);
    combo.setCurrentIndex(1);
    openPopup(combo);
    QAbstractItemView *view = combo.view();
    const QImage shot = view->viewport()->grab().toImage();
    keepArtefact(container(combo)->grab().toImage(), "name-row");
    const QRect heading = view->visualRect(model.index(0));
    QCOMPARE(heading.height(), 60);
    // The heading's ink is dark grey on white and lies in the middle of the
    // row, on two lines; nothing is drawn at the left where "-" would be.
    QRect ink;
    for (int y = heading.top(); y <= heading.bottom(); ++y)
        for (int x = heading.left(); x <= heading.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.value() < 200) {
                QVERIFY2(qAbs(c.red() - c.blue()) < 8, "grey ink only");
                ink = ink.united(QRect(x, y, 1, 1));
            }
        }
    QVERIFY(!ink.isEmpty());
    QVERIFY(qAbs(ink.center().x() - heading.center().x()) <= 3);
    QVERIFY(qAbs(ink.center().y() - heading.center().y()) <= 3);
    QVERIFY(ink.height() > 20);
    combo.hidePopup();
}

QTEST_MAIN(TestStyledComboBoxes)
#include "tst_styledcomboboxes.moc"
