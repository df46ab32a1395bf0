#pragma once

#include <cstdint>

// Turns 32-bit BGRX pixels (QImage::Format_RGB32 in memory on little-endian
// machines) into planar YUV 4:2:0 with the BT.601 studio-range matrix that
// libswscale uses by default. Luma is taken per pixel and each chroma
// sample is the mean of its 2 x 2 block; an odd last row or column repeats
// itself. planes and strides: Y, U, V.
void bgrxToYuv420p(const std::uint8_t *source, int sourceStride, int width, int height,
                   std::uint8_t *const planes[3], const int strides[3]);
