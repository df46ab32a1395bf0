#include "video/simdlines.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TAVO_SIMD_X86 1
#endif

namespace SimdLines {

#ifdef TAVO_SIMD_X86

namespace {

#define SSSE3 __attribute__((target("ssse3")))

constexpr char zero = char(0x80); // a pshufb index that writes 0

int fillerOf(Channels c)
{
    return 6 - c.r - c.g - c.b;
}

// pshufb mask that moves the channels of four source pixels to four 4-byte
// target pixels (filler zeroed).
SSSE3 __m128i rgb32Mask(Channels from, Channels to)
{
    alignas(16) char mask[16];
    for (int i = 0; i < 4; ++i) {
        mask[4 * i + to.r] = char(from.bytes * i + from.r);
        mask[4 * i + to.g] = char(from.bytes * i + from.g);
        mask[4 * i + to.b] = char(from.bytes * i + from.b);
        mask[4 * i + fillerOf(to)] = zero;
    }
    return _mm_load_si128(reinterpret_cast<const __m128i *>(mask));
}

// pshufb mask that takes byte `channel` of four source pixels into the 16-bit
// lanes 0 to 3 (high = false) or 4 to 7 (high = true).
SSSE3 __m128i laneMask(int bytes, int channel, bool high)
{
    alignas(16) char mask[16];
    for (int i = 0; i < 16; ++i)
        mask[i] = zero;
    for (int i = 0; i < 4; ++i)
        mask[(high ? 8 : 0) + 2 * i] = char(bytes * i + channel);
    return _mm_load_si128(reinterpret_cast<const __m128i *>(mask));
}

struct LaneMasks
{
    __m128i lo[3];
    __m128i hi[3];
};

SSSE3 LaneMasks laneMasks(Channels c)
{
    const int channels[3] = {c.r, c.g, c.b};
    LaneMasks masks;
    for (int i = 0; i < 3; ++i) {
        masks.lo[i] = laneMask(c.bytes, channels[i], false);
        masks.hi[i] = laneMask(c.bytes, channels[i], true);
    }
    return masks;
}

struct Rgb16
{
    __m128i r, g, b;
};

// Eight pixels starting at p as 16-bit red, green and blue lanes.
SSSE3 Rgb16 load8(const quint8 *p, int bytes, const LaneMasks &m)
{
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 4 * bytes));
    return {_mm_or_si128(_mm_shuffle_epi8(a, m.lo[0]), _mm_shuffle_epi8(b, m.hi[0])),
            _mm_or_si128(_mm_shuffle_epi8(a, m.lo[1]), _mm_shuffle_epi8(b, m.hi[1])),
            _mm_or_si128(_mm_shuffle_epi8(a, m.lo[2]), _mm_shuffle_epi8(b, m.hi[2]))};
}

// The BT.601 formulas in 16-bit lanes; every intermediate fits exactly.
SSSE3 __m128i luma8(const Rgb16 &p)
{
    __m128i sum = _mm_mullo_epi16(p.r, _mm_set1_epi16(66));
    sum = _mm_add_epi16(sum, _mm_mullo_epi16(p.g, _mm_set1_epi16(129)));
    sum = _mm_add_epi16(sum, _mm_mullo_epi16(p.b, _mm_set1_epi16(25)));
    sum = _mm_add_epi16(sum, _mm_set1_epi16(128));
    return _mm_add_epi16(_mm_srli_epi16(sum, 8), _mm_set1_epi16(16));
}

SSSE3 __m128i chroma8(const Rgb16 &p, short kr, short kg, short kb)
{
    __m128i sum = _mm_mullo_epi16(p.r, _mm_set1_epi16(kr));
    sum = _mm_add_epi16(sum, _mm_mullo_epi16(p.g, _mm_set1_epi16(kg)));
    sum = _mm_add_epi16(sum, _mm_mullo_epi16(p.b, _mm_set1_epi16(kb)));
    sum = _mm_add_epi16(sum, _mm_set1_epi16(128));
    return _mm_add_epi16(_mm_srai_epi16(sum, 8), _mm_set1_epi16(128));
}

// The odd 16-bit lanes of a and b as eight bytes.
SSSE3 __m128i oddLanes(__m128i a, __m128i b)
{
    const __m128i packed = _mm_packs_epi32(_mm_srli_epi32(a, 16), _mm_srli_epi32(b, 16));
    return _mm_packus_epi16(packed, packed);
}

// Pixels that 16-pixel blocks may cover: 3-byte loads read 4 bytes ahead.
int blockLimit(int width, int bytes)
{
    return bytes == 4 ? width : width - 2;
}

SSSE3 int toRgb32Ssse3(const quint8 *src, Channels from, quint8 *dst, Channels to, int width)
{
    const __m128i mask = rgb32Mask(from, to);
    const __m128i filler = _mm_set1_epi32(int(0xffu << (8 * fillerOf(to))));
    const int limit = blockLimit(width, from.bytes);
    int x = 0;
    for (; x + 4 <= limit; x += 4) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + from.bytes * x));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + 4 * x),
                         _mm_or_si128(_mm_shuffle_epi8(in, mask), filler));
    }
    return x;
}

// Four-byte pixels, eight at a time; pshufb works within each 16-byte half,
// which is where every pixel's bytes stay.
__attribute__((target("avx2"))) int toRgb32Avx2(const quint8 *src, Channels from, quint8 *dst,
                                                Channels to, int width)
{
    const __m128i half = rgb32Mask(from, to);
    const __m256i mask = _mm256_broadcastsi128_si256(half);
    const __m256i filler = _mm256_set1_epi32(int(0xffu << (8 * fillerOf(to))));
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + 4 * x));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + 4 * x),
                            _mm256_or_si256(_mm256_shuffle_epi8(in, mask), filler));
    }
    return x;
}

SSSE3 int lumaSsse3(const quint8 *src, Channels from, quint8 *dst, int width)
{
    const LaneMasks masks = laneMasks(from);
    const int limit = blockLimit(width, from.bytes);
    int x = 0;
    for (; x + 16 <= limit; x += 16) {
        const quint8 *p = src + from.bytes * x;
        const __m128i lo = luma8(load8(p, from.bytes, masks));
        const __m128i hi = luma8(load8(p + 8 * from.bytes, from.bytes, masks));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + x), _mm_packus_epi16(lo, hi));
    }
    return x;
}

SSSE3 int lumaAndChromaSsse3(const quint8 *src, Channels from, quint8 *dst, quint8 *cb, quint8 *cr,
                             bool crFirst, int width, int samples)
{
    const LaneMasks masks = laneMasks(from);
    const int limit = std::min(blockLimit(width, from.bytes), 2 * samples);
    int x = 0;
    for (; x + 16 <= limit; x += 16) {
        const quint8 *p = src + from.bytes * x;
        const Rgb16 a = load8(p, from.bytes, masks);
        const Rgb16 b = load8(p + 8 * from.bytes, from.bytes, masks);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + x),
                         _mm_packus_epi16(luma8(a), luma8(b)));
        const __m128i u = oddLanes(chroma8(a, -38, -74, 112), chroma8(b, -38, -74, 112));
        const __m128i v = oddLanes(chroma8(a, 112, -94, -18), chroma8(b, 112, -94, -18));
        if (cr) {
            _mm_storel_epi64(reinterpret_cast<__m128i *>(cb + x / 2), u);
            _mm_storel_epi64(reinterpret_cast<__m128i *>(cr + x / 2), v);
        } else {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(cb + x),
                             crFirst ? _mm_unpacklo_epi8(v, u) : _mm_unpacklo_epi8(u, v));
        }
    }
    return x;
}

} // namespace

bool available()
{
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    return ssse3;
}

bool avx2()
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

int toRgb32(const quint8 *src, Channels from, quint8 *dst, Channels to, int width)
{
    if (!available())
        return 0;
    int x = 0;
    if (from.bytes == 4 && avx2())
        x = toRgb32Avx2(src, from, dst, to, width);
    return x + toRgb32Ssse3(src + from.bytes * x, from, dst + 4 * x, to, width - x);
}

int luma(const quint8 *src, Channels from, quint8 *dst, int width)
{
    return available() ? lumaSsse3(src, from, dst, width) : 0;
}

int lumaAndChroma(const quint8 *src, Channels from, quint8 *dst, quint8 *cb, quint8 *cr,
                  bool crFirst, int width, int samples)
{
    return available() ? lumaAndChromaSsse3(src, from, dst, cb, cr, crFirst, width, samples) : 0;
}

#else

bool available()
{
    return false;
}

int toRgb32(const quint8 *, Channels, quint8 *, Channels, int)
{
    return 0;
}

int luma(const quint8 *, Channels, quint8 *, int)
{
    return 0;
}

int lumaAndChroma(const quint8 *, Channels, quint8 *, quint8 *, quint8 *, bool, int, int)
{
    return 0;
}

#endif

} // namespace SimdLines
