#pragma once

#include <QString>

// Small helpers around the FFmpeg libraries shared by the encoder and the
// thumbnailer.

// The libav text for an error code ("No space left on device", ...).
QString avErrorText(int code);

// Why a recorder did not start, for the user: the libav text of its code,
// or, when the screen input failed without writing one (code 0), that the
// screen could not be captured.
QString recorderStartErrorText(int code);

// Sends libav messages of level "info" or more severe to the log at debug
// level, prefixed "[FFmpeg:<context item name>] ". Installing it more than
// once is harmless.
void installLibavLogCallback();
