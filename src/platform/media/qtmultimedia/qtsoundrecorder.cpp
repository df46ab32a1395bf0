#include "qtsoundrecorder.h"

#include <QAudioRecorder>

namespace {

// The encoding's quality and mode are handed over by value: they must stay
// Qt's.
static_assert(int(VoiceEncoding::VeryLowQuality) == QMultimedia::VeryLowQuality
              && int(VoiceEncoding::LowQuality) == QMultimedia::LowQuality
              && int(VoiceEncoding::NormalQuality) == QMultimedia::NormalQuality
              && int(VoiceEncoding::HighQuality) == QMultimedia::HighQuality
              && int(VoiceEncoding::VeryHighQuality) == QMultimedia::VeryHighQuality);
static_assert(int(VoiceEncoding::ConstantQualityEncoding) == QMultimedia::ConstantQualityEncoding
              && int(VoiceEncoding::ConstantBitRateEncoding) == QMultimedia::ConstantBitRateEncoding
              && int(VoiceEncoding::AverageBitRateEncoding) == QMultimedia::AverageBitRateEncoding
              && int(VoiceEncoding::TwoPassEncoding) == QMultimedia::TwoPassEncoding);

SoundRecorder::State stateOf(QMediaRecorder::State state)
{
    switch (state) {
    case QMediaRecorder::RecordingState:
        return SoundRecorder::RecordingState;
    case QMediaRecorder::PausedState:
        return SoundRecorder::PausedState;
    case QMediaRecorder::StoppedState:
        break;
    }
    return SoundRecorder::StoppedState;
}

} // namespace

QtSoundRecorder::QtSoundRecorder()
    : m_recorder(new QAudioRecorder)
{
    QObject::connect(m_recorder, &QMediaRecorder::stateChanged, m_recorder,
                     [this](QMediaRecorder::State state) {
                         if (m_listener)
                             m_listener(stateOf(state));
                     });
}

QtSoundRecorder::~QtSoundRecorder()
{
    m_listener = nullptr;
    delete m_recorder;
}

void QtSoundRecorder::setStateListener(std::function<void(State)> listener)
{
    m_listener = std::move(listener);
}

QStringList QtSoundRecorder::supportedAudioCodecs() const
{
    return m_recorder->supportedAudioCodecs();
}

void QtSoundRecorder::setEncoding(const VoiceEncoding &encoding)
{
    QAudioEncoderSettings settings;
    settings.setCodec(encoding.codec);
    settings.setChannelCount(encoding.channelCount);
    settings.setSampleRate(encoding.sampleRate);
    settings.setBitRate(encoding.bitRate);
    settings.setQuality(QMultimedia::EncodingQuality(encoding.quality));
    settings.setEncodingMode(QMultimedia::EncodingMode(encoding.mode));
    m_recorder->setEncodingSettings(settings);
}

void QtSoundRecorder::setOutputLocation(const QUrl &location)
{
    m_recorder->setOutputLocation(location);
}

void QtSoundRecorder::record()
{
    m_recorder->record();
}

void QtSoundRecorder::stop()
{
    m_recorder->stop();
}

SoundRecorder::State QtSoundRecorder::state() const
{
    return stateOf(m_recorder->state());
}

QString QtSoundRecorder::errorString() const
{
    return m_recorder->errorString();
}
