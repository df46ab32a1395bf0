#include "recordaudiobase.h"

#include "core/globals.h"
#include "core/globals_tables.h"

#include "audioconverter.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

RecordAudioBase::RecordAudioBase(QObject *parent, VoiceRecorderDevice *device)
    : QObject(parent)
    , m_converter(new AudioConverter(this))
    , m_recorder(device ? device : new QtVoiceRecorderDevice(this))
{
    m_recorder->setParent(this);
    if (m_recorder->isReady())
        chooseEncoding();
    else
        connect(m_recorder, &VoiceRecorderDevice::ready, this, &RecordAudioBase::chooseEncoding);
    connect(m_recorder, &VoiceRecorderDevice::stateChanged, this,
            &RecordAudioBase::onRecorderStateChanged);
    connect(m_converter, &AudioConverter::finished, this,
            &RecordAudioBase::micAudioConvertFinished);
}

void RecordAudioBase::chooseEncoding()
{
    const QStringList codecs = m_recorder->supportedAudioCodecs();
    m_opus = codecs.contains(QStringLiteral("audio/x-opus"), Qt::CaseInsensitive);
    m_extension = m_opus ? QStringLiteral("ogg") : QStringLiteral("wav");
    VoiceEncoding settings;
    settings.codec = m_opus ? QStringLiteral("audio/x-opus") : QStringLiteral("audio/pcm");
    settings.channelCount = -1;
    settings.sampleRate = -1;
    settings.bitRate = 0;
    settings.quality = VoiceEncoding::NormalQuality;
    settings.mode = VoiceEncoding::ConstantQualityEncoding;
    m_recorder->setEncodingSettings(settings);
}

QString RecordAudioBase::recordingFolder()
{
    // QTemporaryDir makes the folder for the user alone; the hub removes it
    // when the program ends.
    std::unique_ptr<QTemporaryDir> &folder = Globals::instance().tables().voiceFolder;
    if (!folder)
        folder = std::make_unique<QTemporaryDir>(QDir::tempPath()
                                                 + QStringLiteral("/tavo-voice-XXXXXX"));
    return folder->isValid() ? folder->path() : QString();
}

bool RecordAudioBase::isRecording() const
{
    return m_recorder->state() == VoiceRecorderDevice::RecordingState;
}

QString RecordAudioBase::freeFilePath() const
{
    const QDir folder(recordingFolder());
    const QString stamp
        = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    const QString base = QStringLiteral("voice_message_%1").arg(stamp);
    // Two messages in one second, and the conversion's .ogg beside a .wav,
    // keep names of their own.
    QString name = base;
    for (int n = 2; folder.exists(name + QStringLiteral(".ogg"))
         || folder.exists(name + QStringLiteral(".wav"));
         ++n)
        name = base + QStringLiteral("_%1").arg(n);
    return folder.filePath(name + QLatin1Char('.') + m_extension);
}

void RecordAudioBase::micStart()
{
    if (!m_recorder->isReady()) {
        qInfo() << "RecordAudioBase:" << m_recorder->errorString();
        return;
    }
    if (recordingFolder().isEmpty()) {
        qWarning() << "RecordAudioBase: no folder for the recording";
        return;
    }
    m_filePath = freeFilePath();
    // Claim the name at once, so the next message cannot take it.
    QFile claim(m_filePath);
    if (!claim.open(QIODevice::NewOnly | QIODevice::WriteOnly)) {
        qWarning() << "RecordAudioBase: cannot create" << m_filePath;
        return;
    }
    claim.close();
    m_recorder->setOutputLocation(QUrl::fromLocalFile(m_filePath));
    m_recorder->record();
    if (isRecording()) {
        qInfo() << "Started audio recording..." << m_filePath;
        emit micStarted();
    } else {
        qInfo() << m_recorder->errorString();
        QFile::remove(m_filePath);
    }
}

void RecordAudioBase::micStop()
{
    qInfo() << "Finished audio recording";
    m_recorder->stop();
}

void RecordAudioBase::micCancel()
{
    m_conversionPending = false;
    qInfo() << "Cancelled audio recording";
    m_recorder->stop();
    if (!m_filePath.isEmpty())
        QFile::remove(m_filePath);
}

void RecordAudioBase::onRecorderStateChanged(VoiceRecorderDevice::State state)
{
    if (state == VoiceRecorderDevice::RecordingState) {
        m_conversionPending = true;
        return;
    }
    if (state != VoiceRecorderDevice::StoppedState || !m_conversionPending)
        return;
    m_conversionPending = false;
    if (m_opus)
        m_converter->startContainerConversion(m_filePath);
    else
        m_converter->startConverting(m_filePath);
}
