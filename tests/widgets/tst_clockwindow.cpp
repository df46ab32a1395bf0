// A clock that paints into a window of its own (ClockLabel::setPaintsOwnWindow)
// on the tests' X server: what the screen shows, and what a new time costs.
#include "threadfolders.h"
#include "widgetfixtures.h"

#include "widgets/clocklabel.h"
#include "widgets/layoutfence.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>

#include <memory>

using namespace WidgetFixtures;

namespace {

const QColor kBar(0x16, 0x60, 0xa1);

// A window like the task bar: a caption and a clock alone in its fence, both
// on the bar's colour; the clock opaque. They sit in a holder without a
// window of its own (as the bar's pages do), which the window may move.
struct Scene
{
    QWidget window;
    QWidget *holder = nullptr;
    QLabel *caption = nullptr;
    LayoutFence *fence = nullptr;
    ClockLabel *clock = nullptr;

    explicit Scene(bool ownWindow)
    {
        window.setWindowFlags(Qt::FramelessWindowHint);
        window.setStyleSheet(QStringLiteral("QWidget { background: #1660a1; color: white; }"));
        holder = new QWidget(&window);
        auto *layout = new QHBoxLayout(holder);
        caption = new QLabel(QStringLiteral("Task:"), holder);
        clock = new ClockLabel(QStringLiteral("00:00:01"));
        clock->setStyleSheet(QStringLiteral("color: #a0d0fd; background: #1660a1;"));
        clock->setAutoFillBackground(true);
        fence = new LayoutFence(clock, holder);
        layout->addWidget(caption);
        layout->addWidget(fence);
        layout->addStretch();
        clock->setPaintsOwnWindow(ownWindow);
        holder->setGeometry(0, 0, 320, 60);
        window.resize(420, 60);
        window.move(40, 40);
    }

    bool show()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }

    // The clock's rectangle as the X server shows it.
    QImage onScreen() const
    {
        const QRect area(clock->mapTo(&window, QPoint()), clock->size());
        return QGuiApplication::primaryScreen()
            ->grabWindow(window.winId(), area.x(), area.y(), area.width(), area.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    // What the clock paints.
    QImage painted() const { return clock->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

// The screen shows the picture: exactly (the clock puts its own picture), or
// as Qt's backing store composes the same paint (text edges may be smoothed
// a little differently; nothing may move or change colour).
bool shows(const QImage &screen, const QImage &picture, bool exact)
{
    if (exact || screen.size() != picture.size())
        return screen == picture;
    qint64 total = 0;
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            const QRgb a = screen.pixel(x, y), b = picture.pixel(x, y);
            const int d = qMax(qAbs(qRed(a) - qRed(b)),
                               qMax(qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))));
            if (d > 96)
                return false;
            total += d;
        }
    }
    return total <= 8 * qint64(screen.width()) * screen.height();
}

// Context switches of the thread that reads Qt's X connection.
double readerWakeups()
{
    for (const QString &folder : threadFolders("QXcbEventQueue")) {
        QFile status(folder + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        double total = 0;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:")
                || line.startsWith("nonvoluntary_ctxt_switches:"))
                total += line.mid(line.indexOf(':') + 1).trimmed().toDouble();
        }
        return total;
    }
    return -1;
}

} // namespace

class TestClockWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void screenShowsTheClock_data();
    void screenShowsTheClock();
    void newTimeWakesNoReader();
    void newLookReachesTheScreen_data();
    void newLookReachesTheScreen();
    void frameReachesTheScreen_data();
    void frameReachesTheScreen();
    void windowFollowsTheHolder_data();
    void windowFollowsTheHolder();
};

void TestClockWindow::initTestCase()
{
    setUpInterface();
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QFAIL("needs the X server of the tests (QT_QPA_PLATFORM=xcb)");
}

void TestClockWindow::screenShowsTheClock_data()
{
    QTest::addColumn<bool>("ownWindow");
    QTest::newRow("own window") << true;
    QTest::newRow("backing store") << false;
}

// Shown, after a new time, after another window covered it, and back on the
// backing store: the screen shows what the clock paints (in its own window
// exactly those pixels, and nothing else is painted for a new time), on the
// bar's colour to its corners; the clock's window is its own and the fence
// and the caption stay without one.
void TestClockWindow::screenShowsTheClock()
{
    QFETCH(bool, ownWindow);
    Scene scene(ownWindow);
    QVERIFY(scene.show());
    const QString row = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
    QCOMPARE(scene.clock->paintsOwnWindow(), ownWindow);
    QCOMPARE(scene.clock->internalWinId() != 0, ownWindow);
    QCOMPARE(scene.fence->internalWinId(), WId(0));
    QCOMPARE(scene.caption->internalWinId(), WId(0));

    // The step's picture of the screen into *shown; a failure ends the test.
    const auto showsWhatItPaints = [&](const QString &step, QImage *shown) {
        QImage screen;
        const QImage painted = scene.painted();
        const bool exact = scene.clock->paintsOwnWindow();
        const bool same
            = QTest::qWaitFor([&] { return shows(screen = scene.onScreen(), painted, exact); });
        keepArtefact(screen, row + QLatin1Char('-') + step);
        if (!same)
            keepArtefact(painted, row + QLatin1Char('-') + step + QStringLiteral("-painted"));
        QVERIFY2(same, qPrintable(step));
        for (const QPoint &corner : {screen.rect().topLeft(), screen.rect().bottomRight()})
            QCOMPARE(screen.pixelColor(corner), kBar);
        *shown = screen;
    };
    QImage first, second, again, last;
    showsWhatItPaints(QStringLiteral("shown"), &first);
    QVERIFY(!first.isNull());

    PaintSpy around {&scene.window, scene.fence, scene.caption};
    // A widget of the window that was never shown keeps its resize pending:
    // the clock's picture is made without a walk over the window's widgets.
    auto *unshown = new QWidget(&scene.window);
    unshown->resize(30, 20);
    const EventCounter resizes(unshown, QEvent::Resize);
    PaintSpy clockPaints {scene.clock};
    scene.clock->setText(QStringLiteral("00:00:02"));
    QTRY_VERIFY(clockPaints.count() > 0);
    if (ownWindow)
        QCOMPARE(resizes.count(), 0);
    showsWhatItPaints(QStringLiteral("new-time"), &second); // grabs: a walk of its own
    QVERIFY(!second.isNull() && second != first);
    if (ownWindow) // nothing of the window is painted for a new time
        QCOMPARE(around.count(), 0);

    // A window over the clock, then gone: the server asks for the clock's
    // pixels again.
    QWidget cover;
    cover.setWindowFlags(Qt::FramelessWindowHint);
    cover.setStyleSheet(QStringLiteral("background: #ff0000;"));
    cover.setGeometry(QRect(scene.clock->mapToGlobal(QPoint()), scene.clock->size()));
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover));
    QTRY_COMPARE(scene.onScreen().pixelColor(0, 0), QColor(Qt::red));
    cover.hide();
    showsWhatItPaints(QStringLiteral("exposed-again"), &again);
    QCOMPARE(again, second);

    scene.clock->setPaintsOwnWindow(false);
    scene.clock->setText(QStringLiteral("00:00:03"));
    showsWhatItPaints(QStringLiteral("backing-store-again"), &last);
    QVERIFY(!last.isNull() && last != second);
}

// Twenty new times, each painted before the next, in the clock's own window:
// how often the thread that reads the X connection woke for them. The
// backing store's path syncs with the server before it paints over the clock
// it put last, a round trip per new time, twenty; the clock's own window needs
// none. The reader may still wake for what other clients do on the shared
// display (a property of the root window changed, say), more often the longer
// the loop takes on a busy machine.
void TestClockWindow::newTimeWakesNoReader()
{
    Scene scene(true);
    QVERIFY(scene.show());
    QTRY_VERIFY(shows(scene.onScreen(), scene.painted(), scene.clock->paintsOwnWindow()));
    const double before = readerWakeups();
    QVERIFY2(before >= 0, "no QXcbEventQueue thread");
    PaintSpy clockPaints {scene.clock};
    for (int second = 2; second < 22; ++second) {
        const int paints = clockPaints.count();
        scene.clock->setText(QStringLiteral("00:00:%1").arg(second, 2, 10, QLatin1Char('0')));
        QTRY_VERIFY(clockPaints.count() > paints);
    }
    const double after = readerWakeups();
    QVERIFY2(after - before <= 9,
             qPrintable(QStringLiteral("the reader woke %1 times").arg(after - before)));
    QTRY_VERIFY(shows(scene.onScreen(), scene.painted(), scene.clock->paintsOwnWindow()));

    // The count does see the reader wake: a new title of the window comes
    // back as an event, which the reader reads.
    int title = 0;
    QTRY_VERIFY((scene.window.setWindowTitle(QString::number(++title)), readerWakeups() > after));
}

void TestClockWindow::newLookReachesTheScreen_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("its style sheet") << "sheet";
    QTest::newRow("a property its sheet selects") << "property";
    QTest::newRow("disabled") << "disabled";
    QTest::newRow("the window's style sheet") << "window";
    QTest::newRow("the window's style sheet alone") << "window alone";
}

// The clock keeps the background of its picture from one time to the next;
// a new look of it, by any of the ways a sheet can change it, reaches the
// screen with the next time.
void TestClockWindow::newLookReachesTheScreen()
{
    QFETCH(QString, change);
    const QColor alarm(0xa0, 0x16, 0x16);
    const QTemporaryDir folder;
    Scene scene(true);
    const QString look = QStringLiteral("color: #a0d0fd; background: #1660a1;");
    scene.clock->setStyleSheet(
        QStringLiteral("ClockLabel { %1 } ClockLabel[alarm=\"true\"] { background: #a01616; } "
                       "ClockLabel:disabled { background: #a01616; }")
            .arg(look));
    // A clock without a sheet of its own, which only its window's sheet
    // styles: a new sheet of the window re-polishes it, nothing else. A
    // background image leaves its palette as it was.
    const QString windowLook = QStringLiteral("QWidget { background: #1660a1; color: white; } "
                                              "ClockLabel { color: #a0d0fd; %1 }");
    if (change == QLatin1String("window alone")) {
        scene.clock->setStyleSheet(QString());
        scene.window.setStyleSheet(windowLook.arg(QStringLiteral("background: #1660a1;")));
    }
    QVERIFY(scene.show());
    QTRY_COMPARE(scene.onScreen().pixelColor(0, 0), kBar);
    scene.clock->setText(QStringLiteral("00:00:02"));
    QTRY_VERIFY(shows(scene.onScreen(), scene.painted(), true));
    if (change == QLatin1String("sheet")) {
        scene.clock->setStyleSheet(QStringLiteral("color: #a0d0fd; background: #a01616;"));
    } else if (change == QLatin1String("property")) {
        scene.clock->setProperty("alarm", true);
        scene.clock->style()->unpolish(scene.clock);
        scene.clock->style()->polish(scene.clock);
    } else if (change == QLatin1String("disabled")) {
        scene.clock->setEnabled(false);
    } else if (change == QLatin1String("window")) {
        scene.clock->setStyleSheet(QString());
        scene.window.setStyleSheet(windowLook.arg(QStringLiteral("background: #a01616;")));
    } else {
        QImage image(400, 100, QImage::Format_RGB32);
        image.fill(alarm);
        QVERIFY(folder.isValid() && image.save(folder.filePath("alarm.png")));
        scene.window.setStyleSheet(
            windowLook.arg(QStringLiteral("background: #1660a1; background-image: url(%1);")
                               .arg(folder.filePath("alarm.png"))));
    }
    scene.clock->setText(QStringLiteral("00:00:03"));
    QTRY_COMPARE(scene.onScreen().pixelColor(0, 0), alarm);
    const QImage screen = scene.onScreen();
    keepArtefact(screen, QStringLiteral("new-look-") + change);
    QCOMPARE(screen.pixelColor(screen.rect().bottomRight()), alarm);
    QVERIFY(shows(screen, scene.painted(), true));
}

void TestClockWindow::frameReachesTheScreen_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("change");
    QTest::newRow("a time, new width") << "00:00:02"
                                       << "width";
    QTest::newRow("a time, unframed") << "00:00:02"
                                      << "none";
    QTest::newRow("no time, new width") << "--:--:--"
                                        << "width";
    QTest::newRow("a time, then no time") << "00:00:02"
                                          << "text";
}

// A framed clock in its own window keeps its frame with the background from
// one time to the next. The screen shows exactly what the clock paints
// through the paint system, where the frame is drawn at every paint: with a
// half-transparent frame (a plain box in the text's colour) a frame drawn
// twice or not at all shows, and so does a frame kept after it changed (its
// width, no frame), for a time the glyphs draw and for a text that QLabel
// paints itself.
void TestClockWindow::frameReachesTheScreen()
{
    QFETCH(QString, text);
    QFETCH(QString, change);
    Scene scene(true);
    // The palette colours the clock: a sheet of its own, or a font that
    // kerns its digits, has it paint as QLabel does throughout. The frame
    // takes the text's colour.
    scene.window.setStyleSheet(QString());
    scene.clock->setStyleSheet(QString());
    QFont font(QStringLiteral("Open Sans"));
    font.setPixelSize(15);
    scene.clock->setFont(font);
    QPalette palette = scene.window.palette();
    palette.setColor(QPalette::Window, kBar);
    scene.window.setPalette(palette);
    palette.setColor(QPalette::WindowText, QColor(255, 0, 0, 128));
    scene.clock->setPalette(palette);
    scene.clock->setFrameStyle(QFrame::Box | QFrame::Plain);
    scene.clock->setLineWidth(2);
    // A new width may not change the size (which the picture follows).
    scene.clock->setFixedSize(scene.clock->sizeHint() + QSize(8, 8));
    QVERIFY(scene.show());
    QTRY_VERIFY(shows(scene.onScreen(), scene.painted(), true));
    const QString row = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
    // What the screen shows once the clock has painted the new text: the
    // paint system's picture, made once (a wrong picture of the clock's own
    // stays; other windows of a shared display may pass over it meanwhile).
    PaintSpy paints {scene.clock};
    const auto showsAfterPaint = [&](const QString &newText, const QString &step) {
        const int before = paints.count();
        scene.clock->setText(newText);
        if (!QTest::qWaitFor([&] { return paints.count() > before; }))
            return false;
        const QImage painted = scene.painted();
        QImage screen;
        const bool same
            = QTest::qWaitFor([&] { return shows(screen = scene.onScreen(), painted, true); });
        keepArtefact(screen, row + QLatin1Char('-') + step);
        return same;
    };
    QVERIFY(showsAfterPaint(text, QStringLiteral("framed")));
    const QColor corner = scene.onScreen().pixelColor(0, 0);
    QVERIFY2(corner != kBar, "no frame on the screen");

    if (change == QLatin1String("width"))
        scene.clock->setLineWidth(4);
    else if (change == QLatin1String("none"))
        scene.clock->setFrameStyle(QFrame::NoFrame);
    QVERIFY(showsAfterPaint(change == QLatin1String("text") ? QStringLiteral("--:--:--")
                                                            : QStringLiteral("00:00:03"),
                            QStringLiteral("changed")));
    const QImage screen = scene.onScreen();
    if (change == QLatin1String("none"))
        QCOMPARE(screen.pixelColor(0, 0), kBar);
    else if (change == QLatin1String("width"))
        QCOMPARE(screen.pixelColor(3, screen.height() / 2), corner);
}

void TestClockWindow::windowFollowsTheHolder_data()
{
    QTest::addColumn<bool>("hidden");
    QTest::newRow("moved while shown") << false;
    QTest::newRow("moved while hidden") << true;
}

// The holder moves (the task bar centres its pages over the list below it)
// while the clock is shown, or while it is hidden and then shown again: the
// clock's window goes along, so the screen shows the clock where the layout
// has it and the caption beside it uncovered.
void TestClockWindow::windowFollowsTheHolder()
{
    QFETCH(bool, hidden);
    Scene scene(true);
    QVERIFY(scene.show());
    QTRY_VERIFY(shows(scene.onScreen(), scene.painted(), true));
    const QPoint before = scene.clock->mapTo(&scene.window, QPoint());
    if (hidden)
        scene.holder->hide();
    scene.holder->move(80, 0);
    if (hidden)
        scene.holder->show();
    QCOMPARE(scene.clock->mapTo(&scene.window, QPoint()), before + QPoint(80, 0));
    const QString row = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
    QImage screen;
    const QImage painted = scene.painted();
    const bool same
        = QTest::qWaitFor([&] { return shows(screen = scene.onScreen(), painted, true); });
    keepArtefact(screen, row);
    QVERIFY2(same, "the clock's window stayed behind");
    // The clock keeps its own place in its fence, and so follows the next move too.
    QCOMPARE(scene.clock->geometry(), scene.fence->rect());
    scene.holder->move(20, 0);
    QVERIFY2(QTest::qWaitFor([&] { return shows(screen = scene.onScreen(), painted, true); }),
             "the clock's window stayed behind the second move");
    QCOMPARE(scene.clock->geometry(), scene.fence->rect());
    const QRect caption(scene.caption->mapTo(&scene.window, QPoint()), scene.caption->size());
    const QImage captionPainted
        = scene.caption->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(QTest::qWaitFor([&] {
        return shows(QGuiApplication::primaryScreen()
                         ->grabWindow(scene.window.winId(), caption.x(), caption.y(),
                                      caption.width(), caption.height())
                         .toImage()
                         .convertToFormat(QImage::Format_RGB32),
                     captionPainted, false);
    }));
}

QTEST_MAIN(TestClockWindow)
#include "tst_clockwindow.moc"
