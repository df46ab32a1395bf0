// The continuous recorder on the X display: what it captures, how a save
// turns the recent past into a file, and how it ends.

#include "core/globals.h"
#include "core/screenhelpers.h"
#include "core/settings.h"
#include "recording/capturetrack.h"
#include "recording/continuosrecorder.h"
#include "recording/screenshotencoder.h"

#include "artefacts.h"
#include "crossthreadcount.h"
#include "logcapture.h"
#include "mediatools.h"
#include "recorderfixture.h"
#include "saveoutcomes.h"
#include "testneeds.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <atomic>

extern "C" {
#include <libavutil/error.h>
}

namespace {

using SaveResult = ContinuosRecorder::SaveResult;

} // namespace

class TestContinuosRecorder : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QuadrantWindow m_window;
    const QRect m_windowRect {120, 90, 240, 180};

    // Starts a recorder as the main window does; null when it did not start.
    static ContinuosRecorder *start(const QString &file, const QRect &region, double dpr)
    {
        auto *recorder = new ContinuosRecorder;
        int code = 0;
        if (!recorder->startRecording(file, &code, region, dpr)) {
            qWarning() << "the recorder did not start, code" << code;
            delete recorder;
            return nullptr;
        }
        return recorder;
    }

private slots:
    void initTestCase()
    {
        TAVO_NEED(QGuiApplication::platformName() == QLatin1String("xcb"), "an X display");
        QVERIFY(m_dir.isValid());
        Globals::instance().settings()->setVideorecMaxFPS(30);
        Globals::instance().watchDesktopWindow();
        QVERIFY(Globals::instance().desktopWinId() != 0);
        m_window.setGeometry(m_windowRect);
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
        QCursor::setPos(5, 5);
        QTest::qWait(200);
    }

    void periods_data()
    {
        QTest::addColumn<int>("fps");
        QTest::addColumn<int>("period");
        QTest::newRow("15 fps") << 15 << 66;
        QTest::newRow("30 fps") << 30 << 33;
        QTest::newRow("60 fps") << 60 << 16;
    }

    void periods()
    {
        QFETCH(int, fps);
        QFETCH(int, period);
        QCOMPARE(CaptureTrack::periodMs(fps), period);
    }

    void saves_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QRect>("region");
        QTest::addColumn<double>("dpr");
        QTest::addColumn<QSize>("size");
        // Where the window's red and yellow quadrants are in the saved frames.
        QTest::addColumn<QPoint>("red");
        QTest::addColumn<QPoint>("yellow");
        const QRect inWindow(m_windowRect.left() + 40, m_windowRect.top() + 30, 160, 120);
        QTest::newRow("x11grab, region")
            << 1 << inWindow << 1.0 << QSize(160, 120) << QPoint(40, 20) << QPoint(140, 110);
        QTest::newRow("grabs, region")
            << 0 << inWindow << 1.0 << QSize(160, 120) << QPoint(40, 20) << QPoint(140, 110);
        const QRect usable
            = usableDesktopGeometry().translated(-virtualDesktopGeometry().topLeft());
        const QPoint window = m_windowRect.topLeft() - usable.topLeft();
        QTest::newRow("grabs, usable desktop at dpr 0.5")
            << 0 << QRect() << 0.5 << QSize(usable.width() / 2, usable.height() / 2)
            << (window + QPoint(30, 20)) / 2 << (window + QPoint(210, 160)) / 2;
    }

    // A save writes the recent past from a key frame at 0 and ends the
    // recorder, which leaves the handled flag set.
    void saves()
    {
        QFETCH(int, method);
        QFETCH(QRect, region);
        QFETCH(double, dpr);
        QFETCH(QSize, size);
        QFETCH(QPoint, red);
        QFETCH(QPoint, yellow);
        Globals::instance().settings()->setScreenCaptureMethod(method);
        const QString tag
            = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_').remove(',');
        const QString file = m_dir.filePath(tag + ".mp4");
        QPointer<ContinuosRecorder> recorder = start(file, region, dpr);
        QVERIFY(recorder);
        QCOMPARE(recorder->usesX11Grab(), method == 1);
        if (region.isNull())
            QCOMPARE(recorder->region(),
                     usableDesktopGeometry().translated(-virtualDesktopGeometry().topLeft()));
        SaveOutcomes saved(recorder.data());
        // Enough recorded to save: a key frame and more than nine frames after
        // it (a loaded machine encodes fewer frames a second).
        CrossThreadCount encoded(recorder->encoder(), &ScreenshotEncoder::frameEncoded);
        QTRY_VERIFY_WITH_TIMEOUT(encoded.count() >= 45, 30000);
        QVERIFY(!Globals::instance().isContinuousRecordingHandled());
        recorder->save();
        QCOMPARE(saved.next(), int(ContinuosRecorder::Saved));
        QTRY_VERIFY_WITH_TIMEOUT(recorder.isNull(), 15000);
        QTRY_VERIFY(Globals::instance().isContinuousRecordingHandled());
        {
            // The boxes inside moov are walked, mdat's contents skipped.
            LogCapture log;
            QVERIFY(logMp4Atoms(file));
            for (const char *box : {"ftyp", "moov", "trak", "stbl", "stsd", "hdlr", "mdat"})
                QVERIFY2(log.contains(QStringLiteral("MP4: found %1 atom").arg(box)), box);
            QCOMPARE(log.count(QStringLiteral("MP4: found mdat atom")), 1);
        }

        const QJsonObject stream
            = mediatools::probe(file).value("streams").toArray().first().toObject();
        QCOMPARE(QSize(stream.value("width").toInt(), stream.value("height").toInt()), size);
        const QList<QJsonObject> packets = mediatools::packets(file, QStringLiteral("v:0"));
        QVERIFY(packets.size() >= 10);
        QCOMPARE(packets.first().value("pts").toInt(), 0);
        QVERIFY(packets.first().value("flags").toString().startsWith('K'));
        const QList<QImage> frames = mediatools::videoFrames(file, size.width(), size.height());
        QVERIFY(frames.size() >= 10);
        const QImage &last = frames.last();
        last.save(artefactPath(QStringLiteral("tst_continuosrecorder"), tag + ".png"));
        QVERIFY2(near(last.pixelColor(red), quadrantColors[0]),
                 qPrintable(last.pixelColor(red).name()));
        QVERIFY2(near(last.pixelColor(yellow), quadrantColors[3]),
                 qPrintable(last.pixelColor(yellow).name()));
    }

    // Too little recorded yet: nothing is written and the recorder goes on.
    void nothingToSaveYet()
    {
        Globals::instance().settings()->setScreenCaptureMethod(1);
        QPointer<ContinuosRecorder> recorder
            = start(m_dir.filePath("early.mp4"), m_windowRect, 1.0);
        QVERIFY(recorder);
        SaveOutcomes saved(recorder.data());
        recorder->save();
        QCOMPARE(saved.next(), int(ContinuosRecorder::NothingToSave));
        QTest::qWait(300);
        QVERIFY(recorder);
        recorder->stopRecording();
        QTRY_VERIFY_WITH_TIMEOUT(recorder.isNull(), 15000);
    }

    // The kernel's full device takes nothing: the start reports it with
    // the libav code, and the recorder can be let go.
    void fullDevice()
    {
        Globals::instance().settings()->setScreenCaptureMethod(1);
        const QString full = m_dir.filePath(QStringLiteral("full.mp4"));
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), full));
        QPointer<ContinuosRecorder> recorder = new ContinuosRecorder;
        int code = 0;
        QVERIFY(!recorder->startRecording(full, &code, m_windowRect, 1.0));
        QCOMPARE(code, AVERROR(ENOSPC));
        QVERIFY(!recorder->avErrorText(code).isEmpty());
        recorder->deleteLater();
        QTRY_VERIFY(recorder.isNull());
    }

    // Stopping a recorder that never started does nothing; it ends when it
    // is deleted.
    // Once stopped, frames still reaching the encoder thread end the input
    // instead of being encoded into a stopping encoder.
    void framesAfterStopAreNotEncoded()
    {
        Globals::instance().settings()->setScreenCaptureMethod(1);
        QPointer<ContinuosRecorder> recorder
            = start(m_dir.filePath("stopflag.mp4"), m_windowRect, 1.0);
        QVERIFY(recorder);
        CrossThreadCount encodes(recorder->encoder(), &ScreenshotEncoder::encodeRequest);
        CrossThreadCount ends(recorder.data(), &ContinuosRecorder::inputEOF);
        QTRY_VERIFY_WITH_TIMEOUT(encodes.count() >= 5, 15000);
        // Keep the stopped recorder alive to hand it frames afterwards.
        QObject::disconnect(recorder->encoder(), &ScreenshotEncoder::finished, recorder.data(),
                            nullptr);
        recorder->stopRecording();
        QTRY_VERIFY_WITH_TIMEOUT(ends.count() >= 1, 15000);
        QTest::qWait(300); // what was in flight has arrived
        const int encoded = encodes.count();
        const int ended = ends.count();
        ContinuosRecorder::FrameData frame;
        frame.ts = 5000;
        frame.image = QImage(m_windowRect.size(), QImage::Format_RGB32);
        frame.image.fill(Qt::red);
        for (int i = 0; i < 3; ++i)
            emit recorder->newCapturedImage(frame);
        QTRY_VERIFY_WITH_TIMEOUT(ends.count() >= ended + 3, 15000);
        QCOMPARE(encodes.count(), encoded);
        recorder->deleteLater();
        QTRY_VERIFY_WITH_TIMEOUT(recorder.isNull(), 15000);
    }

    // The recorder deletes itself on its own thread once its encoder has
    // finished; a stop asked from the GUI thread runs there too, so the
    // deletion cannot overlap the rest of the stop.
    void stopRunsOnTheRecordersThreadAndItEndsOnItsOwners()
    {
        Globals::instance().settings()->setScreenCaptureMethod(1);
        QPointer<ContinuosRecorder> recorder
            = start(m_dir.filePath("stopthread.mp4"), m_windowRect, 1.0);
        QVERIFY(recorder);
        const QThread *const own = recorder->thread();
        QVERIFY(own != QThread::currentThread());
        std::atomic<const QThread *> firstStopOn {nullptr};
        connect(
            recorder->encoder(), &ScreenshotEncoder::stopRequest, recorder->encoder(),
            [&firstStopOn] {
                const QThread *none = nullptr;
                firstStopOn.compare_exchange_strong(none, QThread::currentThread());
            },
            Qt::DirectConnection);
        // Its end comes back to this thread, where the recorder's owner
        // reads it, so no call of the owner's meets it half destroyed.
        std::atomic<const QThread *> deletedOn {nullptr};
        connect(
            recorder.data(), &QObject::destroyed, recorder.data(),
            [&deletedOn] { deletedOn = QThread::currentThread(); }, Qt::DirectConnection);
        recorder->stopRecording();
        QTRY_VERIFY_WITH_TIMEOUT(recorder.isNull(), 15000);
        QCOMPARE(firstStopOn.load(), own);
        QCOMPARE(deletedOn.load(), QThread::currentThread());
    }

    void stopNeverStarted()
    {
        QPointer<ContinuosRecorder> recorder = new ContinuosRecorder;
        recorder->stopRecording();
        QTest::qWait(300);
        QVERIFY(recorder);
        recorder->deleteLater();
        QTRY_VERIFY(recorder.isNull());
    }
};

QTEST_MAIN(TestContinuosRecorder)
#include "tst_continuosrecorder.moc"
