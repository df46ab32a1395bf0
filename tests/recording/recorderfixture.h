#pragma once

#include <QColor>
#include <QObject>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

class NativeScreenRecorder;

// What the recorder needs of the capture window: the frame it paints.
class FakeCaptureWindow : public QObject
{
    Q_OBJECT

signals:
    void framePainted(const QRect &frame);
};

struct RecordingRun
{
    bool started = false;
    bool finished = false; // recordingFinished came
    bool complete = false; // ... and said the file is complete
    int errorCode = 0;
};

// Records rect (device pixel ratio 1) into file with a recorder that is the
// child of a fake capture window: paints the frame, waits beforeMs, runs
// during, waits afterMs, stops and waits for recordingFinished.
using RecordingStep = std::function<void(FakeCaptureWindow &, NativeScreenRecorder &)>;
RecordingRun recordFor(const QRect &rect, const QString &file, int beforeMs,
                       const RecordingStep &during, int afterMs);

// Colours equal within an encoder's rounding.
bool near(const QColor &a, const QColor &b, int tolerance = 24);

// The colours of QuadrantWindow: red, green (top), blue, yellow (bottom).
extern const QColor quadrantColors[4];

// A frameless window of four coloured quadrants, for probes of recorded
// frames.
class QuadrantWindow : public QWidget
{
public:
    QuadrantWindow();

protected:
    void paintEvent(QPaintEvent *) override;
};
