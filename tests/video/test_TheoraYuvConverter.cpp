// The fast YUV converter against the plain per-pixel one it replaced, on every chroma
// layout the decoder produces, with odd crops, bottom-up planes and every input value.
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "ReferenceYuvConverter.h"
#include "video/player/TheoraYuvConverter.h"

namespace {

// Three planes of one image; bottom-up planes start at their last row with a negative
// stride, as libtheora hands them out.
struct st_Image {
    std::vector<unsigned char> bytes[3];
    th_ycbcr_buffer planes;

    st_Image(int width, int height, int xdec, int ydec, bool bottomUp, std::mt19937& random)
    {
        for (int p = 0; p < 3; ++p) {
            const int w = p == 0 ? width : (width + xdec) >> xdec;
            const int h = p == 0 ? height : (height + ydec) >> ydec;
            const int stride = w + 7 + p;  // rows padded, each plane differently
            bytes[p].resize(static_cast<size_t>(stride) * h);
            for (unsigned char& b : bytes[p])
                b = static_cast<unsigned char>(random());
            planes[p].width = w;
            planes[p].height = h;
            planes[p].stride = bottomUp ? -stride : stride;
            planes[p].data = bytes[p].data() + (bottomUp ? static_cast<size_t>(stride) * (h - 1) : 0);
        }
    }
};

struct st_Layout {
    const char* name;
    int xdec, ydec;
};
const st_Layout LAYOUTS[] = {{"4:2:0", 1, 1}, {"4:2:2", 1, 0}, {"4:4:4", 0, 0}};

} // namespace

TEST(YuvConverter, SamePixelsAsThePerPixelConverterOnEveryLayout)
{
    std::mt19937 random(1234);
    // Frame size, picture offset and size: even and odd offsets, widths below, at and
    // past the 16-pixel steps, a real movie size.
    struct { int frameW, frameH, picX, picY, width, height; } crops[] = {
        {64, 48, 0, 0, 64, 48},    {64, 48, 1, 1, 61, 45},  {48, 16, 3, 2, 17, 9},  {16, 4, 0, 0, 1, 1},
        {40, 8, 5, 1, 33, 5},      {40, 8, 6, 0, 15, 7},    {112, 64, 7, 3, 100, 60},
        {640, 368, 0, 4, 640, 360}};
    for (const st_Layout& layout : LAYOUTS) {
        for (const auto& c : crops) {
            for (bool bottomUp : {false, true}) {
                SCOPED_TRACE(std::string(layout.name) + " crop " + std::to_string(c.picX) + "," +
                             std::to_string(c.picY) + " " + std::to_string(c.width) + "x" +
                             std::to_string(c.height) + (bottomUp ? " bottom-up" : ""));
                st_Image image(c.frameW, c.frameH, layout.xdec, layout.ydec, bottomUp, random);
                const int stride = c.width + 3;
                std::vector<uint32_t> expected(static_cast<size_t>(stride) * c.height, 0x12345678u);
                std::vector<uint32_t> actual(expected);
                ReferenceYCbCrToXRGB(image.planes, layout.xdec, layout.ydec, c.picX, c.picY, c.width, c.height,
                                     expected.data(), stride);
                ConvertYCbCrToXRGB(image.planes, layout.xdec, layout.ydec, c.picX, c.picY, c.width, c.height,
                                   actual.data(), stride);
                // The padding between rows is left alone as well.
                for (size_t i = 0; i < expected.size(); ++i)
                    ASSERT_EQ(actual[i], expected[i]) << "pixel " << i % stride << "," << i / stride;
            }
        }
    }
}

TEST(YuvConverter, SamePixelsForEveryInputValue)
{
    // One 4:4:4 picture of every luma (columns) and blue difference (rows), once per red
    // difference: all 2^24 inputs, including those that clamp.
    const int side = 256;
    std::vector<unsigned char> yPlane(side * side), cbPlane(side * side), crPlane(side * side);
    for (int row = 0; row < side; ++row)
        for (int col = 0; col < side; ++col) {
            yPlane[row * side + col] = static_cast<unsigned char>(col);
            cbPlane[row * side + col] = static_cast<unsigned char>(row);
        }
    th_ycbcr_buffer planes;
    unsigned char* data[3] = {yPlane.data(), cbPlane.data(), crPlane.data()};
    for (int p = 0; p < 3; ++p) {
        planes[p].width = side;
        planes[p].height = side;
        planes[p].stride = side;
        planes[p].data = data[p];
    }
    std::vector<uint32_t> expected(side * side), actual(side * side);
    for (int cr = 0; cr < 256; ++cr) {
        std::fill(crPlane.begin(), crPlane.end(), static_cast<unsigned char>(cr));
        ReferenceYCbCrToXRGB(planes, 0, 0, 0, 0, side, side, expected.data(), side);
        ConvertYCbCrToXRGB(planes, 0, 0, 0, 0, side, side, actual.data(), side);
        for (int i = 0; i < side * side; ++i)
            ASSERT_EQ(actual[i], expected[i]) << "y " << i % side << " cb " << i / side << " cr " << cr;
    }
}

TEST(YuvConverter, PictureOutsideThePlanesIsLeftUnconverted)
{
    std::mt19937 random(7);
    st_Image image(32, 16, 1, 1, false, random);
    std::vector<uint32_t> out(64 * 32, 0u);
    struct { int picX, picY, width, height; } bad[] = {
        {-1, 0, 8, 8}, {0, -1, 8, 8}, {0, 0, 33, 8}, {0, 0, 8, 17}, {30, 0, 4, 4}, {0, 0, 0, 4}, {0, 0, 4, 0}};
    for (const auto& b : bad)
        ConvertYCbCrToXRGB(image.planes, 1, 1, b.picX, b.picY, b.width, b.height, out.data(), 64);
    for (uint32_t p : out)
        ASSERT_EQ(p, 0u);
}
