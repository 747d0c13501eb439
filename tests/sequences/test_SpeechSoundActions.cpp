// Speech, speech-position, on-screen text, play-sound and stop-sound actions in running
// sequences: real pools, characters and sound mixer (OpenAL's null device), recording HUD.
#include <gtest/gtest.h>
#include "PresentationTestSupport.h"
#include "gamecomponents/sequenceactions/SoundSeqActions.h"
#include "gamecomponents/sequenceactions/SpeechSeqActions.h"
#include "graphics/puppet/cl_FaceControl.h"
#include "sound/PlaybackObject.h"

namespace {

// Shares one PresentationWorld per test: text and sound pools, the characters hero and keeper, the
// recording HUD and, after StartSound, the mixer. w.Play reads a sequence, starts it and keeps it
// in w.sequences. Two clocks run apart: sequence->Update moves the actions' own times, while
// PlayUntil moves the sound until its condition holds. Tests that never call StartSound get their
// lines without a voice.
class SpeechSoundTest : public ::testing::Test {
protected:
    // The sequence has to contain at least one action, as front() on an empty list is undefined.
    cl_SeqAction* First(cl_SequenceAsset* sequence) { return sequence->GetActions().front(); }
    // Counts the log entries that contain the text, so a part of the message is enough. Warnings
    // are the default because the actions report unresolved references that way.
    int Logged(const std::string& text, int type = LOGTYPE_WARNING) { return w.pools.log.Count(text, type); }
    float TalkLevel(cl_Character* character) { return character->GetFaceControl()->GetTalkLevel(); }

    PresentationWorld w;
};

} // namespace

// ---- speech ----

TEST_F(SpeechSoundTest, UnvoicedLinesLastByTheirLengthNotByTheDelay)
{
    // 10 bytes last 2 seconds and 40 bytes last 3. The third case repeats the second with a delay
    // of 5 and still expects 3 seconds, since the delay belongs to voiced lines.
    const struct {
        const char* attributes;
        const char* text;
        float seconds;
    } cases[] = {
        {R"(textref="ten")", "0123456789", 2.0f},  // 10 bytes: the 2-second floor
        {R"(textref="forty")", "0123456789012345678901234567890123456789", 3.0f},
        {R"(textref="forty" delay="5")", "0123456789012345678901234567890123456789", 3.0f},
    };
    w.StartSound();  // no voice file for these lines: the mixer refuses them
    // The counter gives each case a sequence name of its own within the shared world.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        w.trace.entries.clear();
        cl_SequenceAsset* sequence =
            w.Play(std::string(R"(<action type="SpeachAction" id="s" )") + c.attributes + "/>", "s" + std::to_string(n++));
        // Take returns what the HUD has recorded since the last call and empties the record, so
        // later checks see new calls alone.
        EXPECT_EQ(w.hud.Take(), std::string("spoken:hero=") + c.text);
        EXPECT_TRUE(w.hero->IsTalking());
        EXPECT_FLOAT_EQ(TalkLevel(w.hero), 1.0f) << "the mouth moves at full level without a voice";
        EXPECT_EQ(w.Mixer()->GetActiveSpeechLines(), 0);

        // The two steps end 0.1 seconds before and 0.01 seconds after the expected time, for
        // example 1.9 and 2.01. The end is thus bracketed without relying on an exact sum of
        // floats.
        sequence->Update(c.seconds - 0.1f);
        EXPECT_EQ(w.Trace(), "s:act s:start");
        EXPECT_TRUE(w.hero->IsTalking());
        sequence->Update(0.11f);
        EXPECT_EQ(w.Trace(), "s:act s:start s:done1");
        // Report, removal of the subtitle and the end of talking all belong to this one update.
        EXPECT_EQ(w.hud.Take(), "remove:hero");
        EXPECT_FALSE(w.hero->IsTalking());
        EXPECT_TRUE(sequence->IsDone());
    }
}

TEST_F(SpeechSoundTest, UnresolvedTextsAndSpeakersCompleteAtOnce)
{
    // The traces differ on purpose: a speech action that finds no text or speaker is done without
    // having started, while the on-screen text reports a start first. What listens to OnStart
    // behaves accordingly.
    const struct {
        const char* action;
        const char* warning;
        const char* trace;
    } cases[] = {
        {R"(<action type="SpeachAction" id="f" textref="nothing"/>)",
         "SpeachAction does nothing because the SpokenText couldn't be resolved!", "f:act f:done1"},
        {R"(<action type="SpeachAction" id="f" textref="ghostline"/>)",
         "SpeachAction does nothing because the Speaker couldn't be resolved!", "f:act f:done1"},
        {R"(<action type="OnScreenTextAction" id="f" textref="nothing"/>)",
         "OnScreenTextAction does nothing because the Text couldn't be resolved!", "f:act f:start f:done1"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        w.trace.entries.clear();
        // Some cases log similar messages, so the log is emptied to let each expect exactly one.
        w.pools.log.ClearLogCache();
        cl_SequenceAsset* sequence = w.Play(c.action, "f" + std::to_string(n++));
        EXPECT_EQ(w.Trace(), c.trace);
        EXPECT_EQ(Logged(c.warning), 1);
        EXPECT_EQ(Logged("'f'", LOGTYPE_INFO), 1) << "the action is named";
        EXPECT_EQ(w.hud.Take(), "");
        // The action is already done, but the sequence needs a check to notice that nothing is
        // left.
        sequence->Update(0.0f);
        EXPECT_TRUE(sequence->IsDone());
    }
    EXPECT_FALSE(w.hero->IsTalking());
}

TEST_F(SpeechSoundTest, VoicedLineEndsWithItsVoiceAndCompletesAfterTheDelay)
{
    // Without the attribute the delay is half a second. An explicit 0 is kept as 0 and not
    // replaced by that default.
    const struct {
        const char* delay;
        float seconds;
    } cases[] = {{"", 0.5f}, {R"(delay="0")", 0.0f}, {R"(delay="1.5")", 1.5f}};
    w.StartSound();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delay);
        w.trace.entries.clear();
        cl_SequenceAsset* sequence = w.Play(std::string(R"(<action type="SpeachAction" id="v" textref="voiced" )") +
                                                c.delay + "/>",
                                            "v" + std::to_string(n++));
        EXPECT_EQ(w.hud.Take(), "spoken:hero=Hello there");
        EXPECT_EQ(w.Mixer()->GetActiveSpeechLines(), 1);
        EXPECT_TRUE(w.hero->IsTalking());
        // Ten seconds would outlast the unvoiced time and the delay together. Nothing happens,
        // because a voiced line waits for its voice, and the mixer has not been moved.
        sequence->Update(10.0f);
        EXPECT_EQ(w.Trace(), "v:act v:start") << "no time runs while the voice plays";

        // From here the mixer alone runs. The end of the voice reaches the action directly, so
        // talking and subtitle end without an update of the sequence.
        ASSERT_TRUE(w.PlayUntil([&] { return !w.hero->IsTalking(); })) << "the voice ends";
        EXPECT_EQ(w.hud.Take(), "remove:hero") << "the subtitle goes with the voice";
        EXPECT_EQ(w.Trace(), "v:act v:start");
        // The delay is counted by the sequence. With 0 there is nothing to bracket, and the step
        // before the end would even be negative, so the next update simply completes the action.
        if (c.seconds > 0.0f) {
            sequence->Update(c.seconds - 0.1f);
            EXPECT_EQ(w.Trace(), "v:act v:start");
            sequence->Update(0.11f);
        } else {
            sequence->Update(0.01f);
        }
        EXPECT_EQ(w.Trace(), "v:act v:start v:done1");
        // The subtitle went with the voice; removing it again here could hit a line that the same
        // speaker has begun in the meantime.
        EXPECT_EQ(w.hud.Take(), "") << "nothing more to remove";
    }
}

TEST_F(SpeechSoundTest, ALineBegunDuringTheDelayOfAVoicedLineKeepsItsSubtitle)
{
    w.StartSound();
    // Both lines belong to the hero. b is activated by the start of a and has to wait as long as
    // the voice is heard.
    cl_SequenceAsset* sequence = w.Play(R"(<action type="SpeachAction" id="a" textref="voiced"/>
        <action type="SpeachAction" id="b" textref="ten"/>
        <ruvostructure start="a"><trigger type="OnStart"><input actionid="a"/><output listenerid="b"/></trigger>
        </ruvostructure>)");
    w.hud.Take();
    ASSERT_TRUE(w.PlayUntil([&] { return !w.hero->IsTalking(); }));
    EXPECT_EQ(w.hud.Take(), "remove:hero");
    // Uses up 0.1 of the half second of a's delay. The hero is silent by now, so b need not wait
    // until a is completed.
    sequence->Update(0.1f);
    EXPECT_EQ(w.Trace(), "a:act a:start b:act b:start") << "b begins during a's delay";
    EXPECT_EQ(w.hud.Take(), "spoken:hero=0123456789");
    // Brings a to 0.55 seconds, past its delay, while b is far from its 2 seconds. The HUD keys
    // subtitles by speaker, so a removal by a would take away b's text.
    sequence->Update(0.45f);
    EXPECT_EQ(w.Trace(), "a:act a:start b:act b:start a:done1");
    EXPECT_EQ(w.hud.Take(), "") << "the end of a leaves b's subtitle";
    EXPECT_TRUE(w.hero->IsTalking());
    // Ends b, whose own end now removes the subtitle.
    sequence->Update(2.0f);
    EXPECT_EQ(w.hud.Take(), "remove:hero");
    EXPECT_FALSE(w.hero->IsTalking());
    EXPECT_TRUE(sequence->IsDone());
}

TEST_F(SpeechSoundTest, ASecondLineOfABusySpeakerWaitsForTheFirst)
{
    // Without the mixer both lines are unvoiced, lasting 2 and 3 seconds.
    cl_SequenceAsset* sequence = w.Play(R"(<action type="SpeachAction" id="a" textref="ten"/>
        <action type="SpeachAction" id="b" textref="forty"/>
        <ruvostructure start="a"><trigger type="OnStart"><input actionid="a"/><output listenerid="b"/></trigger>
        </ruvostructure>)");
    // b has been activated but has not started: the missing "b:start" marks a line that waits for
    // its speaker.
    EXPECT_EQ(w.Trace(), "a:act a:start b:act");
    EXPECT_EQ(Logged("The SpeachAction with the Id 'b' found 'hero' allready talking. Waiting..."), 1);
    EXPECT_EQ(w.hud.Take(), "spoken:hero=0123456789");

    // One second is well past the lock of 0.3 seconds and short of the 2 seconds of a, so the skip
    // below can take effect on a.
    sequence->Update(1.0f);
    EXPECT_EQ(w.Trace(), "a:act a:start b:act");
    // The skip ends the first line; the second has not begun and ignores it.
    sequence->Skip();
    EXPECT_EQ(w.Trace(), "a:act a:start b:act a:abort1");
    EXPECT_EQ(w.hud.Take(), "remove:hero");
    // Skipping must not complete a line that was never shown, or its text would be lost.
    EXPECT_FALSE(sequence->GetActionById("b")->IsDone());

    // The speaker became free during the skip, but a waiting line looks for that in its own
    // update.
    sequence->Update(0.1f);
    EXPECT_EQ(w.Trace(), "a:act a:start b:act a:abort1 b:start") << "b begins at its first update after a stopped";
    EXPECT_EQ(w.hud.Take(), "spoken:hero=0123456789012345678901234567890123456789");
    EXPECT_EQ(Logged("allready talking"), 1) << "the wait is reported once";
    // The 40 bytes of b last 3 seconds, counted from its own start and not from its activation.
    sequence->Update(3.1f);
    EXPECT_TRUE(sequence->IsDone());
}

TEST_F(SpeechSoundTest, WaitingLineBeginsWhenTheOtherLineCompletes)
{
    // The line of the first sequence keeps the hero busy, so the wait of c crosses the border
    // between two sequences.
    w.Play(R"(<action type="SpeachAction" id="a" textref="ten"/>)", "first");
    cl_SequenceAsset* second = w.Play(R"(<action type="SpeachAction" id="b" textref="keeperline"/>
        <action type="SpeachAction" id="c" textref="forty"/>
        <ruvostructure start="b"><trigger type="OnStart"><input actionid="b"/><output listenerid="c"/></trigger>
        </ruvostructure>)",
                                      "second");
    // b is spoken by the keeper and starts at once; c needs the hero and stays activated without a
    // start.
    EXPECT_EQ(w.Trace(), "a:act a:start b:act b:start c:act") << "another speaker begins at once";
    // w.sequences keeps the order of the Play calls, so the front is the sequence that was played
    // first.
    cl_SequenceAsset* first = w.sequences.front().get();
    first->Update(1.0f);
    second->Update(1.0f);
    EXPECT_EQ(w.Trace(), "a:act a:start b:act b:start c:act");
    // Takes the first line to 2.05 seconds, just past its end. c still shows no start after that,
    // as its own sequence has not been updated.
    first->Update(1.05f);
    EXPECT_EQ(w.Trace(), "a:act a:start b:act b:start c:act a:done1");
    second->Update(0.1f);
    EXPECT_EQ(w.Trace(), "a:act a:start b:act b:start c:act a:done1 c:start");
}

TEST_F(SpeechSoundTest, SkipsRespectTheLockAndTheSkipFlag)
{
    // The lock is checked on both sides, at 0.1 and at 0.4 seconds. The cases with the skip
    // attribute also use 0.4, so the lock cannot be what decides them.
    const struct {
        const char* attributes;
        float before;
        bool skipped;
    } cases[] = {
        {R"(textref="ten")", 0.1f, false},  // within the 0.3-second lock
        {R"(textref="ten")", 0.4f, true},
        {R"(textref="ten" skip="false")", 0.4f, false},
        {R"(textref="ten" skip="no")", 0.4f, true},  // only exactly "false" locks
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.attributes) + " after " + std::to_string(c.before));
        w.trace.entries.clear();
        cl_SequenceAsset* sequence =
            w.Play(std::string(R"(<action type="SpeachAction" id="s" )") + c.attributes + "/>", "k" + std::to_string(n++));
        // Discards the text just shown and also the removal left over from a case that ran to its
        // own end.
        w.hud.Take();
        sequence->Update(c.before);
        sequence->Skip();
        if (c.skipped) {
            EXPECT_EQ(w.Trace(), "s:act s:start s:abort1");
            EXPECT_EQ(w.hud.Take(), "remove:hero");
            EXPECT_FALSE(w.hero->IsTalking());
        } else {
            EXPECT_EQ(w.Trace(), "s:act s:start");
            EXPECT_EQ(w.hud.Take(), "");
            EXPECT_TRUE(w.hero->IsTalking());
            // Lets the line that refused the skip run out. Besides the check below, the next case
            // needs this, as it would otherwise find the hero talking and wait.
            sequence->Update(5.0f);
        }
        EXPECT_TRUE(First(sequence)->IsDone());
    }
}

TEST_F(SpeechSoundTest, SkippingAVoicedLineStopsTheVoiceAndReportsAnAbort)
{
    w.StartSound();
    cl_SequenceAsset* sequence = w.Play(R"(<action type="SpeachAction" id="v" textref="voiced"/>)");
    w.hud.Take();
    // The lock is measured in sequence time even while the voice holds back the delay, so 0.4
    // seconds are enough.
    sequence->Update(0.4f);  // the lock runs out while the voice plays
    sequence->Skip();
    // The voice is stopped within the skip itself, before the mixer is updated again.
    EXPECT_EQ(w.Mixer()->GetActiveSpeechLines(), 0);
    EXPECT_EQ(w.Trace(), "v:act v:start v:abort1");
    EXPECT_EQ(w.hud.Take(), "remove:hero");
    EXPECT_FALSE(w.hero->IsTalking());
    // The abort report has made the action done; the sequence ends at its next check.
    sequence->Update(0.0f);
    EXPECT_TRUE(sequence->IsDone());
}

TEST_F(SpeechSoundTest, AbortingEndsTheLineButNotTheAction)
{
    w.StartSound();
    cl_SequenceAsset* sequence = w.Play(R"(<action type="SpeachAction" id="v" textref="voiced"/>)");
    w.hud.Take();
    // An abort cleans up what is heard and seen, the voice, the subtitle and the talking, but
    // reports nothing. The trace below stays at the start, so nothing that follows the line is
    // triggered.
    sequence->Abort();
    EXPECT_EQ(w.Mixer()->GetActiveSpeechLines(), 0);
    EXPECT_EQ(w.hud.Take(), "remove:hero");
    EXPECT_FALSE(w.hero->IsTalking());
    EXPECT_FALSE(First(sequence)->IsDone());
    EXPECT_EQ(w.Trace(), "v:act v:start");
}

TEST_F(SpeechSoundTest, AbortingALineThatNeverBeganLeavesTheSpeakersOtherLine)
{
    w.Play(R"(<action type="SpeachAction" id="a" textref="ten"/>)", "first");
    cl_SequenceAsset* waiting = w.Play(R"(<action type="SpeachAction" id="b" textref="forty"/>)", "second");
    w.hud.Take();
    // The waiting line shares its speaker, and so the subtitle's key, with the line that is
    // playing. It may clean up just what it has begun itself, and it has begun nothing.
    waiting->Abort();
    EXPECT_TRUE(w.hero->IsTalking()) << "the first line still plays";
    EXPECT_EQ(w.hud.Take(), "") << "its subtitle stays";
}

// ---- speech position ----

TEST_F(SpeechSoundTest, SpeechPositionPlacesTheSubtitleOfItsCharacter)
{
    // The relative case shows the base: 0.1 and -0.1 lead to (0.6, 0.4), so the offset is added to
    // (0.5, 0.5). The unknown type "sideways" ignores its offsets and gives that base itself,
    // although the keeper had been moved by the case before. The first case names no character and
    // takes the avatar, here the hero.
    const struct {
        const char* attributes;
        // A pointer to a member, because the table is written without reference to the object w.
        // Null marks the case whose character does not exist.
        cl_Character* PresentationWorld::*character;
        Ogre::Vector2 position;
    } cases[] = {
        {R"(offsettype="absolute" offsetX="0.2" offsetY="0.3")", &PresentationWorld::hero, {0.2f, 0.3f}},
        {R"(charref="keeper" offsettype="relative" offsetX="0.1" offsetY="-0.1")", &PresentationWorld::keeper,
         {0.6f, 0.4f}},
        {R"(charref="keeper" offsettype="sideways" offsetX="0.1" offsetY="0.1")", &PresentationWorld::keeper,
         {0.5f, 0.5f}},
        {R"(charref="nobody" offsettype="absolute" offsetX="0.1" offsetY="0.1")", nullptr, {0.0f, 0.0f}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        w.trace.entries.clear();
        w.Play(std::string(R"(<action type="SpeachPositionAction" id="p" )") + c.attributes + "/>",
               "p" + std::to_string(n++));
        EXPECT_EQ(w.Trace(), "p:act p:start p:done1");
        if (c.character) {
            // The inner parentheses are needed, since .* binds less tightly than ->.
            const Ogre::Vector2 position = (w.*(c.character))->GetSpeachPosition();
            // Sums such as 0.5 + 0.1 are not exact in float, hence the tolerance.
            EXPECT_NEAR(position.x, c.position.x, 1e-5f);
            EXPECT_NEAR(position.y, c.position.y, 1e-5f);
        }
    }
    // Covers all four cases together: neither the unknown offset type nor the unknown character
    // leaves a warning or an error, and the actions complete all the same.
    EXPECT_EQ(w.pools.log.Errors() + w.pools.log.CountType(LOGTYPE_WARNING), 0);
}

// ---- on-screen text ----

TEST_F(SpeechSoundTest, OnScreenTextShowsForATimeByItsLength)
{
    // The times follow the same pattern as for unvoiced speech: 10 bytes give 2 seconds, 40 give
    // 3.
    const struct {
        const char* textref;
        const char* text;
        float seconds;
    } cases[] = {{"sign", "0123456789", 2.0f}, {"letter", "0123456789012345678901234567890123456789", 3.0f}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.textref);
        w.trace.entries.clear();
        cl_SequenceAsset* sequence = w.Play(
            std::string(R"(<action type="OnScreenTextAction" id="o" textref=")") + c.textref + "\"/>", "o" + std::to_string(n++));
        // On-screen texts use the fixed key "onscreen" instead of a speaker's name, so two of them
        // share one place.
        EXPECT_EQ(w.hud.Take(), std::string("show:onscreen=") + c.text);
        sequence->Update(c.seconds - 0.1f);
        EXPECT_EQ(w.Trace(), "o:act o:start");
        sequence->Update(0.11f);
        EXPECT_EQ(w.Trace(), "o:act o:start o:done1");
        EXPECT_EQ(w.hud.Take(), "remove:onscreen");
    }
}

TEST_F(SpeechSoundTest, OnScreenTextSkipAndAbort)
{
    // A skip takes the text away at once, without a lock.
    cl_SequenceAsset* skipped = w.Play(R"(<action type="OnScreenTextAction" id="o" textref="sign"/>)", "skipped");
    // A hundredth of a second would lie within the lock of a speech action; here the skip works
    // already.
    skipped->Update(0.01f);
    skipped->Skip();
    EXPECT_EQ(w.hud.Take(), "show:onscreen=0123456789;remove:onscreen");
    EXPECT_EQ(w.Trace(), "o:act o:start o:abort1");

    // An abort removes the text an active action shows; one never activated leaves the key alone.
    w.trace.entries.clear();
    cl_SequenceAsset* aborted = w.Play(R"(<action type="OnScreenTextAction" id="o" textref="sign"/>)", "aborted");
    w.hud.Take();
    // As with speech, the text goes but the action is not reported as done.
    aborted->Abort();
    EXPECT_EQ(w.hud.Take(), "remove:onscreen");
    EXPECT_FALSE(First(aborted)->IsDone());

    cl_SequenceAsset* shown = w.Play(R"(<action type="OnScreenTextAction" id="o" textref="letter"/>)", "shown");
    // The wait of 5 seconds stands in front, so the text action behind it is not activated before
    // the abort.
    cl_SequenceAsset* later = w.Play(R"(<action type="WaitAction" id="w" duration="5"/>
        <action type="OnScreenTextAction" id="later" textref="sign"/>)", "later");
    w.hud.Take();
    // Were the key removed on every abort, the letter of the other sequence would vanish here, as
    // both use "onscreen".
    later->Abort();
    EXPECT_EQ(w.hud.Take(), "") << "the text of another action stays";
    // The letter's 3 seconds are over, and its own action removes it.
    shown->Update(3.1f);
    EXPECT_EQ(w.hud.Take(), "remove:onscreen");
}

// ---- sound ----

TEST_F(SpeechSoundTest, PlaySoundClampsItsVolumeAndCompletesWhenTheSoundEnds)
{
    // A missing volume means full volume. Values outside 0 to 1 are brought to the nearer limit,
    // so 1.5 plays at 1 and -2 plays at 0.
    const struct {
        const char* volume;
        float played;
    } cases[] = {{"", 1.0f}, {R"(volume="0.5")", 0.5f}, {R"(volume="1.5")", 1.0f}, {R"(volume="-2")", 0.0f}};
    w.StartSound();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume);
        w.trace.entries.clear();
        cl_SequenceAsset* sequence = w.Play(
            std::string(R"(<action type="PlaySoundAction" id="p" soundid="blip" )") + c.volume + "/>", "p" + std::to_string(n++));
        auto* action = dynamic_cast<cl_PlaySoundAction*>(First(sequence));
        ASSERT_TRUE(action);
        // The action's playback id leads to the object that is really playing, so the clamped
        // volume is read from the mixer and not from the action.
        cl_PlaybackObject* playback = w.Mixer()->GetPlaybackObject(action->GetPlaybackId());
        ASSERT_TRUE(playback);
        EXPECT_FLOAT_EQ(playback->GetVolume(), c.played);
        EXPECT_EQ(w.Trace(), "p:act p:start");
        sequence->Skip();
        EXPECT_EQ(w.Trace(), "p:act p:start") << "a skipped sequence waits for the sound";
        // The mixer's report completes the action; no update of the sequence is involved.
        ASSERT_TRUE(w.PlayUntil([&] { return action->IsDone(); }));
        EXPECT_EQ(w.Trace(), "p:act p:start p:done1");
        // Back to -1 once the sound has ended, so the action no longer points at a playback that
        // is gone.
        EXPECT_EQ(action->GetPlaybackId(), -1);
    }

    // A sound that cannot start completes at once.
    w.trace.entries.clear();
    w.Play(R"(<action type="PlaySoundAction" id="p" soundid="nothing"/>)", "missing");
    EXPECT_EQ(w.Trace(), "p:act p:start p:done1");
}

TEST_F(SpeechSoundTest, EndlessSoundPlaysUntilAStopOnItsVirtualChannelFadesIt)
{
    w.StartSound();
    cl_SequenceAsset* music =
        w.Play(R"(<action type="PlaySoundAction" id="loop" soundid="ambience" virtualchannel="amb"/>)", "music");
    auto* loop = dynamic_cast<cl_PlaySoundAction*>(First(music));
    ASSERT_TRUE(loop);
    // The virtual channel is a name for the running playback. It lets a stop in another sequence
    // find the sound without knowing its id.
    EXPECT_TRUE(w.Mixer()->HasPlaybackAlias("amb"));
    EXPECT_EQ(w.Mixer()->ResolvePlaybackAlias("amb"), loop->GetPlaybackId());
    // The second argument limits the time; PlayUntil returns false when the condition has not come
    // true within 1.2 seconds.
    EXPECT_FALSE(w.PlayUntil([&] { return loop->IsDone(); }, 1.2f)) << "an endless sound never completes";
    ASSERT_TRUE(w.Mixer()->GetPlaybackObject(loop->GetPlaybackId()));

    cl_SequenceAsset* stop =
        w.Play(R"(<action type="StopSoundAction" id="stop" virtualchannel="amb" fadetime="0.2"/>)", "stop");
    EXPECT_EQ(w.Trace(), "loop:act loop:start stop:act stop:start") << "the fade takes its time";
    stop->Skip();
    EXPECT_FALSE(First(stop)->IsDone()) << "a skipped sequence waits for the fade";
    // The stop action is completed from the mixer's side when the fade is over, while the sequence
    // "music" gets no update. That is why its action still counts as running afterwards.
    ASSERT_TRUE(w.PlayUntil([&] { return First(stop)->IsDone(); }));
    EXPECT_EQ(w.Trace(), "loop:act loop:start stop:act stop:start stop:done1")
        << "the stop hears the end, not the action that started the sound";
    EXPECT_FALSE(loop->IsDone());
    // The sound is gone: the next update of its sequence completes the play action, and the
    // sequence ends.
    music->Update(0.05f);
    EXPECT_TRUE(loop->IsDone());
    EXPECT_TRUE(music->IsDone());
    EXPECT_EQ(w.pools.log.Count(LOGTYPE_ERROR), 0);

    // Nothing plays under a name: the stop completes at once.
    w.trace.entries.clear();
    // Without a playback under the name there is no end to wait for, so the action completes
    // during its start.
    w.Play(R"(<action type="StopSoundAction" id="none" virtualchannel="nothing"/>)", "none");
    EXPECT_EQ(w.Trace(), "none:act none:start none:done1");
}

TEST_F(SpeechSoundTest, DeletingASequenceStopsItsEndlessSound)
{
    w.StartSound();
    cl_SequenceAsset* music = w.Play(R"(<action type="PlaySoundAction" id="loop" soundid="ambience"/>)", "music");
    // The id is copied out, because the action that holds it is deleted below while the mixer
    // still has to be asked about it.
    const int id = dynamic_cast<cl_PlaySoundAction*>(First(music))->GetPlaybackId();
    ASSERT_TRUE(w.Mixer()->GetPlaybackObject(id));
    music->Abort();
    // An abort leaves the sound alone; the deletion of the sequence is what stops it.
    EXPECT_TRUE(w.Mixer()->GetPlaybackObject(id)) << "an aborted sequence keeps its endless sound";
    w.sequences.clear();
    // Gives the mixer one update before asking for the playback, so that the stop can be carried
    // out.
    w.sound->Update(0.01f);
    EXPECT_FALSE(w.Mixer()->GetPlaybackObject(id));
    EXPECT_EQ(w.Trace(), "loop:act loop:start") << "no report reaches the deleted sequence";
}

// Its endless sound stopped by another sequence, a sequence deleted before its next update
// still holds the gone playback's id: stopping that is no error.
TEST_F(SpeechSoundTest, DeletingASequenceWhoseSoundWasStoppedElsewhereIsQuiet)
{
    w.StartSound();
    w.Play(R"(<action type="PlaySoundAction" id="loop" soundid="ambience" virtualchannel="amb"/>)", "music");
    cl_SequenceAsset* stop = w.Play(R"(<action type="StopSoundAction" id="stop" virtualchannel="amb"/>)", "stop");
    // Waits until the sound has really ended. The "music" sequence is not updated in between, so
    // its action goes into the deletion with the old id.
    ASSERT_TRUE(w.PlayUntil([&] { return First(stop)->IsDone(); }));
    w.sequences.clear();
    // The log's text is appended to a failure, so that the unexpected error can be read at once.
    EXPECT_EQ(w.pools.log.Count(LOGTYPE_ERROR), 0) << w.pools.log.All();
}

// ---- writing back ----

TEST_F(SpeechSoundTest, WritingBackKeepsEachKindsAttributes)
{
    // The written form shows the values in use rather than the text that was read: defaults such
    // as delay 0.5, skip "true" and charref "avatar" appear, volume 7 comes out as 1, and the fade
    // type "sudden" as "none". For preserveCurrent "yes" does not count as true. An empty virtual
    // channel is left out altogether.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {R"(<action type="SpeachAction" id="s" textref="ten"><condition>ok</condition></action>)",
         R"(<action id="s" type="SpeachAction" textref="ten" delay="0.5" skip="true"><condition>ok</condition></action>)"},
        {R"(<action type="SpeachAction" id="s" textref="ten" delay="0.25" skip="false"/>)",
         R"(<action id="s" type="SpeachAction" textref="ten" delay="0.25" skip="false" />)"},
        {R"(<action type="SpeachPositionAction" id="p"/>)",
         R"(<action id="p" type="SpeachPositionAction" charref="avatar" offsettype="" offsetX="0" offsetY="0" />)"},
        {R"(<action type="SpeachPositionAction" id="p" charref="keeper" offsettype="relative" offsetX="0.5" offsetY="-1"/>)",
         R"(<action id="p" type="SpeachPositionAction" charref="keeper" offsettype="relative" offsetX="0.5" offsetY="-1" />)"},
        {R"(<action type="OnScreenTextAction" id="o" textref="sign"/>)",
         R"(<action id="o" type="OnScreenTextAction" textref="sign" />)"},
        {R"(<action type="PlaySoundAction" id="p" soundid="blip" volume="7"/>)",
         R"(<action id="p" type="PlaySoundAction" soundid="blip" volume="1" />)"},
        {R"(<action type="PlaySoundAction" id="p" soundid="blip" volume="0.25" virtualchannel="amb"/>)",
         R"(<action id="p" type="PlaySoundAction" soundid="blip" volume="0.25" virtualchannel="amb" />)"},
        {R"(<action type="StopSoundAction" id="x" virtualchannel="amb" fadetime="0.25" fadetype="cross" preserveCurrent="true"/>)",
         R"(<action id="x" type="StopSoundAction" virtualchannel="amb" fadetime="0.25" fadetype="cross" preserveCurrent="true" />)"},
        {R"(<action type="StopSoundAction" id="x" fadetype="outin" preserveCurrent="yes"/>)",
         R"(<action id="x" type="StopSoundAction" fadetime="0" fadetype="outin" preserveCurrent="false" />)"},
        {R"(<action type="StopSoundAction" id="x" fadetype="sudden"/>)",
         R"(<action id="x" type="StopSoundAction" fadetime="0" fadetype="none" preserveCurrent="false" />)"},
    };
    for (const auto& c : cases) {
        TiXmlDocument document;
        document.Parse(c.in);
        // The action is built without a sequence, so reading and writing its attributes must not
        // depend on an owner. The condition in the first case belongs to the action and is written
        // as a child element.
        std::unique_ptr<cl_SeqAction> action = cl_SequencePool::ActionFromNode(document.RootElement());
        ASSERT_TRUE(action) << c.in;
        TiXmlElement written("action");
        action->ToXml(&written);
        EXPECT_EQ(PrintXml(&written), c.out);
    }
}

// ---- debug listing and replays ----

TEST_F(SpeechSoundTest, TextActionsListTheTextTheyShow)
{
    // A thing is listed when its reference resolves to the matching kind of text. An unknown name
    // and a text of the wrong kind both give an empty list and no failure.
    const struct {
        const char* action;
        const char* things;
    } cases[] = {
        {R"(<action type="SpeachAction" id="s" textref="ten"/>)", "ten:spokentext"},
        {R"(<action type="OnScreenTextAction" id="o" textref="sign"/>)", "sign:text"},
        {R"(<action type="SpeachAction" id="s" textref="nothing"/>)", ""},
        {R"(<action type="OnScreenTextAction" id="o" textref="ten"/>)", ""},  // a spoken text is no plain text
    };
    for (const auto& c : cases) {
        TiXmlDocument document;
        document.Parse(c.action);
        std::unique_ptr<cl_SeqAction> action = cl_SequencePool::ActionFromNode(document.RootElement());
        ASSERT_TRUE(action) << c.action;
        TiXmlElement list("things");
        action->AddThings(&list);
        std::string things;
        // Joins name and type without a separator between things, which is enough as an action
        // here lists at most one.
        for (TiXmlElement* thing = list.FirstChildElement("thing"); thing; thing = thing->NextSiblingElement("thing"))
            things += std::string(thing->Attribute("name")) + ":" + thing->Attribute("type");
        EXPECT_EQ(things, c.things) << c.action;
    }
}

TEST_F(SpeechSoundTest, AReplayedSequenceSaysItsLineAgain)
{
    cl_SequenceAsset* sequence = w.Play(R"(<action type="SpeachAction" id="s" textref="ten"/>)");
    // 2.1 seconds exceed the 2 seconds of the line, so the first run is over before the restart.
    sequence->Update(2.1f);
    ASSERT_TRUE(sequence->IsDone());
    EXPECT_EQ(w.hud.Take(), "spoken:hero=0123456789;remove:hero");
    sequence->Start();
    // A line that kept its elapsed time or its done state from the first run would show nothing
    // here or end too early.
    EXPECT_EQ(w.hud.Take(), "spoken:hero=0123456789");
    EXPECT_TRUE(w.hero->IsTalking());
    sequence->Update(2.1f);
    EXPECT_TRUE(sequence->IsDone());
    // The trace was not cleared, so it holds the same three entries twice.
    EXPECT_EQ(w.Trace(), "s:act s:start s:done1 s:act s:start s:done1");
}
