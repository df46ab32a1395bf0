#include "voicerecorderdevice.h"

#include <QAudioRecorder>

QtVoiceRecorderDevice::QtVoiceRecorderDevice(QObject *parent)
    : VoiceRecorderDevice(parent)
    , m_recorder(new QAudioRecorder(this))
{
    connect(m_recorder, &QMediaRecorder::stateChanged, this, &VoiceRecorderDevice::stateChanged);
}

QStringList QtVoiceRecorderDevice::supportedAudioCodecs() const
{
    return m_recorder->supportedAudioCodecs();
}

void QtVoiceRecorderDevice::setEncodingSettings(const QAudioEncoderSettings &settings)
{
    m_recorder->setEncodingSettings(settings);
}

void QtVoiceRecorderDevice::setOutputLocation(const QUrl &location)
{
    m_recorder->setOutputLocation(location);
}

void QtVoiceRecorderDevice::record()
{
    m_recorder->record();
}

void QtVoiceRecorderDevice::stop()
{
    m_recorder->stop();
}

QMediaRecorder::State QtVoiceRecorderDevice::state() const
{
    return m_recorder->state();
}

QString QtVoiceRecorderDevice::errorString() const
{
    return m_recorder->errorString();
}
