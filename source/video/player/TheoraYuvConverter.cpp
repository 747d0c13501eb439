#include "video/player/TheoraYuvConverter.h"

#include <cstddef>

namespace {

inline uint32_t Clamp255(int v)
{
    return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

} // namespace

void ConvertYCbCrToXRGB(const th_ycbcr_buffer ycbcr, int xdec, int ydec, int picX, int picY, int width,
                        int height, uint32_t* dst, int dstStride)
{
    const th_img_plane& yp = ycbcr[0];
    const th_img_plane& cbp = ycbcr[1];
    const th_img_plane& crp = ycbcr[2];
    // Stay inside the planes even if the picture region claims more.
    if (picX < 0 || picY < 0 || width <= 0 || height <= 0 || picX + width > yp.width ||
        picY + height > yp.height || ((picX + width - 1) >> xdec) >= cbp.width ||
        ((picY + height - 1) >> ydec) >= cbp.height || cbp.width != crp.width || cbp.height != crp.height)
        return;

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
            const uint32_t r = Clamp255((c + 409 * e) >> 8);
            const uint32_t g = Clamp255((c - 100 * d - 208 * e) >> 8);
            const uint32_t b = Clamp255((c + 516 * d) >> 8);
            out[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
}
