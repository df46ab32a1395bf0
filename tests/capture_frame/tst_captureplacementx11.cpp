// The capture controls on a real X server: the work area the window manager
// publishes on the root window (set here with xprop), read without waiting
// on any program.

#include "testneeds.h"

#include "capture_frame/controlsplacement.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace ControlsPlacement;

namespace {

bool xprop(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xprop"), QStringList {QStringLiteral("-root")} + arguments);
    return process.waitForFinished(10000) && process.exitCode() == 0;
}

bool setWorkArea(const QString &format, const QString &value)
{
    return xprop({QStringLiteral("-f"), QStringLiteral("_NET_WORKAREA"), format,
                  QStringLiteral("-set"), QStringLiteral("_NET_WORKAREA"), value});
}

bool removeWorkArea()
{
    return xprop({QStringLiteral("-remove"), QStringLiteral("_NET_WORKAREA")});
}

} // namespace

class TestCapturePlacementX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TAVO_NEED(!QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty(), "xprop");
    }
    void cleanup() { removeWorkArea(); }

    void readsTheRootWorkArea_data();
    void readsTheRootWorkArea();
};

void TestCapturePlacementX11::readsTheRootWorkArea_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("height");
    QTest::newRow("a top panel") << "32c" << "0,30,1920,1050" << true << 30 << 1050;
    QTest::newRow("a bottom panel") << "32c" << "0,0,1920,1040" << true << 0 << 1040;
    QTest::newRow("two desktops") << "32c" << "0,24,1920,1056,0,24,1920,1056" << true << 24
                                  << 1056;
    QTest::newRow("three numbers") << "32c" << "0,30,1920" << false << 0 << 0;
    QTest::newRow("a text") << "8s" << "0,30,1920,1050" << false << 0 << 0;
    QTest::newRow("missing") << "" << "" << false << 0 << 0;
}

void TestCapturePlacementX11::readsTheRootWorkArea()
{
    QFETCH(QString, format);
    QFETCH(QString, value);
    QFETCH(bool, found);
    QFETCH(int, y);
    QFETCH(int, height);
    QVERIFY(format.isEmpty() ? removeWorkArea() : setWorkArea(format, value));
    QElapsedTimer clock;
    clock.start();
    const std::optional<WorkArea> area = readRootWorkArea();
    QVERIFY2(clock.elapsed() < 200, "one round trip to the server");
    QCOMPARE(area.has_value(), found);
    if (found) {
        QCOMPARE(area->y, y);
        QCOMPARE(area->height, height);
    }
}

int main(int argc, char **argv)
{
    // The second display, so that no other test sees the work area change.
    const QByteArray dual = qgetenv("TAVO_TEST_DUAL_DISPLAY");
    if (!dual.isEmpty())
        qputenv("DISPLAY", dual);
    QApplication app(argc, argv);
    TestCapturePlacementX11 test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_captureplacementx11.moc"
