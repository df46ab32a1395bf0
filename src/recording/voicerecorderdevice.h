#pragma once

#include "platform/media/mediamodule.h"

#include <QObject>
#include <QStringList>
#include <QUrl>

#include <memory>

// The sound recorder behind voice messages: Qt's QAudioRecorder, or a
// test's own.
class VoiceRecorderDevice : public QObject
{
    Q_OBJECT

public:
    using State = SoundRecorder::State;
    static constexpr State StoppedState = SoundRecorder::StoppedState;
    static constexpr State RecordingState = SoundRecorder::RecordingState;
    static constexpr State PausedState = SoundRecorder::PausedState;

    using QObject::QObject;

    virtual QStringList supportedAudioCodecs() const = 0;
    virtual void setEncodingSettings(const VoiceEncoding &settings) = 0;
    virtual void setOutputLocation(const QUrl &location) = 0;
    virtual void record() = 0;
    virtual void stop() = 0;
    virtual State state() const = 0;
    virtual QString errorString() const = 0;
    // Whether the device has its recorder; ready() follows when it has not
    // yet.
    virtual bool isReady() const { return true; }

signals:
    void stateChanged(VoiceRecorderDevice::State state);
    void ready();
};

// Qt's QAudioRecorder in the sound and video library, which the first
// recorder loads. Without the library it offers no codec, never records,
// and its error string says why. Made while the library's warm-up runs
// (MediaWarmUp), it makes its recorder when that has finished, and is not
// ready until then: the GUI thread never waits for the warm-up.
class QtVoiceRecorderDevice : public VoiceRecorderDevice
{
    Q_OBJECT

public:
    explicit QtVoiceRecorderDevice(QObject *parent = nullptr);
    ~QtVoiceRecorderDevice() override;

    QStringList supportedAudioCodecs() const override;
    void setEncodingSettings(const VoiceEncoding &settings) override;
    void setOutputLocation(const QUrl &location) override;
    void record() override;
    void stop() override;
    State state() const override;
    QString errorString() const override;
    bool isReady() const override { return m_ready; }

private:
    void createRecorder();

    std::unique_ptr<SoundRecorder> m_recorder;
    QString m_failure;
    bool m_ready = false;
};
