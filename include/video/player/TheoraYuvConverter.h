#pragma once
#include <cstdint>
#include <theora/codec.h>

// Converts the picture region of a decoded Y'CbCr image (video-range BT.601, as
// Theora defines it) into rows of 0xFFRRGGBB pixels. xdec/ydec are the chroma
// decimation shifts: 4:2:0 is (1, 1), 4:2:2 (1, 0), 4:4:4 (0, 0).
void ConvertYCbCrToXRGB(const th_ycbcr_buffer ycbcr, int xdec, int ydec, int picX, int picY, int width,
                        int height, uint32_t* dst, int dstStride);
