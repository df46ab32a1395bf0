#pragma once

#include "voicerecorderdevice.h"

#include <QObject>
#include <QString>

#include <memory>

class AudioConverter;

// Records a voice message from the default microphone and delivers it as
// an Ogg/Opus file (or, when converting fails, as it was recorded).
// Recordings go into a private folder of the temporary folder. A recorder
// that is not ready yet records nothing until it is.
class RecordAudioBase : public QObject
{
    Q_OBJECT

public:
    // Records with Qt's audio recorder unless a device is given.
    explicit RecordAudioBase(QObject *parent = nullptr, VoiceRecorderDevice *device = nullptr);

    bool isRecording() const;
    QString filePath() const { return m_filePath; }
    QString fileExtension() const { return m_extension; }
    AudioConverter *converter() const { return m_converter; }
    // The folder of every recording (made, readable by the user only, on
    // first use).
    static QString recordingFolder();

public slots:
    void micStart();
    void micStop();
    void micCancel();

signals:
    void micStarted();
    void micAudioConvertFinished(const QString &path);

private:
    // The codec and file extension by what the recorder offers, once it is
    // ready.
    void chooseEncoding();
    void onRecorderStateChanged(VoiceRecorderDevice::State state);
    QString freeFilePath() const;

    AudioConverter *m_converter;
    VoiceRecorderDevice *m_recorder;
    QString m_filePath;
    QString m_extension;
    bool m_conversionPending = false;
    bool m_opus = false;
};
