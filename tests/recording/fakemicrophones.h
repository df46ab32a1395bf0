#pragma once

#include "recording/microphonebackend.h"

#include <QMutex>

#include <atomic>
#include <memory>

// Microphones for the encoder tests: each named device plays a 440 Hz tone
// in real time, in the format it is opened with.
class FakeMicrophones : public MicrophoneBackend
{
public:
    QStringList devices {QStringLiteral("mic")};
    QString defaultDevice = QStringLiteral("mic");
    PcmFormat format = MicrophoneBackend::recordingFormat();
    // Devices that do not take the recording format.
    QStringList refusingFormat;
    // After this many format checks every device refuses (-1: never).
    int formatChecksBeforeRefusal = -1;
    bool startFails = false;
    // Reads of every source made so far (the microphone thread's passes).
    std::shared_ptr<std::atomic<int>> reads = std::make_shared<std::atomic<int>>(0);

    QStringList inputDevices() const override { return devices; }
    QString defaultInputDevice() const override { return defaultDevice; }
    bool isFormatSupported(const QString &device, const PcmFormat &format) const override;
    PcmFormat recordingFormat() const override { return format; }
    std::unique_ptr<PcmSource> createSource(const QString &device,
                                            const PcmFormat &format) override;

    QStringList opened() const;

private:
    mutable QMutex m_mutex;
    mutable int m_formatChecks = 0;
    QStringList m_opened;
};
