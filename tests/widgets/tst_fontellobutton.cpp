// The icon-font button and the counter badge.

#include "widgetfixtures.h"

#include "widgets/fontellobutton.h"
#include "widgets/notificationlabel.h"
#include "widgets/uimetrics.h"

#include <QFontDatabase>

using namespace WidgetFixtures;

namespace {

const QColor ink(0x20, 0x40, 0xd0);
const QColor hoverBack(0xe0, 0x30, 0x30);
const QColor hoverInk(Qt::white);

QString borderless(const QString &radius, int fontSize, const QString &bg, const QString &color,
                   const QString &hoverBg, const QString &hoverColor)
{
    return QString("FontelloButton {    background-color: %3;   color: %4;   %1;   border: none;   "
                   "font-family: fontello;   font-size: %2px;   margin: 0px;   padding: 0px;}"
                   "FontelloButton:hover {   background-color: %5;   color: %6;}")
        .arg(radius, QString::number(fontSize), bg, color, hoverBg, hoverColor);
}

// The bounding box of the dark pixels.
QRect darkBox(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 100)
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

} // namespace

class TestFontelloButton : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void construction();
    void styles_data();
    void styles();
    void sameValueKeepsTheBorder();
    void shapes_data();
    void shapes();
    void hoverOff();
    void rotation();
    void badge_data();
    void badge();
};

void TestFontelloButton::initTestCase()
{
    QVERIFY(QFontDatabase::addApplicationFont(":/assets/fonts/tavo-font.ttf") >= 0);
    QVERIFY(QFontDatabase::addApplicationFont(":/assets/fonts/OpenSans-Regular.ttf") >= 0);
    baseFontPixelSize = 12;
    buildUiMetrics(100);
}

void TestFontelloButton::construction()
{
    FontelloButton round(Fontello::Reply, 32, nullptr, false, ink, hoverBack, hoverInk);
    QCOMPARE(round.size(), QSize(32, 32));
    QCOMPARE(round.minimumSize(), QSize(32, 32));
    QCOMPARE(round.maximumSize(), QSize(32, 32));
    QCOMPARE(round.text(), QString(QChar(0xe848)));
    QCOMPARE(round.cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(round.fontSize(), px16);
    QCOMPARE(round.contentsMargins(), QMargins());

    FontelloButton cross(nullptr, Fontello::Cross, 20, true, ink, hoverBack, hoverInk);
    QCOMPARE(cross.fontSize(), px14);
    QVERIFY(cross.isSquare());

    FontelloButton bordered(Fontello::Trash, 30, 16, 4, 1, nullptr, QColor(0x80, 0, 0, 0x40),
                            QColor(255, 255, 255, 200), ink, QColor(0, 0, 0, 0x10), hoverInk);
    QCOMPARE(bordered.styleSheet(),
             "FontelloButton {    background-color: #c8ffffff;   color: #2040d0;   "
             "border: 1px solid #40800000;   border-radius: 4px;   font-family: fontello;   "
             "font-size: 16px;   margin: 0px;   padding: 0px;}"
             "FontelloButton:hover {   background-color: #10000000;   color: #ffffff;}");
    QVERIFY(!bordered.isSquare());
    FontelloButton borderedSquare(Fontello::Trash, 30, 16, 0, 1, nullptr, Qt::black, Qt::white, ink,
                                  Qt::white, hoverInk);
    QVERIFY(borderedSquare.isSquare());
}

void TestFontelloButton::styles_data()
{
    QTest::addColumn<int>("symbol");
    QTest::addColumn<bool>("square");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("sheet");

    // With b = 12: px16 13, px30 24, 26 x 12 / 15 = 20.8 -> 21.
    const QString hex = "#2040d0", hover = "#e03030", white = "#ffffff";
    QTest::newRow("circle") << int(Fontello::Reply) << false << ""
                            << borderless("border-radius: 15px;", 13, "#00000000", hex, hover,
                                          white);
    QTest::newRow("square") << int(Fontello::Reply) << true << ""
                            << borderless("border-radius: 0px;", 13, "#00000000", hex, hover,
                                          white);
    QTest::newRow("square, top corners")
        << int(Fontello::Reply) << true << "corners3"
        << borderless("border-radius: 0px;border-top-left-radius: 5px;"
                      "border-top-right-radius: 5px;",
                      13, "#00000000", hex, hover, white);
    QTest::newRow("circle keeps its shape after setBorder")
        << int(Fontello::Reply) << false << "corners3"
        << borderless("border-radius: 15px;", 13, "#00000000", hex, hover, white);
    QTest::newRow("circle made square drops the corners")
        << int(Fontello::Reply) << false << "corners3 square"
        << borderless("border-radius: 0px;", 13, "#00000000", hex, hover, white);
    QTest::newRow("square made round")
        << int(Fontello::Reply) << true << "corners3 round"
        << borderless("border-radius: 15px;", 13, "#00000000", hex, hover, white);
    QTest::newRow("send glyph is px30")
        << int(Fontello::Send) << false << "font40"
        << borderless("border-radius: 15px;", 24, "#00000000", hex, hover, white);
    QTest::newRow("play glyph is 26 b / 15")
        << int(Fontello::PlayCircle) << false << "font40"
        << borderless("border-radius: 15px;", 21, "#00000000", hex, hover, white);
    QTest::newRow("other glyphs take the font size")
        << int(Fontello::Reply) << false << "font40"
        << borderless("border-radius: 15px;", 40, "#00000000", hex, hover, white);
    QTest::newRow("transparent hover background is written black")
        << int(Fontello::Reply) << false << "hoverClear"
        << borderless("border-radius: 15px;", 13, "#00000000", hex, "#000000", white);
    QTest::newRow("size 33: radius 15")
        << int(Fontello::Reply) << false << "size33"
        << borderless("border-radius: 15px;", 13, "#00000000", hex, hover, white);
    QTest::newRow("size 40") << int(Fontello::Reply) << false << "size40"
                             << borderless("border-radius: 19px;", 13, "#00000000", hex, hover,
                                           white);
    QTest::newRow("background keeps its alpha")
        << int(Fontello::Reply) << false << "bgHalf"
        << borderless("border-radius: 15px;", 13, "#80ff0000", hex, hover, white);
}

void TestFontelloButton::styles()
{
    QFETCH(int, symbol);
    QFETCH(bool, square);
    QFETCH(QString, steps);
    QFETCH(QString, sheet);

    FontelloButton button(Fontello::Charset(symbol), 32, nullptr, square, ink, hoverBack, hoverInk);
    for (const QString &step : steps.split(' ', Qt::SkipEmptyParts)) {
        if (step == "corners3")
            button.setBorder(3, 5);
        else if (step == "square")
            button.setIsSquare(true);
        else if (step == "round")
            button.setIsSquare(false);
        else if (step == "font40")
            button.setFontSize(40);
        else if (step == "hoverClear")
            button.setHoverBgColor(Qt::transparent);
        else if (step.startsWith("size"))
            button.setSize(step.mid(4).toInt());
        else if (step == "bgHalf")
            button.setBgColor(QColor(255, 0, 0, 128));
    }
    QCOMPARE(button.styleSheet(), sheet);
    QCOMPARE(button.size(), QSize(button.buttonSize(), button.buttonSize()));
}

void TestFontelloButton::sameValueKeepsTheBorder()
{
    FontelloButton button(Fontello::Trash, 30, 16, 4, 1, nullptr, Qt::black, Qt::white, ink,
                          Qt::white, hoverInk);
    const QString sheet = button.styleSheet();
    button.setColor(ink);
    button.setSize(30);
    button.setFontSize(16);
    button.setSymbol(Fontello::Trash);
    button.setHoverTextColor(hoverInk);
    button.setRotate(30);
    button.setRenderOffset(QPoint(2, 2));
    QCOMPARE(button.styleSheet(), sheet);
    button.setColor(hoverBack);
    QVERIFY(button.styleSheet().contains("border: none"));
}

void TestFontelloButton::shapes_data()
{
    QTest::addColumn<bool>("square");
    QTest::addColumn<int>("corners");
    QTest::addColumn<QString>("round"); // corners that show the parent's black
    QTest::newRow("circle") << false << 0 << "tl tr bl br";
    QTest::newRow("square") << true << 0 << "";
    QTest::newRow("top left and right") << true << 3 << "tl tr";
}

void TestFontelloButton::shapes()
{
    QFETCH(bool, square);
    QFETCH(int, corners);
    QFETCH(QString, round);

    QWidget window;
    window.setStyleSheet("QWidget { background-color: #000000; }");
    window.resize(60, 60);
    auto *button
        = new FontelloButton(Fontello::Reply, 32, &window, square, ink, hoverBack, hoverInk);
    button->setBgColor(Qt::white);
    if (corners)
        button->setBorder(corners, 10);
    button->move(10, 10);
    const QImage image = window.grab().toImage();
    const QList<QPair<QString, QPoint>> probes {{"tl", QPoint(11, 11)},
                                                {"tr", QPoint(40, 11)},
                                                {"bl", QPoint(11, 40)},
                                                {"br", QPoint(40, 40)}};
    for (const auto &probe : probes) {
        const QColor seen = image.pixelColor(probe.second);
        const bool black = round.split(' ').contains(probe.first);
        QVERIFY2(near(seen, black ? QColor(Qt::black) : QColor(Qt::white), 40),
                 qPrintable(probe.first + " " + seen.name()));
    }
    // The glyph in the middle is drawn in its colour.
    bool inked = false;
    for (int y = 18; y < 34 && !inked; ++y)
        for (int x = 18; x < 34 && !inked; ++x)
            inked = near(image.pixelColor(x, y), ink, 30);
    QVERIFY(inked);
}

void TestFontelloButton::hoverOff()
{
    FontelloButton button(Fontello::Reply, 32, nullptr, false, ink, hoverBack, hoverInk);
    QVERIFY(!button.testAttribute(Qt::WA_TransparentForMouseEvents));
    button.setHover(false);
    QVERIFY(button.testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(!button.isHoverEnabled());
    button.setHover(true);
    QVERIFY(!button.testAttribute(Qt::WA_TransparentForMouseEvents));
}

void TestFontelloButton::rotation()
{
    FontelloButton button(Fontello::ArrowRight, 40, nullptr, true, Qt::black, Qt::white, Qt::black);
    button.setBgColor(Qt::white);
    button.setFontSize(30);
    const QImage straight = render(&button);
    button.setRotate(180);
    const QImage turned = render(&button);
    // The glyph's ink turns about the button's centre.
    const QRect box = darkBox(straight);
    const QRect turnedBox = darkBox(turned);
    QVERIFY(box.isValid());
    QVERIFY2(qAbs(turnedBox.left() - (40 - 1 - box.right())) <= 1
                 && qAbs(turnedBox.top() - (40 - 1 - box.bottom())) <= 1
                 && qAbs(turnedBox.width() - box.width()) <= 1,
             qPrintable(QString("%1,%2 %3x%4")
                            .arg(turnedBox.x())
                            .arg(turnedBox.y())
                            .arg(turnedBox.width())
                            .arg(turnedBox.height())));
    button.setRotate();
    button.setRenderOffset(QPoint(3, 0));
    const QImage moved = render(&button);
    QCOMPARE(moved.copy(3, 0, 30, 40), straight.copy(0, 0, 30, 40));
}

void TestFontelloButton::badge_data()
{
    QTest::addColumn<QString>("counts");
    QTest::addColumn<int>("width");
    QTest::newRow("none") << "" << 20;
    QTest::newRow("10") << "10" << 20;
    QTest::newRow("11") << "11" << 26;
    QTest::newRow("99") << "99" << 26;
    QTest::newRow("100") << "100" << 40;
    QTest::newRow("shrinks back to 10") << "100 10" << 20;
    QTest::newRow("shrinks back to 5") << "50 5" << 20;
    QTest::newRow("from three digits to two") << "150 12" << 26;
}

void TestFontelloButton::badge()
{
    QFETCH(QString, counts);
    QFETCH(int, width);
    NotificationLabel badge(20, QColor(0xc4, 0x45, 0x12), Qt::white);
    QCOMPARE(badge.badgeSize(), 20);
    QCOMPARE(badge.font().pixelSize(), 11);
    QCOMPARE(badge.font().family(), QString("Open Sans"));
    QCOMPARE(badge.font().weight(), int(QFont::Black));
    QCOMPARE(badge.alignment(), Qt::AlignCenter);
    QCOMPARE(badge.styleSheet(),
             "NotificationLabel {    border-radius: 10px;   background-color: #c44512;   "
             "color: #ffffff;   border: none;   margin: 0px;   padding: 0px 2px;}");
    QString last;
    for (const QString &count : counts.split(' ', Qt::SkipEmptyParts)) {
        badge.setCount(count.toInt());
        last = count;
    }
    QCOMPARE(badge.text(), last);
    QCOMPARE(badge.size(), QSize(width, 20));
    QCOMPARE(badge.minimumSize(), QSize(width, 20));
    QCOMPARE(badge.maximumSize(), QSize(width, 20));
    // The disc: badge colour in the middle of the left edge, clear corners.
    const QImage image = render(&badge);
    QVERIFY(near(image.pixelColor(2, 10), QColor(0xc4, 0x45, 0x12), 20));
}

QTEST_MAIN(TestFontelloButton)
#include "tst_fontellobutton.moc"
