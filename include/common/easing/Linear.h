#pragma once

// Penner's linear easing: t elapsed time, b begin, c change, d duration.
class Linear {
public:
    static float easeNone(float t, float b, float c, float d);
    static float easeIn(float t, float b, float c, float d);
    static float easeOut(float t, float b, float c, float d);
    static float easeInOut(float t, float b, float c, float d);
};
