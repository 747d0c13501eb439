/*
 * Eases from b to b + c with a cubic curve; easeInOut joins two half-size curves at b + c / 2.
 */
#include "common/easing/Cubic.h"

float Cubic::easeIn(float t, float b, float c, float d)
{
    t /= d;
    return c * t * t * t + b;
}

float Cubic::easeOut(float t, float b, float c, float d)
{
    t = t / d - 1;
    return c * (t * t * t + 1) + b;
}

float Cubic::easeInOut(float t, float b, float c, float d)
{
    t /= d / 2;
    if (t < 1)
        return c / 2 * t * t * t + b;
    t -= 2;
    return c / 2 * (t * t * t + 2) + b;
}
