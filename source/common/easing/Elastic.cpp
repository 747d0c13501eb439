/*
 * Eases from b to b + c with a sine swing that grows or fades exponentially. The ends are returned
 * directly, because the exponential does not quite reach zero there.
 */
#include "common/easing/Elastic.h"
#include <cmath>

namespace {
const float kTwoPi = 6.2831853f;
}

float Elastic::easeIn(float t, float b, float c, float d)
{
    if (t == 0)
        return b;
    t /= d;
    if (t == 1)
        return b + c;
    const float p = d * 0.3f;
    const float a = c;
    // A quarter of the period puts the sine at -1 when t reaches its end, so the swing meets b +
    // c: there postFix is c, and -(c * -1) + b is the target.
    const float s = p / 4;
    t -= 1;
    const float postFix = a * std::pow(2.0f, 10 * t);
    return -(postFix * std::sin((t * d - s) * kTwoPi / p)) + b;
}

float Elastic::easeOut(float t, float b, float c, float d)
{
    if (t == 0)
        return b;
    t /= d;
    if (t == 1)
        return b + c;
    const float p = d * 0.3f;
    const float a = c;
    const float s = p / 4;
    return a * std::pow(2.0f, -10 * t) * std::sin((t * d - s) * kTwoPi / p) + c + b;
}

float Elastic::easeInOut(float t, float b, float c, float d)
{
    if (t == 0)
        return b;
    t /= d / 2;
    if (t == 2)
        return b + c;
    const float p = d * 0.45f;
    const float a = c;
    const float s = p / 4;
    if (t < 1) {
        t -= 1;
        const float postFix = a * std::pow(2.0f, 10 * t);
        return -0.5f * (postFix * std::sin((t * d - s) * kTwoPi / p)) + b;
    }
    t -= 1;
    const float postFix = a * std::pow(2.0f, -10 * t);
    return postFix * std::sin((t * d - s) * kTwoPi / p) * 0.5f + c + b;
}
