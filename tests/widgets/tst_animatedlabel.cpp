// The sliding caption and its countdown on a manual clock, on the two-screen
// display of the test script (1920x1080 at 0,0 and 1280x1024 at 1920,0):
// every step of the slides, the display time and the bars happens at an
// exact moment, and nothing is left running once the caption is hidden.

#include "manualclock.h"
#include "widgetfixtures.h"

#include "core/screenhelpers.h"
#include "widgets/animatedlabel.h"
#include "widgets/countdownwidget.h"

#include <QLabel>
#include <QPainter>
#include <QScreen>

using namespace WidgetFixtures;

namespace {

QScreen *screen(int index)
{
    return QGuiApplication::screens().at(index);
}

// The window over the whole virtual desktop that owns the caption.
struct Desktop
{
    ManualClock clock;
    QWidget window;
    AnimatedLabel *caption;

    Desktop()
    {
        window.setWindowFlags(Qt::FramelessWindowHint);
        window.setGeometry(virtualDesktopGeometry());
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, Qt::white);
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        caption = new AnimatedLabel(&window);
        caption->setClock(&clock);
        caption->hide();
        window.show();
    }

    // The capture window's way of showing a hint.
    void show(const QString &text, int rollIn, int display, int rollOut, bool countdown,
              int screenIndex = 0)
    {
        caption->setText(text);
        caption->setTimings(rollIn, display, rollOut, countdown);
        caption->prepareAnimation(screen(screenIndex));
        caption->start();
    }

    // "hidden", or the caption's offset below its upper rectangle.
    QString state() const
    {
        if (!caption->isVisible())
            return QStringLiteral("hidden");
        const int offset = caption->y() - caption->rollInAnimation().startValue().y();
        return QStringLiteral("+%1").arg(offset);
    }
};

QImage countdownPicture(CountdownWidget &countdown)
{
    QImage image(countdown.size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    countdown.render(&image);
    return image;
}

// The bars as painted: "#" a light-grey column, "." a black one.
QString barColumns(const QImage &image)
{
    QString columns;
    for (int x = 0; x < image.width(); ++x)
        columns += near(image.pixelColor(x, image.height() / 2), CountdownWidget::barColor)
            ? QLatin1Char('#')
            : QLatin1Char('.');
    return columns;
}

} // namespace

class TestAnimatedLabel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void countdownBars_data();
    void countdownBars();
    void timeline_data();
    void timeline();
    void placement_data();
    void placement();
    void timingsAndScreens();
    void look();
};

void TestAnimatedLabel::initTestCase()
{
    setUpInterface();
    QVERIFY(haveScreens(2, "the two-screen display"));
}

void TestAnimatedLabel::countdownBars_data()
{
    QTest::addColumn<int>("duration");
    QTest::addColumn<QList<int>>("moments");
    QTest::addColumn<QStringList>("bars");

    // A quarter of 750 ms is 187 ms: bars go at 187, 374 and 561 ms.
    QTest::newRow("750 ms") << 750 << QList<int> {0, 186, 187, 373, 374, 560, 561, 5000}
                            << QStringList {"#####..#####..#####", "#####..#####..#####",
                                            "#####..#####.......", "#####..#####.......",
                                            "#####..............", "#####..............",
                                            "...................", "..................."};
    QTest::newRow("5000 ms") << 5000 << QList<int> {1249, 1250, 2500, 3750}
                             << QStringList {"#####..#####..#####", "#####..#####.......",
                                             "#####..............", "..................."};
}

void TestAnimatedLabel::countdownBars()
{
    QFETCH(int, duration);
    QFETCH(QList<int>, moments);
    QFETCH(QStringList, bars);

    ManualClock clock;
    CountdownWidget countdown;
    countdown.setClock(&clock);
    QCOMPARE(countdown.size(), QSize(3 * px5 + 2 * px2, px10));
    countdown.setDuration(duration);
    QCOMPARE(countdown.tickInterval(), duration / 4);
    QVERIFY(!countdown.isTicking());
    countdown.startCountdown();
    qint64 at = 0;
    for (int i = 0; i < moments.size(); ++i) {
        clock.advance(moments.at(i) - at);
        at = moments.at(i);
        QCOMPARE(barColumns(countdownPicture(countdown)), bars.at(i));
    }
    // Once the bars are gone the countdown's timer is idle.
    QCOMPARE(countdown.count(), 0);
    QVERIFY(!countdown.isTicking());
    QVERIFY(clock.idle());
    // A new start brings all three back.
    countdown.startCountdown();
    QCOMPARE(countdown.count(), 3);
    QCOMPARE(barColumns(countdownPicture(countdown)), bars.first());
}

void TestAnimatedLabel::timeline_data()
{
    QTest::addColumn<QList<int>>("timings"); // roll in, display, roll out, countdown
    QTest::addColumn<QString>("script");

    // Each checkpoint: milliseconds after start(), then the caption's state
    // ("hidden" or its offset below the upper rectangle) and its bars. The
    // slides step every 16 ms from their start, so at 150 ms the last step
    // was at 144 ms. A countdown not configured (no tick interval) runs its
    // three ticks at once.
    QTest::newRow("slides with countdown")
        << QList<int> {300, 750, 300, 1}
        << "0 +0 3 | 150 +2 3 | 160 +3 3 | 299 +5 3 | 300 +5 3 | 486 +5 3 | 487 +5 2 "
           "| 861 +5 0 | 1049 +5 0 | 1050 +5 0 | 1210 +2 0 | 1349 +0 0 | 1350 hidden 0";
    QTest::newRow("capture window hint, 750 ms")
        << QList<int> {0, 750, 0, 1}
        << "0 +5 3 | 187 +5 2 | 374 +5 1 | 561 +5 0 | 749 +5 0 | 750 hidden 0";
    QTest::newRow("stays until stopped")
        << QList<int> {0, -1, 0, 0} << "0 +5 0 | 10000 +5 0 | 60000 +5 0";
    QTest::newRow("no display time")
        << QList<int> {100, 0, 100, 0} << "99 +5 3 | 100 +5 0 | 150 +3 0 | 200 hidden 0";
}

void TestAnimatedLabel::timeline()
{
    QFETCH(QList<int>, timings);
    QFETCH(QString, script);

    Desktop d;
    QVERIFY(QTest::qWaitForWindowExposed(&d.window));
    d.show(QStringLiteral("Press Esc again to close"), timings.at(0), timings.at(1), timings.at(2),
           timings.at(3));
    qint64 at = 0;
    for (const QString &checkpoint : script.split(QStringLiteral(" | "))) {
        const QStringList words = checkpoint.split(QLatin1Char(' '));
        const int moment = words.at(0).toInt();
        d.clock.advance(moment - at);
        at = moment;
        const QString where = QStringLiteral("at %1 ms").arg(moment);
        QVERIFY2(d.state() == words.at(1), qPrintable(where + ": " + d.state()));
        QVERIFY2(d.caption->countdown()->count() == words.at(2).toInt(), qPrintable(where));
    }
    if (timings.at(1) >= 0) {
        // Hidden: no timer of the caption or its countdown is left running.
        QVERIFY(d.clock.idle());
    } else {
        // Staying: only stop() ends it, and then nothing runs.
        QVERIFY(d.clock.idle());
        d.caption->stop();
        QVERIFY(d.caption->isHidden());
    }
}

void TestAnimatedLabel::placement_data()
{
    QTest::addColumn<int>("screenIndex");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("countdown");

    QTest::newRow("screen one") << 0 << "Select an area" << false;
    QTest::newRow("screen one with countdown") << 0 << "Press Esc again to close" << true;
    QTest::newRow("screen two") << 1 << "Select an area" << true;
    QTest::newRow("wider than screen two") << 1 << QString(400, QLatin1Char('W')) << false;
}

// Centred near the top of the chosen screen, px5 lower once in view.
void TestAnimatedLabel::placement()
{
    QFETCH(int, screenIndex);
    QFETCH(QString, text);
    QFETCH(bool, countdown);

    Desktop d;
    QVERIFY(QTest::qWaitForWindowExposed(&d.window));
    d.show(text, 0, -1, 0, countdown, screenIndex);
    QLabel *label = d.caption->textLabel();
    QCOMPARE(QFontInfo(label->font()).pixelSize(), px14);
    const QRect s = screen(screenIndex)->geometry();
    const QRect ink = QFontMetrics(label->font()).boundingRect(text);
    const int width = ink.width() + 2 * px15 + (countdown ? 3 * px5 + 2 * px2 + px15 : 0);
    const int side = px10 / 2 + px15 / 2 + countdownWidth;
    // Truncated toward zero, also when the caption overhangs the screen.
    const int left = s.left() + side + (s.width() - 2 * side - width) / 2;
    const QRect lower(left, s.top() + 2 * px5, width, ink.height() + px2 + px15);
    QCOMPARE(d.caption->geometry(), lower);
    QCOMPARE(d.caption->rollInAnimation().startValue(), lower.translated(0, -px5));
    QCOMPARE(d.caption->rollOutAnimation().endValue(), lower.translated(0, -px5));
    QCOMPARE(d.caption->countdown()->isVisible(), countdown);
    if (width <= s.width() - 2 * side)
        QVERIFY(qAbs(lower.center().x() - s.center().x()) <= 1);
    else
        QVERIFY(lower.left() < s.left() && lower.right() > s.right());
    if (QTest::currentDataTag() != QByteArray("wider than screen two"))
        keepArtefact(*d.caption,
                     QStringLiteral("caption-%1")
                         .arg(QTest::currentDataTag())
                         .replace(QLatin1Char(' '), QLatin1Char('-')));
}

void TestAnimatedLabel::timingsAndScreens()
{
    Desktop d;
    QVERIFY(QTest::qWaitForWindowExposed(&d.window));
    d.show(QStringLiteral("Hint"), 300, 750, 300, true);
    const QRect withCountdown = d.caption->geometry();
    QCOMPARE(d.caption->countdown()->tickInterval(), 187);

    // A null screen changes neither the size nor the paths.
    const QRect upper = d.caption->rollInAnimation().startValue();
    d.caption->setTimings(0, 5000, 0, false);
    d.caption->prepareAnimation(nullptr);
    QCOMPARE(d.caption->size(), withCountdown.size());
    QCOMPARE(d.caption->rollInAnimation().startValue(), upper);
    // Without the countdown: hidden, its tick unchanged, the caption narrower.
    QVERIFY(d.caption->countdown()->isHidden());
    QCOMPARE(d.caption->countdown()->tickInterval(), 187);
    d.caption->prepareAnimation(screen(0));
    QCOMPARE(d.caption->width(), withCountdown.width() - (3 * px5 + 2 * px2 + px15));

    // Started again while displayed: the slide-in begins at the top again.
    d.caption->stop();
    d.caption->setTimings(300, 750, 300, false);
    d.caption->start();
    d.clock.advance(400);
    QCOMPARE(d.state(), QStringLiteral("+5"));
    d.caption->start();
    QCOMPARE(d.state(), QStringLiteral("+0"));
    d.clock.advance(300);
    QCOMPARE(d.state(), QStringLiteral("+5"));
    QVERIFY(d.caption->isDisplayTimerActive());

    // Told to leave: after the new display time from now, here at once.
    d.caption->setTimings(0, -1, 0, false);
    d.clock.advance(5000);
    QCOMPARE(d.state(), QStringLiteral("+5"));
    d.caption->setTimings(0, 0, 200, false);
    d.caption->rollDown();
    d.clock.advance(100);
    QCOMPARE(d.state(), QStringLiteral("+3"));
    d.clock.advance(100);
    QCOMPARE(d.state(), QStringLiteral("hidden"));
    // Hidden, rollDown() starts nothing.
    d.caption->rollDown();
    QVERIFY(!d.caption->isDisplayTimerActive());
    QVERIFY(d.clock.idle());
}

// 85 % black over white, rounded, light-grey text and bars; the pointer
// goes through it.
void TestAnimatedLabel::look()
{
    Desktop d;
    QVERIFY(QTest::qWaitForWindowExposed(&d.window));
    d.show(QStringLiteral("Press Esc again to close"), 0, 750, 0, true);
    QVERIFY(d.caption->testAttribute(Qt::WA_TransparentForMouseEvents));
    const QRect r = d.caption->geometry();
    const QImage picture
        = d.window.grab(r.adjusted(-4, -4, 4, 4)).toImage().convertToFormat(QImage::Format_ARGB32);
    keepArtefact(picture, QStringLiteral("caption-on-white"));
    QVERIFY(near(picture.pixelColor(4 + 4, 4 + r.height() / 2), QColor(38, 38, 38), 4));
    QVERIFY(picture.pixelColor(4, 4).red() > 100); // the rounded corner lets white through
    QVERIFY(near(picture.pixelColor(1, 1), Qt::white));
    const QImage bars = d.caption->countdown()->grab().toImage();
    QVERIFY(near(bars.pixelColor(1, bars.height() / 2), CountdownWidget::barColor));
}

int main(int argc, char **argv)
{
    useDualDisplay();
    QApplication app(argc, argv);
    TestAnimatedLabel test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_animatedlabel.moc"
