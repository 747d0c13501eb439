/*
 * All four modes are the same straight line, from b at t = 0 to b + c at t = d.
 */
#include "common/easing/Linear.h"

float Linear::easeNone(float t, float b, float c, float d) { return c * t / d + b; }
float Linear::easeIn(float t, float b, float c, float d) { return c * t / d + b; }
float Linear::easeOut(float t, float b, float c, float d) { return c * t / d + b; }
float Linear::easeInOut(float t, float b, float c, float d) { return c * t / d + b; }
