// The primary monitor's resolution read from the X server before the
// application object exists must be the one Qt's primary screen reports
// once it does, so that a first start picks the same interface scale as the
// settings page later offers as the default. Each display is checked in a
// child process of this program: one process reads the server first, then
// opens its application on the same display.
#include "core/settings.h"
#include "core/xscreendpi.h"
#include "testneeds.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <cstring>

#include <unistd.h>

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

// Hands the server the write end for its display number as descriptor 3.
class ServerProcess : public QProcess
{
public:
    int numberFd = -1;

protected:
    void setupChildProcess() override { dup2(numberFd, 3); }
};

// A display of our own at the given resolution; stops with the object.
class OwnDisplay
{
public:
    bool start(int dpi)
    {
        QTemporaryFile number;
        if (!number.open())
            return false;
        m_server.setProgram(QStringLiteral("/usr/bin/Xvfb"));
        m_server.setArguments(
            {QStringLiteral("-displayfd"), QStringLiteral("3"), QStringLiteral("-screen"),
             QStringLiteral("0"), QStringLiteral("1600x1200x24"), QStringLiteral("-dpi"),
             QString::number(dpi), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        m_server.numberFd = number.handle();
        m_server.start();
        if (!m_server.waitForStarted(5000))
            return false;
        for (int i = 0; i < 100 && m_display.isEmpty(); ++i) {
            QTest::qWait(50);
            QFile read(number.fileName());
            if (read.open(QIODevice::ReadOnly))
                m_display = QString::fromLatin1(read.readAll().trimmed());
        }
        return !m_display.isEmpty();
    }
    ~OwnDisplay()
    {
        m_server.terminate();
        m_server.waitForFinished(3000);
    }
    QString name() const { return QLatin1Char(':') + m_display; }

private:
    ServerProcess m_server;
    QString m_display;
};

} // namespace

class TestXScreenDpi : public QObject
{
    Q_OBJECT

private slots:
    void sameAsQt_data();
    void sameAsQt();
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
    OwnDisplay own;
    if (ownDpi > 0) {
        QVERIFY(own.start(ownDpi));
        display = own.name();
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
