#pragma once
#include <cmath>
#include <cstdint>
#include <OgreImage.h>

// Mean absolute difference of the colour channels of two equally sized pictures, in 0..255
// steps: what screenshot tests compare with their reference pictures.
inline double MeanImageDifference(const Ogre::Image& a, const Ogre::Image& b)
{
    double sum = 0.0;
    const uint32_t w = a.getWidth(), h = a.getHeight();
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const Ogre::ColourValue ca = a.getColourAt(x, y, 0), cb = b.getColourAt(x, y, 0);
            for (int k = 0; k < 3; ++k)
                sum += std::fabs(ca[k] - cb[k]) * 255.0;
        }
    return sum / (double(w) * h * 3);
}
