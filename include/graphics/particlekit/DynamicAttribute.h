#pragma once
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Numbers of the technique systems that may change per particle or over time: a fixed value,
// a value drawn from a range, or a curve through control points.
namespace ParticleKit {

class DynamicAttribute {
public:
    enum DynamicAttributeType { DAT_FIXED, DAT_RANDOM, DAT_CURVED };

    virtual ~DynamicAttribute() = default;
    virtual DynamicAttributeType getType() const = 0;
    // x is the time the caller measures the attribute against (a particle's age, a system's time).
    virtual float getValue(float x) const = 0;
};

class DynamicAttributeFixed : public DynamicAttribute {
public:
    explicit DynamicAttributeFixed(float value = 0.0f) : mValue(value) {}
    DynamicAttributeType getType() const override { return DAT_FIXED; }
    float getValue(float) const override { return mValue; }
    void setValue(float value) { mValue = value; }

private:
    float mValue;
};

class DynamicAttributeRandom : public DynamicAttribute {
public:
    // Uniform in [0, 1]; the kit's own generator unless a test gives one.
    typedef std::function<float()> UnitRandom;

    DynamicAttributeRandom(float min = 0.0f, float max = 0.0f);
    DynamicAttributeType getType() const override { return DAT_RANDOM; }
    float getValue(float) const override;
    void setMin(float min) { mMin = min; }
    void setMax(float max) { mMax = max; }
    void setMinMax(float min, float max) { mMin = min; mMax = max; }
    float getMin() const { return mMin; }
    float getMax() const { return mMax; }

private:
    float mMin;
    float mMax;
};

class DynamicAttributeCurved : public DynamicAttribute {
public:
    enum InterpolationType { IT_LINEAR = 0 };

    explicit DynamicAttributeCurved(InterpolationType type = IT_LINEAR) : mType(type) {}
    DynamicAttributeType getType() const override { return DAT_CURVED; }
    // Points may come in any order; they are kept sorted by x.
    void addControlPoint(float x, float y);
    // Linear between the points, the end values outside them, 0 without points.
    float getValue(float x) const override;
    size_t getControlPointCount() const { return mPoints.size(); }
    InterpolationType getInterpolationType() const { return mType; }

private:
    InterpolationType mType;
    std::vector<std::pair<float, float>> mPoints;
};

namespace DynamicAttributeHelper {
// The attribute's value at x, or the fallback when there is no attribute.
float calculate(const DynamicAttribute* attribute, float x, float fallback = 0.0f);
}

// The kit's random numbers in [0, 1]; tests replace the generator to make emission repeatable.
float unitRandom();
void setUnitRandom(std::function<float()> generator);

} // namespace ParticleKit
