#include "capture_frame/capturerunstate.h"

CaptureRunState::CaptureRunState(QObject *parent)
    : QObject(parent)
{ }

ControlsPlacement::RecordArea CaptureRunState::recordArea(const QRect &region, bool *found) const
{
    *found = !region.isNull() && region == m_recordAreaRegion;
    return *found ? m_recordArea : ControlsPlacement::RecordArea();
}

void CaptureRunState::keepRecordArea(const QRect &region, const ControlsPlacement::RecordArea &area)
{
    m_recordAreaRegion = region;
    m_recordArea = area;
}

void CaptureRunState::dropRecordArea()
{
    m_recordAreaRegion = QRect();
    m_recordArea = {};
}

RecordsButtonMenu::DeviceSource CaptureRunState::barDeviceSource()
{
    return [state = QPointer<CaptureRunState>(this)] {
        if (state && state->m_devices)
            return state->m_devices();
        return RecordsButtonMenu::systemDevices();
    };
}
