#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

// One opened microphone delivering PCM bytes in the format it was made
// with. Made, used and destroyed on the microphone thread.
class PcmSource
{
public:
    virtual ~PcmSource();

    // Starts capturing; false when the input reports an error (error()).
    virtual bool start() = 0;
    // The input's error code (a QAudio::Error value).
    virtual int error() const = 0;
    // Everything captured since the last call.
    virtual QByteArray readAll() = 0;
    virtual int bufferSize() const = 0;
    virtual int periodSize() const = 0;
    virtual void stop() = 0;
};

// The audio inputs of the machine. The encoder asks it which devices there
// are and opens the chosen one; tests hand the encoder one of their own.
class MicrophoneBackend
{
public:
    virtual ~MicrophoneBackend();

    virtual QStringList inputDevices() const = 0;
    // The name of the default input, empty when there is none.
    virtual QString defaultInputDevice() const = 0;
    virtual bool isFormatSupported(const QString &device, const QAudioFormat &format) const = 0;
    // The format every recording captures in.
    virtual QAudioFormat recordingFormat() const;
    virtual std::unique_ptr<PcmSource> createSource(const QString &device,
                                                    const QAudioFormat &format)
        = 0;
};

// Qt Multimedia's audio inputs (QAudioDeviceInfo, QAudioInput).
class QtMicrophoneBackend : public MicrophoneBackend
{
public:
    QStringList inputDevices() const override;
    QString defaultInputDevice() const override;
    bool isFormatSupported(const QString &device, const QAudioFormat &format) const override;
    std::unique_ptr<PcmSource> createSource(const QString &device,
                                            const QAudioFormat &format) override;
};
