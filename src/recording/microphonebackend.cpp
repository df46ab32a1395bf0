#include "microphonebackend.h"

#include "platform/media/medialibrary.h"

QStringList QtMicrophoneBackend::inputDevices() const
{
    QStringList names;
    if (const MediaModule *module = MediaLibrary::module())
        for (const AudioInput &input : module->inputs(recordingFormat()))
            names << input.name;
    return names;
}

QString QtMicrophoneBackend::defaultInputDevice() const
{
    const MediaModule *module = MediaLibrary::module();
    return module ? module->defaultInput(recordingFormat()).name : QString();
}

bool QtMicrophoneBackend::isFormatSupported(const QString &device, const PcmFormat &format) const
{
    const MediaModule *module = MediaLibrary::module();
    return module && module->inputSupports(device, format);
}

std::unique_ptr<PcmSource> QtMicrophoneBackend::createSource(const QString &device,
                                                             const PcmFormat &format)
{
    const MediaModule *module = MediaLibrary::module();
    return module ? module->openInput(device, format) : nullptr;
}
