#include "recording/yuvconvert.h"

#include <cstddef>

namespace {

// BT.601, studio range, in 1/65536: Y = 16 + 0.2568 R + 0.5041 G + 0.0979 B,
// U = 128 - 0.1482 R - 0.2910 G + 0.4392 B, V = 128 + 0.4392 R - 0.3678 G - 0.0714 B.
constexpr int kYR = 16829, kYG = 33039, kYB = 6416;
constexpr int kUR = -9714, kUG = -19070, kUB = 28784;
constexpr int kVR = 28784, kVG = -24103, kVB = -4681;

void lumaRow(const std::uint8_t *__restrict in, std::uint8_t *__restrict out, int width)
{
    for (int x = 0; x < width; ++x) {
        const std::uint8_t *p = in + 4 * x;
        out[x] = std::uint8_t((kYR * p[2] + kYG * p[1] + kYB * p[0] + (16 << 16) + (1 << 15)) >> 16);
    }
}

void chromaRow(const std::uint8_t *__restrict a, const std::uint8_t *__restrict b,
               std::uint8_t *__restrict u, std::uint8_t *__restrict v, int width)
{
    const int pairs = width / 2;
    for (int x = 0; x < pairs; ++x) {
        const std::uint8_t *p = a + 8 * x;
        const std::uint8_t *q = b + 8 * x;
        const int blue = p[0] + p[4] + q[0] + q[4];
        const int green = p[1] + p[5] + q[1] + q[5];
        const int red = p[2] + p[6] + q[2] + q[6];
        // Sums of four pixels: two more bits to shift away.
        u[x] = std::uint8_t((kUR * red + kUG * green + kUB * blue + (128 << 18) + (1 << 17)) >> 18);
        v[x] = std::uint8_t((kVR * red + kVG * green + kVB * blue + (128 << 18) + (1 << 17)) >> 18);
    }
    if (width % 2) {
        const std::uint8_t *p = a + 4 * (width - 1);
        const std::uint8_t *q = b + 4 * (width - 1);
        const int blue = 2 * (p[0] + q[0]);
        const int green = 2 * (p[1] + q[1]);
        const int red = 2 * (p[2] + q[2]);
        u[pairs] = std::uint8_t((kUR * red + kUG * green + kUB * blue + (128 << 18) + (1 << 17)) >> 18);
        v[pairs] = std::uint8_t((kVR * red + kVG * green + kVB * blue + (128 << 18) + (1 << 17)) >> 18);
    }
}

} // namespace

void bgrxToYuv420p(const std::uint8_t *source, int sourceStride, int width, int height,
                   std::uint8_t *const planes[3], const int strides[3])
{
    for (int y = 0; y < height; y += 2) {
        const std::uint8_t *first = source + std::ptrdiff_t(y) * sourceStride;
        const std::uint8_t *second = y + 1 < height ? first + sourceStride : first;
        lumaRow(first, planes[0] + std::ptrdiff_t(y) * strides[0], width);
        if (y + 1 < height)
            lumaRow(second, planes[0] + std::ptrdiff_t(y + 1) * strides[0], width);
        chromaRow(first, second, planes[1] + std::ptrdiff_t(y / 2) * strides[1],
                  planes[2] + std::ptrdiff_t(y / 2) * strides[2], width);
    }
}
