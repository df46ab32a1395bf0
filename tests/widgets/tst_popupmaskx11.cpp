// Pop-ups with a shadow margin on an X server without a compositing
// manager (an Xvfb of the test's own, so no other test's window lies in the
// way): the margin shows the window below, not black, and the card itself
// is whole. Opened with a click, as a person opens them; the screen is
// kept as artefacts/tst_popupmaskx11/6-*.png and probed.

#include "ownxserver.h"
#include "testneeds.h"
#include "widgetfixtures.h"

#include "core/screenhelpers.h"
#include "widgets/customqcombobox.h"
#include "widgets/dropmenu.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QVBoxLayout>

using namespace WidgetFixtures;

namespace {

const QColor kBelow(0x30, 0x90, 0x30);

QImage grabScreen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
        QImage::Format_RGB32);
}

// A green window filling the screen: what lies below the pop-ups.
struct Backdrop
{
    QWidget window;
    Backdrop()
    {
        window.setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        window.setAutoFillBackground(true);
        QPalette p = window.palette();
        p.setColor(QPalette::Window, kBelow);
        window.setPalette(p);
        window.setGeometry(QGuiApplication::primaryScreen()->geometry());
        window.show();
    }
};

} // namespace

class TestPopupMaskX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void comboPopup();
    void dropMenu();
};

void TestPopupMaskX11::initTestCase()
{
    TAVO_NEED(qEnvironmentVariableIsSet("TAVO_POPUP_DISPLAY"), "an X server of its own (Xvfb)");
    setUpInterface();
    QVERIFY(!translucentWindowsShow()); // no compositing manager on this server
}

void TestPopupMaskX11::comboPopup()
{
    Backdrop below;
    QVERIFY(QTest::qWaitForWindowExposed(&below.window));
    auto *combo = new CustomQComboBox(&below.window);
    combo->addItems({"Open", "Closed", "All"});
    combo->setGeometry(200, 150, 240, 36);
    combo->show();
    QTest::qWait(100);
    QTest::mouseClick(combo, Qt::LeftButton);
    QWidget *popup = combo->view()->window();
    QTRY_VERIFY(popup->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    QTest::qWait(200);
    const QImage screen = grabScreen();
    keepArtefact(screen, QStringLiteral("6-combo-popup"));
    const QRect window = popup->frameGeometry();
    const QRect card(combo->view()->mapToGlobal(QPoint(0, 0)), combo->view()->size());
    // The corners of the pop-up's window lie in the shadow's margin.
    const QRect in = window.adjusted(3, 3, -3, -3);
    for (const QPoint &corner : {in.topLeft(), in.topRight(), in.bottomLeft(), in.bottomRight()}) {
        QVERIFY2(near(screen.pixelColor(corner), kBelow, 6),
                 qPrintable(QStringLiteral("%1,%2 shows %3")
                                .arg(corner.x())
                                .arg(corner.y())
                                .arg(screen.pixelColor(corner).name())));
    }
    // The card: white rows with the items' text.
    const QPoint middle = card.center() + QPoint(card.width() / 3, 0);
    QVERIFY2(near(screen.pixelColor(middle), Qt::white, 30),
             qPrintable(screen.pixelColor(middle).name()));
    combo->hidePopup();
}

void TestPopupMaskX11::dropMenu()
{
    Backdrop below;
    QVERIFY(QTest::qWaitForWindowExposed(&below.window));
    auto *opener = new QLabel(QStringLiteral("Company"), &below.window);
    opener->setGeometry(300, 400, 160, 40);
    opener->show();
    QList<QWidget *> items;
    for (const QString &name : {QStringLiteral("Acme Works"), QStringLiteral("Orbit Labs")}) {
        auto *label = new QLabel(name);
        label->setContentsMargins(12, 6, 12, 6);
        items << label;
    }
    DropMenu *menu = DropMenu::create(QStringLiteral("companiesDropDown"), &below.window, items);
    menu->move(500, 300);
    menu->show();
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QTest::qWait(200);
    const QImage screen = grabScreen();
    keepArtefact(screen, QStringLiteral("6-drop-menu"));
    const QRect window = menu->frameGeometry();
    QVERIFY2(near(screen.pixelColor(window.topLeft() + QPoint(3, 3)), kBelow, 6),
             qPrintable(screen.pixelColor(window.topLeft() + QPoint(3, 3)).name()));
    QVERIFY2(near(screen.pixelColor(window.bottomRight() - QPoint(3, 3)), kBelow, 6),
             qPrintable(screen.pixelColor(window.bottomRight() - QPoint(3, 3)).name()));
    QWidget *card = menu->findChild<QWidget *>(QStringLiteral("companiesDropDown"));
    QVERIFY(card);
    const QPoint inCard = card->mapToGlobal(QPoint(card->width() - 4, card->height() / 2));
    QVERIFY2(near(screen.pixelColor(inCard), Qt::white, 30),
             qPrintable(screen.pixelColor(inCard).name()));
    menu->close();
}

int main(int argc, char **argv)
{
    OwnXServer server;
    server.start({QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x800x24")},
                 "TAVO_POPUP_DISPLAY");
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestPopupMaskX11 test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_popupmaskx11.moc"
