#pragma once

#include "platform/media/mediamodule.h"

class QAudioRecorder;

// Voice messages through Qt Multimedia's QAudioRecorder.
class QtSoundRecorder : public SoundRecorder
{
public:
    QtSoundRecorder();
    ~QtSoundRecorder() override;

    void setStateListener(std::function<void(State)> listener) override;
    QStringList supportedAudioCodecs() const override;
    void setEncoding(const VoiceEncoding &encoding) override;
    void setOutputLocation(const QUrl &location) override;
    void record() override;
    void stop() override;
    State state() const override;
    QString errorString() const override;

private:
    QAudioRecorder *m_recorder;
    std::function<void(State)> m_listener;
};
