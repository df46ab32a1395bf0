#include "widgetfixtures.h"

#include "core/globals.h"
#include "platform/iconfont/iconfontkit.h"
#include "widgets/clickablelabel.h"
#include "widgets/eventfilters.h"
#include "widgets/uimetrics.h"

#include <QPointer>

using namespace WidgetFixtures;

namespace {

// The label's signals in order; hover carries its argument, and a click or
// cancel notes whether the label still counted as pressed.
QStringList *record(ClickableLabel *label)
{
    auto *log = new QStringList;
    QObject::connect(label, &QObject::destroyed, [log] { delete log; });
    QObject::connect(label, &ClickableLabel::pressed, [log] { *log << "pressed"; });
    QObject::connect(label, &ClickableLabel::clicked, [log, label] {
        *log << (label->isPressed() ? "clicked" : "clicked(unpressed)");
    });
    QObject::connect(label, &ClickableLabel::cancelled, [log, label] {
        *log << (label->isPressed() ? "cancelled" : "cancelled(unpressed)");
    });
    QObject::connect(label, &ClickableLabel::hover,
                     [log](bool on) { *log << (on ? "hover(true)" : "hover(false)"); });
    return log;
}

QPixmap solid(const QColor &color, const QSize &size = QSize(20, 20))
{
    QPixmap pixmap(size);
    pixmap.fill(color);
    return pixmap;
}

QColor centreOf(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

const QColor red(0xd0, 0x20, 0x20);
const QColor blue(0x20, 0x40, 0xd0);
const QColor green(0x20, 0xa0, 0x40);

} // namespace

class TestClickableLabel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void construction();
    void pointer_data();
    void pointer();
    void slotMayDeleteTheLabel();
    void looks_data();
    void looks();
    void backgroundText_data();
    void backgroundText();
    void roundedCorners_data();
    void roundedCorners();
    void hoverDoesNotRepolishChildren();
    void underlineAndReset();
    void pixmapSwap_data();
    void pixmapSwap();
    void icon();
    void iconWithMargins();
    void defaultFont_data();
    void defaultFont();
    void scaledPixmaps();
};

void TestClickableLabel::initTestCase()
{
    baseFontPixelSize = 15;
    buildUiMetrics(100);
}

void TestClickableLabel::construction()
{
    ClickableLabel label;
    QCOMPARE(label.alignment(), Qt::AlignCenter);
    QCOMPARE(label.cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(label.isClickable());
    QVERIFY(!label.isElideEnabled());
    QVERIFY(label.styleSheet().isEmpty());
    QCOMPARE(label.backgroundColor(), clickableBackgroundColor);
    QCOMPARE(label.hoverBackgroundColor(), hoverColor);

    label.setClickable(false);
    QCOMPARE(label.cursor().shape(), Qt::ArrowCursor);
    QVERIFY(label.styleSheet().startsWith(
        ".ClickableLabel {color: #ff000000; background-color: #ffffffff; ;}"
        ".ClickableMicLabel {color: #ff000000; background-color: #ffffffff; ;}"
        ".ScreenButton {color: #ff000000; background-color: #ffffffff; ;}"));
}

void TestClickableLabel::pointer_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("clickable");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("expected");

    QTest::newRow("click") << "pLin rLin" << true << true << "pressed clicked";
    QTest::newRow("press inside, release outside")
        << "pLin rLout" << true << true << "pressed cancelled";
    QTest::newRow("left press, right release inside")
        << "pLin rRin" << true << true << "pressed clicked";
    QTest::newRow("right press does nothing") << "pRin rRin" << true << true << "";
    QTest::newRow("right press, left release") << "pRin rLin" << true << true << "";
    QTest::newRow("a release disarms")
        << "pLin rLin rLin rLout" << true << true << "pressed clicked";
    QTest::newRow("hover in and out")
        << "enter leave" << true << true << "hover(true) hover(false)";
    QTest::newRow("click while hovered")
        << "enter pLin rLin leave" << true << true << "hover(true) pressed clicked hover(false)";
    QTest::newRow("not clickable still clicks, never hovers")
        << "enter pLin rLin leave leave" << false << true
        << "pressed clicked hover(false) hover(false)";
    QTest::newRow("disabled: no press, no hover, still leaves")
        << "enter pLin rLin leave" << true << false << "hover(false)";
}

void TestClickableLabel::pointer()
{
    QFETCH(QString, script);
    QFETCH(bool, clickable);
    QFETCH(bool, enabled);
    QFETCH(QString, expected);

    ClickableLabel label;
    label.resize(60, 24);
    label.setClickable(clickable);
    label.setEnabled(enabled);
    QStringList *log = record(&label);
    play(&label, script);
    QCOMPARE(log->join(' '), expected);
    QVERIFY(!label.isPressed());
}

void TestClickableLabel::slotMayDeleteTheLabel()
{
    QPointer<ClickableLabel> label = new ClickableLabel;
    label->resize(60, 24);
    connect(label, &ClickableLabel::clicked, [&] { delete label; });
    play(label, "pLin rLin");
    QVERIFY(!label);
}

void TestClickableLabel::looks_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("text");

    // The label: red on white, hover blue on #ececec; "disable", "enable",
    // "noclick" and "hoverGreen" (green hover background) act on it.
    const QColor grey(0xc8, 0xc8, 0xc8);
    QTest::newRow("normal") << "" << QColor(Qt::white) << red;
    QTest::newRow("hovered") << "enter" << hoverColor << blue;
    QTest::newRow("left again") << "enter leave" << QColor(Qt::white) << red;
    QTest::newRow("not clickable") << "noclick enter" << QColor(Qt::white) << red;
    QTest::newRow("disabled") << "disable" << QColor(Qt::white) << grey;
    QTest::newRow("disabled, entered") << "disable enter" << QColor(Qt::white) << grey;
    QTest::newRow("disabled while hovered") << "enter disable" << QColor(Qt::white) << grey;
    QTest::newRow("enabled while hovered shows normal")
        << "disable enter enable" << QColor(Qt::white) << red;
    QTest::newRow("new hover colour shows at the next enter")
        << "enter hoverGreen" << hoverColor << blue;
    QTest::newRow("new hover colour, left and entered")
        << "enter hoverGreen leave enter" << green << blue;
}

void TestClickableLabel::looks()
{
    QFETCH(QString, script);
    QFETCH(QColor, background);
    QFETCH(QColor, text);

    ClickableLabel label;
    label.resize(40, 20);
    label.setTextColor(red);
    label.setBackgroundColor(Qt::white);
    label.setHoverTextColor(blue);
    for (const QString &word : script.split(' ', Qt::SkipEmptyParts)) {
        if (word == "disable")
            label.setEnabled(false);
        else if (word == "enable")
            label.setEnabled(true);
        else if (word == "noclick")
            label.setClickable(false);
        else if (word == "hoverGreen")
            label.setHoverBackgroundColor(green);
        else
            play(&label, word);
    }
    const QImage image = render(&label);
    QVERIFY2(near(image.pixelColor(20, 10), background),
             qPrintable(image.pixelColor(20, 10).name()));
    const QPalette::ColorGroup group = label.isEnabled() ? QPalette::Active : QPalette::Disabled;
    QCOMPARE(label.palette().color(group, QPalette::WindowText), text);
}

void TestClickableLabel::backgroundText_data()
{
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QString>("written");
    QTest::newRow("transparent") << QColor(Qt::transparent) << "none";
    QTest::newRow("transparent red") << QColor(255, 0, 0, 0) << "#00ff0000";
    QTest::newRow("white") << QColor(Qt::white) << "#ffffffff";
    QTest::newRow("half blue") << QColor(0, 0, 255, 128) << "#800000ff";
}

void TestClickableLabel::backgroundText()
{
    QFETCH(QColor, background);
    QFETCH(QString, written);
    ClickableLabel label;
    label.setBackgroundColor(background);
    QVERIFY2(
        label.styleSheet().startsWith(
            QString(".ClickableLabel {color: #ff000000; background-color: %1; ;}").arg(written)),
        qPrintable(label.styleSheet()));
    QCOMPARE(label.styleSheetFor(Qt::black, background),
             QString(".ClickableLabel {color: #ff000000; background-color: %1; ;}"
                     ".ClickableMicLabel {color: #ff000000; background-color: %1; ;}"
                     ".ScreenButton {color: #ff000000; background-color: %1; ;}")
                 .arg(written));
}

void TestClickableLabel::roundedCorners_data()
{
    QTest::addColumn<int>("corners");
    QTest::addColumn<QString>("declarations");
    QTest::addColumn<QString>("roundCorners"); // of "tl tr bl br"
    QTest::newRow("all") << 15
                         << "border-top-left-radius: 8px;border-top-right-radius: 8px;"
                            "border-bottom-left-radius: 8px;border-bottom-right-radius: 8px;"
                         << "tl tr bl br";
    QTest::newRow("left two") << 5 << "border-top-left-radius: 8px;border-bottom-left-radius: 8px;"
                              << "tl bl";
    QTest::newRow("none") << 0 << ""
                          << "";
}

void TestClickableLabel::roundedCorners()
{
    QFETCH(int, corners);
    QFETCH(QString, declarations);
    QFETCH(QString, roundCorners);

    QWidget window;
    window.setStyleSheet("QWidget { background-color: #000000; }");
    window.resize(80, 40);
    auto *label = new ClickableLabel(&window);
    label->setGeometry(0, 0, 40, 20);
    label->setBackgroundColor(Qt::white);
    label->setBorderRadius(corners, 8);
    QVERIFY(label->styleSheet().contains(QString("#ffffffff; %1;}").arg(declarations)));

    const QImage image = window.grab().toImage();
    const QList<QPair<QString, QPoint>> probes {
        {"tl", QPoint(0, 0)}, {"tr", QPoint(39, 0)}, {"bl", QPoint(0, 19)}, {"br", QPoint(39, 19)}};
    for (const auto &probe : probes) {
        const bool round = roundCorners.split(' ').contains(probe.first);
        const QColor seen = image.pixelColor(probe.second);
        QVERIFY2(near(seen, round ? QColor(Qt::black) : QColor(Qt::white), 40),
                 qPrintable(probe.first + " " + seen.name()));
    }
}

void TestClickableLabel::hoverDoesNotRepolishChildren()
{
    ClickableLabel label;
    label.resize(40, 20);
    label.setTextColor(red);
    auto *child = new QWidget(&label);
    int styleChanges = 0;
    child->installEventFilter(new EventFilter(child, QEvent::StyleChange, [&](QEvent *) {
        ++styleChanges;
        return false;
    }));
    for (int i = 0; i < 5; ++i) {
        play(&label, "enter");
        QCOMPARE(render(&label).pixelColor(5, 5), hoverColor);
        play(&label, "leave");
        QCOMPARE(render(&label).pixelColor(5, 5), clickableBackgroundColor);
    }
    QCOMPARE(styleChanges, 0);
}

void TestClickableLabel::underlineAndReset()
{
    ClickableLabel label;
    label.resize(60, 24);
    label.setTextColor(red);
    label.setHoverTextColor(blue);
    label.setPixmaps(solid(red), solid(blue));
    label.setPixmaps(QPixmap(), QPixmap());
    label.setUnderlineOnHover(true);
    label.show(); // polished, so the palette follows the sheet at once
    QStringList *log = record(&label);
    play(&label, "enter");
    QVERIFY(label.font().underline());
    QCOMPARE(label.palette().color(QPalette::Active, QPalette::WindowText), blue);
    play(&label, "leave");
    QVERIFY(!label.font().underline());

    // resetHoverState does what a leave does, also with a picture.
    label.setPixmaps(solid(red), solid(blue));
    play(&label, "enter");
    QCOMPARE(centreOf(label.pixmap()), blue);
    label.resetHoverState();
    QCOMPARE(centreOf(label.pixmap()), red);
    QCOMPARE(label.palette().color(QPalette::Active, QPalette::WindowText), red);
    QCOMPARE(log->join(' '), "hover(true) hover(false) hover(true) hover(false)");

    // With custom paint, entering and leaving only repaint.
    label.setCustomPaint(true);
    log->clear();
    play(&label, "enter");
    QCOMPARE(centreOf(label.pixmap()), red);
    play(&label, "leave");
    QCOMPARE(log->join(' '), "hover(false)");
}

void TestClickableLabel::pixmapSwap_data()
{
    QTest::addColumn<bool>("withNormal");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QColor>("shown");
    QTest::newRow("idle") << true << "" << red;
    QTest::newRow("hovered") << true << "enter" << blue;
    QTest::newRow("left") << true << "enter leave" << red;
    QTest::newRow("no normal picture keeps the hover one") << false << "enter leave" << blue;
}

void TestClickableLabel::pixmapSwap()
{
    QFETCH(bool, withNormal);
    QFETCH(QString, script);
    QFETCH(QColor, shown);

    ClickableLabel label;
    label.resize(40, 40);
    label.setTextColor(Qt::black);
    label.setPixmaps(withNormal ? solid(red) : QPixmap(), solid(blue));
    if (!withNormal)
        QVERIFY(label.pixmap().isNull());
    const QString sheetBefore = label.styleSheet();
    QStringList *log = record(&label);
    play(&label, script);
    if (!script.isEmpty())
        QVERIFY(log->startsWith("hover(true)"));
    QCOMPARE(centreOf(label.pixmap()), shown);
    // The picture swap does not restyle.
    if (script == "enter")
        QCOMPARE(label.styleSheet(), sheetBefore);
    // The stored transparent background shows at the next restyle.
    label.setTextColor(Qt::black);
    QVERIFY(label.styleSheet().contains("background-color: none"));
}

void TestClickableLabel::icon()
{
    ClickableLabel label;
    label.setBackgroundColor(red);
    label.setHoverBackgroundColor(blue);
    const QPixmap glyph = solid(Qt::white, QSize(6, 6));
    label.setIcon(glyph, QSize(26, 26));

    QCOMPARE(label.normalPixmap().size(), QSize(26, 26));
    QCOMPARE(label.hoverPixmap().size(), QSize(26, 26));
    const QImage normal = label.normalPixmap().toImage();
    const QImage hover = label.hoverPixmap().toImage();
    QCOMPARE(normal.pixelColor(13, 13), QColor(Qt::white)); // the source, centred
    QCOMPARE(normal.pixelColor(13, 4), red); // the disc
    QCOMPARE(hover.pixelColor(13, 4), blue);
    QCOMPARE(normal.pixelColor(0, 0).alpha(), 0); // outside the disc
    QCOMPARE(label.backgroundColor(), QColor(Qt::transparent));

    // A new hover colour does not touch the picture until setIcon again.
    const qint64 before = label.hoverPixmap().cacheKey();
    label.setHoverBackgroundColor(green);
    QCOMPARE(label.hoverPixmap().cacheKey(), before);
    label.setIcon(glyph, QSize(26, 26));
    QCOMPARE(label.hoverPixmap().toImage().pixelColor(13, 4), green);

    label.setTextColor(Qt::black);
    QVERIFY(label.styleSheet().contains("background-color: none"));
}

// The hover disc sits inside the margins; the normal disc fills the picture.
void TestClickableLabel::iconWithMargins()
{
    ClickableLabel label;
    label.setBackgroundColor(red);
    label.setHoverBackgroundColor(blue);
    label.setIconWithMargins(solid(Qt::white, QSize(6, 6)), QSize(26, 26), QMargins(5, 3, 5, 3));
    label.resize(40, 40);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));

    QCOMPARE(label.normalPixmap().size(), QSize(26, 26));
    QCOMPARE(label.hoverPixmap().size(), QSize(26, 26));
    const QImage normal = label.normalPixmap().toImage();
    const QImage hover = label.hoverPixmap().toImage();
    QCOMPARE(normal.pixelColor(13, 13), QColor(Qt::white));
    QCOMPARE(hover.pixelColor(13, 13), QColor(Qt::white));
    QCOMPARE(normal.pixelColor(13, 1), red);
    QCOMPARE(normal.pixelColor(1, 13), red);
    QCOMPARE(hover.pixelColor(13, 1).alpha(), 0); // in the top margin
    QCOMPARE(hover.pixelColor(2, 13).alpha(), 0); // in the left margin
    QCOMPARE(hover.pixelColor(13, 5), blue);
    QCOMPARE(hover.pixelColor(7, 13), blue);
    QCOMPARE(label.backgroundColor(), QColor(Qt::transparent));

    // The shown picture follows the pointer.
    QCOMPARE(label.pixmap().cacheKey(), label.normalPixmap().cacheKey());
    enter(&label);
    QCOMPARE(label.pixmap().cacheKey(), label.hoverPixmap().cacheKey());
    leave(&label);
    QCOMPARE(label.pixmap().cacheKey(), label.normalPixmap().cacheKey());
    keepArtefact(label.grab().toImage(), QStringLiteral("iconwithmargins"));
}

void TestClickableLabel::defaultFont_data()
{
    QTest::addColumn<int>("argument");
    QTest::addColumn<int>("pixelSize");
    QTest::newRow("default") << 0 << 22;
    QTest::newRow("negative") << -4 << 22;
    QTest::newRow("30") << 30 << 30;
}

void TestClickableLabel::defaultFont()
{
    QFETCH(int, argument);
    QFETCH(int, pixelSize);
    ClickableLabel label;
    label.applyDefaultFont(argument);
    QCOMPARE(label.font().pixelSize(), pixelSize);
    QCOMPARE(label.font().family(), Globals::instance().awesome()->fontName());
    QVERIFY(!label.font().family().isEmpty());
    QCOMPARE(label.textColor(), QColor(0x2a, 0x73, 0xe1));
    QVERIFY(label.styleSheet().startsWith(".ClickableLabel {color: #ff2a73e1;"));
}

void TestClickableLabel::scaledPixmaps()
{
    ClickableLabel label;
    label.setScaledPixmaps(solid(red, QSize(100, 50)), QSize(40, 40), solid(blue, QSize(30, 30)));
    QCOMPARE(label.normalPixmap().size(), QSize(40, 20));
    QCOMPARE(label.hoverPixmap().size(), QSize(40, 40));

    label.setScaledPixmaps(solid(red, QSize(100, 50)), QSize(40, 40), solid(blue, QSize(30, 30)),
                           QSize(10, 10));
    QCOMPARE(label.hoverPixmap().size(), QSize(10, 10));

    label.setPixmapsScaledToHeight(solid(red, QSize(100, 50)), 10, solid(blue, QSize(30, 30)));
    QCOMPARE(label.normalPixmap().size(), QSize(20, 10));
    QCOMPARE(label.hoverPixmap().size(), QSize(10, 10));

    label.setPixmapsScaledToWidth(solid(red, QSize(100, 50)), 50, QPixmap(), 7);
    QCOMPARE(label.normalPixmap().size(), QSize(50, 25));
    QVERIFY(label.hoverPixmap().isNull());
    QCOMPARE(label.pixmap().size(), QSize(50, 25));

    label.clearPixmap();
    QVERIFY(label.pixmap().isNull());
    QCOMPARE(label.normalPixmap().size(), QSize(50, 25));
}

QTEST_MAIN(TestClickableLabel)
#include "tst_clickablelabel.moc"
