// The hub's audio format is a value of the sound library, so it is defined
// with that library (lib/libtavo_media.so, and the programs that link it)
// rather than in the program library: the program itself speaks of formats
// as PcmFormat (platform/media/pcmformat.h), the same values.
#include "globals.h"

#include "platform/media/qtmultimedia/qtaudioinputs.h"

#include <QAudioFormat>

const QAudioFormat &Globals::defaultAudioFormat()
{
    static const QAudioFormat format = QtAudioInputs::audioFormat(PcmFormat::recording());
    return format;
}
