/*
 * Eases from b to b + c exponentially. The ends are tested separately because the power does not
 * reach zero: easeIn would start at b + c / 1024.
 */
#include "common/easing/Expo.h"
#include <cmath>

float Expo::easeIn(float t, float b, float c, float d)
{
    return (t == 0) ? b : c * std::pow(2.0f, 10 * (t / d - 1)) + b;
}

float Expo::easeOut(float t, float b, float c, float d)
{
    return (t == d) ? b + c : c * (-std::pow(2.0f, -10 * t / d) + 1) + b;
}

float Expo::easeInOut(float t, float b, float c, float d)
{
    if (t == 0)
        return b;
    if (t == d)
        return b + c;
    t /= d / 2;
    if (t < 1)
        return c / 2 * std::pow(2.0f, 10 * (t - 1)) + b;
    t -= 1;
    return c / 2 * (-std::pow(2.0f, -10 * t) + 2) + b;
}
