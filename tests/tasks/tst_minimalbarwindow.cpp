#include "core/settingswriter.h"
#include "tasks/minimalbarwindow.h"
#include "tasks/verticallabel.h"
#include "widgets/clickablelabel.h"
#include "widgets/uimetrics.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLockFile>
#include <QMouseEvent>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

void storePlace(const QPoint &position, int orientation)
{
    // A window of an earlier case hands its place to the settings writer as
    // it goes; written here first, that place would land after this one.
    SettingsWriter::shared().flush();
    QSettings settings;
    settings.beginGroup(QStringLiteral("MinimalBarWindow"));
    settings.setValue(QStringLiteral("position"), position);
    settings.setValue(QStringLiteral("orientation"), orientation);
}

// The orientation line of the settings file, read as bytes: while another
// thread waits for the file's lock, Qt lets no QSettings object be made.
QByteArray orientationOnDisk(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray text = file.readAll();
    const int start = text.indexOf("orientation=");
    return start < 0 ? QByteArray() : text.mid(start, text.indexOf('\n', start) - start);
}

QString artefactDir()
{
    const QString dir = QStringLiteral(TAVO_BINARY_DIR "/artefacts/tst_minimalbarwindow");
    QDir().mkpath(dir);
    return dir;
}

} // namespace

class TestMinimalBarWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void storedPlace_data();
    void storedPlace();
    void timerStates();
    void taskText();
    void spentTimeWhenShown();
    void snapping_data();
    void snapping();
    void turnsAtTheSides();
    void noTurnNearTheTop();
    void clickWithoutDragRaises();
    void placeSurvivesRestart();
    void rendered();
    void buttonShowsTheTimerState();
    void longTaskText();
};

void TestMinimalBarWindow::initTestCase()
{
    // Without one, every settings object reports an access error.
    QCoreApplication::setOrganizationName(QStringLiteral("Vantoral"));
    QVERIFY(QFontDatabase::addApplicationFont(QStringLiteral(":/assets/fonts/tavo-font.ttf")) >= 0);
    QVERIFY2(QGuiApplication::screens().size() == 2,
             "the two-screen display of the test command is needed");
    QCOMPARE(QGuiApplication::screens().at(1)->geometry(), QRect(1920, 0, 1280, 1024));
}

void TestMinimalBarWindow::init()
{
    // What the windows of the test before wrote is in the file first.
    SettingsWriter::shared().flush();
    QSettings().clear();
}

void TestMinimalBarWindow::storedPlace_data()
{
    QTest::addColumn<QPoint>("stored");
    QTest::addColumn<QPoint>("expected");
    const QPoint fallback(scaledPx(100), scaledPx(100));
    QTest::newRow("first screen") << QPoint(400, 300) << QPoint(400, 300);
    QTest::newRow("second screen") << QPoint(2500, 600) << QPoint(2500, 600);
    QTest::newRow("below the second screen") << QPoint(2500, 1050) << fallback;
    QTest::newRow("screen that went away") << QPoint(4000, 200) << fallback;
}

void TestMinimalBarWindow::storedPlace()
{
    QFETCH(QPoint, stored);
    QFETCH(QPoint, expected);
    storePlace(stored, Qt::Horizontal);
    MinimalBarWindow window;
    QCOMPARE(window.pos(), expected);
    QCOMPARE(window.size(), QSize(scaledPx(330), scaledPx(25)));
}

void TestMinimalBarWindow::timerStates()
{
    MinimalBarWindow window;
    window.show();
    auto *close = window.findChildren<ClickableLabel *>().at(1);
    QVERIFY(close->isVisible());
    window.onTimerStarted();
    QVERIFY(!close->isVisible());
    window.onTimerStopped();
    QVERIFY(close->isVisible());
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!window.isVisible());
}

void TestMinimalBarWindow::taskText()
{
    MinimalBarWindow window;
    auto *startStop = window.findChildren<ClickableLabel *>().at(0);
    const auto labels = window.findChildren<VerticalLabel *>();
    window.setTaskText(QString(), QString());
    QVERIFY(!startStop->isEnabled());
    window.setTaskText(QStringLiteral("12. "), QStringLiteral("<b>Title</b> (note)"));
    QCOMPARE(labels.at(0)->text(), QStringLiteral("12. <b>Title</b> (note)"));
    QCOMPARE(labels.at(0)->textFormat(), Qt::PlainText);
    QVERIFY(startStop->isEnabled());

    QSignalSpy clicked(&window, &MinimalBarWindow::startStopClicked);
    QTest::mouseClick(startStop, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
}

// The tick gives the time every second, also while the window is hidden
// (the main window shows): that must not lay the hidden window out again
// each time; it shows the last time when it shows.
void TestMinimalBarWindow::spentTimeWhenShown()
{
    struct LayoutCount : QObject
    {
        int count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            count += event->type() == QEvent::LayoutRequest ? 1 : 0;
            return false;
        }
    } layouts;
    MinimalBarWindow window;
    const VerticalLabel *time = window.findChildren<VerticalLabel *>().at(1);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.hide();
    QCoreApplication::sendPostedEvents();
    window.installEventFilter(&layouts);
    for (const int seconds : {3721, 3722, 3723})
        window.setSpentTime(seconds);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(layouts.count, 0);

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(time->text(), QStringLiteral("01:02:03"));
    window.setSpentTime(3724);
    QCOMPARE(time->text(), QStringLiteral("01:02:04"));
}

void TestMinimalBarWindow::snapping_data()
{
    QTest::addColumn<QPoint>("target");
    QTest::addColumn<QPoint>("expected");
    const int s = scaledPx(22) - 1;
    QTest::newRow("left edge, just inside the reach") << QPoint(s, 500) << QPoint(0, 500);
    QTest::newRow("left edge, just outside") << QPoint(s + 1, 500) << QPoint(s + 1, 500);
    QTest::newRow("top edge") << QPoint(600, s) << QPoint(600, 0);
    QTest::newRow("right edge of the first screen")
        << QPoint(1920 - scaledPx(330) - s, 500) << QPoint(1920 - scaledPx(330), 500);
    QTest::newRow("left edge of the second screen") << QPoint(1920 + s, 500) << QPoint(1920, 500);
    QTest::newRow("bottom of the second screen")
        << QPoint(2400, 1024 - scaledPx(25) - s) << QPoint(2400, 1024 - scaledPx(25));
    QTest::newRow("above the desktop is confined") << QPoint(600, -300) << QPoint(600, 0);
}

void TestMinimalBarWindow::snapping()
{
    QFETCH(QPoint, target);
    QFETCH(QPoint, expected);
    // Start on the screen of the target, away from its edges.
    storePlace(QPoint(target.x() < 1920 ? 500 : 2300, 400), Qt::Horizontal);
    MinimalBarWindow window;
    const QPoint grab(10, 10);
    QTest::mousePress(&window, Qt::LeftButton, {}, grab);
    window.moveFloatingWindow(target + grab);
    QCOMPARE(window.pos(), expected);
    QCOMPARE(window.orientation(), int(Qt::Horizontal));
}

void TestMinimalBarWindow::turnsAtTheSides()
{
    storePlace(QPoint(1400, 400), Qt::Horizontal);
    MinimalBarWindow window;
    const QPoint grab(30, 10);
    QTest::mousePress(&window, Qt::LeftButton, {}, grab);

    // Over the right edge of the first screen with room above and below.
    window.moveFloatingWindow(QPoint(1800, 500) + grab);
    QCOMPARE(window.orientation(), int(Qt::Vertical));
    QCOMPARE(window.size(), QSize(scaledPx(25), scaledPx(330)));
    // The grab point is turned with the window.
    QCOMPARE(window.pos(), QPoint(1800 + 30 - 10, 500 + 10 - 30));
    for (auto *label : window.findChildren<VerticalLabel *>())
        QCOMPARE(label->orientation(), int(Qt::Vertical));

    // Back inside, where the horizontal shape fits: horizontal again.
    window.moveFloatingWindow(QPoint(900, 500));
    QCOMPARE(window.orientation(), int(Qt::Horizontal));
    QCOMPARE(window.size(), QSize(scaledPx(330), scaledPx(25)));
    QCOMPARE(window.pos(), QPoint(900, 500) - grab);
}

void TestMinimalBarWindow::noTurnNearTheTop()
{
    storePlace(QPoint(1400, 200), Qt::Horizontal);
    MinimalBarWindow window;
    const QPoint grab(10, 10);
    QTest::mousePress(&window, Qt::LeftButton, {}, grab);
    window.moveFloatingWindow(QPoint(1800, scaledPx(45)) + grab);
    QCOMPARE(window.orientation(), int(Qt::Horizontal));
    QCOMPARE(window.pos(), QPoint(1800, scaledPx(45)));
}

void TestMinimalBarWindow::clickWithoutDragRaises()
{
    storePlace(QPoint(500, 400), Qt::Horizontal);
    MinimalBarWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy raise(&window, &MinimalBarWindow::raiseMainWindow);
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(100, 10));
    QCOMPARE(raise.count(), 1);

    QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(100, 10));
    const QPoint moved(140, 12);
    QMouseEvent move(QEvent::MouseMove, moved, window.mapToGlobal(moved), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &move);
    QTest::mouseRelease(&window, Qt::LeftButton, {}, moved);
    QCOMPARE(raise.count(), 1);
    QTest::mouseClick(&window, Qt::RightButton, {}, QPoint(100, 10));
    QCOMPARE(raise.count(), 1);
}

void TestMinimalBarWindow::placeSurvivesRestart()
{
    storePlace(QPoint(1400, 400), Qt::Horizontal);
    // Another holder of the settings file's lock stands for a disk that takes
    // its time: the window goes without waiting for it.
    const QString fileName = QSettings().fileName();
    QLockFile lock(fileName + QStringLiteral(".lock"));
    QVERIFY(lock.tryLock(0));
    {
        MinimalBarWindow window;
        QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(30, 10));
        window.moveFloatingWindow(QPoint(1830, 510));
        QCOMPARE(window.orientation(), int(Qt::Vertical));
    }
    QCOMPARE(orientationOnDisk(fileName), QByteArray("orientation=1"));
    lock.unlock();
    SettingsWriter::shared().flush();
    QCOMPARE(orientationOnDisk(fileName), QByteArray("orientation=2"));
    MinimalBarWindow again;
    QCOMPARE(again.orientation(), int(Qt::Vertical));
    QCOMPARE(again.size(), QSize(scaledPx(25), scaledPx(330)));
    QCOMPARE(again.pos(), QPoint(1820, 480));
}

void TestMinimalBarWindow::rendered()
{
    for (int orientation : {int(Qt::Horizontal), int(Qt::Vertical)}) {
        storePlace(QPoint(300, 300), orientation);
        MinimalBarWindow window;
        window.setTaskText(QStringLiteral("42. "), QStringLiteral("Design review (slides)"));
        window.setSpentTime(5025);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage image = window.grab().toImage();
        image.save(artefactDir()
                   + (orientation == Qt::Horizontal ? "/horizontal.png" : "/vertical.png"));
        // The window's own colour around the labels.
        QCOMPARE(image.pixelColor(1, 1), QColor(0x25, 0x36, 0x4a));
        // The start button's green disc.
        const QPoint button = window.findChildren<ClickableLabel *>().at(0)->geometry().center();
        const QColor disc = image.pixelColor(button.x() - scaledPx(5), button.y());
        QVERIFY2(disc.green() > 150 && disc.red() < 100, qPrintable(disc.name()));
        // Some white text in the task label.
        const QRect text = window.findChildren<VerticalLabel *>().at(0)->geometry();
        bool white = false;
        for (int y = text.top(); y <= text.bottom() && !white; ++y)
            for (int x = text.left(); x <= text.right() && !white; ++x)
                white = image.pixelColor(x, y).lightness() > 200;
        QVERIFY(white);
        // The close cross is drawn from the icon font, not a missing-glyph box.
        const QRect close = window.findChildren<ClickableLabel *>().at(1)->geometry();
        QVERIFY(close.isValid());
        const QImage cross = image.copy(close);
        const QColor middle = cross.pixelColor(cross.width() / 2, cross.height() / 2);
        QVERIFY2(middle.lightness() > 150, qPrintable(middle.name()));
    }
}

// The start/stop button shows the picture of the timer's state when the
// window shows, also after changes while it was hidden, and follows later
// changes on screen.
void TestMinimalBarWindow::buttonShowsTheTimerState()
{
    storePlace(QPoint(300, 300), Qt::Horizontal);
    MinimalBarWindow window;
    const auto disc = [&window] {
        const QImage image = window.grab().toImage();
        const QPoint button = window.findChildren<ClickableLabel *>().at(0)->geometry().center();
        return image.pixelColor(button.x() - scaledPx(5), button.y());
    };
    const auto red = [](const QColor &c) {
        return c.red() > 150 && c.green() < 100;
    };
    const auto green = [](const QColor &c) {
        return c.green() > 150 && c.red() < 100;
    };
    window.onTimerStarted();
    window.onTimerStopped();
    window.onTimerStarted();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY2(red(disc()), qPrintable(disc().name()));
    window.onTimerStopped();
    QVERIFY2(green(disc()), qPrintable(disc().name()));
    window.hide();
    window.onTimerStarted();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY2(red(disc()), qPrintable(disc().name()));
}

// A task text longer than the bar ends in an ellipsis where the label ends,
// in both orientations: the label paints as it does showing that shortened
// text, which fits. The label keeps the whole text.
void TestMinimalBarWindow::longTaskText()
{
    const QString title = QStringLiteral("A very long task title that goes on and on, well past "
                                         "the end of the bar");
    for (int orientation : {int(Qt::Horizontal), int(Qt::Vertical)}) {
        storePlace(QPoint(300, 300), orientation);
        MinimalBarWindow window;
        window.setTaskText(QStringLiteral("7. "), title);
        window.setSpentTime(85);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *label = window.findChildren<VerticalLabel *>().at(0);
        QCOMPARE(label->text(), QStringLiteral("7. ") + title);
        const int room
            = orientation == Qt::Horizontal ? label->contentsRect().width() : label->height();
        const QString shortened
            = label->fontMetrics().elidedText(label->text(), Qt::ElideRight, room);
        QVERIFY(shortened.endsWith(QChar(0x2026)));
        const QImage cut = label->grab().toImage();
        window.grab().toImage().save(
            artefactDir()
            + (orientation == Qt::Horizontal ? "/long-horizontal.png" : "/long-vertical.png"));
        label->setText(shortened);
        QCOMPARE(cut, label->grab().toImage());
    }
}

int main(int argc, char **argv)
{
    const QByteArray dual = qgetenv("TAVO_TEST_DUAL_DISPLAY");
    if (dual.isEmpty()) {
        qCritical("TAVO_TEST_DUAL_DISPLAY names no display: run this test through scripts/test");
        return 1;
    }
    qputenv("DISPLAY", dual);
    QApplication app(argc, argv);
    QFont font = app.font();
    font.setPixelSize(15);
    app.setFont(font);
    TestMinimalBarWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_minimalbarwindow.moc"
