// The screen recorder on displays other than the plain test display: a
// rectangle across both screens of the two-screen display, and an x11grab
// display that goes away mid-recording.

#include "core/globals.h"
#include "core/settings.h"
#include "recording/nativescreenrecorder.h"

#include "artefacts.h"
#include "mediatools.h"
#include "recorderfixture.h"
#include "testneeds.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace {

class ColourWindow : public QWidget
{
public:
    explicit ColourWindow(const QColor &colour)
        : m_colour(colour)
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), m_colour); }

private:
    QColor m_colour;
};

const QColor leftColour(200, 40, 40);
const QColor rightColour(40, 40, 200);

} // namespace

class TestRecorderDisplays : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Globals::instance().settings()->setVideorecMaxFPS(30);
        Globals::instance().setAllowMovingVideorecFrame(false);
    }

    void acrossScreens_data()
    {
        QTest::addColumn<int>("method");
        QTest::newRow("x11grab") << 1;
        QTest::newRow("screen grabs") << 0;
    }

    // A rectangle over the seam of two screens takes its left half from the
    // first screen and its right half from the second.
    void acrossScreens()
    {
        QFETCH(int, method);
        TAVO_NEED(QGuiApplication::platformName() == QLatin1String("xcb")
                      && QGuiApplication::screens().size() == 2,
                  "the two-screen display (TAVO_TEST_DUAL_DISPLAY)");
        const QRect second = QGuiApplication::screens().at(1)->geometry();
        ColourWindow left(leftColour), right(rightColour);
        left.setGeometry(second.left() - 120, 100, 120, 120);
        right.setGeometry(second.left(), 100, 120, 120);
        left.show();
        right.show();
        QVERIFY(QTest::qWaitForWindowExposed(&left));
        QVERIFY(QTest::qWaitForWindowExposed(&right));
        QCursor::setPos(10, 600);
        QTest::qWait(200);

        Globals::instance().settings()->setScreenCaptureMethod(method);
        const QRect rect(second.left() - 80, 120, 160, 80);
        const QString file = m_dir.filePath(QStringLiteral("across-%1.mp4").arg(method));
        QVERIFY(recordFor(rect, file, 600, {}, 400).complete);
        const QList<QImage> frames = mediatools::videoFrames(file, rect.width(), rect.height());
        QVERIFY(frames.size() > 5);
        const QImage &last = frames.last();
        last.save(artefactPath(QStringLiteral("tst_recorderdisplays"),
                               QStringLiteral("across-%1.png").arg(method)));
        for (const QPoint &at : {QPoint(4, 4), QPoint(40, 40), QPoint(75, 75)})
            QVERIFY2(near(last.pixelColor(at), leftColour), qPrintable(last.pixelColor(at).name()));
        for (const QPoint &at : {QPoint(84, 4), QPoint(120, 40), QPoint(155, 75)})
            QVERIFY2(near(last.pixelColor(at), rightColour),
                     qPrintable(last.pixelColor(at).name()));
    }

    // The display that x11grab reads is killed mid-recording: the capture
    // loop ends, and the file holds what came before and plays.
    void x11grabDisplayKilled()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        TAVO_NEED(!xvfb.isEmpty(), "Xvfb");
        QProcess server;
        server.start(xvfb,
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                      QStringLiteral("0"), QStringLiteral("320x240x24"),
                      QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                      QStringLiteral("-noreset")});
        QVERIFY(server.waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return server.canReadLine(); }, 10000));
        const QByteArray display = ':' + server.readLine().trimmed();

        Globals::instance().settings()->setScreenCaptureMethod(1);
        // x11grab opens the display named by DISPLAY; the program's own
        // connection stays where it is.
        const QByteArray ownDisplay = qgetenv("DISPLAY");
        qputenv("DISPLAY", display);
        const QString file = m_dir.filePath(QStringLiteral("killed.mp4"));
        const RecordingRun run = recordFor(
            QRect(0, 0, 160, 120), file, 800,
            [&](FakeCaptureWindow &, NativeScreenRecorder &) {
                qputenv("DISPLAY", ownDisplay);
                server.kill();
                QVERIFY(server.waitForFinished(5000));
            },
            500);
        qputenv("DISPLAY", ownDisplay);
        QVERIFY(run.started);
        QVERIFY(run.finished);
        QVERIFY(run.complete);
        QVERIFY(mediatools::probe(file).contains(QStringLiteral("format")));
        const QList<QImage> frames = mediatools::videoFrames(file, 160, 120);
        QVERIFY2(frames.size() > 5, qPrintable(QString::number(frames.size())));
        // Xvfb's root window is black.
        QVERIFY(near(frames.first().pixelColor(80, 60), Qt::black));
    }
};

int main(int argc, char **argv)
{
    const QByteArray dual = qgetenv("TAVO_TEST_DUAL_DISPLAY");
    if (!dual.isEmpty())
        qputenv("DISPLAY", dual);
    QApplication app(argc, argv);
    TestRecorderDisplays test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_recorderdisplays.moc"
