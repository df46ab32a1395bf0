#pragma once

#include "capture_frame/controlsplacement.h"
#include "widgets/animationclock.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>

class AnimationClock;
class CaptureState;
class CaptureWindowOps;
class CaptureCaptions;
class CaptureControls;
class CaptureRunState;
class CaptureToolBars;
class NativeScreenRecorder;
class QLabel;
class QWidget;
class RecordsButtonMenu;
class TypedKeysLabel;

// The recording side of the capture window: the recording tool bar and
// where it was last put, the recorder, the typed-keys label and the STOP
// control's fading; the click-through overlay while a recording is counted
// down and runs; a recording started into a new file of its own on the
// canvas's region, stopped, and what becomes of it when it ends.
class CaptureRecordingPanel : public QObject
{
    Q_OBJECT

public:
    // The bar, the recorder and the label belong to window, whose canvas,
    // corner controls, captions and size input this works with; run
    // outlives it (the record-error dialog, the bar's last area).
    CaptureRecordingPanel(QWidget *window, CaptureState *state, CaptureWindowOps *ops,
                          CaptureRunState *run, CaptureControls *controls,
                          CaptureCaptions *captions, CaptureToolBars *toolBars);

    // Start or stop: stops a running recording and closes the window;
    // otherwise, unless the bar's start armed it, only chooses the region
    // (mode 2); armed, records the region into a new file.
    void record();
    // The recorder is about to capture: the window becomes the overlay.
    void lockForRecording();
    // The bar beside the region for the mode; the size input comes with it.
    void placeRecordingBar();
    // The countdown of the start button runs (mode 2 only).
    bool isCountdownRunning() const { return m_countdownRunning; }
    void stopCountdownLook() { m_countdownRunning = false; }
    // A key typed while recording, in the label under the region.
    void showTypedKey(const QString &key);
    // On Wayland a click during a recording briefly hides the window.
    void setWaylandSession(bool wayland);
    bool isWayland() const { return m_wayland; }
    // Whether the window just hid to let a click through; it shows again.
    bool takeReshow();

    RecordsButtonMenu *bar() const { return m_bar; }
    NativeScreenRecorder *recorder() const { return m_recorder; }
    TypedKeysLabel *typedKeys() const { return m_typedKeys; }
    // The clock of the STOP fading, the typed-keys label and the countdown.
    void setClock(AnimationClock *clock);

    // Start (the bar's record mode) arms the next record request.
    void setArmed(bool armed) { m_armed = armed; }
    bool isArmed() const { return m_armed; }

    // The STOP control fades 5 s after the recording starts (stopFaded).
    void startStopFade();
    void cancelStopFade();

    // The bar's area beside region in a window of windowSize; `cached`
    // when region is the one it was last computed for in this run.
    ControlsPlacement::RecordArea recordArea(const QRect &region, const QSize &windowSize,
                                             bool *cached);
    // Where the bar was last put, null before.
    QPoint barPos() const { return m_barPos; }
    void rememberBarPos(const QPoint &pos) { m_barPos = pos; }
    // The window mode the bar was last placed for; the window sets it to
    // its closed mode to have the bar placed afresh.
    int barPlacedForMode() const { return m_toolBarPlacedForMode; }
    void setBarPlacedForMode(int mode) { m_toolBarPlacedForMode = mode; }
    // Puts the bar beside region (window coordinates) for the window's mode,
    // kept on the screen of its right end: hidden without a region and while
    // one is drawn (dragging); while recording, a bar that would lie inside
    // the region hides. Returns whether it has just been shown.
    bool placeBar(const QRect &region, int mode, bool dragging, bool recording);

    // While a recording is prepared and runs the window lets the pointer
    // through where it shows nothing: always on top, without a frame, past
    // the window manager (on Wayland: stacked on top and transparent for the
    // mouse).
    void setOverlayFlags(bool wayland);
    // What of the window stays: a thin frame around outline, the corner
    // controls and the bar, where shown.
    QRegion recordingMask(const QRect &outline, const QWidget *controls) const;

    // Records region (made even in device pixels within bounds) into a new
    // file of folder: the file's name, and why not when it did not start.
    struct Start
    {
        QString fileName;
        QString error;
    };
    Start start(QRect *region, double dpr, const QRect &bounds, const QString &folder);
    // The message "Error recording video to ..." in the log, and in the one
    // record-error dialog unless it is open.
    void showError(const QString &path, const QString &error);
    // A recording ended: an unfinished file goes with an error, a complete
    // one is announced and the gallery follows the setting.
    void finish(bool complete, const QString &reason);

signals:
    void stopFaded();
    // A start or stop asked by the bar, STOP, the recorder or the keys.
    void recordRequested();
    void recordingStarted();
    void recordingStopped();

private:
    void onCountdownStarted();
    void onCountdownStopped();
    void onBarMode(int i);
    void onRecordingInterrupted();
    void onRecordingFinished(bool complete, const QString &reason);
    void onWaylandMousePressed();

    QWidget *m_window;
    CaptureState *m_state;
    CaptureWindowOps *m_ops;
    CaptureRunState *m_run;
    CaptureControls *m_controls;
    CaptureCaptions *m_captions;
    CaptureToolBars *m_toolBars;
    RecordsButtonMenu *m_bar;
    NativeScreenRecorder *m_recorder;
    TypedKeysLabel *m_typedKeys;
    ClockTimer m_stopFade;
    QPoint m_barPos;
    int m_toolBarPlacedForMode = -1;
    bool m_armed = false;
    bool m_countdownRunning = false;
    bool m_wayland = false;
    bool m_hideReshow = false;
};
