#pragma once
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <gtest/gtest.h>
#include <OgreDataStream.h>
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

// Compares a screenshot with its reference picture (PNG) within a mean-difference tolerance;
// with RUVO_WRITE_REFERENCE set, writes the screenshot as the new reference instead.
inline ::testing::AssertionResult MatchesReferencePicture(Ogre::Image& shot, const std::string& path,
                                                          double tolerance)
{
    if (std::getenv("RUVO_WRITE_REFERENCE")) {
        shot.save(path);
        return ::testing::AssertionSuccess() << "reference written";
    }
    std::ifstream file(path, std::ios::binary);
    if (!file.good())
        return ::testing::AssertionFailure() << "no reference picture " << path;
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(&bytes[0], bytes.size(), false));
    Ogre::Image reference;
    reference.load(stream, "png");
    if (reference.getWidth() != shot.getWidth() || reference.getHeight() != shot.getHeight())
        return ::testing::AssertionFailure() << "reference is " << reference.getWidth() << "x"
                                             << reference.getHeight() << ", shot is " << shot.getWidth() << "x"
                                             << shot.getHeight();
    const double difference = MeanImageDifference(shot, reference);
    if (difference >= tolerance)
        return ::testing::AssertionFailure() << "mean difference " << difference << " is not below " << tolerance;
    return ::testing::AssertionSuccess();
}
