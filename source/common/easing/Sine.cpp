/*
 * Eases from b to b + c along parts of a sine wave: a quarter wave, or half a wave for easeInOut.
 */
#include "common/easing/Sine.h"
#include <cmath>

namespace {
const float kHalfPi = 1.570796325f;
const float kPi = 3.14159265f;
}

float Sine::easeIn(float t, float b, float c, float d)
{
    return -c * std::cos(t / d * kHalfPi) + c + b;
}

float Sine::easeOut(float t, float b, float c, float d)
{
    return c * std::sin(t / d * kHalfPi) + b;
}

float Sine::easeInOut(float t, float b, float c, float d)
{
    return -c / 2 * (std::cos(kPi * t / d) - 1) + b;
}
