#include "qtaudioinputs.h"

#include <QAudioDeviceInfo>
#include <QAudioInput>
#include <QIODevice>

namespace {

// The default input when it has that name, else the first input of that
// name; null without one.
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

QAudioFormat::SampleType sampleType(PcmFormat::SampleType type)
{
    switch (type) {
    case PcmFormat::SignedInt:
        return QAudioFormat::SignedInt;
    case PcmFormat::UnSignedInt:
        return QAudioFormat::UnSignedInt;
    case PcmFormat::Float:
        return QAudioFormat::Float;
    }
    return QAudioFormat::Unknown;
}

} // namespace

namespace QtAudioInputs {

QAudioFormat audioFormat(const PcmFormat &format)
{
    QAudioFormat f;
    f.setSampleRate(format.sampleRate());
    f.setChannelCount(format.channelCount());
    f.setSampleSize(format.sampleSize());
    f.setCodec(format.codec());
    f.setByteOrder(format.byteOrder() == PcmFormat::LittleEndian ? QAudioFormat::LittleEndian
                                                                 : QAudioFormat::BigEndian);
    f.setSampleType(sampleType(format.sampleType()));
    return f;
}

AudioInput defaultInput(const PcmFormat &format)
{
    const QAudioDeviceInfo preferred = QAudioDeviceInfo::defaultInputDevice();
    if (preferred.isNull())
        return {};
    return {preferred.deviceName(), preferred.isFormatSupported(audioFormat(format))};
}

QList<AudioInput> inputs(const PcmFormat &format)
{
    const QAudioFormat wanted = audioFormat(format);
    QList<AudioInput> all;
    for (const QAudioDeviceInfo &device : QAudioDeviceInfo::availableDevices(QAudio::AudioInput))
        all.append({device.deviceName(), device.isFormatSupported(wanted)});
    return all;
}

bool inputSupports(const QString &device, const PcmFormat &format)
{
    const QAudioDeviceInfo info = inputDevice(device);
    return !info.isNull() && info.isFormatSupported(audioFormat(format));
}

std::unique_ptr<PcmSource> openInput(const QString &device, const PcmFormat &format)
{
    const QAudioDeviceInfo info = inputDevice(device);
    if (info.isNull())
        return nullptr;
    return std::make_unique<QtPcmSource>(info, audioFormat(format));
}

} // namespace QtAudioInputs
