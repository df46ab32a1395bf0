// Pixel-format conversion of 1920 x 1080 frames: our kernels against
// libswscale (one thread) on the same pixels in the same run. Every group of
// benchmarks converts one layout into another; the names say which: ours into
// frames from a pool (as the capture streams do) and into a new frame each
// time, libswscale into one reused buffer and into a new one each time.
// Compare the times of a group for the ratios, and the 32-bit ones with the
// copy floors.

#include "video/videoframepool.h"
#include "video/videopacket.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <memory>

namespace {

using V = VideoCaps;

constexpr int width = 1920;
constexpr int height = 1080;

struct Case
{
    const char *name;
    V::PixelFormat from;
    V::PixelFormat to;
    AVPixelFormat avFrom; // the same bytes as libswscale names them
    AVPixelFormat avTo;
};

// "BGRx" is the capture stream's layout (bytes B, G, R, x), which is our
// Format_0rgb and QImage::Format_RGB32; the x-first layout is Format_bgr0.
const Case cases[] = {
    {"xRGB_to_RGB32", V::Format_bgr0, V::Format_0rgb, AV_PIX_FMT_0RGB, AV_PIX_FMT_BGR0},
    {"RGBx_to_RGB32", V::Format_0bgr, V::Format_0rgb, AV_PIX_FMT_RGB0, AV_PIX_FMT_BGR0},
    {"RGBA_to_RGB32", V::Format_abgr, V::Format_0rgb, AV_PIX_FMT_RGBA, AV_PIX_FMT_BGR0},
    {"BGRA_to_RGB32", V::Format_argb, V::Format_0rgb, AV_PIX_FMT_BGRA, AV_PIX_FMT_BGR0},
    {"RGB_to_RGB32", V::Format_bgr24, V::Format_0rgb, AV_PIX_FMT_RGB24, AV_PIX_FMT_BGR0},
    {"BGR_to_RGB32", V::Format_rgb24, V::Format_0rgb, AV_PIX_FMT_BGR24, AV_PIX_FMT_BGR0},
    {"BGRx_to_yuv420p", V::Format_0rgb, V::Format_yuv420p, AV_PIX_FMT_BGR0, AV_PIX_FMT_YUV420P},
    {"BGR_to_yuv420p", V::Format_rgb24, V::Format_yuv420p, AV_PIX_FMT_BGR24, AV_PIX_FMT_YUV420P},
};

VideoPacket sourceFrame(V::PixelFormat format)
{
    VideoPacket frame(VideoCaps(format, width, height, FracFps(30, 1), 1));
    QRandomGenerator random(1);
    for (char &byte : frame.buffer())
        byte = char(random.bounded(256));
    return frame;
}

// Ours into a frame from a pool (pooled = true; the frame before is released
// as a consumer would) or into a new frame per conversion.
void ours(benchmark::State &state, const Case &c, bool pooled)
{
    const VideoPacket src = sourceFrame(c.from);
    VideoFramePool pool;
    for (auto _ : state) {
        VideoPacket dst = pooled ? src.convert(c.to, 1, pool) : src.convert(c.to, 1);
        benchmark::DoNotOptimize(dst.buffer().constData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * src.buffer().size());
    if (pooled)
        state.counters["allocations"] = pool.allocations();
}

void planes(const VideoCaps &caps, const char *data, uint8_t *pointers[4], int strides[4])
{
    for (int i = 0; i < 4; ++i) {
        pointers[i] = i < caps.planes()
            ? reinterpret_cast<uint8_t *>(const_cast<char *>(data)) + caps.planeOffset(i)
            : nullptr;
        strides[i] = i < caps.planes() ? int(caps.bytesPerLine(i)) : 0;
    }
}

// libswscale into a destination allocated once (fresh = false) or, like our
// convert(), into a new buffer per frame (fresh = true).
void swscale(benchmark::State &state, const Case &c, bool fresh)
{
    av_log_set_level(AV_LOG_ERROR);
    const VideoPacket src = sourceFrame(c.from);
    VideoCaps dstCaps(c.to, width, height, FracFps(30, 1), 1);
    QByteArray dst(int(dstCaps.pictureSize()), '\0');
    SwsContext *context = sws_alloc_context();
    av_opt_set_int(context, "srcw", width, 0);
    av_opt_set_int(context, "srch", height, 0);
    av_opt_set_int(context, "src_format", c.avFrom, 0);
    av_opt_set_int(context, "dstw", width, 0);
    av_opt_set_int(context, "dsth", height, 0);
    av_opt_set_int(context, "dst_format", c.avTo, 0);
    av_opt_set_int(context, "sws_flags", SWS_POINT, 0);
    av_opt_set_int(context, "threads", 1, 0);
    if (sws_init_context(context, nullptr, nullptr) < 0) {
        state.SkipWithError("libswscale cannot convert this pair");
        sws_freeContext(context);
        return;
    }
    uint8_t *in[4], *out[4];
    int inStrides[4], outStrides[4];
    planes(src.caps(), src.buffer().constData(), in, inStrides);
    planes(dstCaps, dst.data(), out, outStrides);
    for (auto _ : state) {
        if (fresh) {
            dst = QByteArray(dst.size(), Qt::Uninitialized);
            planes(dstCaps, dst.data(), out, outStrides);
        }
        sws_scale(context, in, inStrides, 0, height, out, outStrides);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * src.buffer().size());
    sws_freeContext(context);
}

// The floor for any 32-bit to 32-bit conversion: copying the frame into a
// reused buffer (fresh = false) or a new one each time (fresh = true).
void copyFloor(benchmark::State &state, bool fresh)
{
    const VideoPacket src = sourceFrame(V::Format_0rgb);
    QByteArray dst(src.buffer().size(), '\0');
    for (auto _ : state) {
        if (fresh)
            dst = QByteArray(src.buffer().size(), Qt::Uninitialized);
        std::memcpy(dst.data(), src.buffer().constData(), size_t(dst.size()));
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * src.buffer().size());
}

int registerAll()
{
    benchmark::RegisterBenchmark("RGB32_copy/memcpy", copyFloor, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("RGB32_copy/memcpy_fresh", copyFloor, true)
        ->Unit(benchmark::kMillisecond);
    for (const Case &c : cases) {
        benchmark::RegisterBenchmark((std::string(c.name) + "/ours").c_str(), ours, c, true)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string(c.name) + "/ours_fresh").c_str(), ours, c, false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string(c.name) + "/swscale").c_str(), swscale, c, false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string(c.name) + "/swscale_fresh").c_str(), swscale, c,
                                     true)
            ->Unit(benchmark::kMillisecond);
    }
    return 0;
}

const int registered = registerAll();

} // namespace

BENCHMARK_MAIN();
