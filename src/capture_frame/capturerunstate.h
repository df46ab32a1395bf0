#pragma once

#include "capture_frame/captureerrordialog.h"
#include "capture_frame/controlsplacement.h"
#include "capture_frame/recordsbuttonmenu.h"

#include <QObject>
#include <QPointer>
#include <QRect>

// What the capture windows of one run share. Each window is replaced by a
// fresh one after use, so this lives with whoever makes the windows (the
// hub) and each window is handed it: the one save-error and the one
// record-error dialog of the process, the recording bar's area of the last
// region, and where the recording bar finds the microphones.
class CaptureRunState : public QObject
{
    Q_OBJECT

public:
    explicit CaptureRunState(QObject *parent = nullptr);

    CaptureErrorDialog &saveErrors() { return m_saveErrors; }
    CaptureErrorDialog &recordErrors() { return m_recordErrors; }

    // The recording bar's area last computed, for that region; `found`
    // says whether region is the one it was computed for.
    ControlsPlacement::RecordArea recordArea(const QRect &region, bool *found) const;
    void keepRecordArea(const QRect &region, const ControlsPlacement::RecordArea &area);
    // A new screen layout makes the kept area stale.
    void dropRecordArea();

    // Where the recording bars find the microphones; empty: the system's
    // inputs.
    void setDeviceSource(RecordsButtonMenu::DeviceSource devices)
    {
        m_devices = std::move(devices);
    }
    // For each window's bar: asks this state at every refresh of the list,
    // so a source set later counts for the windows that exist.
    RecordsButtonMenu::DeviceSource barDeviceSource();

private:
    CaptureErrorDialog m_saveErrors;
    CaptureErrorDialog m_recordErrors;
    QRect m_recordAreaRegion;
    ControlsPlacement::RecordArea m_recordArea;
    RecordsButtonMenu::DeviceSource m_devices;
};
