#include "core/globals.h"
#include "core/screenhelpers.h"
#include "testneeds.h"

#include <QCursor>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

// Runs on the two-screen display of the test script (1920x1080 at 0,0 and
// 1280x1024 at 1920,0).
class TestScreenHelpers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void nullScreen();
    void twoScreens();
    void cursorSource();
};

void TestScreenHelpers::initTestCase()
{
    TAVO_NEED(QGuiApplication::screens().size() == 2, "the two-screen test display");
}

void TestScreenHelpers::nullScreen()
{
    QVERIFY(screenGeometry(nullptr).isNull());
    QCOMPARE(screenScaleFactor(nullptr), 1.0);
    // Below the shorter right screen lies no screen.
    QVERIFY(screenGeometryAt(QPoint(2000, 1050)).isNull());
    QCOMPARE(screenWithScaleAt(QPoint(2000, 1050)).first, nullptr);
}

void TestScreenHelpers::twoScreens()
{
    QCOMPARE(virtualDesktopGeometry(), QRect(0, 0, 3200, 1080));
    QCOMPARE(usableDesktopGeometry(), QRect(0, 0, 3200, 1080));
    QCOMPARE(screenGeometryAt(QPoint(100, 100)), QRect(0, 0, 1920, 1080));
    QCOMPARE(screenGeometryAt(QPoint(1920, 0)), QRect(1920, 0, 1280, 1024));
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression("^screen geometry QRect\\(0,0 1920x1080\\)"));
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression("^screen geometry QRect\\(1920,0 1280x1024\\)"));
    virtualDesktopGeometry(true);
}

void TestScreenHelpers::cursorSource()
{
    Globals &hub = Globals::instance();
    QCOMPARE(cursorPosition(), QCursor::pos());
    hub.setHelperCursorSource([] { return std::optional<QPoint>(QPoint(2100, 300)); });
    QCOMPARE(cursorPosition(), QPoint(2100, 300));
    hub.setHelperCursorSource([] { return std::optional<QPoint>(); });
    QCOMPARE(cursorPosition(), QCursor::pos());
    hub.setHelperCursorSource({});
}

int main(int argc, char **argv)
{
    const QByteArray dual = qgetenv("TAVO_TEST_DUAL_DISPLAY");
    if (!dual.isEmpty())
        qputenv("DISPLAY", dual);
    QGuiApplication app(argc, argv);
    TestScreenHelpers test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_screenhelpers.moc"
