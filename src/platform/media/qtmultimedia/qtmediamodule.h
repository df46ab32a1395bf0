#pragma once

#include "platform/media/mediamodule.h"

// The entry points of the sound and video library, over Qt Multimedia.
const MediaModule *qtMediaModule();
