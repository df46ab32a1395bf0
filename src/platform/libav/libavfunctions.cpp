// Every FFmpeg function the program calls, defined here under its own name
// with the prototype of FFmpeg's headers (the compiler holds the two to
// each other). Each finds the library's function on its first call; when
// the library cannot be loaded it fails the way FFmpeg reports errors: a
// null pointer, or AVERROR(ENOSYS) for a status.

#include "platform/libav/libavloader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cerrno>
#include <cstring>
#include <type_traits>

namespace {

template<typename Result> Result failure()
{
    if constexpr (std::is_void_v<Result>)
        return;
    else if constexpr (std::is_pointer_v<Result>)
        return nullptr;
    else
        return Result(AVERROR(ENOSYS));
}

template<typename Function> Function resolve(LibavLoader::Library library, const char *name)
{
    Function function = nullptr;
    void *address = LibavLoader::symbol(library, name);
    static_assert(sizeof function == sizeof address, "function and data pointers differ");
    std::memcpy(&function, &address, sizeof function);
    return function;
}

} // namespace

#define LIBAV_FUNCTION(library, result, name, parameters, arguments)                               \
    extern "C" result name parameters                                                              \
    {                                                                                              \
        static const auto real = resolve<decltype(&::name)>(LibavLoader::library, #name);          \
        if (!real)                                                                                 \
            return failure<result>();                                                              \
        return real arguments;                                                                     \
    }

// libavutil
LIBAV_FUNCTION(Util, AVAudioFifo *, av_audio_fifo_alloc,
               (enum AVSampleFormat sample_fmt, int channels, int nb_samples),
               (sample_fmt, channels, nb_samples))
LIBAV_FUNCTION(Util, void, av_audio_fifo_free, (AVAudioFifo * af), (af))
LIBAV_FUNCTION(Util, int, av_audio_fifo_read, (AVAudioFifo * af, void **data, int nb_samples),
               (af, data, nb_samples))
LIBAV_FUNCTION(Util, int, av_audio_fifo_size, (AVAudioFifo * af), (af))
LIBAV_FUNCTION(Util, int, av_audio_fifo_write, (AVAudioFifo * af, void **data, int nb_samples),
               (af, data, nb_samples))
LIBAV_FUNCTION(Util, AVBufferRef *, av_buffer_create,
               (uint8_t * data, size_t size, void (*free)(void *opaque, uint8_t *data),
                void *opaque, int flags),
               (data, size, free, opaque, flags))
LIBAV_FUNCTION(Util, int, av_channel_layout_copy,
               (AVChannelLayout * dst, const AVChannelLayout *src), (dst, src))
LIBAV_FUNCTION(Util, void, av_channel_layout_default,
               (AVChannelLayout * ch_layout, int nb_channels), (ch_layout, nb_channels))
LIBAV_FUNCTION(Util, int, av_dict_copy, (AVDictionary * *dst, const AVDictionary *src, int flags),
               (dst, src, flags))
LIBAV_FUNCTION(Util, void, av_dict_free, (AVDictionary * *m), (m))
LIBAV_FUNCTION(Util, AVDictionaryEntry *, av_dict_get,
               (const AVDictionary *m, const char *key, const AVDictionaryEntry *prev, int flags),
               (m, key, prev, flags))
LIBAV_FUNCTION(Util, int, av_dict_set,
               (AVDictionary * *pm, const char *key, const char *value, int flags),
               (pm, key, value, flags))
LIBAV_FUNCTION(Util, AVFrame *, av_frame_alloc, (void), ())
LIBAV_FUNCTION(Util, void, av_frame_free, (AVFrame * *frame), (frame))
LIBAV_FUNCTION(Util, int, av_frame_get_buffer, (AVFrame * frame, int align), (frame, align))
LIBAV_FUNCTION(Util, int, av_frame_is_writable, (AVFrame * frame), (frame))
LIBAV_FUNCTION(Util, int, av_frame_make_writable, (AVFrame * frame), (frame))
LIBAV_FUNCTION(Util, void, av_freep, (void *ptr), (ptr))
LIBAV_FUNCTION(Util, const char *, av_get_pix_fmt_name, (enum AVPixelFormat pix_fmt), (pix_fmt))
LIBAV_FUNCTION(Util, const char *, av_get_sample_fmt_name, (enum AVSampleFormat sample_fmt),
               (sample_fmt))
LIBAV_FUNCTION(Util, void, av_log_set_callback,
               (void (*callback)(void *, int, const char *, va_list)), (callback))
LIBAV_FUNCTION(Util, int, av_opt_set,
               (void *obj, const char *name, const char *val, int search_flags),
               (obj, name, val, search_flags))
LIBAV_FUNCTION(Util, int64_t, av_rescale_q, (int64_t a, AVRational bq, AVRational cq), (a, bq, cq))
LIBAV_FUNCTION(Util, int, av_samples_alloc_array_and_samples,
               (uint8_t * **audio_data, int *linesize, int nb_channels, int nb_samples,
                enum AVSampleFormat sample_fmt, int align),
               (audio_data, linesize, nb_channels, nb_samples, sample_fmt, align))
LIBAV_FUNCTION(Util, int, av_strerror, (int errnum, char *errbuf, size_t errbuf_size),
               (errnum, errbuf, errbuf_size))
// libavcodec
LIBAV_FUNCTION(Codec, AVPacket *, av_packet_alloc, (void), ())
LIBAV_FUNCTION(Codec, AVPacket *, av_packet_clone, (const AVPacket *src), (src))
LIBAV_FUNCTION(Codec, void, av_packet_free, (AVPacket * *pkt), (pkt))
LIBAV_FUNCTION(Codec, void, av_packet_rescale_ts,
               (AVPacket * pkt, AVRational tb_src, AVRational tb_dst), (pkt, tb_src, tb_dst))
LIBAV_FUNCTION(Codec, void, av_packet_unref, (AVPacket * pkt), (pkt))
LIBAV_FUNCTION(Codec, AVCodecContext *, avcodec_alloc_context3, (const AVCodec *codec), (codec))
LIBAV_FUNCTION(Codec, const AVCodec *, avcodec_find_decoder, (enum AVCodecID id), (id))
LIBAV_FUNCTION(Codec, const AVCodec *, avcodec_find_encoder, (enum AVCodecID id), (id))
LIBAV_FUNCTION(Codec, const AVCodec *, avcodec_find_encoder_by_name, (const char *name), (name))
LIBAV_FUNCTION(Codec, void, avcodec_free_context, (AVCodecContext * *avctx), (avctx))
LIBAV_FUNCTION(Codec, int, avcodec_open2,
               (AVCodecContext * avctx, const AVCodec *codec, AVDictionary **options),
               (avctx, codec, options))
LIBAV_FUNCTION(Codec, int, avcodec_parameters_copy,
               (AVCodecParameters * dst, const AVCodecParameters *src), (dst, src))
LIBAV_FUNCTION(Codec, int, avcodec_parameters_from_context,
               (AVCodecParameters * par, const AVCodecContext *codec), (par, codec))
LIBAV_FUNCTION(Codec, int, avcodec_parameters_to_context,
               (AVCodecContext * codec, const AVCodecParameters *par), (codec, par))
LIBAV_FUNCTION(Codec, int, avcodec_receive_frame, (AVCodecContext * avctx, AVFrame *frame),
               (avctx, frame))
LIBAV_FUNCTION(Codec, int, avcodec_receive_packet, (AVCodecContext * avctx, AVPacket *avpkt),
               (avctx, avpkt))
LIBAV_FUNCTION(Codec, int, avcodec_send_frame, (AVCodecContext * avctx, const AVFrame *frame),
               (avctx, frame))
LIBAV_FUNCTION(Codec, int, avcodec_send_packet, (AVCodecContext * avctx, const AVPacket *avpkt),
               (avctx, avpkt))
// libavformat
LIBAV_FUNCTION(Format, const AVInputFormat *, av_find_input_format, (const char *short_name),
               (short_name))
LIBAV_FUNCTION(Format, int, av_find_best_stream,
               (AVFormatContext * ic, enum AVMediaType type, int wanted_stream_nb,
                int related_stream, const AVCodec **decoder_ret, int flags),
               (ic, type, wanted_stream_nb, related_stream, decoder_ret, flags))
LIBAV_FUNCTION(Format, int, av_interleaved_write_frame, (AVFormatContext * s, AVPacket *pkt),
               (s, pkt))
LIBAV_FUNCTION(Format, int, av_read_frame, (AVFormatContext * s, AVPacket *pkt), (s, pkt))
LIBAV_FUNCTION(Format, int, av_write_trailer, (AVFormatContext * s), (s))
LIBAV_FUNCTION(Format, AVFormatContext *, avformat_alloc_context, (void), ())
LIBAV_FUNCTION(Format, int, avformat_alloc_output_context2,
               (AVFormatContext * *ctx, const AVOutputFormat *oformat, const char *format_name,
                const char *filename),
               (ctx, oformat, format_name, filename))
LIBAV_FUNCTION(Format, void, avformat_close_input, (AVFormatContext * *s), (s))
LIBAV_FUNCTION(Format, int, avformat_find_stream_info,
               (AVFormatContext * ic, AVDictionary **options), (ic, options))
LIBAV_FUNCTION(Format, void, avformat_free_context, (AVFormatContext * s), (s))
LIBAV_FUNCTION(Format, int, avformat_init_output, (AVFormatContext * s, AVDictionary **options),
               (s, options))
LIBAV_FUNCTION(Format, int, avformat_network_init, (void), ())
LIBAV_FUNCTION(Format, AVStream *, avformat_new_stream, (AVFormatContext * s, const AVCodec *c),
               (s, c))
LIBAV_FUNCTION(Format, int, avformat_open_input,
               (AVFormatContext * *ps, const char *url, const AVInputFormat *fmt,
                AVDictionary **options),
               (ps, url, fmt, options))
LIBAV_FUNCTION(Format, int, avformat_write_header, (AVFormatContext * s, AVDictionary **options),
               (s, options))
LIBAV_FUNCTION(Format, int, avio_closep, (AVIOContext * *s), (s))
LIBAV_FUNCTION(Format, void, avio_flush, (AVIOContext * s), (s))
LIBAV_FUNCTION(Format, int, avio_open, (AVIOContext * *s, const char *url, int flags),
               (s, url, flags))
// libavdevice
LIBAV_FUNCTION(Device, void, avdevice_register_all, (void), ())
// libswscale
LIBAV_FUNCTION(Scale, void, sws_freeContext, (struct SwsContext * swsContext), (swsContext))
LIBAV_FUNCTION(Scale, struct SwsContext *, sws_getCachedContext,
               (struct SwsContext * context, int srcW, int srcH, enum AVPixelFormat srcFormat,
                int dstW, int dstH, enum AVPixelFormat dstFormat, int flags, SwsFilter *srcFilter,
                SwsFilter *dstFilter, const double *param),
               (context, srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter, dstFilter,
                param))
LIBAV_FUNCTION(Scale, struct SwsContext *, sws_getContext,
               (int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW, int dstH,
                enum AVPixelFormat dstFormat, int flags, SwsFilter *srcFilter, SwsFilter *dstFilter,
                const double *param),
               (srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter, dstFilter, param))
LIBAV_FUNCTION(Scale, int, sws_scale,
               (struct SwsContext * c, const uint8_t *const srcSlice[], const int srcStride[],
                int srcSliceY, int srcSliceH, uint8_t *const dst[], const int dstStride[]),
               (c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride))
// libswresample
LIBAV_FUNCTION(Resample, int, swr_alloc_set_opts2,
               (struct SwrContext * *ps, AVChannelLayout *out_ch_layout,
                enum AVSampleFormat out_sample_fmt, int out_sample_rate,
                AVChannelLayout *in_ch_layout, enum AVSampleFormat in_sample_fmt,
                int in_sample_rate, int log_offset, void *log_ctx),
               (ps, out_ch_layout, out_sample_fmt, out_sample_rate, in_ch_layout, in_sample_fmt,
                in_sample_rate, log_offset, log_ctx))
LIBAV_FUNCTION(Resample, int, swr_convert,
               (struct SwrContext * s, uint8_t **out, int out_count, const uint8_t **in,
                int in_count),
               (s, out, out_count, in, in_count))
LIBAV_FUNCTION(Resample, void, swr_free, (struct SwrContext * *s), (s))
LIBAV_FUNCTION(Resample, int, swr_get_out_samples, (struct SwrContext * s, int in_samples),
               (s, in_samples))
LIBAV_FUNCTION(Resample, int, swr_init, (struct SwrContext * s), (s))
