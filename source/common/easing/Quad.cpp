/*
 * Eases from b to b + c with parabolas; the halves of easeInOut meet at b + c / 2.
 */
#include "common/easing/Quad.h"

float Quad::easeIn(float t, float b, float c, float d)
{
    t /= d;
    return c * t * t + b;
}

float Quad::easeOut(float t, float b, float c, float d)
{
    t /= d;
    return -c * t * (t - 2) + b;
}

float Quad::easeInOut(float t, float b, float c, float d)
{
    t /= d / 2;
    if (t < 1)
        return c / 2 * t * t + b;
    t -= 1;
    return -c / 2 * (t * (t - 2) - 1) + b;
}
