#include "recording/yuvconvert.h"

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// Rows of 16 pixels at a time where the processor has AVX2, chosen at run
// time; the program itself is built for the baseline.
#define TAVO_YUV_AVX2 1
#define TAVO_AVX2_FUNCTION __attribute__((target("avx2")))
#endif

namespace {

// BT.601, studio range: Y = 16 + 0.2568 R + 0.5041 G + 0.0979 B (in 1/32768,
// so that the factors fit 16 bits), U = 128 - 0.1482 R - 0.2910 G + 0.4392 B,
// V = 128 + 0.4392 R - 0.3678 G - 0.0714 B (in 1/65536).
constexpr int kYR = 8414, kYG = 16519, kYB = 3208;
constexpr int kYBias = (16 << 15) + (1 << 14);
constexpr int kUR = -9714, kUG = -19070, kUB = 28784;
constexpr int kVR = 28784, kVG = -24103, kVB = -4681;
// Chroma comes from sums of four pixels: two more bits to shift away.
constexpr int kChromaBias = (128 << 18) + (1 << 17);

std::uint8_t luma(const std::uint8_t *p)
{
    return std::uint8_t((kYR * p[2] + kYG * p[1] + kYB * p[0] + kYBias) >> 15);
}

#if defined(TAVO_YUV_AVX2)
// The AVX2 steps work as the SSE2 ones, on two 128-bit lanes at once; the
// results are put back in pixel order before they are stored.
TAVO_AVX2_FUNCTION inline __m256i eightSums(__m256i low, __m256i high, __m256i bias, int shift)
{
    const __m256 a = _mm256_castsi256_ps(low);
    const __m256 b = _mm256_castsi256_ps(high);
    const __m256i blueGreen = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m256i red = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    return _mm256_srai_epi32(_mm256_add_epi32(_mm256_add_epi32(blueGreen, red), bias), shift);
}

// Eight pixels: their lumas in order, 32 bits each.
TAVO_AVX2_FUNCTION inline __m256i eightLumas(const std::uint8_t *in)
{
    const __m256i factors
        = _mm256_setr_epi16(kYB, kYG, kYR, 0, kYB, kYG, kYR, 0, kYB, kYG, kYR, 0, kYB, kYG, kYR, 0);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in));
    return eightSums(_mm256_madd_epi16(_mm256_unpacklo_epi8(pixels, zero), factors),
                     _mm256_madd_epi16(_mm256_unpackhi_epi8(pixels, zero), factors),
                     _mm256_set1_epi32(kYBias), 15);
}

// 16 words in lane order (0-3, 8-11 | 4-7, 12-15) -> 16 bytes in order.
TAVO_AVX2_FUNCTION inline __m128i sixteenBytes(__m256i words)
{
    const __m256i ordered = _mm256_permute4x64_epi64(words, _MM_SHUFFLE(3, 1, 2, 0));
    return _mm_packus_epi16(_mm256_castsi256_si128(ordered), _mm256_extracti128_si256(ordered, 1));
}

// Returns the pixels done.
TAVO_AVX2_FUNCTION int lumaRowAvx2(const std::uint8_t *__restrict in, std::uint8_t *__restrict out,
                                   int width)
{
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m256i words
            = _mm256_packs_epi32(eightLumas(in + 4 * x), eightLumas(in + 4 * x + 32));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), sixteenBytes(words));
    }
    return x;
}

// Eight pixels of each row: the (B, G, R, X) sums of their four 2 x 2
// blocks, blocks 0, 1 in the low lane and 2, 3 in the high one.
TAVO_AVX2_FUNCTION inline __m256i fourBlockSums(const std::uint8_t *pa, const std::uint8_t *pb)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ra = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pa));
    const __m256i rb = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pb));
    const __m256i low
        = _mm256_add_epi16(_mm256_unpacklo_epi8(ra, zero), _mm256_unpacklo_epi8(rb, zero));
    const __m256i high
        = _mm256_add_epi16(_mm256_unpackhi_epi8(ra, zero), _mm256_unpackhi_epi8(rb, zero));
    return _mm256_unpacklo_epi64(_mm256_add_epi16(low, _mm256_srli_si256(low, 8)),
                                 _mm256_add_epi16(high, _mm256_srli_si256(high, 8)));
}

// Sixteen samples of one plane from the block sums of 32 pixels, in order.
TAVO_AVX2_FUNCTION inline __m128i sixteenSamples(const __m256i blocks[4], __m256i factors)
{
    const __m256i bias = _mm256_set1_epi32(kChromaBias);
    // Samples 0 1 4 5 | 2 3 6 7, then 8 9 12 13 | 10 11 14 15.
    const __m256i first = eightSums(_mm256_madd_epi16(blocks[0], factors),
                                    _mm256_madd_epi16(blocks[1], factors), bias, 18);
    const __m256i second = eightSums(_mm256_madd_epi16(blocks[2], factors),
                                     _mm256_madd_epi16(blocks[3], factors), bias, 18);
    const __m256i words = _mm256_permutevar8x32_epi32(_mm256_packs_epi32(first, second),
                                                      _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
    return _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
}

// Returns the samples done.
TAVO_AVX2_FUNCTION int chromaRowAvx2(const std::uint8_t *__restrict a,
                                     const std::uint8_t *__restrict b, std::uint8_t *__restrict u,
                                     std::uint8_t *__restrict v, int pairs)
{
    const __m256i uFactors
        = _mm256_setr_epi16(kUB, kUG, kUR, 0, kUB, kUG, kUR, 0, kUB, kUG, kUR, 0, kUB, kUG, kUR, 0);
    const __m256i vFactors
        = _mm256_setr_epi16(kVB, kVG, kVR, 0, kVB, kVG, kVR, 0, kVB, kVG, kVR, 0, kVB, kVG, kVR, 0);
    int x = 0;
    for (; x + 16 <= pairs; x += 16) {
        const std::uint8_t *pa = a + 8 * x;
        const std::uint8_t *pb = b + 8 * x;
        const __m256i blocks[4]
            = {fourBlockSums(pa, pb), fourBlockSums(pa + 32, pb + 32),
               fourBlockSums(pa + 64, pb + 64), fourBlockSums(pa + 96, pb + 96)};
        _mm_storeu_si128(reinterpret_cast<__m128i *>(u + x), sixteenSamples(blocks, uFactors));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(v + x), sixteenSamples(blocks, vFactors));
    }
    return x;
}

bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#else
bool hasAvx2()
{
    return false;
}
int lumaRowAvx2(const std::uint8_t *, std::uint8_t *, int)
{
    return 0;
}
int chromaRowAvx2(const std::uint8_t *, const std::uint8_t *, std::uint8_t *, std::uint8_t *, int)
{
    return 0;
}
#endif

void lumaRow(const std::uint8_t *__restrict in, std::uint8_t *__restrict out, int width, bool avx2)
{
    int x = avx2 ? lumaRowAvx2(in, out, width) : 0;
#if defined(__SSE2__)
    // Eight pixels at a time: each pixel's (B, G) and (R, X) pairs are
    // multiplied and summed by pmaddwd, then the two halves are added.
    const __m128i factors = _mm_setr_epi16(kYB, kYG, kYR, 0, kYB, kYG, kYR, 0);
    const __m128i zero = _mm_setzero_si128();
    const __m128i bias = _mm_set1_epi32(kYBias);
    const auto fourLumas = [&](__m128i pixels) {
        const __m128 low
            = _mm_castsi128_ps(_mm_madd_epi16(_mm_unpacklo_epi8(pixels, zero), factors));
        const __m128 high
            = _mm_castsi128_ps(_mm_madd_epi16(_mm_unpackhi_epi8(pixels, zero), factors));
        const __m128i blueGreen
            = _mm_castps_si128(_mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128i red = _mm_castps_si128(_mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1)));
        return _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(blueGreen, red), bias), 15);
    };
    for (; x + 8 <= width; x += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 4 * x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 4 * x + 16));
        const __m128i words = _mm_packs_epi32(fourLumas(a), fourLumas(b));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + x), _mm_packus_epi16(words, words));
    }
#endif
    for (; x < width; ++x)
        out[x] = luma(in + 4 * x);
}

int chroma(int red, int green, int blue, int r, int g, int b)
{
    return (r * red + g * green + b * blue + kChromaBias) >> 18;
}

void chromaRow(const std::uint8_t *__restrict a, const std::uint8_t *__restrict b,
               std::uint8_t *__restrict u, std::uint8_t *__restrict v, int width, bool avx2)
{
    const int pairs = width / 2;
    int x = avx2 ? chromaRowAvx2(a, b, u, v, pairs) : 0;
#if defined(__SSE2__)
    // Eight samples at a time from 16 pixels of each row: the 2 x 2 sums
    // in 16 bits, then pmaddwd as for luma.
    const __m128i zero = _mm_setzero_si128();
    const __m128i bias = _mm_set1_epi32(kChromaBias);
    const __m128i uFactors = _mm_setr_epi16(kUB, kUG, kUR, 0, kUB, kUG, kUR, 0);
    const __m128i vFactors = _mm_setr_epi16(kVB, kVG, kVR, 0, kVB, kVG, kVR, 0);
    // Four pixels of each row: the sums of their two blocks, (B, G, R, X) each.
    const auto blockSums = [&](const std::uint8_t *pa, const std::uint8_t *pb) {
        const __m128i ra = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pa));
        const __m128i rb = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pb));
        const __m128i low = _mm_add_epi16(_mm_unpacklo_epi8(ra, zero), _mm_unpacklo_epi8(rb, zero));
        const __m128i high
            = _mm_add_epi16(_mm_unpackhi_epi8(ra, zero), _mm_unpackhi_epi8(rb, zero));
        return _mm_unpacklo_epi64(_mm_add_epi16(low, _mm_srli_si128(low, 8)),
                                  _mm_add_epi16(high, _mm_srli_si128(high, 8)));
    };
    const auto fourSamples = [&](__m128i first, __m128i second, __m128i factors) {
        const __m128 low = _mm_castsi128_ps(_mm_madd_epi16(first, factors));
        const __m128 high = _mm_castsi128_ps(_mm_madd_epi16(second, factors));
        const __m128i blueGreen
            = _mm_castps_si128(_mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128i red = _mm_castps_si128(_mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1)));
        return _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(blueGreen, red), bias), 18);
    };
    for (; x + 8 <= pairs; x += 8) {
        const std::uint8_t *pa = a + 8 * x;
        const std::uint8_t *pb = b + 8 * x;
        const __m128i b01 = blockSums(pa, pb);
        const __m128i b23 = blockSums(pa + 16, pb + 16);
        const __m128i b45 = blockSums(pa + 32, pb + 32);
        const __m128i b67 = blockSums(pa + 48, pb + 48);
        const __m128i us
            = _mm_packs_epi32(fourSamples(b01, b23, uFactors), fourSamples(b45, b67, uFactors));
        const __m128i vs
            = _mm_packs_epi32(fourSamples(b01, b23, vFactors), fourSamples(b45, b67, vFactors));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(u + x), _mm_packus_epi16(us, us));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(v + x), _mm_packus_epi16(vs, vs));
    }
#endif
    for (; x < pairs; ++x) {
        const std::uint8_t *p = a + 8 * x;
        const std::uint8_t *q = b + 8 * x;
        const int blue = p[0] + p[4] + q[0] + q[4];
        const int green = p[1] + p[5] + q[1] + q[5];
        const int red = p[2] + p[6] + q[2] + q[6];
        u[x] = std::uint8_t(chroma(red, green, blue, kUR, kUG, kUB));
        v[x] = std::uint8_t(chroma(red, green, blue, kVR, kVG, kVB));
    }
    if (width % 2) {
        // The last column stands for both of its block's columns.
        const std::uint8_t *p = a + 4 * (width - 1);
        const std::uint8_t *q = b + 4 * (width - 1);
        const int blue = 2 * (p[0] + q[0]);
        const int green = 2 * (p[1] + q[1]);
        const int red = 2 * (p[2] + q[2]);
        u[pairs] = std::uint8_t(chroma(red, green, blue, kUR, kUG, kUB));
        v[pairs] = std::uint8_t(chroma(red, green, blue, kVR, kVG, kVB));
    }
}

} // namespace

void bgrxToYuv420p(const std::uint8_t *source, int sourceStride, int width, int height,
                   std::uint8_t *const planes[3], const int strides[3])
{
    const bool avx2 = hasAvx2();
    for (int y = 0; y < height; y += 2) {
        const std::uint8_t *first = source + std::ptrdiff_t(y) * sourceStride;
        const std::uint8_t *second = y + 1 < height ? first + sourceStride : first;
        lumaRow(first, planes[0] + std::ptrdiff_t(y) * strides[0], width, avx2);
        if (y + 1 < height)
            lumaRow(second, planes[0] + std::ptrdiff_t(y + 1) * strides[0], width, avx2);
        chromaRow(first, second, planes[1] + std::ptrdiff_t(y / 2) * strides[1],
                  planes[2] + std::ptrdiff_t(y / 2) * strides[2], width, avx2);
    }
}
