#pragma once

// Penner's expo easing: t elapsed time, b begin, c change, d duration.
class Expo {
public:
    static float easeIn(float t, float b, float c, float d);
    static float easeOut(float t, float b, float c, float d);
    static float easeInOut(float t, float b, float c, float d);
};
