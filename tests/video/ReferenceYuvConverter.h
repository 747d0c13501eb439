#pragma once
// The YUV converter as it was first written, one pixel at a time straight from the
// formula: the measure of the fast one in the tests and the benchmarks.
#include <cstddef>
#include <cstdint>
#include <theora/codec.h>

inline void ReferenceYCbCrToXRGB(const th_ycbcr_buffer ycbcr, int xdec, int ydec, int picX, int picY, int width,
                                 int height, uint32_t* dst, int dstStride)
{
    auto clamp255 = [](int v) { return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
    const th_img_plane& yp = ycbcr[0];
    const th_img_plane& cbp = ycbcr[1];
    const th_img_plane& crp = ycbcr[2];
    for (int y = 0; y < height; ++y) {
        const int row = picY + y;
        const unsigned char* yRow = yp.data + static_cast<ptrdiff_t>(row) * yp.stride;
        const unsigned char* cbRow = cbp.data + static_cast<ptrdiff_t>(row >> ydec) * cbp.stride;
        const unsigned char* crRow = crp.data + static_cast<ptrdiff_t>(row >> ydec) * crp.stride;
        uint32_t* out = dst + static_cast<ptrdiff_t>(y) * dstStride;
        for (int x = 0; x < width; ++x) {
            const int col = picX + x;
            const int c = 298 * (yRow[col] - 16) + 128;
            const int d = cbRow[col >> xdec] - 128;
            const int e = crRow[col >> xdec] - 128;
            const uint32_t r = clamp255((c + 409 * e) >> 8);
            const uint32_t g = clamp255((c - 100 * d - 208 * e) >> 8);
            const uint32_t b = clamp255((c + 516 * d) >> 8);
            out[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
}
