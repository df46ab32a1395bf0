#pragma once

#include "platform/media/mediamodule.h"

#include <QAudioFormat>

// The audio inputs of Qt Multimedia (QAudioDeviceInfo, QAudioInput).
namespace QtAudioInputs {

QAudioFormat audioFormat(const PcmFormat &format);

AudioInput defaultInput(const PcmFormat &format);
QList<AudioInput> inputs(const PcmFormat &format);
bool inputSupports(const QString &device, const PcmFormat &format);
std::unique_ptr<PcmSource> openInput(const QString &device, const PcmFormat &format);

} // namespace QtAudioInputs
