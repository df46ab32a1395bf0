#pragma once

#include <QtGlobal>

// SSSE3 versions of the hottest kernel lines. Each handles a prefix of the
// line, never reading or writing past width pixels, and returns how many
// pixels it did; the caller's scalar code finishes the line. Without SSSE3
// (or off x86) every function returns 0.
namespace SimdLines {

// Byte positions of the red, green and blue bytes in a packed pixel of
// `bytes` bytes; a 4-byte target has its filler in the remaining byte.
struct Channels
{
    int bytes;
    int r;
    int g;
    int b;
};

bool available();

// Packed RGB (3 or 4 bytes) to 4-byte RGB with the filler byte set to 255.
int toRgb32(const quint8 *src, Channels from, quint8 *dst, Channels to, int width);

// Luma of one line.
int luma(const quint8 *src, Channels from, quint8 *dst, int width);

// Luma of a line and the chroma of its odd pixels (the last pixel of every
// pair), for at most `samples` chroma samples: planar into cb and cr, or
// interleaved into cb as (Cb, Cr) pairs when cr is null (crFirst swaps them).
int lumaAndChroma(const quint8 *src, Channels from, quint8 *dst, quint8 *cb, quint8 *cr,
                  bool crFirst, int width, int samples);

} // namespace SimdLines
