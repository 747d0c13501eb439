/*
 * Eases from b to b + c along circular arcs; in easeIn t must not pass d, or the root's argument
 * turns negative.
 */
#include "common/easing/Circ.h"
#include <cmath>

float Circ::easeIn(float t, float b, float c, float d)
{
    t /= d;
    return -c * (std::sqrt(1 - t * t) - 1) + b;
}

float Circ::easeOut(float t, float b, float c, float d)
{
    t = t / d - 1;
    return c * std::sqrt(1 - t * t) + b;
}

float Circ::easeInOut(float t, float b, float c, float d)
{
    t /= d / 2;
    if (t < 1)
        return -c / 2 * (std::sqrt(1 - t * t) - 1) + b;
    t -= 2;
    return c / 2 * (std::sqrt(1 - t * t) + 1) + b;
}
