#include "video/videoconvert.h"

#include "video/videopacketprivate.h"

namespace {

using P = VideoPacketPrivate;

// Built on first use, thread-safely, and never changed.
const QVector<VideoConvert> &videoConvert()
{
    static const QVector<VideoConvert> rows = initVideoConvertFuncs();
    return rows;
}

} // namespace

QVector<VideoConvert> initVideoConvertFuncs()
{
    using V = VideoCaps;
    return {
        {V::Format_bgr24, V::Format_0rgb, P::bgr24_to_0rgb},
        {V::Format_bgr24, V::Format_rgb24, P::bgr24_to_rgb24},
        {V::Format_bgr24, V::Format_rgb565le, P::bgr24_to_rgb565le},
        {V::Format_bgr24, V::Format_rgb555le, P::bgr24_to_rgb555le},
        {V::Format_bgr24, V::Format_0bgr, P::bgr24_to_0bgr},
        {V::Format_bgr24, V::Format_bgr565le, P::bgr24_to_bgr565le},
        {V::Format_bgr24, V::Format_bgr555le, P::bgr24_to_bgr555le},
        {V::Format_bgr24, V::Format_uyvy422, P::bgr24_to_uyvy422},
        {V::Format_bgr24, V::Format_yuyv422, P::bgr24_to_yuyv422},
        {V::Format_bgr24, V::Format_nv12, P::bgr24_to_nv12},
        {V::Format_bgr24, V::Format_nv21, P::bgr24_to_nv21},
        {V::Format_rgb24, V::Format_0rgb, P::rgb24_to_0rgb},
        {V::Format_rgb24, V::Format_rgb565le, P::rgb24_to_rgb565le},
        {V::Format_rgb24, V::Format_rgb555le, P::rgb24_to_rgb555le},
        {V::Format_rgb24, V::Format_0bgr, P::rgb24_to_0bgr},
        {V::Format_rgb24, V::Format_bgr24, P::rgb24_to_bgr24},
        {V::Format_rgb24, V::Format_bgr565le, P::rgb24_to_bgr565le},
        {V::Format_rgb24, V::Format_bgr555le, P::rgb24_to_bgr555le},
        {V::Format_rgb24, V::Format_uyvy422, P::rgb24_to_uyvy422},
        {V::Format_rgb24, V::Format_yuyv422, P::rgb24_to_yuyv422},
        {V::Format_rgb24, V::Format_nv12, P::rgb24_to_nv12},
        {V::Format_rgb24, V::Format_nv21, P::rgb24_to_nv21},
        {V::Format_rgb24, V::Format_yuv420p, P::rgb24_to_yuv420p},
        {V::Format_rgba, V::Format_rgb24, P::rgba_to_rgb24},
        {V::Format_rgb0, V::Format_rgb24, P::rgb0_to_rgb24},
        {V::Format_yuyv422, V::Format_rgb24, P::yuyv422_to_rgb24},
        {V::Format_yuv420p, V::Format_rgb24, P::yuv420p_to_rgb24},
        {V::Format_yvu420p, V::Format_rgb24, P::yvu420p_to_rgb24},
        {V::Format_yuv422p, V::Format_rgb24, P::yuv420p_to_rgb24},
        {V::Format_nv12, V::Format_rgb24, P::nv12_to_rgb24},
        {V::Format_nv16, V::Format_rgb24, P::nv12_to_rgb24},
        {V::Format_nv21, V::Format_rgb24, P::nv21_to_rgb24},
        {V::Format_rgbap, V::Format_rgb24, P::rgbap_to_rgb24},
        {V::Format_0bgr, V::Format_rgb24, P::_0bgr_to_rgb24},
        {V::Format_bgr0, V::Format_rgb24, P::bgr0_to_rgb24},
        {V::Format_bgr0, V::Format_0rgb, P::bgr0_to_0rgb},
        // Every format a capture stream may settle on reaches 32-bit RGB, and
        // captured frames reach the encoders' planar YUV.
        {V::Format_argb, V::Format_0rgb, P::argb_to_0rgb},
        {V::Format_abgr, V::Format_0rgb, P::abgr_to_0rgb},
        {V::Format_0bgr, V::Format_0rgb, P::_0bgr_to_0rgb},
        {V::Format_0rgb, V::Format_yuv420p, P::_0rgb_to_yuv420p},
    };
}

VideoConvertFunc VideoConvert::find(VideoCaps::PixelFormat from, VideoCaps::PixelFormat to)
{
    for (const VideoConvert &row : videoConvert()) {
        if (row.from == from && row.to == to)
            return row.convert;
    }
    return nullptr;
}
