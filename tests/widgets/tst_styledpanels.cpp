// The styled panels: a container that paints its style-sheet background,
// one that paints nothing and keeps a hidden mark, and the inner shadow.

#include "widgetfixtures.h"

#include "widgets/innershadowwidget.h"
#include "widgets/styledwidget.h"
#include "widgets/styledwidget2.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>

using namespace WidgetFixtures;

class TestStyledPanels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void styledBackground();
    void hiddenMark();
    void shadowFrames();
    void shadowFollowsTheSize();
    void contactSheet();
};

void TestStyledPanels::initTestCase()
{
    setUpInterface();
}

void TestStyledPanels::styledBackground()
{
    QWidget host;
    host.setStyleSheet("QWidget#host { background: white; }");
    host.setObjectName("host");
    host.resize(120, 40);
    auto *styled = new StyledWidget(&host);
    auto *plain = new StyledWidget2(&host);
    styled->setObjectName("controlsWidget");
    plain->setObjectName("openGallery");
    styled->setStyleSheet("#controlsWidget { background: #336699; border-radius: 4px; }");
    plain->setStyleSheet("#openGallery { background: #336699; }");
    styled->setGeometry(0, 0, 60, 40);
    plain->setGeometry(60, 0, 60, 40);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    const QImage image = host.grab().toImage();
    QCOMPARE(image.pixelColor(30, 20).name(), QStringLiteral("#336699"));
    // The rounded corner shows the background beneath.
    QCOMPARE(image.pixelColor(0, 0).name(), QStringLiteral("#ffffff"));
    // StyledWidget2 paints no background of its own.
    QCOMPARE(image.pixelColor(90, 20).name(), QStringLiteral("#ffffff"));
}

void TestStyledPanels::hiddenMark()
{
    StyledWidget2 widget;
    QVERIFY(widget.isMarkedHidden());
    widget.show();
    widget.clearHidden();
    QVERIFY(!widget.isMarkedHidden());
    widget.hide();
    QVERIFY(widget.isMarkedHidden());
    // Shown again, the mark clears 2000 ms later on its own.
    widget.show();
    QVERIFY(widget.isMarkedHidden());
    auto *timer = widget.findChild<QTimer *>();
    QVERIFY(timer && timer->isActive() && timer->isSingleShot());
    QCOMPARE(timer->interval(), 2000);
    QCOMPARE(timer->timerType(), Qt::CoarseTimer);
    QMetaObject::invokeMethod(timer, "timeout");
    QVERIFY(!widget.isMarkedHidden());
}

void TestStyledPanels::shadowFrames()
{
    InnerShadowWidget widget;
    widget.resize(300, 200);
    // Before the shadows exist a resize only resizes.
    widget.resize(320, 210);
    QVERIFY(!widget.leftShadowFrame());
    widget.createShadows();
    QFrame *left = widget.leftShadowFrame();
    QFrame *top = widget.topShadowFrame();
    QCOMPARE(left->geometry(), QRect(-6, 0, 5, 210));
    QCOMPARE(top->geometry(), QRect(0, -6, 320, 5));
    QCOMPARE(left->frameShape(), QFrame::VLine);
    QCOMPARE(top->frameShape(), QFrame::HLine);
    QCOMPARE(left->lineWidth(), 5);
    for (QFrame *frame : {left, top}) {
        auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(frame->graphicsEffect());
        QVERIFY(shadow);
        QCOMPARE(shadow->color(), QColor(0, 0, 0, 80));
        QCOMPARE(shadow->blurRadius(), 7.0);
        QCOMPARE(shadow->offset(), QPointF(0, 0));
    }
}

void TestStyledPanels::shadowFollowsTheSize()
{
    InnerShadowWidget widget;
    widget.resize(300, 200);
    widget.createShadows();
    widget.show();
    widget.resize(500, 400);
    QCOMPARE(widget.leftShadowFrame()->geometry(), QRect(-6, 0, 5, 400));
    QCOMPARE(widget.topShadowFrame()->geometry(), QRect(0, -6, 500, 5));
}

void TestStyledPanels::contactSheet()
{
    QWidget sheet;
    sheet.setObjectName("sheet");
    sheet.setStyleSheet("#sheet { background: #f4f4f4; }");
    auto *layout = new QHBoxLayout(&sheet);
    layout->setSpacing(20);
    auto *styled = new StyledWidget;
    styled->setObjectName("screenshotsGallery");
    styled->setStyleSheet(
        "#screenshotsGallery { background: rgba(0,0,0,0.7); border-radius: 6px; }");
    styled->setFixedSize(160, 100);
    auto *shadowed = new InnerShadowWidget;
    shadowed->setObjectName("ticketsWidget");
    shadowed->setStyleSheet("#ticketsWidget { background: #f4f4f4; }");
    shadowed->setAttribute(Qt::WA_StyledBackground);
    shadowed->setFixedSize(160, 100);
    layout->addWidget(styled);
    layout->addWidget(shadowed);
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    shadowed->createShadows();
    QApplication::processEvents();
    const QImage image = keepArtefact(sheet, "panels");
    // The shadow darkens the inside along the left and top edges only.
    const QPoint origin = shadowed->pos();
    const QColor nearEdge = image.pixelColor(origin + QPoint(1, 50));
    const QColor inside = image.pixelColor(origin + QPoint(80, 50));
    const QColor nearTop = image.pixelColor(origin + QPoint(80, 1));
    const QColor nearRight = image.pixelColor(origin + QPoint(158, 50));
    QVERIFY2(nearEdge.value() < inside.value() - 4, qPrintable(nearEdge.name()));
    QVERIFY2(nearTop.value() < inside.value() - 4, qPrintable(nearTop.name()));
    QCOMPARE(nearRight, inside);
}

QTEST_MAIN(TestStyledPanels)
#include "tst_styledpanels.moc"
