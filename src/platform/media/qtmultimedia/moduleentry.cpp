// The entry of lib/libtavo_media.so, the sound and video library that the
// program loads with its first microphone list, voice message or player.
#include "qtmediamodule.h"

extern "C" __attribute__((visibility("default"))) const MediaModule *tavo_media_module()
{
    return qtMediaModule();
}
