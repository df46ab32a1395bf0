#pragma once

#include "platform/media/mediamodule.h"
#include "platform/media/pcmformat.h"

#include <QString>
#include <QStringList>

#include <memory>

// The audio inputs of the machine. The encoder asks it which devices there
// are and opens the chosen one; tests hand the encoder one of their own.
class MicrophoneBackend
{
public:
    virtual ~MicrophoneBackend() = default;

    virtual QStringList inputDevices() const = 0;
    // The name of the default input, empty when there is none.
    virtual QString defaultInputDevice() const = 0;
    virtual bool isFormatSupported(const QString &device, const PcmFormat &format) const = 0;
    // The format every recording captures in.
    virtual PcmFormat recordingFormat() const { return PcmFormat::recording(); }
    virtual std::unique_ptr<PcmSource> createSource(const QString &device, const PcmFormat &format)
        = 0;
};

// Qt Multimedia's audio inputs (QAudioDeviceInfo, QAudioInput), in the
// sound and video library, which the first call loads. Without the library
// there are no inputs.
class QtMicrophoneBackend : public MicrophoneBackend
{
public:
    QStringList inputDevices() const override;
    QString defaultInputDevice() const override;
    bool isFormatSupported(const QString &device, const PcmFormat &format) const override;
    std::unique_ptr<PcmSource> createSource(const QString &device,
                                            const PcmFormat &format) override;
};
