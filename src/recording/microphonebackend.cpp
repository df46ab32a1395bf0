#include "microphonebackend.h"

#include "core/globals.h"

#include <QAudioDeviceInfo>
#include <QAudioInput>
#include <QIODevice>

PcmSource::~PcmSource() = default;
MicrophoneBackend::~MicrophoneBackend() = default;

QAudioFormat MicrophoneBackend::recordingFormat() const
{
    return Globals::defaultAudioFormat();
}

namespace {

QAudioDeviceInfo inputDevice(const QString &name)
{
    const QAudioDeviceInfo fallback = QAudioDeviceInfo::defaultInputDevice();
    if (!fallback.isNull() && fallback.deviceName() == name)
        return fallback;
    const auto devices = QAudioDeviceInfo::availableDevices(QAudio::AudioInput);
    for (const QAudioDeviceInfo &device : devices)
        if (device.deviceName() == name)
            return device;
    return QAudioDeviceInfo();
}

class QtPcmSource : public PcmSource
{
public:
    QtPcmSource(const QAudioDeviceInfo &device, const QAudioFormat &format)
        : m_input(device, format)
    { }

    bool start() override
    {
        m_device = m_input.start();
        return m_device && m_input.error() == QAudio::NoError;
    }
    int error() const override { return int(m_input.error()); }
    QByteArray readAll() override { return m_device ? m_device->readAll() : QByteArray(); }
    int bufferSize() const override { return m_input.bufferSize(); }
    int periodSize() const override { return m_input.periodSize(); }
    void stop() override
    {
        if (m_device)
            m_device->close();
        m_device = nullptr;
        m_input.stop();
    }

private:
    QAudioInput m_input;
    QIODevice *m_device = nullptr;
};

} // namespace

QStringList QtMicrophoneBackend::inputDevices() const
{
    QStringList names;
    const auto devices = QAudioDeviceInfo::availableDevices(QAudio::AudioInput);
    for (const QAudioDeviceInfo &device : devices)
        names << device.deviceName();
    return names;
}

QString QtMicrophoneBackend::defaultInputDevice() const
{
    const QAudioDeviceInfo device = QAudioDeviceInfo::defaultInputDevice();
    return device.isNull() ? QString() : device.deviceName();
}

bool QtMicrophoneBackend::isFormatSupported(const QString &device, const QAudioFormat &format) const
{
    const QAudioDeviceInfo info = inputDevice(device);
    return !info.isNull() && info.isFormatSupported(format);
}

std::unique_ptr<PcmSource> QtMicrophoneBackend::createSource(const QString &device,
                                                             const QAudioFormat &format)
{
    const QAudioDeviceInfo info = inputDevice(device);
    if (info.isNull())
        return nullptr;
    return std::make_unique<QtPcmSource>(info, format);
}
