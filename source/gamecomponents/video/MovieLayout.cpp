/*
 * Computes the power-of-two texture that holds a movie frame, the share of it the frame fills, and
 * the half extents that fit a movie into a viewport undistorted.
 */
#include "gamecomponents/video/MovieLayout.h"
#include <cmath>

int NextPowerOfTwo(int value)
{
    if (value <= 1)
        return 1;
    // Past 2^30 no int power of two is left; such a size is no movie anyway.
    if (value > (1 << 30))
        return 1 << 30;
    int power = 1;
    while (power < value)
        power <<= 1;
    return power;
}

st_MovieTextureSize MovieTextureSize(int width, int height)
{
    return {NextPowerOfTwo(width), NextPowerOfTwo(height)};
}

st_MovieScale MovieTextureTransform(int width, int height)
{
    // A 640x480 movie gets a 1024x512 texture, so the scale is 0.625 by 0.9375.
    const st_MovieTextureSize size = MovieTextureSize(width, height);
    if (width <= 0 || height <= 0)
        return {1.0f, 1.0f};
    return {float(width) / float(size.width), float(height) / float(size.height)};
}

st_MovieScale MovieHalfExtents(float movieWidth, float movieHeight, float viewportWidth, float viewportHeight)
{
    const bool usable = std::isfinite(movieWidth) && std::isfinite(movieHeight) && std::isfinite(viewportWidth) &&
                        std::isfinite(viewportHeight) && movieWidth > 0.0f && movieHeight > 0.0f &&
                        viewportWidth > 0.0f && viewportHeight > 0.0f;
    if (!usable)
        return {1.0f, 1.0f};
    // A 4:3 movie in a 16:9 viewport gives 0.75, so the width shrinks to 0.75 and the height stays
    // 1; above 1 the height shrinks instead.
    const float aspect = (movieWidth / movieHeight) / (viewportWidth / viewportHeight);
    return {aspect < 1.0f ? aspect : 1.0f, aspect > 1.0f ? 1.0f / aspect : 1.0f};
}
