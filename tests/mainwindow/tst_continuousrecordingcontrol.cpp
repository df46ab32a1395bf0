// The main window's control of the continuous recorder, with the real
// recorder on the X display.

#include "core/globals.h"
#include "core/settings.h"
#include "mainwindow/continuousrecordingcontrol.h"
#include "platform/pipewire/waylandcapture.h"

#include "testneeds.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

#include <QtTest>
#include <memory>

class TestContinuousRecordingControl : public QObject
{
    Q_OBJECT

    QWidget m_window;
    QTemporaryDir m_recordings;
    const QRect m_region {0, 0, 160, 120};

    // A control that records m_region without asking for it first.
    ContinuousRecordingControl *newControl()
    {
        auto *control = new ContinuousRecordingControl(&m_window);
        control->setRegionChoicePending(false);
        control->setRegion(m_region);
        return control;
    }

    static bool recording(ContinuousRecordingControl *control)
    {
        return control->recorder() && !control->isBusy();
    }

    // Ends the control and waits until its recorder has gone too.
    static void finish(std::unique_ptr<ContinuousRecordingControl> &control)
    {
        QPointer<ContinuosRecorder> recorder = control->recorder();
        control.reset();
        QTRY_VERIFY_WITH_TIMEOUT(recorder.isNull(), 15000);
    }

    QStringList saved() const
    {
        return QDir(m_recordings.path())
            .entryList({QStringLiteral("contiuous_*.mp4")}, QDir::Files, QDir::Name);
    }

private slots:
    void initTestCase()
    {
        TAVO_NEED(QGuiApplication::platformName() == QLatin1String("xcb"), "an X display");
        QVERIFY(m_recordings.isValid());
        Settings *settings = Globals::instance().settings();
        settings->setScreenCaptureMethod(1);
        settings->setVideorecMaxFPS(30);
        settings->setRecordingDir(m_recordings.path());
        Globals::instance().setContinuousRecordingHandled(false);
    }

    void cleanup()
    {
        Globals::instance().settings()->setRecordingDir(m_recordings.path());
        Globals::instance().settings()->setAllowContinuousRecord(false);
        Globals::instance().setContinuousRecordingHandled(false);
        for (const QString &name : saved())
            QFile::remove(m_recordings.filePath(name));
    }

    // Two quick saves: the second is ignored, the file is copied, and a new
    // recording starts a second later; the private folder is left empty.
    void savesAndStartsAfresh()
    {
        std::unique_ptr<ContinuousRecordingControl> control(newControl());
        control->onContinuousRecord(ContinuousRecordingControl::Start);
        QTRY_VERIFY_WITH_TIMEOUT(recording(control.get()), 10000);
        const QString temporary = control->temporaryPath();
        QVERIFY(!temporary.startsWith(QDir::tempPath() + "/continious")); // a private folder
        QCOMPARE(QFileInfo(QFileInfo(temporary).path()).permissions() & 0x0077,
                 QFileDevice::Permissions());
        QTest::qWait(1500);
        QSignalSpy copied(control.get(), &ContinuousRecordingControl::recordingSaved);
        control->onContinuousRecord(ContinuousRecordingControl::Save);
        control->onContinuousRecord(ContinuousRecordingControl::Save);
        QVERIFY(copied.wait(20000));
        QCOMPARE(copied.count(), 1);
        QCOMPARE(saved().size(), 1);
        QVERIFY(QFile(copied.first().first().toString()).size() > 1000);
        QVERIFY(!QFile::exists(temporary));
        QElapsedTimer sinceCopy;
        sinceCopy.start();
        QTRY_VERIFY_WITH_TIMEOUT(control->recorder(), 5000);
        QVERIFY2(sinceCopy.elapsed() >= 800, qPrintable(QString::number(sinceCopy.elapsed())));
        QTRY_VERIFY_WITH_TIMEOUT(recording(control.get()), 10000);
        QPointer<ContinuosRecorder> recorder = control->recorder();
        control->onContinuousRecord(ContinuousRecordingControl::Stop);
        QTRY_VERIFY_WITH_TIMEOUT(recorder.isNull(), 10000);
        QTRY_VERIFY(!control->isBusy());
        QVERIFY(control->regionChoicePending()); // an explicit stop asks again
        const QString folder = QFileInfo(temporary).path();
        QVERIFY(QDir(folder).isEmpty());
        finish(control);
        QVERIFY(!QFileInfo::exists(folder));
    }

    // A target of that name already there: the copy gets a counter.
    void existingTargetCounted()
    {
        std::unique_ptr<ContinuousRecordingControl> control(newControl());
        control->onContinuousRecord(ContinuousRecordingControl::Start);
        QTRY_VERIFY_WITH_TIMEOUT(recording(control.get()), 10000);
        QTest::qWait(1500);
        const QDateTime now = QDateTime::currentDateTime();
        for (int s = 0; s < 6; ++s) {
            QFile taken(m_recordings.filePath(
                QStringLiteral("contiuous_%1.mp4")
                    .arg(now.addSecs(s).toString(QStringLiteral("ddMM_HHmm_ss")))));
            QVERIFY(taken.open(QIODevice::WriteOnly));
        }
        QSignalSpy copied(control.get(), &ContinuousRecordingControl::recordingSaved);
        control->onContinuousRecord(ContinuousRecordingControl::Save);
        QVERIFY(copied.wait(20000));
        QVERIFY2(copied.first().first().toString().endsWith(QLatin1String("_2.mp4")),
                 qPrintable(copied.first().first().toString()));
        QTRY_VERIFY_WITH_TIMEOUT(recording(control.get()), 10000);
        finish(control);
    }

    // A folder the copy cannot write into (one that is not there: file
    // modes do not stop the root user the tests may run as) keeps the
    // recording and says why.
    void unwritableFolderKeepsRecording()
    {
        const QString missing = m_recordings.filePath(QStringLiteral("gone/away"));
        Globals::instance().settings()->setRecordingDir(missing);
        std::unique_ptr<ContinuousRecordingControl> control(newControl());
        QSignalSpy messages(control.get(), &ContinuousRecordingControl::messageShown);
        control->onContinuousRecord(ContinuousRecordingControl::Start);
        QTRY_VERIFY_WITH_TIMEOUT(recording(control.get()), 10000);
        QTest::qWait(1500);
        control->onContinuousRecord(ContinuousRecordingControl::Save);
        QVERIFY(messages.wait(20000));
        const QString text = messages.first().first().toString();
        QVERIFY2(text.startsWith(QStringLiteral("No access to folder:\n") + missing),
                 qPrintable(text));
        QVERIFY(text.count('\n') >= 2); // and the reason
        QVERIFY(QFile::exists(control->temporaryPath()));
        QTest::qWait(1500);
        QVERIFY(!control->recorder()); // no new recording by itself
        finish(control);
    }

    // A recorder that cannot start says so and goes.
    void startError()
    {
        std::unique_ptr<ContinuousRecordingControl> control(newControl());
        control->setRegion(QRect(9000, 9000, 200, 100)); // off every screen
        QSignalSpy messages(control.get(), &ContinuousRecordingControl::messageShown);
        control->onContinuousRecord(ContinuousRecordingControl::Start);
        QVERIFY(!messages.isEmpty() || messages.wait(10000));
        QVERIFY(messages.first().first().toString().startsWith(
            QStringLiteral("Error starting continuous record:\n ")));
        QTRY_VERIFY_WITH_TIMEOUT(!control->recorder(), 10000);
        QTRY_VERIFY(!control->isBusy());
        finish(control);
    }

    // The setting switched off while the recorder starts stops it once the
    // start is over.
    void switchedOffWhileStarting()
    {
        std::unique_ptr<ContinuousRecordingControl> control(newControl());
        Settings *settings = Globals::instance().settings();
        settings->setAllowContinuousRecord(true);
        QVERIFY(control->recorder());
        QPointer<ContinuosRecorder> recorder = control->recorder();
        settings->setAllowContinuousRecord(false);
        QVERIFY(recorder);
        QTRY_VERIFY_WITH_TIMEOUT(recorder.isNull(), 15000);
        QTRY_VERIFY(!control->isBusy());
        QTest::qWait(500);
        QVERIFY(!control->recorder());
        finish(control);
    }

    // A setting that is on before the control exists starts the recorder
    // once the control is made.
    void startsWhenAlreadyOn()
    {
        Globals::instance().settings()->setAllowContinuousRecord(true);
        std::unique_ptr<ContinuousRecordingControl> control(newControl());
        QVERIFY(!control->recorder()); // not while the window is being built
        QTRY_VERIFY_WITH_TIMEOUT(recording(control.get()), 10000);
        QCOMPARE(control->region(), m_region);
        finish(control);
    }

    // A changed desktop restarts the recorder a second later, on the same
    // region and without the picker.
    void geometryChangeRestarts()
    {
        std::unique_ptr<ContinuousRecordingControl> control(newControl());
        QRect desktop(0, 0, 1920, 1080);
        control->setDesktopGeometry([&desktop] { return desktop; });
        control->onContinuousRecord(ContinuousRecordingControl::Start);
        QTRY_VERIFY_WITH_TIMEOUT(recording(control.get()), 10000);
        QPointer<ContinuosRecorder> first = control->recorder();
        control->onGeometryChanged(); // unchanged: nothing
        QTest::qWait(200);
        QVERIFY(first);
        desktop = QRect(0, 0, 1280, 1024);
        control->onGeometryChanged();
        QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), 10000);
        QElapsedTimer since;
        since.start();
        QTRY_VERIFY_WITH_TIMEOUT(control->recorder(), 5000);
        QVERIFY(since.elapsed() >= 800);
        QVERIFY(!control->regionChoicePending());
        QCOMPARE(control->region(), m_region);
        QTRY_VERIFY_WITH_TIMEOUT(recording(control.get()), 10000);
        finish(control);
    }

    // On Wayland the restart waits for the end of the capture session.
    // Last: the session kind cannot be switched back.
    void waylandRestartWaitsForCaptureEnd()
    {
        Globals &hub = Globals::instance();
        hub.setWayland();
        hub.setMainWindow(&m_window);
        WaylandCapture::setPluginPath(QStringLiteral(TEST_PLUGIN));
        qputenv("TAVO_TEST_CAPTURE", "image");
        hub.settings()->setAllowContinuousRecord(false);
        std::unique_ptr<ContinuousRecordingControl> control(newControl());
        QRect desktop(0, 0, 1920, 1080);
        control->setDesktopGeometry([&desktop] { return desktop; });
        control->onContinuousRecord(ContinuousRecordingControl::Start);
        QTRY_VERIFY_WITH_TIMEOUT(recording(control.get()), 10000);
        QPointer<ContinuosRecorder> first = control->recorder();
        QSignalSpy closed(&hub, &Globals::pipewireClosed);
        desktop = QRect(0, 0, 1280, 1024);
        control->onGeometryChanged();
        QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), 10000);
        // The recorder let its capture session go; the next recording
        // starts once the session has ended.
        QTRY_VERIFY_WITH_TIMEOUT(control->recorder(), 10000);
        QVERIFY(closed.count() >= 1);
        QVERIFY(!control->regionChoicePending());
        QTRY_VERIFY_WITH_TIMEOUT(recording(control.get()), 10000);
        finish(control);
        hub.setMainWindow(nullptr);
    }
};

QTEST_MAIN(TestContinuousRecordingControl)
#include "tst_continuousrecordingcontrol.moc"
