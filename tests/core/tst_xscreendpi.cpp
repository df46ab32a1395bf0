// The primary monitor's resolution read from the X server before the
// application object exists must be the one Qt's primary screen reports
// once it does, so that a first start picks the same interface scale as the
// settings page later offers as the default. Each display is checked in a
// child process of this program: one process reads the server first, then
// opens its application on the same display.
#include "core/settings.h"
#include "core/xscreendpi.h"
#include "ownxserver.h"
#include "testneeds.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>

namespace {

const char *const kChildSwitch = "--read-dpi";

// Child: "<dpi from X> <dpi from Qt> <scale before> <scale after>".
int readDpi(int argc, char **argv)
{
    const std::optional<double> fromX = xPrimaryScreenPhysicalDpi();
    const int scaleBefore = Settings::defaultScaleFactor();
    QGuiApplication app(argc, argv);
    const QScreen *screen = QGuiApplication::primaryScreen();
    std::printf("%.3f %.3f %d %d\n", fromX.value_or(-1),
                screen ? screen->physicalDotsPerInch() : -1, scaleBefore,
                Settings::defaultScaleFactor());
    return 0;
}

// A screen of 1600 x 1200 at the given resolution, for an OwnXServer.
QStringList ownDisplay(int dpi)
{
    return {QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1600x1200x24"),
            QStringLiteral("-dpi"), QString::number(dpi)};
}

// The clients of the display one after another, each connecting right
// after the one before closed its connection (as the child does: it reads
// the resolution, then opens its application); how many could not connect.
int failedBackToBackClients(const QByteArray &display, int clients)
{
    int failed = 0;
    for (int i = 0; i < clients; ++i) {
        Display *client = XOpenDisplay(display.constData());
        if (!client)
            ++failed;
        else
            XCloseDisplay(client);
    }
    return failed;
}

} // namespace

class TestXScreenDpi : public QObject
{
    Q_OBJECT

private slots:
    void sameAsQt_data();
    void sameAsQt();
    void displayTakesClientsBackToBack();
    void noDisplay();
};

void TestXScreenDpi::sameAsQt_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<int>("ownDpi"); // 0: a display of the test script
    QTest::newRow("test display") << QString::fromLocal8Bit(qgetenv("DISPLAY")) << 0;
    QTest::newRow("two screens, no RandR")
        << QString::fromLocal8Bit(qgetenv("TAVO_TEST_DUAL_DISPLAY")) << 0;
    QTest::newRow("a 240 dpi monitor") << QString() << 240;
    QTest::newRow("a 144 dpi monitor") << QString() << 144;
}

void TestXScreenDpi::sameAsQt()
{
    QFETCH(QString, display);
    QFETCH(int, ownDpi);
    OwnXServer own;
    if (ownDpi > 0) {
        QVERIFY(own.launch(ownDisplay(ownDpi)));
        display = QString::fromLatin1(own.display());
    }
    TAVO_NEED(!display.isEmpty(), "the test displays");

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("QT_FONT_DPI"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildSwitch)});
    QVERIFY(child.waitForFinished(30000));
    const QStringList values
        = QString::fromLatin1(child.readAllStandardOutput()).split(QLatin1Char(' '));
    QVERIFY2(child.exitCode() == 0 && values.size() == 4, child.readAllStandardError().constData());
    const double fromX = values[0].toDouble();
    const double fromQt = values[1].toDouble();
    QVERIFY2(fromX > 0 && qAbs(fromX - fromQt) < 0.01,
             qPrintable(QStringLiteral("X %1, Qt %2").arg(fromX).arg(fromQt)));
    if (ownDpi > 0)
        QVERIFY(qAbs(fromX - ownDpi) < 1.5);
    QCOMPARE(values[2].toInt(), values[3].trimmed().toInt());
    QCOMPARE(values[2].toInt(), Settings::scaleForDpi(fromQt));
}

// A display of our own, with no other client, takes a client right after
// the last one left: it does not reset meanwhile.
void TestXScreenDpi::displayTakesClientsBackToBack()
{
    OwnXServer own;
    QVERIFY(own.launch(ownDisplay(96)));
    QCOMPARE(failedBackToBackClients(own.display(), 200), 0);
}

void TestXScreenDpi::noDisplay()
{
    const QByteArray saved = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":none");
    QVERIFY(!xPrimaryScreenPhysicalDpi());
    qputenv("DISPLAY", saved);
}

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], kChildSwitch) == 0)
        return readDpi(argc, argv);
    QCoreApplication app(argc, argv);
    TestXScreenDpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_xscreendpi.moc"
