#include "media/videoformat.h"

#include <array>

namespace {

constexpr quint32 code(quint8 b0, quint8 b1, quint8 b2, quint8 b3)
{
    return quint32(b0) << 24 | quint32(b1) << 16 | quint32(b2) << 8 | quint32(b3);
}

// clang-format off
QVector<VideoFormat> makeFormats()
{
    return {
        {VideoCaps::Format_none, 0, 0, {}, {}},
        {VideoCaps::Format_rgb444be, 12, code(0x0C, 0x42, 0x47, 0x52), {16}, {1}},
        {VideoCaps::Format_rgb444le, 12, code(0x52, 0x47, 0x42, 0x0C), {16}, {1}},
        {VideoCaps::Format_argb444be, 16, 0, {16}, {1}},
        {VideoCaps::Format_argb444le, 16, 0, {16}, {1}},
        {VideoCaps::Format_rgb555be, 15, code(0x0F, 0x42, 0x47, 0x52), {16}, {1}},
        {VideoCaps::Format_rgb555le, 15, code(0x52, 0x47, 0x42, 0x0F), {16}, {1}},
        {VideoCaps::Format_argb555be, 16, 0, {16}, {1}},
        {VideoCaps::Format_argb555le, 16, 0, {16}, {1}},
        {VideoCaps::Format_rgb565be, 16, code(0x10, 0x42, 0x47, 0x52), {16}, {1}},
        {VideoCaps::Format_rgb565le, 16, code(0x52, 0x47, 0x42, 0x10), {16}, {1}},
        {VideoCaps::Format_rgb0, 24, code(0x52, 0x47, 0x42, 0x00), {32}, {1}},
        {VideoCaps::Format_rgb24, 24, code(0x52, 0x47, 0x42, 0x18), {24}, {1}},
        {VideoCaps::Format_rgb48be, 48, code(0x30, 0x52, 0x47, 0x42), {48}, {1}},
        {VideoCaps::Format_rgb48le, 48, code(0x52, 0x47, 0x42, 0x30), {48}, {1}},
        {VideoCaps::Format_bgr444be, 12, code(0x0C, 0x52, 0x47, 0x42), {16}, {1}},
        {VideoCaps::Format_bgr444le, 12, code(0x42, 0x47, 0x52, 0x0C), {16}, {1}},
        {VideoCaps::Format_bgr555be, 15, code(0x0F, 0x52, 0x47, 0x42), {16}, {1}},
        {VideoCaps::Format_bgr555le, 15, code(0x42, 0x47, 0x52, 0x0F), {16}, {1}},
        {VideoCaps::Format_bgr565be, 16, code(0x10, 0x52, 0x47, 0x42), {16}, {1}},
        {VideoCaps::Format_bgr565le, 16, code(0x42, 0x47, 0x52, 0x10), {16}, {1}},
        {VideoCaps::Format_rgb666, 18, 0, {24}, {1}},
        {VideoCaps::Format_argb1665, 18, 0, {24}, {1}},
        {VideoCaps::Format_argb1666, 19, 0, {24}, {1}},
        {VideoCaps::Format_bgr666, 18, 0, {24}, {1}},
        {VideoCaps::Format_argb6666, 24, 0, {24}, {1}},
        {VideoCaps::Format_abgr6666, 24, 0, {24}, {1}},
        {VideoCaps::Format_0bgr, 32, code(0x00, 0x42, 0x47, 0x52), {32}, {1}},
        {VideoCaps::Format_0rgb, 32, code(0x00, 0x52, 0x47, 0x42), {32}, {1}},
        {VideoCaps::Format_abgr, 32, code(0x41, 0x42, 0x47, 0x52), {32}, {1}},
        {VideoCaps::Format_argb, 32, code(0x41, 0x52, 0x47, 0x42), {32}, {1}},
        {VideoCaps::Format_bgr0, 32, code(0x42, 0x47, 0x52, 0x00), {32}, {1}},
        {VideoCaps::Format_bgr24, 24, code(0x42, 0x47, 0x52, 0x18), {24}, {1}},
        {VideoCaps::Format_bgr48be, 48, code(0x30, 0x42, 0x47, 0x52), {48}, {1}},
        {VideoCaps::Format_bgr48le, 48, code(0x42, 0x47, 0x52, 0x30), {48}, {1}},
        {VideoCaps::Format_rgba, 32, code(0x52, 0x47, 0x42, 0x41), {32}, {1}},
        {VideoCaps::Format_rgba64be, 64, code(0x40, 0x52, 0x42, 0x41), {64}, {1}},
        {VideoCaps::Format_rgba64le, 64, code(0x52, 0x42, 0x41, 0x40), {64}, {1}},
        {VideoCaps::Format_bgra, 32, code(0x42, 0x47, 0x52, 0x41), {32}, {1}},
        {VideoCaps::Format_bgra64be, 64, code(0x40, 0x42, 0x52, 0x41), {64}, {1}},
        {VideoCaps::Format_bgra64le, 64, code(0x42, 0x52, 0x41, 0x40), {64}, {1}},
        {VideoCaps::Format_argb1887, 24, 0, {24}, {1}},
        {VideoCaps::Format_bgra1888, 25, 0, {32}, {1}},
        {VideoCaps::Format_monob, 1, code(0x42, 0x30, 0x57, 0x31), {1}, {1}},
        {VideoCaps::Format_monow, 1, code(0x42, 0x31, 0x57, 0x30), {1}, {1}},
        {VideoCaps::Format_rgb4, 4, code(0x52, 0x47, 0x42, 0x04), {4}, {1}},
        {VideoCaps::Format_rgb4_byte, 4, code(0x42, 0x34, 0x42, 0x59), {8}, {1}},
        {VideoCaps::Format_rgb8, 8, code(0x52, 0x47, 0x42, 0x08), {8}, {1}},
        {VideoCaps::Format_bgr4, 4, code(0x42, 0x47, 0x52, 0x04), {4}, {1}},
        {VideoCaps::Format_bgr4_byte, 4, code(0x52, 0x34, 0x42, 0x59), {8}, {1}},
        {VideoCaps::Format_bgr8, 8, code(0x42, 0x47, 0x52, 0x08), {8}, {1}},
        {VideoCaps::Format_gray2, 2, 0, {8}, {1}},
        {VideoCaps::Format_gray4, 4, 0, {8}, {1}},
        {VideoCaps::Format_gray24, 24, 0, {32}, {1}},
        {VideoCaps::Format_gray32, 32, 0, {32}, {1}},
        {VideoCaps::Format_gray, 8, code(0x59, 0x38, 0x30, 0x30), {8}, {1}},
        {VideoCaps::Format_gray9be, 9, code(0x09, 0x00, 0x31, 0x59), {16}, {1}},
        {VideoCaps::Format_gray9le, 9, code(0x59, 0x31, 0x00, 0x09), {16}, {1}},
        {VideoCaps::Format_gray10be, 10, code(0x0A, 0x00, 0x31, 0x59), {16}, {1}},
        {VideoCaps::Format_gray10le, 10, code(0x59, 0x31, 0x00, 0x0A), {16}, {1}},
        {VideoCaps::Format_gray12be, 12, code(0x0C, 0x00, 0x31, 0x59), {16}, {1}},
        {VideoCaps::Format_gray12le, 12, code(0x59, 0x31, 0x00, 0x0C), {16}, {1}},
        {VideoCaps::Format_gray14be, 14, code(0x0E, 0x00, 0x31, 0x59), {16}, {1}},
        {VideoCaps::Format_gray14le, 14, code(0x59, 0x31, 0x00, 0x0E), {16}, {1}},
        {VideoCaps::Format_gray16be, 16, code(0x10, 0x00, 0x31, 0x59), {16}, {1}},
        {VideoCaps::Format_gray16le, 16, code(0x59, 0x31, 0x00, 0x10), {16}, {1}},
        {VideoCaps::Format_grayf32be, 32, 0, {32}, {1}},
        {VideoCaps::Format_grayf32le, 32, 0, {32}, {1}},
        {VideoCaps::Format_bayer_bggr8, 8, code(0xBA, 0x42, 0x47, 0x08), {8}, {1}},
        {VideoCaps::Format_bayer_gbrg8, 8, code(0xBA, 0x47, 0x42, 0x08), {8}, {1}},
        {VideoCaps::Format_bayer_grbg8, 8, code(0xBA, 0x47, 0x52, 0x08), {8}, {1}},
        {VideoCaps::Format_bayer_rggb8, 8, code(0xBA, 0x52, 0x47, 0x08), {8}, {1}},
        {VideoCaps::Format_bayer_bggr16be, 16, code(0x10, 0x47, 0x42, 0xBA), {16}, {1}},
        {VideoCaps::Format_bayer_bggr16le, 16, code(0xBA, 0x42, 0x47, 0x10), {16}, {1}},
        {VideoCaps::Format_bayer_gbrg16be, 16, code(0x10, 0x42, 0x47, 0xBA), {16}, {1}},
        {VideoCaps::Format_bayer_gbrg16le, 16, code(0xBA, 0x47, 0x42, 0x10), {16}, {1}},
        {VideoCaps::Format_bayer_grbg16be, 16, code(0x10, 0x52, 0x47, 0xBA), {16}, {1}},
        {VideoCaps::Format_bayer_grbg16le, 16, code(0xBA, 0x47, 0x52, 0x10), {16}, {1}},
        {VideoCaps::Format_bayer_rggb16be, 16, code(0x10, 0x47, 0x52, 0xBA), {16}, {1}},
        {VideoCaps::Format_bayer_rggb16le, 16, code(0xBA, 0x52, 0x47, 0x10), {16}, {1}},
        {VideoCaps::Format_ayuv64be, 64, 0, {64}, {1}},
        {VideoCaps::Format_ayuv64le, 64, 0, {64}, {1}},
        {VideoCaps::Format_uyvy422, 16, code(0x55, 0x59, 0x56, 0x59), {16}, {1}},
        {VideoCaps::Format_vyuy422, 16, 0, {16}, {1}},
        {VideoCaps::Format_uyyvyy411, 12, code(0x59, 0x34, 0x31, 0x31), {12}, {1}},
        {VideoCaps::Format_ya16be, 32, 0, {32}, {1}},
        {VideoCaps::Format_ya16le, 32, 0, {32}, {1}},
        {VideoCaps::Format_ya8, 16, code(0x59, 0x32, 0x00, 0x08), {16}, {1}},
        {VideoCaps::Format_yuyv422, 16, code(0x59, 0x55, 0x59, 0x32), {16}, {1}},
        {VideoCaps::Format_yvyu422, 16, code(0x59, 0x56, 0x59, 0x55), {16}, {1}},
        {VideoCaps::Format_xyz12be, 36, code(0x24, 0x5A, 0x59, 0x58), {48}, {1}},
        {VideoCaps::Format_xyz12le, 36, code(0x58, 0x59, 0x5A, 0x24), {48}, {1}},
        {VideoCaps::Format_nv12, 12, code(0x4E, 0x56, 0x31, 0x32), {8, 8}, {1, 2}},
        {VideoCaps::Format_nv16, 16, 0, {8, 8}, {1, 1}},
        {VideoCaps::Format_nv20be, 20, 0, {16, 16}, {1, 1}},
        {VideoCaps::Format_nv20le, 20, 0, {16, 16}, {1, 1}},
        {VideoCaps::Format_nv21, 12, code(0x4E, 0x56, 0x32, 0x31), {8, 8}, {1, 2}},
        {VideoCaps::Format_p010be, 15, 0, {16, 16}, {1, 2}},
        {VideoCaps::Format_p010le, 15, 0, {16, 16}, {1, 2}},
        {VideoCaps::Format_p016be, 24, 0, {16, 16}, {1, 2}},
        {VideoCaps::Format_p016le, 24, 0, {16, 16}, {1, 2}},
        {VideoCaps::Format_yuv410p, 9, code(0x59, 0x55, 0x56, 0x39), {8, 2, 2}, {1, 4, 4}},
        {VideoCaps::Format_yuv411p, 12, code(0x59, 0x34, 0x31, 0x42), {8, 2, 2}, {1, 1, 1}},
        {VideoCaps::Format_yuv420p, 12, code(0x49, 0x34, 0x32, 0x30), {8, 4, 4}, {1, 2, 2}},
        {VideoCaps::Format_yvu420p, 12, 0, {8, 4, 4}, {1, 2, 2}},
        {VideoCaps::Format_yuv422p, 16, code(0x59, 0x34, 0x32, 0x42), {8, 4, 4}, {1, 1, 1}},
        {VideoCaps::Format_yuv440p, 16, code(0x34, 0x34, 0x30, 0x50), {8, 8, 8}, {1, 2, 2}},
        {VideoCaps::Format_yuv444p, 24, code(0x34, 0x34, 0x34, 0x50), {8, 8, 8}, {1, 1, 1}},
        {VideoCaps::Format_yuvj411p, 12, 0, {8, 2, 2}, {1, 1, 1}},
        {VideoCaps::Format_yuvj420p, 12, code(0x49, 0x34, 0x32, 0x30), {8, 4, 4}, {1, 2, 2}},
        {VideoCaps::Format_yuvj422p, 16, code(0x59, 0x34, 0x32, 0x42), {8, 4, 4}, {1, 1, 1}},
        {VideoCaps::Format_yuvj440p, 16, code(0x34, 0x34, 0x30, 0x50), {8, 8, 8}, {1, 2, 2}},
        {VideoCaps::Format_yuvj444p, 24, code(0x34, 0x34, 0x34, 0x50), {8, 8, 8}, {1, 1, 1}},
        {VideoCaps::Format_yuv420p9be, 13, code(0x09, 0x0B, 0x33, 0x59), {16, 8, 8}, {1, 2, 2}},
        {VideoCaps::Format_yuv420p9le, 13, code(0x59, 0x33, 0x0B, 0x09), {16, 8, 8}, {1, 2, 2}},
        {VideoCaps::Format_yuv420p10be, 15, code(0x0A, 0x0B, 0x33, 0x59), {16, 8, 8}, {1, 2, 2}},
        {VideoCaps::Format_yuv420p10le, 15, code(0x59, 0x33, 0x0B, 0x0A), {16, 8, 8}, {1, 2, 2}},
        {VideoCaps::Format_yuv420p12be, 18, code(0x0C, 0x0B, 0x33, 0x59), {16, 8, 8}, {1, 2, 2}},
        {VideoCaps::Format_yuv420p12le, 18, code(0x59, 0x33, 0x0B, 0x0C), {16, 8, 8}, {1, 2, 2}},
        {VideoCaps::Format_yuv420p14be, 21, code(0x0E, 0x0B, 0x33, 0x59), {16, 8, 8}, {1, 2, 2}},
        {VideoCaps::Format_yuv420p14le, 21, code(0x59, 0x33, 0x0B, 0x0E), {16, 8, 8}, {1, 2, 2}},
        {VideoCaps::Format_yuv420p16be, 24, code(0x10, 0x0B, 0x33, 0x59), {16, 8, 8}, {1, 2, 2}},
        {VideoCaps::Format_yuv420p16le, 24, code(0x59, 0x33, 0x0B, 0x10), {16, 8, 8}, {1, 2, 2}},
        {VideoCaps::Format_yuv422p9be, 18, code(0x09, 0x0A, 0x33, 0x59), {16, 8, 8}, {1, 1, 1}},
        {VideoCaps::Format_yuv422p9le, 18, code(0x59, 0x33, 0x0A, 0x09), {16, 8, 8}, {1, 1, 1}},
        {VideoCaps::Format_yuv422p10be, 20, code(0x0A, 0x0A, 0x33, 0x59), {16, 8, 8}, {1, 1, 1}},
        {VideoCaps::Format_yuv422p10le, 20, code(0x59, 0x33, 0x0A, 0x0A), {16, 8, 8}, {1, 1, 1}},
        {VideoCaps::Format_yuv422p12be, 24, code(0x0C, 0x0A, 0x33, 0x59), {16, 8, 8}, {1, 1, 1}},
        {VideoCaps::Format_yuv422p12le, 24, code(0x59, 0x33, 0x0A, 0x0C), {16, 8, 8}, {1, 1, 1}},
        {VideoCaps::Format_yuv422p14be, 28, code(0x0E, 0x0A, 0x33, 0x59), {16, 8, 8}, {1, 1, 1}},
        {VideoCaps::Format_yuv422p14le, 28, code(0x59, 0x33, 0x0A, 0x0E), {16, 8, 8}, {1, 1, 1}},
        {VideoCaps::Format_yuv422p16be, 32, code(0x10, 0x0A, 0x33, 0x59), {16, 8, 8}, {1, 1, 1}},
        {VideoCaps::Format_yuv422p16le, 32, code(0x59, 0x33, 0x0A, 0x10), {16, 8, 8}, {1, 1, 1}},
        {VideoCaps::Format_yuv440p10be, 20, 0, {16, 16, 16}, {1, 2, 2}},
        {VideoCaps::Format_yuv440p10le, 20, 0, {16, 16, 16}, {1, 2, 2}},
        {VideoCaps::Format_yuv440p12be, 24, 0, {16, 16, 16}, {1, 2, 2}},
        {VideoCaps::Format_yuv440p12le, 24, 0, {16, 16, 16}, {1, 2, 2}},
        {VideoCaps::Format_yuv444p9be, 27, code(0x09, 0x00, 0x33, 0x59), {16, 16, 16}, {1, 1, 1}},
        {VideoCaps::Format_yuv444p9le, 27, code(0x59, 0x33, 0x00, 0x09), {16, 16, 16}, {1, 1, 1}},
        {VideoCaps::Format_yuv444p10be, 30, code(0x0A, 0x00, 0x33, 0x59), {16, 16, 16}, {1, 1, 1}},
        {VideoCaps::Format_yuv444p10le, 30, code(0x59, 0x33, 0x00, 0x0A), {16, 16, 16}, {1, 1, 1}},
        {VideoCaps::Format_yuv444p12be, 36, code(0x0C, 0x00, 0x33, 0x59), {16, 16, 16}, {1, 1, 1}},
        {VideoCaps::Format_yuv444p12le, 36, code(0x59, 0x33, 0x00, 0x0C), {16, 16, 16}, {1, 1, 1}},
        {VideoCaps::Format_yuv444p14be, 42, code(0x0E, 0x00, 0x33, 0x59), {16, 16, 16}, {1, 1, 1}},
        {VideoCaps::Format_yuv444p14le, 42, code(0x59, 0x33, 0x00, 0x0E), {16, 16, 16}, {1, 1, 1}},
        {VideoCaps::Format_yuv444p16be, 48, code(0x10, 0x00, 0x33, 0x59), {16, 16, 16}, {1, 1, 1}},
        {VideoCaps::Format_yuv444p16le, 48, code(0x59, 0x33, 0x00, 0x10), {16, 16, 16}, {1, 1, 1}},
        {VideoCaps::Format_yuva420p, 20, code(0x59, 0x34, 0x0B, 0x08), {8, 4, 4, 8}, {1, 2, 2, 1}},
        {VideoCaps::Format_yuva422p, 24, code(0x59, 0x34, 0x0A, 0x08), {8, 4, 4, 8}, {1, 1, 1, 1}},
        {VideoCaps::Format_yuv444, 24, 0, {24}, {1}},
        {VideoCaps::Format_yuva444p, 32, code(0x59, 0x34, 0x00, 0x08), {8, 8, 8, 8}, {1, 1, 1, 1}},
        {VideoCaps::Format_yuva420p9be, 22, code(0x09, 0x0B, 0x34, 0x59), {16, 8, 8, 16}, {1, 2, 2, 1}},
        {VideoCaps::Format_yuva420p9le, 22, code(0x59, 0x34, 0x0B, 0x09), {16, 8, 8, 16}, {1, 2, 2, 1}},
        {VideoCaps::Format_yuva420p10be, 25, code(0x0A, 0x0B, 0x34, 0x59), {16, 8, 8, 16}, {1, 2, 2, 1}},
        {VideoCaps::Format_yuva420p10le, 25, code(0x59, 0x34, 0x0B, 0x0A), {16, 8, 8, 16}, {1, 2, 2, 1}},
        {VideoCaps::Format_yuva420p16be, 40, code(0x10, 0x0B, 0x34, 0x59), {16, 8, 8, 16}, {1, 2, 2, 1}},
        {VideoCaps::Format_yuva420p16le, 40, code(0x59, 0x34, 0x0B, 0x10), {16, 8, 8, 16}, {1, 2, 2, 1}},
        {VideoCaps::Format_yuva422p9be, 27, code(0x09, 0x0A, 0x34, 0x59), {16, 8, 8, 16}, {1, 1, 1, 1}},
        {VideoCaps::Format_yuva422p9le, 27, code(0x59, 0x34, 0x0A, 0x09), {16, 8, 8, 16}, {1, 1, 1, 1}},
        {VideoCaps::Format_yuva422p10be, 30, code(0x0A, 0x0A, 0x34, 0x59), {16, 8, 8, 16}, {1, 1, 1, 1}},
        {VideoCaps::Format_yuva422p10le, 30, code(0x59, 0x34, 0x0A, 0x0A), {16, 8, 8, 16}, {1, 1, 1, 1}},
        {VideoCaps::Format_yuva422p16be, 48, code(0x10, 0x0A, 0x34, 0x59), {16, 8, 8, 16}, {1, 1, 1, 1}},
        {VideoCaps::Format_yuva422p16le, 48, code(0x59, 0x34, 0x0A, 0x10), {16, 8, 8, 16}, {1, 1, 1, 1}},
        {VideoCaps::Format_yuva444p9be, 36, code(0x09, 0x00, 0x34, 0x59), {16, 16, 16, 16}, {1, 1, 1, 1}},
        {VideoCaps::Format_yuva444p9le, 36, code(0x59, 0x34, 0x00, 0x09), {16, 16, 16, 16}, {1, 1, 1, 1}},
        {VideoCaps::Format_yuva444p10be, 40, code(0x0A, 0x00, 0x34, 0x59), {16, 16, 16, 16}, {1, 1, 1, 1}},
        {VideoCaps::Format_yuva444p10le, 40, code(0x59, 0x34, 0x00, 0x0A), {16, 16, 16, 16}, {1, 1, 1, 1}},
        {VideoCaps::Format_yuva444p16be, 64, code(0x10, 0x00, 0x34, 0x59), {16, 16, 16, 16}, {1, 1, 1, 1}},
        {VideoCaps::Format_yuva444p16le, 64, code(0x59, 0x34, 0x00, 0x10), {16, 16, 16, 16}, {1, 1, 1, 1}},
        {VideoCaps::Format_gbrp, 24, code(0x47, 0x33, 0x00, 0x08), {8, 8, 8}, {1, 1, 1}},
        {VideoCaps::Format_gbrp9be, 27, code(0x09, 0x00, 0x33, 0x47), {16, 16, 16}, {1, 1, 1}},
        {VideoCaps::Format_gbrp9le, 27, code(0x47, 0x33, 0x00, 0x09), {16, 16, 16}, {1, 1, 1}},
        {VideoCaps::Format_gbrp10be, 30, code(0x0A, 0x00, 0x33, 0x47), {16, 16, 16}, {1, 1, 1}},
        {VideoCaps::Format_gbrp10le, 30, code(0x47, 0x33, 0x00, 0x0A), {16, 16, 16}, {1, 1, 1}},
        {VideoCaps::Format_gbrp12be, 36, code(0x0C, 0x00, 0x33, 0x47), {16, 16, 16}, {1, 1, 1}},
        {VideoCaps::Format_gbrp12le, 36, code(0x47, 0x33, 0x00, 0x0C), {16, 16, 16}, {1, 1, 1}},
        {VideoCaps::Format_gbrp14be, 42, code(0x0E, 0x00, 0x33, 0x47), {16, 16, 16}, {1, 1, 1}},
        {VideoCaps::Format_gbrp14le, 42, code(0x47, 0x33, 0x00, 0x0E), {16, 16, 16}, {1, 1, 1}},
        {VideoCaps::Format_gbrp16be, 48, code(0x10, 0x00, 0x33, 0x47), {16, 16, 16}, {1, 1, 1}},
        {VideoCaps::Format_gbrp16le, 48, code(0x47, 0x33, 0x00, 0x10), {16, 16, 16}, {1, 1, 1}},
        {VideoCaps::Format_gbrpf32be, 96, 0, {32, 32, 32}, {1, 1, 1}},
        {VideoCaps::Format_gbrpf32le, 96, 0, {32, 32, 32}, {1, 1, 1}},
        {VideoCaps::Format_rgbp, 24, 0, {8, 8, 8}, {1, 1, 1}},
        {VideoCaps::Format_rgbap, 32, 0, {8, 8, 8, 8}, {1, 1, 1, 1}},
        {VideoCaps::Format_gbrap, 32, code(0x47, 0x34, 0x00, 0x08), {8, 8, 8, 8}, {1, 1, 1, 1}},
        {VideoCaps::Format_gbrap10be, 40, code(0x0A, 0x00, 0x34, 0x47), {16, 16, 16, 16}, {1, 1, 1, 1}},
        {VideoCaps::Format_gbrap10le, 40, code(0x47, 0x34, 0x00, 0x0A), {16, 16, 16, 16}, {1, 1, 1, 1}},
        {VideoCaps::Format_gbrap12be, 48, code(0x0C, 0x00, 0x34, 0x47), {16, 16, 16, 16}, {1, 1, 1, 1}},
        {VideoCaps::Format_gbrap12le, 48, code(0x47, 0x34, 0x00, 0x0C), {16, 16, 16, 16}, {1, 1, 1, 1}},
        {VideoCaps::Format_gbrap16be, 64, code(0x10, 0x00, 0x34, 0x47), {16, 16, 16, 16}, {1, 1, 1, 1}},
        {VideoCaps::Format_gbrap16le, 64, code(0x47, 0x34, 0x00, 0x10), {16, 16, 16, 16}, {1, 1, 1, 1}},
        {VideoCaps::Format_gbrapf32be, 128, 0, {32, 32, 32, 32}, {1, 1, 1, 1}},
        {VideoCaps::Format_gbrapf32le, 128, 0, {32, 32, 32, 32}, {1, 1, 1, 1}},
    };
}
// clang-format on

constexpr int formatCount = VideoCaps::Format_gray32 - VideoCaps::Format_none + 1;

struct FormatTable
{
    QVector<VideoFormat> rows = makeFormats();
    std::array<int, formatCount> rowOf {}; // row index by format value + 1; 0 is the none row

    FormatTable()
    {
        for (int i = rows.size() - 1; i >= 0; --i)
            rowOf[rows[i].format - VideoCaps::Format_none] = i;
    }
};

const FormatTable &table()
{
    static const FormatTable instance;
    return instance;
}

} // namespace

const QVector<VideoFormat> &VideoFormat::formats()
{
    return table().rows;
}

const VideoFormat &VideoFormat::byFormat(VideoCaps::PixelFormat format)
{
    const FormatTable &t = table();
    const int index = int(format) - VideoCaps::Format_none;
    if (index < 0 || index >= formatCount)
        return t.rows.first();
    return t.rows[t.rowOf[size_t(index)]];
}
