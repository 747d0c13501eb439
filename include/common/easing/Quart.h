#pragma once

// Penner's quart easing: t elapsed time, b begin, c change, d duration.
class Quart {
public:
    static float easeIn(float t, float b, float c, float d);
    static float easeOut(float t, float b, float c, float d);
    static float easeInOut(float t, float b, float c, float d);
};
