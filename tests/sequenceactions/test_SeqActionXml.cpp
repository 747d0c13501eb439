// The walk, place, animation, emotion, focus and turn actions read from their XML and written
// back: defaults, the values that replace them, and what is left out when writing.
#include <tinyxml.h>
#include "sequenceactions/SeqActionTestSupport.h"

namespace {

// Indent and line break are both emptied so that the printer yields one unbroken line, which can
// be compared with a raw string literal. The text is copied into the returned string before the
// local printer is destroyed.
std::string Print(const TiXmlElement& element)
{
    TiXmlPrinter printer;
    printer.SetIndent("");
    printer.SetLineBreak("");
    element.Accept(&printer);
    return printer.Str();
}

}  // namespace

// Each row is read as a sequence of one action, written into a fresh element and compared
// character by character, so the order of the attributes counts as well as their values. A new
// attribute in a ToXml changes the expected text of its rows.
TEST_F(SeqActionTest, ActionsWriteBackWhatTheyRead)
{
    const struct {
        // Flags are matched strictly: exactMatch="False" keeps the default true and skip="TRUE"
        // keeps the default false. For positions, exactrot="false" without a rottol gives 360 and
        // exactpos="false" without a postol gives 50, while "yes" and "no" count as neither and
        // give 0. Given tolerances win, even the negative postol -3.
        const char* read;
        // The id comes first here, whatever the order read. PlayAnimationAction is written under a
        // more exact type: with an item it becomes PlayItemAnimationAction and drops the
        // character, otherwise PlayCharacterAnimationAction. An offset of two numbers, a rotation
        // without an angle and a rotation about the axis 0 0 0 are dropped. The move kinds leave
        // out a moving character that is "avatar" or empty.
        const char* written;
        // True for the MoveTo kinds and for FocusAction; the place, animation, emotion,
        // UnFocusAction and TurnToAction rows expect false.
        bool keepsInteractive;
    } cases[] = {
        {R"(<action type="MoveToPositionAction" id="a" locationref="far" exactrot="false" exactpos="false" movingcharacter="avatar"/>)",
         R"(<action id="a" type="MoveToPositionAction" locationref="far" rottol="360" postol="50" />)", true},
        {R"(<action type="MoveToPositionAction" id="a" locationref="op" exactrot="true" rottol="15" exactpos="false" postol="-3" movingcharacter="char_guard" syncgroup="g"/>)",
         R"(<action id="a" type="MoveToPositionAction" syncgroup="g" movingcharacter="char_guard" locationref="op" rottol="15" postol="-3" />)",
         true},
        {R"(<action type="MoveToPositionAction" id="a" exactrot="yes" exactpos="no" rottol="x"/>)",
         R"(<action id="a" type="MoveToPositionAction" locationref="" rottol="0" postol="0" />)", true},
        {R"(<action type="MoveToAction" id="a" itemref="key" movingcharacter=""/>)",
         R"(<action id="a" type="MoveToAction" itemref="key" />)", true},
        {R"(<action type="MoveToCharacterAction" id="a" characterref="char_guard"/>)",
         R"(<action id="a" type="MoveToCharacterAction" characterref="char_guard" />)", true},
        {R"(<action type="MoveToInteractionTargetAction" id="a" movingcharacter="char_guard"/>)",
         R"(<action id="a" type="MoveToInteractionTargetAction" movingcharacter="char_guard" />)", true},
        {R"(<action type="MoveToAnimoAction" id="a"/>)", R"(<action id="a" type="MoveToAnimoAction" exactMatch="true" />)",
         true},
        {R"(<action type="MoveToAnimoAction" id="a" movingchar="char_guard" animationname="wave" exactMatch="false"/>)",
         R"(<action id="a" type="MoveToAnimoAction" movingchar="char_guard" animationname="wave" exactMatch="false" />)",
         true},
        {R"(<action type="MoveToAnimoAction" id="a" movingchar="avatar" exactMatch="False"/>)",
         R"(<action id="a" type="MoveToAnimoAction" exactMatch="true" />)", true},
        {R"(<action type="PlaceAction" id="a"/>)", R"(<action id="a" type="PlaceAction" objref="" poshelper="" />)", false},
        {R"(<action type="PlaceAtAnimoAction" id="a" charref="char_guard" animationname="wave"/>)",
         R"(<action id="a" type="PlaceAtAnimoAction" charref="char_guard" animationname="wave" />)", false},
        {R"(<action type="PlayAnimationAction" id="a"/>)",
         R"(<action id="a" type="PlayCharacterAnimationAction" character="avatar" skip="false" animationname="" />)", false},
        {R"(<action type="PlayAnimationAction" id="a" item="key" character="char_guard" skip="true" animationname="open" parent="near"/>)",
         R"(<action id="a" type="PlayItemAnimationAction" item="key" skip="true" animationname="open" parent="near" />)", false},
        {R"(<action type="PlayCharacterAnimationAction" id="a" character="char_guard" skip="TRUE" animationname="wave"><offset>10 0 -2.5</offset><rotation angle="90">0 1 0</rotation></action>)",
         R"(<action id="a" type="PlayCharacterAnimationAction" character="char_guard" skip="false" animationname="wave"><offset>10 0 -2.5</offset><rotation angle="90">0 1 0</rotation></action>)",
         false},
        {R"(<action type="PlayAnimationAction" id="a" animationname="wave"><offset>1 2</offset><rotation>0 1 0</rotation></action>)",
         R"(<action id="a" type="PlayCharacterAnimationAction" character="avatar" skip="false" animationname="wave" />)", false},
        {R"(<action type="PlayAnimationAction" id="a" animationname="wave"><rotation angle="45">0 0 0</rotation></action>)",
         R"(<action id="a" type="PlayCharacterAnimationAction" character="avatar" skip="false" animationname="wave" />)", false},
        {R"(<action type="EmotionAction" id="a"/>)",
         R"(<action id="a" type="EmotionAction" charref="" emotion="" temp="false" fadein="0.5" fadeout="0.5" duration="0" strength="1" />)",
         false},
        {R"(<action type="EmotionAction" id="a" charref="char_guard" emotion="happy" temp="true" fadein="1" fadeout="2" duration="3" strength="0.25"/>)",
         R"(<action id="a" type="EmotionAction" charref="char_guard" emotion="happy" temp="true" fadein="1" fadeout="2" duration="3" strength="0.25" />)",
         false},
        {R"(<action type="FocusAction" id="a" targetref="far" turn="true" turntolerance="10" sweepangle="30"/>)",
         R"(<action id="a" type="FocusAction" charref="" targetref="far" turn="true" turntolerance="10" sweepangle="30" />)",
         true},
        {R"(<action type="UnFocusAction" id="a" charref="char_guard"/>)",
         R"(<action id="a" type="UnFocusAction" charref="char_guard" />)", false},
        {R"(<action type="TurnToAction" id="a" targetref="far" turntolerance="5"/>)",
         R"(<action id="a" type="TurnToAction" charref="" targetref="far" turntolerance="5" />)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read);
        auto sequence = Read(c.read);
        // This must stop the test on failure, because the next line indexes the first action and a
        // type that is not known leaves the list empty.
        ASSERT_EQ(sequence->GetActions().size(), 1u);
        cl_SeqAction* action = sequence->GetActions()[0];
        TiXmlElement written("action");
        action->ToXml(&written);
        EXPECT_EQ(Print(written), c.written);
        EXPECT_EQ(action->KeepsInteractive(), c.keepsInteractive);
    }
    // Checked once for all rows, so values such as rottol="x" or a broken offset must fall back
    // without a reported problem.
    EXPECT_EQ(Problems(), "");
}

TEST_F(SeqActionTest, WithoutTheGameComponentsTheKindsAreUnknown)
{
    // The components have to go before the read, since the type is looked up while the XML is
    // parsed. With them in place, the table above gets an action from the same type.
    components.reset();
    auto sequence = Read(R"(<action type="MoveToAction" id="a" itemref="key"/>)");
    // Only the action is left out; the sequence itself is still returned, and the unknown type is
    // reported by name.
    EXPECT_TRUE(sequence->GetActions().empty());
    EXPECT_NE(Problems().find("Requested type 'MoveToAction' is unknown!"), std::string::npos);
    // Puts a components object back, so that whatever runs after this body finds one as it did
    // before the reset.
    components = std::make_unique<cl_GameComponents>();
}
