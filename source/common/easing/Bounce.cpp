/*
 * Eases from b to b + c in parabolic bounces as t runs from 0 to d; easeOut holds the curve, and
 * the other two are built from it.
 */
#include "common/easing/Bounce.h"

float Bounce::easeIn(float t, float b, float c, float d)
{
    // Runs easeOut backwards in both time and value.
    return c - easeOut(d - t, 0, c, d) + b;
}

float Bounce::easeOut(float t, float b, float c, float d)
{
    t /= d;
    if (t < (1 / 2.75f))
        return c * (7.5625f * t * t) + b;
    if (t < (2 / 2.75f)) {
        t -= (1.5f / 2.75f);
        return c * (7.5625f * t * t + 0.75f) + b;
    }
    if (t < (2.5f / 2.75f)) {
        t -= (2.25f / 2.75f);
        return c * (7.5625f * t * t + 0.9375f) + b;
    }
    t -= (2.625f / 2.75f);
    return c * (7.5625f * t * t + 0.984375f) + b;
}

float Bounce::easeInOut(float t, float b, float c, float d)
{
    if (t < d / 2)
        return easeIn(t * 2, 0, c, d) * 0.5f + b;
    return easeOut(t * 2 - d, 0, c, d) * 0.5f + c * 0.5f + b;
}
