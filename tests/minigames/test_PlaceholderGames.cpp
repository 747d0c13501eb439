/*
 * Checks the simple games directly, without a manager: the test itself calls Start, the key and
 * mouse handlers, Update and Abort. An Update that returns false asks to be ended, and the test
 * follows it with the Abort. The XML is parsed from short strings, and the events a game sends are
 * read back from the caller passed to Start.
 */
#include <gtest/gtest.h>
#include "MinigameTestSupport.h"
#include "minigames/cl_MGAnim.h"
#include "minigames/cl_MGDummy.h"
#include "minigames/cl_MGEasy.h"
#include "support/HeadlessOgre.h"

namespace {

// Builds a new element on each call. The caller owns it, and a temporary lives until the end of
// the statement, which is long enough for FromXml.
std::unique_ptr<TiXmlElement> WinLose()
{
    return ParseElement(R"(<minigame name="riddle" type="dummy">
  <name>Riddle of the door</name>
  <events><e>win</e><e>lose</e></events>
</minigame>)");
}

TEST(DummyMinigame, DigitKeysSendTheListedEvents)
{
    cl_CapturingLogger log;
    st_EventCaller caller{log};
    cl_MGDummy dummy;
    dummy.FromXml(WinLose().get());
    dummy.FromXml(WinLose().get());  // read again: still two events
    ASSERT_EQ(dummy.GetEvents().size(), 2u);
    EXPECT_EQ(dummy.GetHeaderCaption(), "Minigame - Riddle of the door\n WORK IN PROGRESS");
    EXPECT_EQ(dummy.GetBodyCaption(),
              "Press one of the following keys:\n(1) - win\n(2) - lose\nPress TAB to hide this text");

    dummy.Start("riddle", &caller.logic);
    // Key codes lie two above the event index: code 3 is index 1, "lose", and code 2 is index 0,
    // "win". The expected list is therefore in the order of the presses, not of the data.
    dummy.KeyPressed(3);     // the digit key 2
    dummy.KeyPressed(4);     // the digit key 3: no event
    dummy.KeyPressed(1);     // Escape does nothing
    dummy.KeyPressed(2);
    EXPECT_EQ(caller.Events(), (std::vector<std::string>{"lose", "win"}));
    EXPECT_FALSE(dummy.IsTextHidden());
    dummy.KeyPressed(cl_MGDummy::kKeyTab);
    EXPECT_TRUE(dummy.IsTextHidden());
    dummy.KeyPressed(cl_MGDummy::kKeyTab);
    EXPECT_FALSE(dummy.IsTextHidden());
    EXPECT_TRUE(dummy.Update(100.0f));  // only the story ends it
    dummy.Abort();
}

TEST(DummyMinigame, TheFirstTenEventsGetTheDigitKeysAndLaterOnesNone)
{
    cl_CapturingLogger log;
    struct st_Case {
        int index;
        int key;
        std::string label;
        int warnings;
    };
    // The codes run from 2 for index 0 to 11 for index 9, whose label is "0". Index 10 has no key:
    // its code is 0 and its label is a string holding one zero character, which is not the same as
    // an empty string.
    const st_Case cases[] = {
        {0, 2, "1", 0}, {8, 10, "9", 0}, {9, 11, "0", 0}, {10, 0, std::string(1, '\0'), 1},
    };
    for (const st_Case& c : cases) {
        SCOPED_TRACE(c.index);
        // The cache is cleared for each case so that the warnings counted are those of this index
        // alone.
        log.ClearLogCache();
        EXPECT_EQ(cl_MGDummy::GetKeycodeForIndex(c.index), c.key);
        EXPECT_EQ(cl_MGDummy::GetStringForIndex(c.index), c.label);
        // The count is doubled because the key and the label function each warn once for an index
        // beyond the tenth.
        EXPECT_EQ(log.Count(LOGTYPE_WARNING, "Max events for dummy-minigame reachd!"), 2 * c.warnings);
    }

    std::string events;
    for (int i = 0; i < 11; ++i)
        events += "<e>ev" + std::to_string(i) + "</e>";
    cl_MGDummy dummy;
    dummy.FromXml(ParseElement("<minigame><events>" + events + "</events></minigame>").get());
    ASSERT_EQ(dummy.GetEvents().size(), 11u);
    EXPECT_EQ(dummy.GetEvents()[10].keyCode, 0);
    // Without an events child the list stays; the title is replaced only when given.
    dummy.FromXml(ParseElement(R"(<minigame backdrop="b"/>)").get());
    EXPECT_EQ(dummy.GetEvents().size(), 11u);

    st_EventCaller caller{log};
    dummy.Start("many", &caller.logic);
    // The code stored for that event is also 0, so a plain comparison of codes would send "ev10"
    // here.
    dummy.KeyPressed(0);  // the eleventh event has no key
    dummy.KeyPressed(11);
    EXPECT_EQ(caller.Events(), (std::vector<std::string>{"ev9"}));
    dummy.Abort();
}

TEST(EasyMinigame, EscapeEndsItAtTheNextUpdateAndTheMouseDoesNothing)
{
    // The easy game needs the OGRE root to exist before it starts.
    cl_HeadlessOgre::Shared();
    cl_CapturingLogger log;
    st_EventCaller caller{log};
    cl_MGEasy easy;
    easy.Start("easy", &caller.logic);
    easy.MouseDown(0.5f, 0.5f, 0);
    easy.MouseUp(0.5f, 0.5f, 0);
    easy.KeyPressed(2);
    EXPECT_TRUE(easy.Update(0.1f));
    easy.KeyPressed(cl_MGEasy::kKeyEscape);
    // Escape does not end the game by itself; it makes the next update return false, and the abort
    // is left to whoever runs the game.
    EXPECT_FALSE(easy.Update(0.1f));
    easy.Abort();
    // A new start runs until Escape again.
    easy.Start("easy", nullptr);
    // Start has to forget the Escape of the run before, or this first update would already return
    // false.
    EXPECT_TRUE(easy.Update(0.1f));
    easy.Abort();
    EXPECT_TRUE(caller.Events().empty());
}

TEST(AnimMinigame, WithoutItsEntitiesItIsDoneAtOnceAndEscapeCancels)
{
    cl_CapturingLogger log;
    st_EventCaller caller{log};
    cl_MGAnim anim;
    anim.FromXml(ParseElement(R"(<minigame name="a" type="anim">
  <item anim="Open">chest</item>
  <item>lid</item>
  <item anim="Close"/>
  <item anim="Wave">flag</item>
</minigame>)").get());
    // "lid" has no animation and the "Close" item names no entity, so both are dropped and "flag"
    // moves up to index 1. The rows in the warnings are lines of the XML text: the minigame tag is
    // row 1, so these items are rows 3 and 4.
    ASSERT_EQ(anim.GetItems().size(), 2u);
    EXPECT_EQ(anim.GetItems()[1].entity, "flag");
    EXPECT_EQ(log.Count(LOGTYPE_WARNING, "(row 3)"), 1);
    EXPECT_EQ(log.Count(LOGTYPE_WARNING, "(row 4)"), 1);

    anim.Start("a", &caller.logic);
    anim.KeyPressed(cl_MGAnim::kKeyEscape);
    EXPECT_FALSE(anim.Update(0.1f));
    // Escape does not hold back "done": with no entities to wait for, the update still sends it
    // after "cancel".
    EXPECT_EQ(caller.Events(), (std::vector<std::string>{"cancel", "done"}));
    anim.Abort();
}

}  // namespace
