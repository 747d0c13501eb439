/*
 * Pairs a plain function pointer with its begin, change and duration, so a caller picks a curve
 * once and afterwards supplies only the time.
 */
#pragma once
#include <string>
#include "common/easing/Linear.h"
#include "common/easing/Quad.h"
#include "common/easing/Cubic.h"
#include "common/easing/Quart.h"
#include "common/easing/Quint.h"
#include "common/easing/Sine.h"
#include "common/easing/Expo.h"
#include "common/easing/Circ.h"
#include "common/easing/Back.h"
#include "common/easing/Elastic.h"
#include "common/easing/Bounce.h"

// An easing curve chosen by name ("easeInQuad", "easeOutBounce", ...; anything else is linear),
// evaluated over a stored duration, begin and change.
class Easing {
public:
    typedef float (*EasingFunction)(float t, float b, float c, float d);

    // Duration comes first here but last in the curve's own parameters; all are floats, so a
    // swapped order still compiles.
    Easing(EasingFunction function, float duration, float begin, float change);
    Easing(const std::string& name, float duration, float begin, float change);

    void SetEasingType(const std::string& name);
    EasingFunction GetFunction() const { return m_Function; }

    // t goes through unclamped, in the duration's unit: with duration 2, begin 10 and change 5,
    // time 1 calls the curve as (1, 10, 5, 2).
    float operator()(float t) const { return m_Function(t, m_Begin, m_Change, m_Duration); }
    float operator()(float t, float b, float c, float d) const { return m_Function(t, b, c, d); }

private:
    // Called without a null check, so it must point to a curve before either call operator runs.
    EasingFunction m_Function;
    float m_Begin;
    float m_Change;
    float m_Duration;
};
