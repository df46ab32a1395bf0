#include "recorderfixture.h"

#include "recording/nativescreenrecorder.h"

#include <QDebug>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

RecordingRun recordFor(const QRect &rect, const QString &file, int beforeMs,
                       const RecordingStep &during, int afterMs)
{
    RecordingRun run;
    FakeCaptureWindow window;
    NativeScreenRecorder recorder(&window);
    QObject::connect(&window, &FakeCaptureWindow::framePainted, &recorder,
                     &NativeScreenRecorder::onFramePainted);
    QSignalSpy finished(&recorder, &NativeScreenRecorder::recordingFinished);
    run.started = recorder.startRecording(rect, file, &run.errorCode, 1.0);
    if (!run.started) {
        qWarning() << "recordFor: the recording did not start, code" << run.errorCode;
        return run;
    }
    emit window.framePainted(rect);
    QTest::qWait(beforeMs);
    if (during)
        during(window, recorder);
    QTest::qWait(afterMs);
    recorder.stopRecording();
    run.finished = !finished.isEmpty() || finished.wait(15000);
    run.complete = run.finished && finished.first().at(0).toBool();
    if (run.finished && !run.complete)
        qWarning() << "recordFor: recording incomplete" << finished.first();
    return run;
}

bool near(const QColor &a, const QColor &b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

const QColor quadrantColors[4]
    = {QColor(220, 30, 30), QColor(30, 200, 30), QColor(30, 30, 220), QColor(220, 220, 30)};

QuadrantWindow::QuadrantWindow()
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void QuadrantWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int w = width() / 2, h = height() / 2;
    painter.fillRect(0, 0, w, h, quadrantColors[0]);
    painter.fillRect(w, 0, width() - w, h, quadrantColors[1]);
    painter.fillRect(0, h, w, height() - h, quadrantColors[2]);
    painter.fillRect(w, h, width() - w, height() - h, quadrantColors[3]);
}
