/*
 * Checks the easing curves both as plain functions of time, start, change and duration, and
 * through an object that picks a curve by name or pointer and stores the other values. The tests
 * pin the end points of each family first, then single points where the curves differ, then how
 * names are looked up.
 */
#include <gtest/gtest.h>
#include "common/Easing.h"

namespace {

// Linear and Expo are left out here and tested through function pointers further down.
const char* const kFamilies[] = {"Quad", "Cubic", "Quart", "Quint", "Circ", "Sine", "Back", "Elastic", "Bounce"};

TEST(Easing, NamedCurvesHitTheirEndPoints)
{
    // A falling curve: it starts at 3, ends at 3 - 5 = -2 and passes 0.5 halfway.
    const float b = 3.0f, c = -5.0f, d = 2.0f;
    for (const char* family : kFamilies) {
        for (const std::string kind : {"easeIn", "easeOut", "easeInOut"}) {
            const std::string name = kind + family;
            Easing easing(name, d, b, c);
            // An unknown name falls back to Linear::easeIn, which hits the same end points, so
            // without this check a missing name would go unnoticed.
            EXPECT_NE(easing.GetFunction(), &Linear::easeIn) << name;
            EXPECT_NEAR(easing(0.0f), b, 1e-4f) << name;
            EXPECT_NEAR(easing(d), b + c, 1e-4f) << name;
            if (kind == "easeInOut") {
                EXPECT_NEAR(easing(d / 2), b + c / 2, 1e-4f) << name;
            }
        }
    }
}

TEST(Easing, UnnamedFamiliesHitTheirEndPoints)
{
    const Easing::EasingFunction functions[] = {&Linear::easeNone, &Linear::easeOut, &Linear::easeInOut,
                                                &Expo::easeIn,     &Expo::easeOut,   &Expo::easeInOut};
    for (auto f : functions) {
        EXPECT_FLOAT_EQ(f(0, 1, 2, 4), 1.0f);
        EXPECT_FLOAT_EQ(f(4, 1, 2, 4), 3.0f);
    }
    EXPECT_NEAR(Expo::easeInOut(2, 1, 2, 4), 2.0f, 1e-5f);
}

TEST(Easing, ShapesOfSomeCurves)
{
    EXPECT_LT(Back::easeIn(0.1f, 0, 1, 1), 0.0f);   // dips below the start
    EXPECT_GT(Back::easeOut(0.9f, 0, 1, 1), 1.0f);  // overshoots the end
    EXPECT_FLOAT_EQ(Quad::easeIn(0.5f, 0, 1, 1), 0.25f);
    EXPECT_FLOAT_EQ(Quad::easeOut(0.5f, 0, 1, 1), 0.75f);
    EXPECT_FLOAT_EQ(Quad::easeInOut(0.25f, 0, 1, 1), 0.125f);
    // In the second half the curve is 1 - 4 * (1 - t)^3, here 1 - 4 * 0.015625.
    EXPECT_FLOAT_EQ(Cubic::easeInOut(0.75f, 0, 1, 1), 0.9375f);
    EXPECT_NEAR(Sine::easeInOut(0.25f, 0, 1, 1), 0.1464466f, 1e-5f);
    EXPECT_NEAR(Bounce::easeOut(1 / 2.75f, 0, 1, 1), 1.0f, 1e-5f);   // first bounce touches the end
    EXPECT_FLOAT_EQ(Linear::easeIn(3, 0, 1, 2), 1.5f);               // no clamping outside 0..d
}

TEST(Easing, NamesSelectFunctions)
{
    Easing linear("linear", 2.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(linear(1.0f), 0.5f);
    // Names are case-sensitive, so this one selects the linear fallback.
    Easing misspelt("easeinquad", 1.0f, 0.0f, 1.0f);
    EXPECT_EQ(misspelt.GetFunction(), &Linear::easeIn);
    misspelt.SetEasingType("easeInQuad");
    EXPECT_EQ(misspelt.GetFunction(), &Quad::easeIn);
    EXPECT_FLOAT_EQ(misspelt(0.5f), 0.25f);
    // This form takes start, change and duration in place of the stored values: 1 + 2 * 0.25. The
    // constructor wants duration first.
    EXPECT_FLOAT_EQ(misspelt(0.5f, 1.0f, 2.0f, 1.0f), 1.5f);
    Easing byFunction(&Bounce::easeOut, 1.0f, 0.0f, 1.0f);
    EXPECT_EQ(byFunction.GetFunction(), &Bounce::easeOut);
}

}  // namespace
