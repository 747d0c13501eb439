/*
 * Passes sequences through the pool's XML reader and writer and checks the graph, the log and the
 * run that result. LoadFile goes by way of a chapter folder, while w.Read takes just the inner
 * elements and names the sequence 'seq'. The tests then count actions and triggers, compare the
 * written-back text, or start the sequence and read the order of starts from w.trace. The trace
 * and the log collect for the whole of a test, so later runs need a cleared trace or a count taken
 * beforehand. A run is ended by an update, not by Start, hence the Update(0.0f) before IsDone.
 */
#include <gtest/gtest.h>
#include "SequenceTestSupport.h"
#include "gamecomponents/cl_GameComponents.h"
#include "gamecomponents/sequenceactions/MovieSeqAction.h"

namespace {

// Google Test builds a new fixture for each test, so files, pool, log and trace never carry over
// from one test to the next.
class SequenceXmlTest : public ::testing::Test {
protected:
    // Loads the pool's folder of the chapter after writing one sequence file.
    cl_SequenceAsset* LoadFile(const std::string& name, const std::string& content)
    {
        // The file has to exist before LoadAssets scans the chapter, and the pool is emptied first
        // so that the lookup answers from this load. This matters when one name is written
        // repeatedly, as "broken" is below. The result is null when the file gave no sequence.
        w.world.WriteChapter("sequences/" + name + ".xml", content);
        w.pool.Clear();
        w.pool.LoadAssets(w.world.ChapterPath());
        return w.pool.GetSequenceAsset(name);
    }
    // The written-back "asset" element of a loaded sequence.
    std::string WrittenBack(cl_SequenceAsset* sequence)
    {
        // The text is cut at the first "<asset", so whatever the writer puts ahead of the element
        // stays out of the comparison. If there is no such element the whole text is returned, and
        // a failing comparison then shows what was written instead.
        std::string text = w.pool.GetAssetAsString(sequence);
        const size_t at = text.find("<asset");
        return at == std::string::npos ? text : text.substr(at);
    }
    SequenceWorld w;
};

TEST_F(SequenceXmlTest, SequencesLoadFromTheFolderAndThePoolFile)
{
    // The two sources both define "walk" and differ in content: the folder's has a hash, a tag and
    // one action, the pool file's has none of these. One action and hash 77 therefore prove which
    // definition won.
    w.world.WriteChapter("sequences/walk.xml", R"(<asset id="walk" hash="77"><tags>intro</tags>
        <action type="MarkerAction" id="a"/></asset>)");
    w.world.WriteChapter("sequences.xml", R"(<assetpool><asset id="packed"><action type="MarkerAction"/></asset>
        <asset id="walk"/></assetpool>)");
    w.pool.LoadAssets(w.world.ChapterPath());
    cl_SequenceAsset* walk = w.pool.GetSequenceAsset("walk");
    ASSERT_TRUE(walk);
    EXPECT_EQ(walk->GetFileHash(), 77);
    EXPECT_EQ(walk->GetActions().size(), 1u) << "the folder comes first";
    EXPECT_TRUE(walk->HasTag("intro"));
    EXPECT_EQ(walk->GetAssetType(), "sequence");
    ASSERT_TRUE(w.pool.GetSequenceAsset("packed"));
    // A missing hash attribute reads as 0.
    EXPECT_EQ(w.pool.GetSequenceAsset("packed")->GetFileHash(), 0);
    EXPECT_EQ(w.pool.GetSequenceAsset("nothing"), nullptr);
}

TEST_F(SequenceXmlTest, WritingBackWithoutStructureMakesTheChainingExplicit)
{
    // The condition K is what makes the derived chain branch: "then" hangs on its success, and
    // "after" is reached from both sides, by the end of "then" or by the failure of K.
    cl_SequenceAsset* sequence = LoadFile("chain", R"(<asset id="chain" hash="5">
        <action type="MarkerAction" id="A"/>
        <action type="RuvoConditionAction" id="K" condition="ok"/>
        <action type="MarkerAction" id="then"/>
        <action type="MarkerAction" id="after"/>
    </asset>)");
    ASSERT_TRUE(sequence);
    // Four actions give four triggers: A to K, K to "then" on success, "then" to "after", and K to
    // "after" on failure. The structure is written behind the actions, the start is named
    // outright, the unset marker appears as an empty attribute, and the hash of the file is not
    // written.
    EXPECT_EQ(WrittenBack(sequence),
              R"(<asset id="chain">)"
              R"(<action id="A" type="MarkerAction" marker="" />)"
              R"(<action id="K" type="RuvoConditionAction" condition="ok" />)"
              R"(<action id="then" type="MarkerAction" marker="" />)"
              R"(<action id="after" type="MarkerAction" marker="" />)"
              R"(<ruvostructure start="A">)"
              R"(<trigger type="OnDone"><input actionid="A" /><output listenerid="K" /></trigger>)"
              R"(<trigger type="OnSuccess"><input actionid="K" /><output listenerid="then" /></trigger>)"
              R"(<trigger type="OnDone"><input actionid="then" /><output listenerid="after" /></trigger>)"
              R"(<trigger type="OnFailed"><input actionid="K" /><output listenerid="after" /></trigger>)"
              R"(</ruvostructure></asset>)");
}

// Compares two runs, one of the sequence as read and one of a copy made from its written form, so
// a mistake in the derived triggers shows up as a different order of starts.
TEST_F(SequenceXmlTest, AWrittenBackSequenceRunsAsTheOriginalDid)
{
    const char* original = R"(<action type="MarkerAction" id="A"/>
        <action type="RuvoConditionAction" id="K" condition="branch"/>
        <action type="MarkerAction" id="then"/><action type="WaitAction" id="after" duration="1"/>
        <action type="MarkerAction" id="last"/>)";
    for (const char* branch : {"true", "false"}) {
        // The condition's text is the Lua global "branch", so both the first run and the copy take
        // the same side. With true the chain is A K then after last; with false "then" drops out.
        w.world.lua.ExecuteString(std::string("branch = ") + branch);
        auto first = w.Read(original);
        first->Start();
        // One second is exactly the duration of the wait "after", so this single update ends it
        // and lets "last" start.
        first->Update(1.0f);
        const std::string expected = w.trace.Starts();
        // Both runs report to the same trace; without clearing it the copy's starts would be
        // appended to those of the first run.
        w.trace.entries.clear();

        TiXmlElement element("asset");
        w.pool.AssetToNode(&element, first.get());
        // CreateAsset hands back a plain pointer that the test has to own. The cast to the
        // sequence class is unchecked and relies on w.pool being the sequence pool.
        std::unique_ptr<cl_SequenceAsset> copy(static_cast<cl_SequenceAsset*>(w.pool.CreateAsset(&element)));
        // The copy did not come from w.Read, so its actions have to be connected to the trace by
        // hand before Start.
        w.trace.Attach(copy.get());
        copy->Start();
        copy->Update(1.0f);
        EXPECT_EQ(w.trace.Starts(), expected) << branch;
        EXPECT_TRUE(copy->IsDone());
        w.trace.entries.clear();
    }
}

TEST_F(SequenceXmlTest, StructureTriggersOfEveryKindSurviveAWriteAndRead)
{
    // The structure stands before the actions it names, so ids can be resolved only once the whole
    // element has been read. The last trigger has two inputs, which checks that lists survive as
    // well.
    const std::string structure =
        R"(<ruvostructure start="B">)"
        R"(<trigger type="OnStart"><input actionid="B" /><output listenerid="A" /></trigger>)"
        R"(<trigger type="Delayed" delay="0.25"><input actionid="A" /><output listenerid="C" /></trigger>)"
        R"(<trigger type="OnDone"><input actionid="C" /><output listenerid="D" /></trigger>)"
        R"(<trigger type="OnSuccess"><input actionid="D" /><output listenerid="E" /></trigger>)"
        R"(<trigger type="OnFailed"><input actionid="D" /><input actionid="A" /><output listenerid="E" /></trigger>)"
        R"(</ruvostructure>)";
    const std::string actions = R"(<action id="A" type="MarkerAction" marker="" />)"
                                R"(<action id="B" type="MarkerAction" marker="" />)"
                                R"(<action id="C" type="MarkerAction" marker="" />)"
                                R"(<action id="D" type="MarkerAction" marker="" />)"
                                R"(<action id="E" type="MarkerAction" marker="" />)";
    cl_SequenceAsset* sequence = LoadFile("s", "<asset id=\"s\">" + structure + actions + "</asset>");
    ASSERT_TRUE(sequence);
    // Text in and text out are identical, including the structure's place ahead of the actions; a
    // derived structure, by contrast, is written last.
    EXPECT_EQ(WrittenBack(sequence), "<asset id=\"s\">" + structure + actions + "</asset>");
    sequence->Start();
    // B starts A, and A's delay of 0.25 is met exactly by this step, so reaching the delay is
    // enough. C, D and E then follow within the same update; the OnFailed trigger stays silent
    // because neither D nor A fails.
    sequence->Update(0.25f);
    EXPECT_TRUE(sequence->IsDone());
    EXPECT_TRUE(sequence->GetActionById("E")->IsDone());
}

TEST_F(SequenceXmlTest, TriggerIdsAndMissingActionsInTheStructure)
{
    auto sequence = w.Read(R"(<action type="MarkerAction" id="A"/><action type="MarkerAction" id="B"/>
        <ruvostructure start="A">
          <trigger type="OnDone" id="lost"><input actionid="nobody"/><output listenerid="B"/></trigger>
          <trigger type="OnDone" id="half"><input actionid="A"/><output listenerid="ghost"/></trigger>
          <trigger type="Sometimes"><input actionid="A"/><output listenerid="B"/></trigger>
          <trigger><input actionid="A"/><output listenerid="B"/></trigger>
          <trigger type="Delayed" delay="soon"><input actionid="A"/></trigger>
        </ruvostructure>)");
    // Five triggers are read and three stay: "lost", "half" and the delayed one. The unknown type
    // "Sometimes" and the missing type are dropped, while an unknown action id merely leaves a gap
    // in a trigger that is kept.
    EXPECT_EQ(sequence->GetTriggers().size(), 3u);
    ASSERT_TRUE(sequence->GetTriggerById("lost"));
    EXPECT_TRUE(sequence->GetTriggerById("lost")->GetInputs().empty());
    EXPECT_EQ(w.world.log.Count("Action with id 'nobody' not found in sequence 'seq'"), 1);
    EXPECT_EQ(w.world.log.Count("Action with id 'ghost' not found in sequence 'seq'"), 1);
    // Index 2 is the delayed trigger, since the two dropped ones take no place in the list. Its
    // unreadable delay "soon" counts as 0.
    EXPECT_EQ(static_cast<cl_TimelineActionTrigger*>(sequence->GetTriggers()[2])->GetDelay(), 0.0f);
    sequence->Start();
    sequence->Update(0.1f);
    // B never starts: "lost" has no input to fire it, "half" has no output left, and the delayed
    // trigger names no listener.
    EXPECT_EQ(w.trace.Starts(), "A");
    EXPECT_TRUE(sequence->IsDone());
}

TEST_F(SequenceXmlTest, UnknownActionsAreLeftOutAndTheirNeighboursJoined)
{
    auto sequence = w.Read(R"(<action type="MarkerAction" id="A"/><action type="DanceAction" id="X"/>
        <action id="untyped"/><action type="MarkerAction" id="B"/>)");
    EXPECT_EQ(w.world.log.Count("Failed to create SequenceAction. Requested type 'DanceAction' is unknown!"), 1);
    // Two actions are left out, yet the warning about the sequence comes once.
    EXPECT_EQ(w.world.log.Count(
                  "Sequence 'seq' might not run properly because it's containing one ore more unknown actions.",
                  LOGTYPE_WARNING),
              1);
    EXPECT_EQ(sequence->GetActions().size(), 2u);
    sequence->Start();
    // The chain is built from the actions that were created, so A leads straight to B across the
    // gap of two.
    EXPECT_EQ(w.trace.Starts(), "A B");
}

TEST_F(SequenceXmlTest, AnUnknownActionAfterAConditionEndsTheBranch)
{
    auto sequence = w.Read(R"(<action type="RuvoConditionAction" id="K" condition="false"/>
        <action type="MarkerAction" id="then"/><action type="DanceAction" id="after"/>
        <action type="MarkerAction" id="later"/>)");
    // K, "then" and "later" remain. Unlike a gap in a plain chain, this one is not bridged: the
    // failure of K would lead to the third action, which does not exist, so "later" is not started
    // in its place.
    EXPECT_EQ(sequence->GetActions().size(), 3u);
    sequence->Start();
    sequence->Update(0.0f);
    EXPECT_EQ(w.trace.Starts(), "K");
    EXPECT_TRUE(sequence->IsDone());
}

TEST_F(SequenceXmlTest, EveryActionKeywordIsRecognised)
{
    // The kinds that drive characters and items come with the game components.
    cl_GameComponents components;
    // The order counts, because the checks below address actions by position: 0 and 1 for the
    // focus pair, 35 and 36 for the conditions, 37 for the movie.
    const char* keywords[] = {
        "FocusAction", "UnFocusAction", "TurnToAction", "EmotionAction", "SpeachAction", "OnScreenTextAction",
        "MoveToInteractionTargetAction", "MoveToAction", "MoveToCharacterAction", "MoveToPositionAction",
        "MoveToAnimoAction", "AutoInteractionAction", "InteractAction", "ScriptAction", "RuvoScriptAction",
        "StubAction", "MarkerAction", "GoToAction", "PlayAnimationAction", "PlayItemAnimationAction",
        "PlayCharacterAnimationAction", "PlaySoundAction", "FadePatchAction", "FadeObjectAction", "StopSoundAction",
        "CameraControlAction", "WaitAction", "LogicalAndAction", "VisualStateAction", "PlaceAction",
        "PlaceAtAnimoAction", "SpeachPositionAction", "EyeSweepAction", "FadeFromBlackAction", "FadeToBlackAction",
        "ConditionAction", "RuvoConditionAction", "PlayMovieAction"};
    // Ties the table to the fixed 38 of the loop below; a keyword added here has to change both.
    EXPECT_EQ(sizeof(keywords) / sizeof(keywords[0]), 38u);
    std::string inner;
    int n = 0;
    for (const char* keyword : keywords)
        inner += std::string("<action type=\"") + keyword + "\" id=\"a" + std::to_string(n++) + "\"/>";
    auto sequence = w.Read(inner);
    // Stops the test on a wrong count, as the indexing below would otherwise run past the end or
    // hit the wrong action.
    ASSERT_EQ(sequence->GetActions().size(), 38u);
    EXPECT_EQ(w.world.log.Count("unknown"), 0);
    EXPECT_EQ(w.world.log.Count("not yet available"), 0) << "every kind has its own class";
    for (size_t i = 0; i < 38; ++i) {
        const std::string keyword = keywords[i];
        // One class serves the three animation keywords.
        const bool animation = keyword.compare(0, 4, "Play") == 0 && keyword.find("Animation") != std::string::npos;
        if (animation) {
            EXPECT_EQ(sequence->GetActions()[i]->GetType(), "PlayAnimationAction");
        } else if (keyword.find("Script") == std::string::npos && keyword.find("Condition") == std::string::npos) {
            // GetType repeats the keyword for the kinds that reach this line. The script kinds are
            // left out of the comparison, and both condition keywords are checked at the end,
            // where they share the type "ConditionAction".
            EXPECT_EQ(sequence->GetActions()[i]->GetType(), keyword);
        }
    }
    EXPECT_TRUE(dynamic_cast<cl_PlayMovieAction*>(sequence->GetActions()[37]));
    EXPECT_TRUE(sequence->GetActions()[0]->KeepsInteractive()) << "a focus keeps the sequence interactive";
    EXPECT_FALSE(sequence->GetActions()[1]->KeepsInteractive());
    EXPECT_EQ(sequence->GetActions()[35]->GetType(), "ConditionAction");
    EXPECT_EQ(sequence->GetActions()[36]->GetType(), "ConditionAction");
}

TEST_F(SequenceXmlTest, MalformedSequenceFilesAreLoggedAndSkipped)
{
    // In order: an element that is never closed, a tag cut off in the middle, bytes without any
    // element, and an empty file.
    const char* broken[] = {
        "<asset id=\"broken\"><action type=\"MarkerAction\" id=\"a\"></asset>",
        "<asset id=\"broken\"><action type=\"MarkerAction\"",
        "\x01\x02 not xml at all",
        "",
    };
    for (const char* content : broken) {
        SCOPED_TRACE(content);
        // The log keeps growing through the loop, so the check is for an increase and not for a
        // total.
        const int errorsBefore = w.world.log.Errors();
        EXPECT_EQ(LoadFile("broken", content), nullptr);
        EXPECT_GT(w.world.log.Errors(), errorsBefore);
    }
    // Well-formed but odd: everything that cannot be read is left out.
    cl_SequenceAsset* odd = LoadFile("odd", R"(<asset id="odd">
        <action/><action type=""/><ruvostructure start="nowhere"><trigger type="OnDone"/></ruvostructure>
        <ruvostructure><trigger type="OnStart"/></ruvostructure><action type="WaitAction" id="w" duration="x"/>
        </asset>)");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->GetActions().size(), 1u);
    // The start "nowhere" names no action and the second structure gives no start, so the first
    // action that could be created takes over.
    EXPECT_EQ(odd->GetStartAction(), odd->GetActionById("w"));
    odd->Start();
    // An update of no length ends the wait, which shows that its unreadable duration "x" counts as
    // zero.
    odd->Update(0.0f);
    EXPECT_TRUE(odd->IsDone());
}

TEST_F(SequenceXmlTest, RereadingReplacesTheGraph)
{
    auto sequence = w.Read(R"(<action type="MarkerAction" id="A"/><action type="MarkerAction" id="B"/>)");
    // The document owns the element passed to UpdateAsset and has to live until that call returns.
    TiXmlDocument document;
    document.Parse(R"(<asset id="seq"><action type="WaitAction" id="only" duration="1"/></asset>)");
    w.pool.UpdateAsset(sequence.get(), document.RootElement());
    EXPECT_EQ(sequence->GetActions().size(), 1u);
    // The old pair A and B was joined by a trigger. A single action needs none, so an empty list
    // shows that the old graph is gone and not merely extended.
    EXPECT_TRUE(sequence->GetTriggers().empty());
    EXPECT_EQ(sequence->GetActionById("only")->GetOwner(), sequence.get());
}

}  // namespace
