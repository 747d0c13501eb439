// The placement maths of the movie player: texture sizes, the texture transform that hides the
// unfilled part and the letterbox / pillarbox extents.
#include <cmath>
#include <limits>
#include <gtest/gtest.h>
#include "gamecomponents/video/MovieLayout.h"

// Runs the movie player's placement functions over tables of inputs and expected results, with no
// window or decoder. MovieTextureSize rounds each side up to a power of two, MovieTextureTransform
// gives the share of that texture the picture fills, and MovieHalfExtents shortens one side of the
// quad so that the picture keeps its aspect. Input that gives no usable picture or viewport yields
// 1, not zero or a failure.
TEST(MovieLayout, NextPowerOfTwo)
{
    // Exact powers stay as they are, and anything above 2^30 is held there, because 2^31 does not
    // fit a signed 32-bit int.
    const struct {
        int in, out;
    } cases[] = {{-5, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 4}, {255, 256}, {256, 256}, {257, 512},
                 {360, 512}, {640, 1024}, {1 << 30, 1 << 30}, {(1 << 30) + 1, 1 << 30}};
    for (const auto& c : cases)
        EXPECT_EQ(NextPowerOfTwo(c.in), c.out) << c.in;
}

TEST(MovieLayout, TextureSizeAndTransform)
{
    const struct {
        int w, h, tw, th;
        float sx, sy;
    } cases[] = {
        {640, 360, 1024, 512, 0.625f, 0.703125f},
        {512, 256, 512, 256, 1.0f, 1.0f},
        {320, 180, 512, 256, 0.625f, 0.703125f},
        {1, 1, 1, 1, 1.0f, 1.0f},
        {0, 0, 1, 1, 1.0f, 1.0f},  // no picture: nothing to hide
    };
    for (const auto& c : cases) {
        const st_MovieTextureSize size = MovieTextureSize(c.w, c.h);
        EXPECT_EQ(size.width, c.tw) << c.w << "x" << c.h;
        EXPECT_EQ(size.height, c.th) << c.w << "x" << c.h;
        // The scale is picture size over texture size: 640 / 1024 = 0.625 and 360 / 512 =
        // 0.703125.
        const st_MovieScale scale = MovieTextureTransform(c.w, c.h);
        EXPECT_FLOAT_EQ(scale.x, c.sx) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(scale.y, c.sy) << c.w << "x" << c.h;
    }
}

TEST(MovieLayout, HalfExtentsKeepTheMoviesAspect)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The shortened side is the ratio of the two aspects: 4:3 over 16:9 is 1.333 / 1.778 = 0.75.
    const struct {
        const char* what;
        float mw, mh, vw, vh, x, y;
    } cases[] = {
        {"16:9 in 4:3: bars above and below", 1600, 900, 800, 600, 1.0f, 0.75f},
        {"4:3 in 16:9: bars at the sides", 800, 600, 1600, 900, 0.75f, 1.0f},
        {"same aspect: full window", 640, 360, 1280, 720, 1.0f, 1.0f},
        {"viewport not known yet", 640, 360, 0, 0, 1.0f, 1.0f},
        {"no picture", 0, 360, 800, 600, 1.0f, 1.0f},
        {"not a number", nan, 360, 800, 600, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        const st_MovieScale half = MovieHalfExtents(c.mw, c.mh, c.vw, c.vh);
        EXPECT_FLOAT_EQ(half.x, c.x) << c.what;
        EXPECT_FLOAT_EQ(half.y, c.y) << c.what;
    }
}
