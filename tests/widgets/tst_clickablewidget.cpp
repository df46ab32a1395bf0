#include "widgetfixtures.h"

#include "widgets/clickablewidget.h"
#include "widgets/uimetrics.h"

#include <QLabel>
#include <QSignalSpy>

using namespace WidgetFixtures;

class TestClickableWidget : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void clicks_data();
    void clicks();
    void colours_data();
    void colours();
    void corners();
};

void TestClickableWidget::construction()
{
    ClickableWidget panel;
    QVERIFY(panel.isClickable());
    QCOMPARE(panel.cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(panel.styleSheet().isEmpty());
    QCOMPARE(panel.backgroundColor(), clickableBackgroundColor);
    panel.setClickable(false);
    QCOMPARE(panel.cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(panel.styleSheet(), "background-color: #ffffffff; ; ");
}

void TestClickableWidget::clicks_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("clickable");
    QTest::addColumn<int>("clicks");

    QTest::newRow("click") << "enter pLin rLin" << true << 1;
    QTest::newRow("no click without hover") << "pLin rLin" << true << 0;
    QTest::newRow("out and back in") << "enter pLin leave enter rLin" << true << 1;
    QTest::newRow("release outside") << "enter pLin rLout" << true << 0;
    QTest::newRow("two clicks in place: one") << "enter pLin rLin pLin rLin" << true << 1;
    QTest::newRow("leave and enter re-arms")
        << "enter pLin rLin leave enter pLin rLin" << true << 2;
    QTest::newRow("right release disarms") << "enter pLin rRin enter pLin rLin" << true << 1;
    QTest::newRow("right release disarms, no re-enter") << "enter pLin rRin pLin rLin" << true << 0;
    QTest::newRow("right press") << "enter pRin rLin" << true << 0;
    QTest::newRow("not clickable never clicks") << "enter pLin rLin" << false << 0;
}

void TestClickableWidget::clicks()
{
    QFETCH(QString, script);
    QFETCH(bool, clickable);
    QFETCH(int, clicks);
    ClickableWidget panel;
    panel.resize(100, 40);
    panel.setClickable(clickable);
    QSignalSpy spy(&panel, &ClickableWidget::clicked);
    play(&panel, script);
    QCOMPARE(spy.count(), clicks);
    QVERIFY(!panel.isHovered() || !script.contains('r'));
}

void TestClickableWidget::colours_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("clickable");
    QTest::addColumn<QColor>("shown");
    const QColor back(0x38, 0x6a, 0xb3);
    QTest::newRow("normal") << "" << true << back;
    QTest::newRow("hovered") << "enter" << true << hoverColor;
    QTest::newRow("left") << "enter leave" << true << back;
    QTest::newRow("keeps the hover colour after a click")
        << "enter pLin rLin" << true << hoverColor;
    QTest::newRow("not clickable shows no hover") << "enter" << false << back;
}

void TestClickableWidget::colours()
{
    QFETCH(QString, script);
    QFETCH(bool, clickable);
    QFETCH(QColor, shown);
    ClickableWidget panel;
    panel.resize(100, 40);
    auto *label = new QLabel("Task", &panel);
    label->setGeometry(60, 5, 35, 30);
    panel.setBackgroundColor(QColor(0x38, 0x6a, 0xb3));
    panel.setClickable(clickable);
    play(&panel, script);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    const QImage image = render(&panel);
    QVERIFY2(near(image.pixelColor(10, 20), shown), qPrintable(image.pixelColor(10, 20).name()));
    // The selector-less sheet reaches the widgets inside.
    QVERIFY(near(image.pixelColor(61, 6), shown));
}

void TestClickableWidget::corners()
{
    QWidget window;
    window.setStyleSheet("QWidget#window { background-color: #000000; }");
    window.setObjectName("window");
    window.resize(80, 60);
    auto *panel = new ClickableWidget(&window);
    panel->setGeometry(10, 10, 50, 30);
    panel->setBorderRadius(15, 8);
    QCOMPARE(panel->styleSheet(),
             "background-color: #ffffffff; border-top-left-radius: 8px; "
             "border-top-right-radius: 8px; border-bottom-left-radius: 8px; "
             "border-bottom-right-radius: 8px; ; ");
    const QImage image = window.grab().toImage();
    QVERIFY(near(image.pixelColor(10, 10), Qt::black, 40));
    QVERIFY(near(image.pixelColor(59, 39), Qt::black, 40));
    QVERIFY(near(image.pixelColor(35, 25), Qt::white));
    panel->setBorderRadius(5, 6);
    QCOMPARE(panel->styleSheet(),
             "background-color: #ffffffff; border-top-left-radius: 6px; "
             "border-bottom-left-radius: 6px; ; ");
}

QTEST_MAIN(TestClickableWidget)
#include "tst_clickablewidget.moc"
