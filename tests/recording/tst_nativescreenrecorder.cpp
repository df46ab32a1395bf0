#include "core/globals.h"
#include "core/settings.h"
#include "recording/nativescreenrecorder.h"
#include "recording/screenshotencoder.h"
#include "recording/x11grabinput.h"
#include "tracking/keymouseeventstracker.h"

#include "artefacts.h"
#include "fakemicrophones.h"
#include "mediatools.h"
#include "recorderfixture.h"
#include "testneeds.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <functional>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

bool xdotool(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// Red ring pixels over the blue quadrant of a frame.
int ringPixels(const QImage &frame, const QRect &blueArea)
{
    int count = 0;
    for (int y = blueArea.top(); y <= blueArea.bottom(); ++y) {
        for (int x = blueArea.left(); x <= blueArea.right(); ++x) {
            const QColor c = frame.pixelColor(x, y);
            count += c.red() > c.blue() + 40 && c.green() < 120 ? 1 : 0;
        }
    }
    return count;
}

} // namespace

class TestNativeScreenRecorder : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QuadrantWindow m_window;
    const QRect m_windowRect {120, 90, 240, 180};

    // Records `rect` for about 1.5 s, running `during` halfway; returns the
    // decoded frames.
    QList<QImage> record(const QRect &rect, const QString &name,
                         const std::function<void(FakeCaptureWindow &)> &during)
    {
        const QString file = m_dir.filePath(name + QStringLiteral(".mp4"));
        const RecordingRun run = recordFor(
            rect, file, 700,
            [&](FakeCaptureWindow &window, NativeScreenRecorder &) { during(window); }, 800);
        if (!run.finished)
            return {};
        QList<QImage> frames = mediatools::videoFrames(file, rect.width(), rect.height());
        if (!frames.isEmpty())
            frames.last().save(artefactPath(QStringLiteral("tst_nativescreenrecorder"),
                                            name + QStringLiteral(".png")));
        return frames;
    }

private slots:
    void initTestCase()
    {
        TAVO_NEED(QGuiApplication::platformName() == QLatin1String("xcb"), "an X display");
        TAVO_NEED(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(), "xdotool");
        QVERIFY(m_dir.isValid());
        Globals::instance().settings()->setVideorecMaxFPS(30);
        m_window.setGeometry(m_windowRect);
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
        QTest::qWait(200);
    }

    void init()
    {
        // Away from the window unless a test puts it there.
        QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("5")}));
    }

    void sources_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<bool>("moving");
        QTest::newRow("x11grab") << 1 << false;
        QTest::newRow("x11grab, whole desktop") << 1 << true;
        QTest::newRow("screen grabs") << 0 << true;
    }

    // A rectangle at an offset inside the window: its quadrants land in the
    // right place, the cursor is drawn where it is, a click inside shows the
    // ring and one outside none.
    void sources()
    {
        QFETCH(int, method);
        QFETCH(bool, moving);
        Globals::instance().settings()->setScreenCaptureMethod(method);
        Globals::instance().setAllowMovingVideorecFrame(moving);
        // The window's middle at (120, 90) inside the 160 x 120 rectangle.
        const QRect rect(m_windowRect.left() + 40, m_windowRect.top() + 30, 160, 120);
        const QPoint cursor(m_windowRect.left() + 60, m_windowRect.top() + 120); // over blue
        QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(cursor.x()),
                         QString::number(cursor.y())}));
        QTest::qWait(100);
        const QString tag = QString::fromLatin1(QTest::currentDataTag())
                                .replace(QLatin1Char(' '), QLatin1Char('_'));
        const QList<QImage> frames = record(rect, tag, [](FakeCaptureWindow &) {
            emit KeyMouseEventsTracker::instance()->mousePressed(QPoint(), 1, uint16_t(1));
            QTest::qWait(60);
            emit KeyMouseEventsTracker::instance()->mouseReleased(QPoint(), uint16_t(1));
        });
        QVERIFY(frames.size() > 10);
        const QImage &last = frames.last();
        // Quadrants: the window's middle is at (80, 60) of the rectangle.
        QVERIFY(near(last.pixelColor(40, 10), quadrantColors[0]));
        QVERIFY(near(last.pixelColor(140, 10), quadrantColors[1]));
        QVERIFY(near(last.pixelColor(140, 110), quadrantColors[3]));
        QVERIFY(near(last.pixelColor(70, 110), quadrantColors[2]));
        // The cursor's image at the pointer, minus the hot spot margin.
        const QPoint at = cursor - rect.topLeft() - QPoint(2, 2);
        int cursorPixels = 0;
        for (int y = at.y(); y < at.y() + 14; ++y)
            for (int x = at.x(); x < at.x() + 8; ++x)
                cursorPixels += near(last.pixelColor(x, y), quadrantColors[2], 60) ? 0 : 1;
        QVERIFY2(cursorPixels > 10, qPrintable(QString::number(cursorPixels)));
        QVERIFY(near(last.pixelColor(at + QPoint(30, 0)), quadrantColors[2]));
        // The click made a ring over blue in some frame.
        const QRect blue(0, 60, 80, 60);
        int ring = 0;
        for (const QImage &frame : frames)
            ring = qMax(ring, ringPixels(frame, blue));
        QVERIFY2(ring > 20, qPrintable(QString::number(ring)));
    }

    void clickOutside()
    {
        Globals::instance().settings()->setScreenCaptureMethod(1);
        const QRect rect(m_windowRect.left(), m_windowRect.top() + 90, 120,
                         90); // the blue quadrant
        QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(rect.right() + 20),
                         QString::number(rect.top() + 40)}));
        const QList<QImage> frames
            = record(rect, QStringLiteral("outside"), [](FakeCaptureWindow &) {
                  emit KeyMouseEventsTracker::instance()->mousePressed(QPoint(), 1, uint16_t(1));
                  emit KeyMouseEventsTracker::instance()->mouseReleased(QPoint(), uint16_t(1));
              });
        QVERIFY(frames.size() > 10);
        for (const QImage &frame : frames)
            QCOMPARE(ringPixels(frame, QRect(QPoint(0, 0), rect.size())), 0);
    }

    void movedFrame_data()
    {
        QTest::addColumn<int>("method");
        QTest::newRow("x11grab") << 1;
        QTest::newRow("screen grabs") << 0;
    }

    // With moving allowed the recorder follows the painted frame.
    void movedFrame()
    {
        QFETCH(int, method);
        Globals::instance().settings()->setScreenCaptureMethod(method);
        Globals::instance().setAllowMovingVideorecFrame(true);
        const QRect rect(m_windowRect.left(), m_windowRect.top(), 120, 90); // red quadrant
        const QList<QImage> frames
            = record(rect, QStringLiteral("moved-%1").arg(method), [&](FakeCaptureWindow &window) {
                  emit window.framePainted(rect.translated(120, 90)); // yellow quadrant
              });
        QVERIFY(frames.size() > 10);
        QVERIFY(near(frames.first().pixelColor(60, 45), quadrantColors[0]));
        QVERIFY(near(frames.last().pixelColor(60, 45), quadrantColors[3]));
    }

    // Stopping before the frame was ever painted ends the recording and
    // leaves no empty file.
    void stopWhileArmed()
    {
        Globals::instance().settings()->setScreenCaptureMethod(1);
        FakeCaptureWindow window;
        NativeScreenRecorder recorder(&window);
        connect(&window, &FakeCaptureWindow::framePainted, &recorder,
                &NativeScreenRecorder::onFramePainted);
        QSignalSpy finished(&recorder, &NativeScreenRecorder::recordingFinished);
        const QString file = m_dir.filePath(QStringLiteral("armed.mp4"));
        int code = 0;
        QVERIFY(recorder.startRecording(m_windowRect, file, &code, 1.0));
        recorder.stopRecording();
        QVERIFY(finished.wait(10000));
        QVERIFY(!QFile::exists(file));
        // The recorder takes the next recording.
        QVERIFY(recorder.startRecording(m_windowRect, file, &code, 1.0));
        emit window.framePainted(m_windowRect);
        QTest::qWait(500);
        recorder.stopRecording();
        QVERIFY(finished.wait(10000));
        QVERIFY(finished.last().at(0).toBool());
        QVERIFY(mediatools::frameCount(file, QStringLiteral("v:0")) > 3);
    }

    void stopRightAfterStart_data()
    {
        QTest::addColumn<int>("method");
        QTest::newRow("x11grab") << 1;
        QTest::newRow("screen grabs") << 0;
    }

    // A recording with the tone microphone stopped as soon as it started,
    // over and over at small delays (before the capture began, with its
    // first frames, once the sound thread runs): every stop finishes, and
    // each file that stays is whole, with both tracks.
    void stopRightAfterStart()
    {
        QFETCH(int, method);
        Settings *settings = Globals::instance().settings();
        settings->setScreenCaptureMethod(method);
        settings->setUseAudioDevice(true);
        settings->setLastAudioDevice(QStringLiteral("mic"));
        Globals::instance().setAllowMovingVideorecFrame(false);
        const int delaysMs[] = {0, 1, 2, 5, 10, 20, 40};
        int kept = 0;
        for (int round = 0; round < 42; ++round) {
            const QString file
                = m_dir.filePath(QStringLiteral("quick-%1-%2.mp4").arg(method).arg(round));
            FakeCaptureWindow window;
            auto recorder = std::make_unique<NativeScreenRecorder>(&window);
            connect(&window, &FakeCaptureWindow::framePainted, recorder.get(),
                    &NativeScreenRecorder::onFramePainted);
            recorder->encoder()->setMicrophoneBackend(std::make_shared<FakeMicrophones>());
            QSignalSpy finished(recorder.get(), &NativeScreenRecorder::recordingFinished);
            int code = 0;
            QVERIFY2(recorder->startRecording(m_windowRect, file, &code, 1.0),
                     qPrintable(QString::number(code)));
            emit window.framePainted(m_windowRect);
            QTest::qWait(delaysMs[round % std::size(delaysMs)]);
            recorder->stopRecording();
            const QString what = QStringLiteral("round %1").arg(round);
            QVERIFY2(finished.wait(20000), qPrintable(what + QStringLiteral(": no finish")));
            QVERIFY2(finished.first().at(0).toBool(),
                     qPrintable(what + QLatin1Char(' ') + finished.first().at(1).toString()));
            recorder.reset();
            QCOMPARE(finished.count(), 1);
            if (!QFile::exists(file))
                continue; // stopped before the capture began: nothing is kept
            ++kept;
            QStringList codecs;
            const QJsonArray streams = mediatools::probe(file).value("streams").toArray();
            for (const QJsonValue &stream : streams)
                codecs << stream.toObject().value("codec_name").toString();
            codecs.sort();
            QCOMPARE(codecs, QStringList({"aac", "h264"}));
        }
        QVERIFY(kept > 0);
    }

    // Each frame that x11grab hands over holds the only reference to its
    // picture: the composer then paints on it in place instead of copying
    // the whole frame, and its shared memory segment is free again as soon
    // as the frame is.
    void framesOwnTheirPicture()
    {
        X11GrabInput::registerDevices();
        X11GrabInput input;
        QVERIFY(input.open(m_windowRect, 30, 1.0));
        std::atomic<int> stop {0};
        QList<int> writable;
        const int ended = input.readUntil(
            stop, [] {},
            [&](AVFrame *frame) {
                writable << av_frame_is_writable(frame);
                av_frame_free(&frame);
                if (writable.size() == 4)
                    stop = 1;
            });
        QCOMPARE(ended, 0);
        QCOMPARE(writable, QList<int>({1, 1, 1, 1}));
    }

    // Frames go to another thread that frees each after `holdMs` (a period
    // is 33 ms). With a wait, a grab begins only once the frame before is
    // freed, so x11grab needs one shared memory segment; a wait that runs
    // out lets the grab go on and is counted.
    void grabWaitsForThePictureBefore_data()
    {
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<int>("waitMs");
        QTest::addColumn<bool>("overlapExpected");
        QTest::newRow("no wait: pictures overlap") << 60 << 0 << true;
        QTest::newRow("wait: one picture at a time") << 60 << 200 << false;
        QTest::newRow("wait runs out: the grab goes on") << 150 << 40 << true;
    }

    void grabWaitsForThePictureBefore()
    {
        QFETCH(int, holdMs);
        QFETCH(int, waitMs);
        QFETCH(bool, overlapExpected);
        X11GrabInput::registerDevices();
        X11GrabInput input;
        QVERIFY(input.open(m_windowRect, 30, 1.0));
        QThread freer;
        QObject inbox;
        inbox.moveToThread(&freer);
        freer.start();
        std::atomic<int> stop {0};
        std::atomic<int> alive {0};
        int frames = 0;
        int overlaps = 0;
        QElapsedTimer clock;
        clock.start();
        const int ended = input.readUntil(
            stop, [] {},
            [&](AVFrame *frame) {
                overlaps += alive.load() > 0 ? 1 : 0;
                ++alive;
                QMetaObject::invokeMethod(&inbox, [frame, holdMs, &alive]() mutable {
                    QThread::msleep(ulong(holdMs));
                    --alive;
                    av_frame_free(&frame);
                });
                if (++frames == 6)
                    stop = 1;
            },
            waitMs);
        QMetaObject::invokeMethod(
            &inbox, [] {}, Qt::BlockingQueuedConnection);
        freer.quit();
        freer.wait();
        QCOMPARE(ended, 0);
        QCOMPARE(frames, 6);
        QCOMPARE(alive.load(), 0);
        QCOMPARE(overlaps > 0, overlapExpected);
        if (waitMs > 0)
            QCOMPARE(input.grabsWithPictureHeld(), qint64(overlaps));
        // A wait that ran out did not stop the reading for long.
        QVERIFY2(clock.elapsed() < 6 * (holdMs + waitMs) + 2000,
                 qPrintable(QString::number(clock.elapsed())));
    }
};

QTEST_MAIN(TestNativeScreenRecorder)
#include "tst_nativescreenrecorder.moc"
