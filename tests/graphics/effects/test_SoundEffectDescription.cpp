// What a scene sound effect reads from its element, with the ranges put in order, and the
// random draws it makes from them; no sound system needed.
#include <functional>
#include <memory>
#include <string>
#include <tinyxml.h>
#include <gtest/gtest.h>
#include "EffectsTestSupport.h"
#include "support/CapturingLogger.h"
#include "graphics/effects/SoundEffectDescription.h"
#include "graphics/effects/cl_SoundEffect.h"

namespace {

// The member values are what a bare element yields, so a row in the table states just what its XML
// changes.
struct st_Expected {
    std::string soundId;
    float volume = 1.0f;
    bool duck = false;
    bool leaveFade = true;
    // Negative breaks are raised to 0 before the pair is ordered: -3 and -5 become 0 and 0. A
    // maximum below the minimum is raised to it, so 5 and 2 become 5 and 5.
    float breakMin = 0, breakMax = 0;
    // A sound plays at least once: 0 and -2 become 1 and 1. Ordering works as for breaks, so 4 and
    // 2 become 4 and 4.
    int repeatMin = 1, repeatMax = 1;
    std::string node;
    float distanceMin = 0, distanceMax = 0;
    float fadeOut = 0, fadeIn = 0;
    bool randomVolume = false;
    float volumeMin = 0, volumeMax = 1;
    bool randomDirection = false;
    // Whole degrees. A minimum above the maximum is not an error here but an arc across 0, so it
    // is turned back by full circles instead of being levelled like the other ranges.
    int directionMin = 0, directionMax = 360;
    // One for each attribute that is no usable number or had to be cut. The row with 'loud',
    // 'nan', 'inf' and '3x' gives four, the one with an empty volume and '1e999' gives two. Absent
    // attributes and swapped ranges give none.
    int warnings = 0;
};

// Starts from the defaults and lets the caller change a few members, so that each expectation can
// be written inside the table.
st_Expected With(std::function<void(st_Expected&)> change)
{
    st_Expected e;
    change(e);
    return e;
}

TEST(SoundEffectDescription, ReadsItsElementAndPutsRangesInOrder)
{
    struct Case {
        const char* xml;
        st_Expected expected;
    };
    const Case cases[] = {
        {"<effect id='e' type='sound'/>", st_Expected()},
        {"<effect id='e' type='sound' soundid='ambience_drip' volume='0.4' damponspeach='true' sceneleavefade='false'/>",
         With([](st_Expected& e) {
             e.soundId = "ambience_drip";
             e.volume = 0.4f;
             e.duck = true;
             e.leaveFade = false;
         })},
        // Booleans are the exact words.
        {"<effect id='e' damponspeach='True' sceneleavefade='no'/>", st_Expected()},
        {"<effect id='e'><break min='2' max='6'/><repeat min='1' max='3'/></effect>", With([](st_Expected& e) {
             // The minimum count of 1 equals the default, so just the maximum has to be stated.
             e.breakMin = 2;
             e.breakMax = 6;
             e.repeatMax = 3;
         })},
        {"<effect id='e'><break max='4'/></effect>", With([](st_Expected& e) { e.breakMax = 4; })},
        {"<effect id='e'><break min='-3' max='-5'/></effect>", st_Expected()},
        {"<effect id='e'><break min='5' max='2'/></effect>", With([](st_Expected& e) { e.breakMin = e.breakMax = 5; })},
        {"<effect id='e'><repeat min='0' max='-2'/></effect>", st_Expected()},
        {"<effect id='e'><repeat min='4' max='2'/></effect>", With([](st_Expected& e) { e.repeatMin = e.repeatMax = 4; })},
        {"<effect id='e'><repeat max='3'/></effect>", With([](st_Expected& e) { e.repeatMax = 3; })},
        {"<effect id='e'><position min='2' max='10'>tap</position></effect>", With([](st_Expected& e) {
             e.node = "tap";
             e.distanceMin = 2;
             e.distanceMax = 10;
         })},
        {"<effect id='e'><position min='7' max='3'>tap</position></effect>", With([](st_Expected& e) {
             e.node = "tap";
             e.distanceMin = e.distanceMax = 7;
         })},
        // The name counts only as the first child.
        {"<effect id='e'><position max='3'><x/>tap</position></effect>", With([](st_Expected& e) { e.distanceMax = 3; })},
        {"<effect id='e'><position/></effect>", st_Expected()},
        {"<effect id='e'><fading out='2' in='0.5'/></effect>", With([](st_Expected& e) {
             e.fadeOut = 2;
             e.fadeIn = 0.5f;
         })},
        {"<effect id='e'><randomvolume/></effect>", With([](st_Expected& e) { e.randomVolume = true; })},
        {"<effect id='e'><randomvolume min='0.8' max='0.2'/></effect>", With([](st_Expected& e) {
             // The maximum follows the minimum, as with the other plain ranges: 0.8 and 0.2 become
             // 0.8 and 0.8.
             e.randomVolume = true;
             e.volumeMin = e.volumeMax = 0.8f;
         })},
        {"<effect id='e'><randomposition/></effect>", With([](st_Expected& e) { e.randomDirection = true; })},
        {"<effect id='e'><randomposition min='300' max='60'/></effect>", With([](st_Expected& e) {
             e.randomDirection = true;
             // 300 lies above 60, so one circle is taken off: 300 - 360 = -60. The arc from -60 to
             // 60 covers the same 120 degrees through 0.
             e.directionMin = -60;
             e.directionMax = 60;
         })},
        {"<effect id='e'><randomposition min='60' max='59'/></effect>", With([](st_Expected& e) {
             e.randomDirection = true;
             // 60 is above 59 by one degree, and 60 - 360 = -300 leaves an arc of 359 degrees,
             // nearly the full circle.
             e.directionMin = -300;
             e.directionMax = 59;
         })},
        {"<effect id='e'><randomposition min='1000' max='-90'/></effect>", With([](st_Expected& e) {
             e.randomDirection = true;
             // Three circles give 1000 - 1080 = -80, still above -90, so a fourth is needed: -440.
             // The minimum moves and the maximum stays as written.
             e.directionMin = -440;
             e.directionMax = -90;
         })},
        {"<effect id='e'><randomposition min='30.9' max='90.5'/></effect>", With([](st_Expected& e) {
             e.randomDirection = true;
             // Fractions are cut off, not rounded: 30.9 becomes 30 and 90.5 becomes 90, without a
             // warning.
             e.directionMin = 30;
             e.directionMax = 90;
         })},
        // No numbers: the defaults, with a warning each.
        {"<effect id='e' volume='loud'><break min='nan' max='inf'/><repeat max='3x'/></effect>",
         With([](st_Expected& e) { e.warnings = 4; })},
        {"<effect id='e' volume=''><fading out='1e999'/></effect>", With([](st_Expected& e) { e.warnings = 2; })},
        {"<effect id='e' volume=' 0.5 '/>", With([](st_Expected& e) { e.volume = 0.5f; })},
        // Counts and angles nobody means are cut, so the maths on them stays exact.
        {"<effect id='e'><repeat min='1' max='1e12'/><randomposition min='-3e9' max='4e9'/></effect>",
         With([](st_Expected& e) {
             // A count of 1e12 is cut to a million, and the angles -3e9 and 4e9 to 36000 either
             // side of 0. Each cut warns once, which makes three. The cut angles are in order, so
             // no circle is taken off.
             e.repeatMax = 1000000;
             e.randomDirection = true;
             e.directionMin = -36000;
             e.directionMax = 36000;
             e.warnings = 3;
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        // A new logger for each row starts the warning count at zero, so rows cannot add to each
        // other.
        cl_CapturingLogger log;
        std::unique_ptr<TiXmlElement> element = ParseElement(c.xml);
        ASSERT_TRUE(element);
        const st_SoundEffectDescription d = ReadSoundEffectDescription(element.get());
        const st_Expected& e = c.expected;
        EXPECT_EQ(d.soundId, e.soundId);
        EXPECT_FLOAT_EQ(d.volume, e.volume);
        EXPECT_EQ(d.duckWithSpeech, e.duck);
        EXPECT_EQ(d.fadeOnSceneLeave, e.leaveFade);
        EXPECT_FLOAT_EQ(d.breakMin, e.breakMin);
        EXPECT_FLOAT_EQ(d.breakMax, e.breakMax);
        EXPECT_EQ(d.repeatMin, e.repeatMin);
        EXPECT_EQ(d.repeatMax, e.repeatMax);
        EXPECT_EQ(d.positionNode, e.node);
        EXPECT_FLOAT_EQ(d.distanceMin, e.distanceMin);
        EXPECT_FLOAT_EQ(d.distanceMax, e.distanceMax);
        EXPECT_FLOAT_EQ(d.fadeOutTime, e.fadeOut);
        EXPECT_FLOAT_EQ(d.fadeInTime, e.fadeIn);
        EXPECT_EQ(d.randomVolume, e.randomVolume);
        EXPECT_FLOAT_EQ(d.randomVolumeMin, e.volumeMin);
        EXPECT_FLOAT_EQ(d.randomVolumeMax, e.volumeMax);
        EXPECT_EQ(d.randomDirection, e.randomDirection);
        EXPECT_EQ(d.directionMin, e.directionMin);
        EXPECT_EQ(d.directionMax, e.directionMax);
        // Counting warnings as well as values catches a reader that falls back to a default
        // silently, or one that complains about valid input.
        EXPECT_EQ(log.CountType(LOGTYPE_WARNING), e.warnings) << log.All();
        EXPECT_EQ(log.CountType(LOGTYPE_ERROR), 0) << log.All();
    }
}

// Each count of min..max is drawn for its share of the unit range, a draw of 1 included.
TEST(SoundEffectDescription, PlaycountsAndBreaksAreDrawnFromTheirRanges)
{
    // The draw is the number the random source returns each time; count and pause are what the
    // effect must make of it.
    struct Case {
        const char* children;
        float draw;
        int count;
        float pause;
    };
    // Counts 2 to 4 are three values, so each gets a third: 0.33 * 3 = 0.99 falls to the first and
    // gives 2, while 0.34 * 3 = 1.02 gives 3. A draw of 1 would reach 2 + 3 = 5 and is held at 4.
    // The pause is a plain stretch of the range: 1 + 0.33 * 2 = 1.66.
    const Case cases[] = {
        {"<repeat min='2' max='4'/><break min='1' max='3'/>", 0.0f, 2, 1.0f},
        {"<repeat min='2' max='4'/><break min='1' max='3'/>", 0.33f, 2, 1.66f},
        {"<repeat min='2' max='4'/><break min='1' max='3'/>", 0.34f, 3, 1.68f},
        {"<repeat min='2' max='4'/><break min='1' max='3'/>", 0.67f, 4, 2.34f},
        {"<repeat min='2' max='4'/><break min='1' max='3'/>", 1.0f, 4, 3.0f},
        {"<repeat min='5' max='5'/>", 0.99f, 5, 0.0f},
        {"<repeat min='1' max='1000000'/>", 1.0f, 1000000, 0.0f},
        // Draws outside [0, 1] from a careless source stay within the ranges.
        {"<repeat min='2' max='4'/><break min='1' max='3'/>", 7.0f, 4, 3.0f},
        {"<repeat min='2' max='4'/><break min='1' max='3'/>", -1.0f, 2, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.children) + " " + std::to_string(c.draw));
        cl_CapturingLogger log;
        cl_SoundEffect effect("e", "sound");
        const float draw = c.draw;
        // The source has to be set before loading, because loading already draws the first count
        // and pause. The lambda keeps its own copy of the number, so both draws see the same
        // value.
        effect.SetRandomSource([draw] { return draw; });
        std::unique_ptr<TiXmlElement> element = ParseElement(std::string("<effect id='e'>") + c.children + "</effect>");
        // These elements name no position node, so the effect can be loaded without a scene.
        effect.LoadFromXml(element.get(), nullptr);
        // Plays left and break timer hold what loading drew. The two calls after them draw again
        // and, with the constant source, must come to the same values.
        EXPECT_EQ(effect.GetPlaysLeft(), c.count);
        EXPECT_NEAR(effect.GetBreakTimer(), c.pause, 1e-5f);
        EXPECT_EQ(effect.GetNewPlaycount(), c.count);
        EXPECT_NEAR(effect.GetNewBreakTime(), c.pause, 1e-5f);
    }
}

}  // namespace
