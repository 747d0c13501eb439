/*
 * Computes attribute values that are drawn at random or read off a curve, so a caller can ask for
 * the value at x without knowing the kind. Random values draw on unitRandom, whose source
 * setUnitRandom can replace, while curves keep their points sorted by x and interpolate between
 * neighbours.
 */
#include "graphics/particlekit/DynamicAttribute.h"

#include <algorithm>
#include <random>

namespace ParticleKit {

namespace {
std::function<float()>& Generator()
{
    static std::function<float()> generator;
    return generator;
}
} // namespace

float unitRandom()
{
    if (Generator())
        return Generator()();
    // Used while no generator is set; the fixed seed makes each run draw the same sequence.
    static std::minstd_rand engine(20261217u);
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(engine);
}

void setUnitRandom(std::function<float()> generator)
{
    Generator() = std::move(generator);
}

DynamicAttributeRandom::DynamicAttributeRandom(float min, float max) : mMin(min), mMax(max) {}

float DynamicAttributeRandom::getValue(float) const
{
    return mMin + (mMax - mMin) * unitRandom();
}

void DynamicAttributeCurved::addControlPoint(float x, float y)
{
    // upper_bound places a new point after those with an equal x, so the lookup can rely on sorted
    // points.
    auto at = std::upper_bound(mPoints.begin(), mPoints.end(), x,
                               [](float value, const std::pair<float, float>& p) { return value < p.first; });
    mPoints.insert(at, {x, y});
}

float DynamicAttributeCurved::getValue(float x) const
{
    if (mPoints.empty())
        return 0.0f;
    if (x <= mPoints.front().first)
        return mPoints.front().second;
    if (x >= mPoints.back().first)
        return mPoints.back().second;
    for (size_t i = 1; i < mPoints.size(); ++i) {
        const auto& a = mPoints[i - 1];
        const auto& b = mPoints[i];
        if (x <= b.first) {
            const float span = b.first - a.first;
            // With points (0, 2) and (4, 10), x = 1 gives t = 0.25 and the value 4.
            const float t = span > 0.0f ? (x - a.first) / span : 1.0f;
            return a.second + (b.second - a.second) * t;
        }
    }
    return mPoints.back().second;
}

float DynamicAttributeHelper::calculate(const DynamicAttribute* attribute, float x, float fallback)
{
    return attribute ? attribute->getValue(x) : fallback;
}

} // namespace ParticleKit
