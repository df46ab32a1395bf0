#include "qtmediamodule.h"

#include "qtaudioinputs.h"
#include "qtplayerbackend.h"
#include "qtsoundrecorder.h"

namespace {

std::unique_ptr<SoundRecorder> createRecorder()
{
    return std::make_unique<QtSoundRecorder>();
}

std::unique_ptr<PlayerBackend> createPlayer()
{
    return std::make_unique<QtPlayerBackend>();
}

constexpr MediaModule kModule {
    &QtAudioInputs::defaultInput, &QtAudioInputs::inputs, &QtAudioInputs::inputSupports,
    &QtAudioInputs::openInput,    &createRecorder,        &createPlayer};

} // namespace

const MediaModule *qtMediaModule()
{
    return &kModule;
}
