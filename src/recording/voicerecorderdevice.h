#pragma once

#include <QAudioEncoderSettings>
#include <QMediaRecorder>
#include <QObject>
#include <QStringList>
#include <QUrl>

class QAudioRecorder;

// The sound recorder behind voice messages: Qt's QAudioRecorder, or a
// test's own.
class VoiceRecorderDevice : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QStringList supportedAudioCodecs() const = 0;
    virtual void setEncodingSettings(const QAudioEncoderSettings &settings) = 0;
    virtual void setOutputLocation(const QUrl &location) = 0;
    virtual void record() = 0;
    virtual void stop() = 0;
    virtual QMediaRecorder::State state() const = 0;
    virtual QString errorString() const = 0;

signals:
    void stateChanged(QMediaRecorder::State state);
};

class QtVoiceRecorderDevice : public VoiceRecorderDevice
{
    Q_OBJECT

public:
    explicit QtVoiceRecorderDevice(QObject *parent = nullptr);

    QStringList supportedAudioCodecs() const override;
    void setEncodingSettings(const QAudioEncoderSettings &settings) override;
    void setOutputLocation(const QUrl &location) override;
    void record() override;
    void stop() override;
    QMediaRecorder::State state() const override;
    QString errorString() const override;

private:
    QAudioRecorder *m_recorder;
};
