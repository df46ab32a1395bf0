#include "voicerecorderdevice.h"

#include "platform/media/medialibrary.h"
#include "recording/mediawarmup.h"

QtVoiceRecorderDevice::QtVoiceRecorderDevice(QObject *parent)
    : VoiceRecorderDevice(parent)
{
    MediaWarmUp &warmUp = MediaWarmUp::shared();
    if (warmUp.isRunning())
        connect(&warmUp, &MediaWarmUp::finished, this, &QtVoiceRecorderDevice::createRecorder);
    else
        createRecorder();
}

void QtVoiceRecorderDevice::createRecorder()
{
    if (m_ready)
        return;
    if (const MediaModule *module = MediaLibrary::module(&m_failure))
        m_recorder = module->createRecorder();
    if (m_recorder)
        m_recorder->setStateListener([this](State state) { emit stateChanged(state); });
    m_ready = true;
    emit ready();
}

QtVoiceRecorderDevice::~QtVoiceRecorderDevice()
{
    if (m_recorder)
        m_recorder->setStateListener({});
}

QStringList QtVoiceRecorderDevice::supportedAudioCodecs() const
{
    return m_recorder ? m_recorder->supportedAudioCodecs() : QStringList();
}

void QtVoiceRecorderDevice::setEncodingSettings(const VoiceEncoding &settings)
{
    if (m_recorder)
        m_recorder->setEncoding(settings);
}

void QtVoiceRecorderDevice::setOutputLocation(const QUrl &location)
{
    if (m_recorder)
        m_recorder->setOutputLocation(location);
}

void QtVoiceRecorderDevice::record()
{
    if (m_recorder)
        m_recorder->record();
}

void QtVoiceRecorderDevice::stop()
{
    if (m_recorder)
        m_recorder->stop();
}

VoiceRecorderDevice::State QtVoiceRecorderDevice::state() const
{
    return m_recorder ? m_recorder->state() : StoppedState;
}

QString QtVoiceRecorderDevice::errorString() const
{
    if (!m_ready)
        return QStringLiteral("the sound recorder is still starting");
    return m_recorder ? m_recorder->errorString() : m_failure;
}
