/*
 * Eases from b to b + c as t runs from 0 to d, swinging past the start value, the end value or
 * both on the way; d must not be zero.
 */
#include "common/easing/Back.h"

namespace {
const float kOvershoot = 1.70158f;
const float kOvershootInOut = 2.5949094f;  // 1.70158 * 1.525
}

float Back::easeIn(float t, float b, float c, float d)
{
    const float s = kOvershoot;
    t /= d;
    return c * t * t * ((s + 1) * t - s) + b;
}

float Back::easeOut(float t, float b, float c, float d)
{
    const float s = kOvershoot;
    t = t / d - 1;
    return c * (t * t * ((s + 1) * t + s) + 1) + b;
}

float Back::easeInOut(float t, float b, float c, float d)
{
    const float s = kOvershootInOut;
    t /= d / 2;
    if (t < 1)
        return c / 2 * (t * t * ((s + 1) * t - s)) + b;
    t -= 2;
    return c / 2 * (t * t * ((s + 1) * t + s) + 2) + b;
}
