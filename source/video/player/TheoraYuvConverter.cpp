#include "video/player/TheoraYuvConverter.h"

#include <cstddef>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

inline uint32_t Clamp255(int v)
{
    return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// One pixel, the definition every faster path must match bit for bit.
inline uint32_t PixelOf(int y, int cb, int cr)
{
    const int c = 298 * (y - 16) + 128;
    const int d = cb - 128;
    const int e = cr - 128;
    const uint32_t r = Clamp255((c + 409 * e) >> 8);
    const uint32_t g = Clamp255((c - 100 * d - 208 * e) >> 8);
    const uint32_t b = Clamp255((c + 516 * d) >> 8);
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// One row whose chroma is already at full resolution.
void ConvertRow(const unsigned char* yRow, const unsigned char* cbRow, const unsigned char* crRow, int width,
                uint32_t* out)
{
    int x = 0;
#if defined(__SSE2__)
    // 16 pixels a step in 16-bit lanes. Each colour is a sum of two products, which
    // _mm_madd_epi16 forms exactly in 32 bits from interleaved (luma, chroma) pairs; the
    // saturating packs are the clamp to 0..255.
    const __m128i zero = _mm_setzero_si128();
    const __m128i y16 = _mm_set1_epi16(16);
    const __m128i c128 = _mm_set1_epi16(128);
    const __m128i round = _mm_set1_epi32(128);
    const __m128i kR = _mm_setr_epi16(298, 409, 298, 409, 298, 409, 298, 409);      // (y, e)
    const __m128i kGy = _mm_setr_epi16(298, -100, 298, -100, 298, -100, 298, -100); // (y, d)
    const __m128i kGe = _mm_setr_epi16(-208, 128, -208, 128, -208, 128, -208, 128); // (e, 1)
    const __m128i kB = _mm_setr_epi16(298, 516, 298, 516, 298, 516, 298, 516);      // (y, d)
    const __m128i one = _mm_set1_epi16(1);
    const __m128i alpha = _mm_set1_epi8(static_cast<char>(0xFF));
    for (; x + 16 <= width; x += 16) {
        const __m128i yv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(yRow + x));
        const __m128i cbv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cbRow + x));
        const __m128i crv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(crRow + x));
        __m128i r8[2], g8[2], b8[2];
        for (int half = 0; half < 2; ++half) {
            const __m128i yw = _mm_sub_epi16(half ? _mm_unpackhi_epi8(yv, zero) : _mm_unpacklo_epi8(yv, zero), y16);
            const __m128i dw = _mm_sub_epi16(half ? _mm_unpackhi_epi8(cbv, zero) : _mm_unpacklo_epi8(cbv, zero), c128);
            const __m128i ew = _mm_sub_epi16(half ? _mm_unpackhi_epi8(crv, zero) : _mm_unpacklo_epi8(crv, zero), c128);
            const __m128i ydLo = _mm_unpacklo_epi16(yw, dw), ydHi = _mm_unpackhi_epi16(yw, dw);
            const __m128i yeLo = _mm_unpacklo_epi16(yw, ew), yeHi = _mm_unpackhi_epi16(yw, ew);
            const __m128i e1Lo = _mm_unpacklo_epi16(ew, one), e1Hi = _mm_unpackhi_epi16(ew, one);
            const __m128i rLo = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(yeLo, kR), round), 8);
            const __m128i rHi = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(yeHi, kR), round), 8);
            const __m128i gLo = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(ydLo, kGy), _mm_madd_epi16(e1Lo, kGe)), 8);
            const __m128i gHi = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(ydHi, kGy), _mm_madd_epi16(e1Hi, kGe)), 8);
            const __m128i bLo = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(ydLo, kB), round), 8);
            const __m128i bHi = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(ydHi, kB), round), 8);
            r8[half] = _mm_packs_epi32(rLo, rHi);
            g8[half] = _mm_packs_epi32(gLo, gHi);
            b8[half] = _mm_packs_epi32(bLo, bHi);
        }
        const __m128i r = _mm_packus_epi16(r8[0], r8[1]);
        const __m128i g = _mm_packus_epi16(g8[0], g8[1]);
        const __m128i b = _mm_packus_epi16(b8[0], b8[1]);
        // Memory order of 0xFFRRGGBB on a little-endian machine: B, G, R, FF.
        const __m128i bgLo = _mm_unpacklo_epi8(b, g), bgHi = _mm_unpackhi_epi8(b, g);
        const __m128i raLo = _mm_unpacklo_epi8(r, alpha), raHi = _mm_unpackhi_epi8(r, alpha);
        __m128i* dst = reinterpret_cast<__m128i*>(out + x);
        _mm_storeu_si128(dst + 0, _mm_unpacklo_epi16(bgLo, raLo));
        _mm_storeu_si128(dst + 1, _mm_unpackhi_epi16(bgLo, raLo));
        _mm_storeu_si128(dst + 2, _mm_unpacklo_epi16(bgHi, raHi));
        _mm_storeu_si128(dst + 3, _mm_unpackhi_epi16(bgHi, raHi));
    }
#endif
    for (; x < width; ++x)
        out[x] = PixelOf(yRow[x], cbRow[x], crRow[x]);
}

// Chroma samples from column `first` on, each repeated twice (horizontal decimation).
void WidenChroma(const unsigned char* src, int first, int count, unsigned char* dst)
{
    int i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= count; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + first + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * i), _mm_unpacklo_epi8(v, v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * i + 16), _mm_unpackhi_epi8(v, v));
    }
#endif
    for (; i < count; ++i)
        dst[2 * i] = dst[2 * i + 1] = src[first + i];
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

    // With halved chroma columns, the row's chroma is widened once into these, starting at
    // the even column at or before picX; the odd case begins one sample in.
    const int firstChroma = picX >> xdec;
    const int chromaCount = ((picX + width - 1) >> xdec) - firstChroma + 1;
    const int skew = xdec ? (picX & 1) : 0;
    std::vector<unsigned char> wideCb, wideCr;
    if (xdec) {
        wideCb.resize(static_cast<size_t>(chromaCount) * 2);
        wideCr.resize(wideCb.size());
    }
    int widenedRow = -1;

    for (int y = 0; y < height; ++y) {
        const int row = picY + y;
        const int chromaRow = row >> ydec;
        const unsigned char* yRow = yp.data + static_cast<ptrdiff_t>(row) * yp.stride + picX;
        const unsigned char* cbRow = cbp.data + static_cast<ptrdiff_t>(chromaRow) * cbp.stride;
        const unsigned char* crRow = crp.data + static_cast<ptrdiff_t>(chromaRow) * crp.stride;
        if (xdec) {
            // Rows that share a chroma row (4:2:0) widen it only once.
            if (chromaRow != widenedRow) {
                WidenChroma(cbRow, firstChroma, chromaCount, wideCb.data());
                WidenChroma(crRow, firstChroma, chromaCount, wideCr.data());
                widenedRow = chromaRow;
            }
            cbRow = wideCb.data() + skew;
            crRow = wideCr.data() + skew;
        } else {
            cbRow += picX;
            crRow += picX;
        }
        ConvertRow(yRow, cbRow, crRow, width, dst + static_cast<ptrdiff_t>(y) * dstStride);
    }
}
