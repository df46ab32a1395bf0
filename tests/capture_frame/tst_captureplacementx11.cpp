// The capture controls on a real X server: the work area the window manager
// publishes on the root window (set here with xprop), read without waiting
// on any program, and the STOP control placed inside it.

#include "../widgets/paintfixtures.h"
#include "artefacts.h"
#include "framefixture.h"
#include "testneeds.h"

#include "capture_frame/captureframe.h"
#include "capture_frame/controlsplacement.h"
#include "core/globals.h"
#include "core/settings.h"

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
        PaintFixtures::registerFonts();
        PaintFixtures::useMetrics(15);
        Globals::instance().settings()->setShowLastSelectedArea(true);
    }
    void cleanup() { removeWorkArea(); }

    void readsTheRootWorkArea_data();
    void readsTheRootWorkArea();
    void stopStaysInTheWorkArea_data();
    void stopStaysInTheWorkArea();
};

void TestCapturePlacementX11::readsTheRootWorkArea_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("height");
    QTest::newRow("a top panel") << "32c"
                                 << "0,30,1920,1050" << true << 30 << 1050;
    QTest::newRow("a bottom panel") << "32c"
                                    << "0,0,1920,1040" << true << 0 << 1040;
    QTest::newRow("two desktops") << "32c"
                                  << "0,24,1920,1056,0,24,1920,1056" << true << 24 << 1056;
    QTest::newRow("three numbers") << "32c"
                                   << "0,30,1920" << false << 0 << 0;
    QTest::newRow("a text") << "8s"
                            << "0,30,1920,1050" << false << 0 << 0;
    QTest::newRow("missing") << ""
                             << "" << false << 0 << 0;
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

void TestCapturePlacementX11::stopStaysInTheWorkArea_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("workArea");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("edge"); // the top for positions 0 and 1, else the bottom
    QTest::newRow("a top panel, top right") << "32c"
                                            << "0,30,3200,1050" << 1 << 30;
    QTest::newRow("a bottom panel, bottom right") << "32c"
                                                  << "0,0,3200,1040" << 3 << 1039;
    QTest::newRow("no work area, bottom right") << ""
                                                << "" << 3 << 1079;
    QTest::newRow("a garbled work area, top left") << "8s"
                                                   << "0,30,x" << 0 << 0;
}

void TestCapturePlacementX11::stopStaysInTheWorkArea()
{
    QFETCH(QString, format);
    QFETCH(QString, workArea);
    QFETCH(int, position);
    QFETCH(int, edge);
    QVERIFY(format.isEmpty() ? removeWorkArea() : setWorkArea(format, workArea));
    QTest::qWait(200); // Qt's own view of the work area follows the property
    Globals::instance().settings()->setRecordingControlsPosition(position);
    QCursor::setPos(300, 300);
    QTRY_COMPARE(QCursor::pos(), QPoint(300, 300));
    const QRect area(400, 300, 640, 360);
    Globals::instance().setLastSelectedArea(area, true);
    auto *frame = new CaptureFrame(Globals::instance().captureRunState());
    frame->setLastVideoArea(area);
    QElapsedTimer clock;
    clock.start();
    frame->instantRecord();
    frame->lockForRecording();
    // A wait on another program (a window manager that never answers) would
    // last seconds or for ever; a loaded machine alone takes well under ten.
    QVERIFY2(clock.elapsed() < 10000, "no wait on another program");
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    const QRect stop = FrameFixture::part(frame, QStringLiteral("controlsWidget"))->geometry();
    QVERIFY(FrameFixture::part(frame, QStringLiteral("recordButton"))->isVisibleTo(frame));
    frame->grab(QRect(0, 0, 1920, 1080))
        .save(
            artefactPath("tst_captureplacementx11",
                         QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-') + ".png"));
    if (position <= 1)
        QCOMPARE(stop.top(), edge);
    else
        QCOMPARE(stop.bottom(), edge);
    QCOMPARE(position == 0 ? stop.left() : stop.right(), position == 0 ? 0 : 1919);
    frame->closeAndReset();
    delete frame;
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
