#include "core/globals.h"
#include "core/settings.h"
#include "core/settingswriter.h"
#include "logcapture.h"
#include "mainwindow/mainwindow.h"
#include "widgets/uimetrics.h"

#include <QApplication>
#include <QEventLoop>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <memory>

// The window's geometry on the two-screen display of the test command: the
// first start, a stored place on a screen that has gone, hiding to the tray.
class TestMainWindowGeometry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void firstStart();
    void storedGeometry_data();
    void storedGeometry();
    void closeToTray_data();
    void closeToTray();
    void minimizeToTrayAndRaise();
    void hotKeyOnHiddenNormalWindowDoesNothing();

private:
    QScreen *screenAtX(int x) const;
};

void TestMainWindowGeometry::initTestCase()
{
    if (QGuiApplication::screens().size() < 2) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("the two-screen display is missing (TAVO_TEST_DUAL_DISPLAY)");
        QSKIP("needs the two-screen display of scripts/test");
    }
    buildUiMetrics(100);
}

void TestMainWindowGeometry::init()
{
    // What the last window saved lands before the file goes.
    SettingsWriter::shared().flush();
    QSettings().clear();
}

QScreen *TestMainWindowGeometry::screenAtX(int x) const
{
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->geometry().left() == x)
            return screen;
    }
    return nullptr;
}

void TestMainWindowGeometry::firstStart()
{
    LogCapture log;
    MainWindow window;
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect expected(
        QPoint((available.left() + available.right()) / 2 - (mainWindowSize.width() - 1) / 2,
               (available.top() + available.bottom()) / 2 - (mainWindowSize.height() - 1) / 2),
        mainWindowSize);
    QCOMPARE(window.rememberedGeometry(), expected);
    QVERIFY(log.contains(QStringLiteral("MainWindow::readSettings geometry: QRect(0,0 0x0)")));
    QVERIFY(log.contains(QStringLiteral("MainWindow::readSettings new geometry:")));
    QVERIFY(log.contains(QStringLiteral("MainWindow::readSettings adjusted geometry:")));
    QVERIFY(log.contains(QStringLiteral("screen 1 (")));
}

void TestMainWindowGeometry::storedGeometry_data()
{
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<int>("screenX"); // left edge of the screen it lands on
    QTest::addColumn<QRect>("expected"); // null: only "inside the screen"
    const QSize size(1032, 820);
    QTest::newRow("on the second screen")
        << QRect(QPoint(2000, 100), size) << 1920 << QRect(QPoint(2000, 100), size);
    QTest::newRow("half off the second screen")
        << QRect(QPoint(2900, 100), size) << 1920 << QRect(QPoint(3200 - 1032, 100), size);
    QTest::newRow("third screen gone") << QRect(QPoint(3400, 100), size) << 0 << QRect();
    QTest::newRow("far away") << QRect(QPoint(-5000, -5000), size) << 0 << QRect();
    QTest::newRow("above the top")
        << QRect(QPoint(100, -300), size) << 0 << QRect(QPoint(100, 0), size);
}

void TestMainWindowGeometry::storedGeometry()
{
    QFETCH(QRect, stored);
    QFETCH(int, screenX);
    QFETCH(QRect, expected);
    QSettings().setValue(QStringLiteral("MainWindow/geometry"), stored);
    MainWindow window;
    QScreen *screen = screenAtX(screenX);
    QVERIFY(screen);
    const QRect remembered = window.rememberedGeometry();
    QVERIFY2(screen->availableGeometry().contains(remembered),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(remembered.x())
                            .arg(remembered.y())
                            .arg(remembered.width())
                            .arg(remembered.height())));
    // Room above for the title bar.
    const int titleBar = window.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    QVERIFY(remembered.top() - titleBar >= screen->availableGeometry().top());
    if (!expected.isNull()) {
        if (expected.top() < titleBar)
            expected.moveTop(titleBar);
        QCOMPARE(remembered, expected);
    }
    QCOMPARE(window.geometry(), remembered);
    QCOMPARE(window.screenForRect(remembered), screen);
}

void TestMainWindowGeometry::closeToTray_data()
{
    QTest::addColumn<bool>("closeToTray");
    QTest::newRow("to the tray") << true;
    QTest::newRow("quits") << false;
}

void TestMainWindowGeometry::closeToTray()
{
    QFETCH(bool, closeToTray);
    Settings *settings = Globals::instance().settings();
    const bool saved = settings->closeToTray();
    settings->setCloseToTray(closeToTray);
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The loop ends only when the program quits.
        QEventLoop loop;
        bool quit = true;
        QTimer::singleShot(0, &window, [&window] { window.close(); });
        QTimer::singleShot(1500, &loop, [&] {
            quit = false;
            loop.exit(1);
        });
        loop.exec();
        QCOMPARE(quit, !closeToTray);
        QVERIFY(!window.isVisible());
        if (closeToTray) {
            // Once more: hidden again, the notice is not repeated.
            window.show();
            window.close();
            QVERIFY(!window.isVisible());
        }
    }
    // The notice is shown once, and that is remembered: the closed window's
    // write lands first.
    SettingsWriter::shared().flush();
    QCOMPARE(QSettings().value(QStringLiteral("MainWindow/showMinimizedNotification")).toBool(),
             !closeToTray);
    settings->setCloseToTray(saved);
}

void TestMainWindowGeometry::minimizeToTrayAndRaise()
{
    Settings *settings = Globals::instance().settings();
    settings->setMinimizeToTray(true);
    MainWindow window;
    window.showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    LogCapture log;
    window.setWindowState(window.windowState() | Qt::WindowMinimized);
    QTRY_VERIFY(!window.isVisible());
    window.onRaiseMainWindow();
    QVERIFY(window.isVisible());
    QVERIFY(log.contains(QStringLiteral("it was maximized")));
    QVERIFY(window.windowState() & Qt::WindowMaximized);
    QVERIFY(!(window.windowState() & Qt::WindowMinimized));
}

void TestMainWindowGeometry::hotKeyOnHiddenNormalWindowDoesNothing()
{
    MainWindow window;
    QVERIFY(!window.isVisible());
    window.setWindowState(Qt::WindowNoState);
    window.onRaiseMainWindowWithChat();
    QVERIFY(!window.isVisible());
    window.setWindowState(Qt::WindowMinimized);
    window.onRaiseMainWindowWithChat();
    QTRY_VERIFY(window.isVisible());
}

int main(int argc, char **argv)
{
    const QByteArray dual = qgetenv("TAVO_TEST_DUAL_DISPLAY");
    if (!dual.isEmpty())
        qputenv("DISPLAY", dual);
    QApplication app(argc, argv);
    TestMainWindowGeometry test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mainwindowgeometry.moc"
