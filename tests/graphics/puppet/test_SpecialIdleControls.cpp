// The special and idle animation controls on the demo hero.
#include <OgreAnimationState.h>
#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <limits>
#include <sstream>
#include "common/SyncManager.h"
#include "graphics/puppet/cl_IdleAnimationControl.h"
#include "graphics/puppet/cl_PuppetAnimWeight.h"
#include "graphics/puppet/cl_PuppetMainAnimation.h"
#include "graphics/puppet/cl_PuppetPose.h"
#include "graphics/puppet/cl_SpecialAnimationControl.h"
#include "graphics/visualstates/cl_VisualStateHolder.h"
#include "graphics/puppet/PuppetTestSupport.h"

namespace {

// Reads into the hero nodes whose animation names no skeletal animation of the puppet, as when a
// skeleton file could not be loaded: "skeletal/special/ghost" and "skeletal/idle/ghost".
void AddGhosts(cl_ControlledPuppet* hero)
{
    TiXmlDocument doc;
    ParseXml(doc,
             "<puppet><animations><weight name='skeletal' value='1'>"
             "<weight name='special' value='1'><weight name='ghost'><animation name='no_such_animation'/></weight></weight>"
             "<weight name='idle' value='1'><weight name='ghost'><animation name='no_such_animation'/></weight></weight>"
             "</weight></animations></puppet>",
             "ghosts");
    EXPECT_TRUE(hero->FromXml(doc.RootElement()));
}

std::string GhostLine(const std::string& kind)
{
    return "Animation 'skeletal/" + kind + "/ghost' of 'hero' has no skeletal animation and cannot be played.";
}

class SpecialControlTest : public PuppetTest {
protected:
    void SetUp() override
    {
        PuppetTest::SetUp();
        m_Hero = AddHero("hero", m_Special, m_Results);
    }
    cl_ControlledPuppet* AddHero(const std::string& name, cl_SpecialAnimationControl*& special, cl_ResultText& results)
    {
        cl_ControlledPuppet* hero = MakeControlledHero(name);
        auto control = std::make_unique<cl_SpecialAnimationControl>();
        special = control.get();
        hero->AddControl("specialctrl", std::move(control));
        special->SetResultListener(&results);
        hero->ResolveAnimPath("skeletal/special")->SetWeight(1.0f, 0.0f);
        hero->SetActive(true);
        special->SetResultPending(true);  // after the activation's reset
        return hero;
    }
    // Runs frames until the listener has heard something or the limit is reached;
    // gives the frames taken.
    int RunUntilResult(float dt, int limit)
    {
        for (int i = 1; i <= limit; ++i) {
            m_Hero->Update(dt);
            if (!m_Results.text.empty())
                return i;
        }
        return -1;
    }

    cl_TestGameTime m_Clock;
    cl_SyncManager m_Sync;
    cl_ResultText m_Results;
    cl_SpecialAnimationControl* m_Special = nullptr;
    cl_ControlledPuppet* m_Hero = nullptr;
};

TEST_F(SpecialControlTest, PlaysOnceAndGivesThePuppetBack)
{
    cl_PuppetAnimWeight* nod = m_Hero->ResolveAnimPath("skeletal/special/nod");
    m_Special->PlayAnimation("skeletal/special/nod");
    EXPECT_EQ("", m_Results.Take());  // nothing before the next update
    m_Hero->Update(0.1f);
    EXPECT_EQ("3 0", m_Results.Take());  // started inside the grant
    EXPECT_FLOAT_EQ(1.0f, nod->IsFading() ? nod->GetFadeTarget() : nod->GetWeight());
    // The nod lasts one second.
    const int frames = RunUntilResult(0.1f, 30);
    EXPECT_GE(frames, 9);
    EXPECT_LE(frames, 12);
    EXPECT_EQ("1 5", m_Results.Take());
    EXPECT_FALSE(m_Special->IsActive());
    EXPECT_EQ(nullptr, m_Special->GetCurrentAnimation());
    EXPECT_FLOAT_EQ(0.0f, nod->GetFadeTarget());
}

TEST_F(SpecialControlTest, SecondRequestQueuesBehindTheFirst)
{
    m_Special->PlayAnimation("skeletal/special/nod");
    m_Hero->Update(0.1f);
    EXPECT_EQ("3 0", m_Results.Take());  // started inside the grant
    m_Special->SetResultPending(true);  // the owner hands it the next job
    m_Special->PlayAnimation("skeletal/special/wave");
    cl_PuppetMainAnimation* nod = m_Hero->ResolveAnimPath("skeletal/special/nod")->GetMainAnimation();
    cl_PuppetMainAnimation* wave = m_Hero->ResolveAnimPath("skeletal/special/wave")->GetMainAnimation();
    EXPECT_EQ(nod, m_Special->GetCurrentAnimation());
    EXPECT_EQ(wave, m_Special->GetNextAnimation());
    // The nod plays to its end, then the wave starts from 0.
    RunUntilResult(0.1f, 30);
    EXPECT_EQ("3", m_Results.Take());
    EXPECT_EQ(wave, m_Special->GetCurrentAnimation());
    EXPECT_LT(wave->GetTime(), 0.15f);
    RunUntilResult(0.1f, 30);
    EXPECT_EQ("1 5", m_Results.Take());
}

TEST_F(SpecialControlTest, BadPathsFail)
{
    // With nothing playing: failed at once, and the control stays idle.
    m_Special->PlayAnimation("skeletal/special/nothing");
    EXPECT_EQ("2", m_Results.Take());
    m_Hero->Update(0.1f);
    EXPECT_FALSE(m_Special->IsActive());
    EXPECT_EQ("", m_Results.Take());

    // Queued behind a playing one: that request fails; the running one still ends.
    m_Special->SetResultPending(true);
    m_Special->PlayAnimation("skeletal/special/nod");
    m_Hero->Update(0.1f);
    EXPECT_EQ("3 0", m_Results.Take());  // started inside the grant
    m_Special->PlayAnimation("skeletal/special/nothing");
    EXPECT_EQ("2", m_Results.Take());
    EXPECT_EQ(nullptr, m_Special->GetNextAnimation());
    RunUntilResult(0.1f, 30);
    EXPECT_EQ("5", m_Results.Take());
    EXPECT_EQ(nullptr, m_Special->GetCurrentAnimation());
}

// Played, it would be started, done and successful in one frame without anything moving.
TEST_F(SpecialControlTest, AnAnimationWithoutSkeletalAnimationFails)
{
    AddGhosts(m_Hero);
    m_Special->PlayAnimation("skeletal/special/ghost");
    EXPECT_EQ("2", m_Results.Take());
    for (int i = 0; i < 5; ++i)
        m_Hero->Update(0.1f);
    EXPECT_EQ("", m_Results.Take());
    EXPECT_FALSE(m_Special->IsActive());

    // Queued behind a playing one: that request fails too.
    m_Special->SetResultPending(true);
    m_Special->PlayAnimation("skeletal/special/nod");
    m_Hero->Update(0.1f);
    EXPECT_EQ("3 0", m_Results.Take());
    m_Special->PlayAnimation("skeletal/special/ghost");
    EXPECT_EQ("2", m_Results.Take());
    EXPECT_EQ(nullptr, m_Special->GetNextAnimation());
    EXPECT_EQ(1, m_Log.Count(GhostLine("special"), LOGTYPE_ERROR));
}

// Fade times in the data that are no finite number of seconds, or below 0, are refused with a
// warning and the node keeps its own: the nod fades in, plays, reports and fades out again.
TEST_F(SpecialControlTest, FadeTimesThatAreNoNumberOfSecondsAreRefused)
{
    cl_PuppetAnimWeight* nod = m_Hero->ResolveAnimPath("skeletal/special/nod");
    const struct {
        const char* in;
        const char* out;
        int refused;
    } cases[] = {{"nan", "nan", 2}, {"inf", "-inf", 2}, {"1e39", "0.2", 1}, {"-1", "soon", 2}, {"0.1", "0.1", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.in) + " / " + c.out);
        m_Log.lines.clear();
        TiXmlDocument doc;
        ParseXml(doc, std::string("<weight in='") + c.in + "' out='" + c.out + "'/>", "weight");
        ASSERT_TRUE(nod->FromXml(doc.RootElement(), m_Hero));
        EXPECT_EQ(c.refused, m_Log.Count(LOGTYPE_WARNING, "is not a finite number of seconds")) << m_Log.All();
        EXPECT_TRUE(std::isfinite(nod->GetFadeInTime()) && nod->GetFadeInTime() >= 0.0f);
        m_Special->SetResultPending(true);
        m_Special->PlayAnimation("skeletal/special/nod");
        m_Hero->Update(0.1f);
        EXPECT_EQ("3 0", m_Results.Take());
        EXPECT_GT(RunUntilResult(0.1f, 30), 0) << "the nod ends";
        EXPECT_EQ("1 5", m_Results.Take());
        for (int i = 0; i < 10; ++i)
            m_Hero->Update(0.1f);
        EXPECT_FALSE(nod->IsFading());
        EXPECT_EQ(0.0f, nod->GetWeight());
    }
    // An endless fade asked for in code is done at once as well, for nodes and poses.
    const float endless = std::numeric_limits<float>::infinity();
    nod->SetWeight(0.5f, endless);
    EXPECT_FALSE(nod->IsFading());
    EXPECT_EQ(0.5f, nod->GetWeight());
    cl_PuppetPose* smile = m_Hero->GetPose("smile");
    ASSERT_NE(nullptr, smile);
    smile->SetWeight(0.5f, endless);
    EXPECT_FALSE(smile->IsFading());
    m_Hero->Update(0.1f);
    EXPECT_EQ(0.5f, smile->GetWeight());
}

TEST_F(SpecialControlTest, StopAndDisplacement)
{
    m_Special->StopAnimation();
    EXPECT_EQ("", m_Results.Take());
    m_Special->PlayAnimation("skeletal/special/wave");
    m_Hero->Update(0.1f);
    m_Results.Take();
    m_Special->StopAnimation();
    EXPECT_EQ("4", m_Results.Take());
    m_Hero->Update(0.1f);
    EXPECT_EQ("5", m_Results.Take());

    // An urgent control that needs the channels ends the request with "cancelled".
    m_Special->SetResultPending(true);
    m_Special->PlayAnimation("skeletal/special/wave");
    m_Hero->Update(0.1f);
    m_Results.Take();
    m_Special->RequestDeactivation();
    m_Hero->Update(0.1f);
    EXPECT_EQ("4 5", m_Results.Take());
    EXPECT_FALSE(m_Special->IsActive());
}

TEST_F(SpecialControlTest, SyncGroupStartsTogether)
{
    cl_ResultText secondResults;
    cl_SpecialAnimationControl* second = nullptr;
    cl_ControlledPuppet* other = AddHero("other", second, secondResults);
    m_Special->SetSyncToken(st_SyncToken("greeting"));
    second->SetSyncToken(st_SyncToken("greeting"));

    m_Special->PlayAnimation("skeletal/special/wave");
    for (int i = 0; i < 3; ++i) {
        m_Hero->Update(0.1f);
        other->Update(0.1f);
    }
    // Activated, token ready, but the group waits for the other one.
    EXPECT_EQ("0", m_Results.Take());
    EXPECT_TRUE(m_Special->IsAwaitingSync());
    cl_PuppetMainAnimation* wave = m_Hero->ResolveAnimPath("skeletal/special/wave")->GetMainAnimation();
    EXPECT_FLOAT_EQ(0.0f, wave->GetWeightNode()->GetWeight());

    second->PlayAnimation("skeletal/special/wave");
    int firstStart = -1;
    int secondStart = -1;
    for (int frame = 0; frame < 3; ++frame) {
        m_Hero->Update(0.1f);
        other->Update(0.1f);
            if (firstStart < 0 && m_Results.Take().find('3') != std::string::npos)
            firstStart = frame;
        if (secondStart < 0 && secondResults.Take().find('3') != std::string::npos)
            secondStart = frame;
    }
    EXPECT_EQ(0, secondStart);
    // The first puppet of the frame sees the group ready one update later.
    EXPECT_EQ(1, firstStart);
    EXPECT_FALSE(m_Special->IsAwaitingSync());
    EXPECT_FALSE(m_Special->GetSyncToken().IsValid());
}

class IdleControlTest : public PuppetTest {
protected:
    void SetUp() override
    {
        PuppetTest::SetUp();
        m_Hero = MakeControlledHero();
        auto control = std::make_unique<cl_IdleAnimationControl>();
        m_Idle = control.get();
        m_Hero->AddControl("idlectrl", std::move(control));
        m_Idle->SetVisualStateHolder(&m_States);
        m_Idle->SetResultListener(&m_Results);
        m_Idle->SetRandomSource([this] { return m_Next; });
        m_Hero->ResolveAnimPath("skeletal/idle")->SetWeight(1.0f, 0.0f);
    }
    void Load(const std::string& xml)
    {
        TiXmlDocument doc;
        ParseXml(doc, xml, "idle test");
        EXPECT_TRUE(m_Idle->FromXml(doc.RootElement()));
    }
    void Activate()
    {
        m_Hero->SetActive(true);
        m_Idle->SetResultPending(true);
    }
    cl_PuppetAnimation* Anim(const std::string& path) { return m_Hero->ResolveAnimPath(path)->GetMainAnimation(); }

    cl_TestGameTime m_Clock;
    cl_VisualStateHolder m_States;
    cl_ResultText m_Results;
    cl_IdleAnimationControl* m_Idle = nullptr;
    cl_ControlledPuppet* m_Hero = nullptr;
    int m_Next = 0;
};

// Each idle that ends is followed, in the same frame, by the next one drawn: the draw modulo the
// sum of the frequencies walks the entries in path order, breathe (3) before look (1).
TEST_F(IdleControlTest, ChoiceIsWeightedByFrequency)
{
    Load("<idlectrl><idle path='skeletal/idle/look' frequency='1'/>"
         "<idle path='skeletal/idle/breathe' frequency='3'/></idlectrl>");
    EXPECT_EQ(4, m_Idle->GetIdles().at("default").frequencySum);
    // Played once each, so that they end: look lasts 2 s, breathe 3 s.
    for (const char* path : {"skeletal/idle/look", "skeletal/idle/breathe"})
        Anim(path)->SetLooping(false);
    const struct {
        int draw;
        const char* path;
    } picks[] = {{3, "skeletal/idle/look"}, {0, "skeletal/idle/breathe"}, {7, "skeletal/idle/look"},
                 {5, "skeletal/idle/breathe"}, {2, "skeletal/idle/breathe"}, {11, "skeletal/idle/look"}};
    size_t next = 0;
    m_Idle->SetRandomSource([&] { return picks[std::min(next++, std::size(picks) - 1)].draw; });
    Activate();
    int frame = 0;
    int started = 0;
    for (size_t i = 0; i < std::size(picks); ++i) {
        SCOPED_TRACE(i);
        // Frames of a tenth of a second until the control starts an idle.
        while (frame < 200 && m_Results.Take().find('3') == std::string::npos) {
            m_Hero->Update(0.1f);
            ++frame;
        }
        ASSERT_EQ(i + 1, next);
        cl_PuppetAnimation* current = m_Idle->GetCurrentAnimation();
        ASSERT_EQ(Anim(picks[i].path), current);
        EXPECT_LT(current->GetTime(), 0.15f) << "played from its start";
        if (i > 0) {
            // The one before played to its end first.
            const float before = Anim(picks[i - 1].path)->GetDuration();
            EXPECT_NEAR(before, 0.1f * (frame - started), 0.11f);
        }
        started = frame;
    }
    EXPECT_FALSE(m_Idle->HasFailed());
}

// The same idle drawn again plays on at full weight from its start, without fading out.
TEST_F(IdleControlTest, TheSameIdleAgainPlaysOnAtFullWeight)
{
    Load("<idlectrl><idle path='skeletal/idle/look'/></idlectrl>");
    Anim("skeletal/idle/look")->SetLooping(false);
    cl_PuppetAnimWeight* look = m_Hero->ResolveAnimPath("skeletal/idle/look");
    Activate();
    for (int i = 0; i < 60; ++i) {
        m_Hero->Update(0.1f);
        ASSERT_FLOAT_EQ(1.0f, look->IsFading() ? look->GetFadeTarget() : look->GetWeight()) << "frame " << i;
    }
    // Started on the grant and again after each of its 2 s.
    EXPECT_EQ("3 0 3 3", m_Results.Take().substr(0, 7));
}

// Absurd frequencies cannot overflow the sum.
TEST_F(IdleControlTest, FrequencySumStaysWithinRange)
{
    Load("<idlectrl><idle path='skeletal/idle/look' frequency='2147483647'/>"
         "<idle path='skeletal/idle/breathe' frequency='2147483647'/></idlectrl>");
    EXPECT_EQ(INT_MAX, m_Idle->GetIdles().at("default").frequencySum);
    m_Idle->SetIdleFrequency("skeletal/idle/nod", 5.0f, "default");
    EXPECT_EQ(INT_MAX, m_Idle->GetIdles().at("default").frequencySum);
    m_Next = INT_MAX - 1;
    Activate();
    m_Hero->Update(0.1f);
    EXPECT_FALSE(m_Idle->HasFailed());
    EXPECT_EQ(Anim("skeletal/idle/breathe"), m_Idle->GetCurrentAnimation());
}

// An idle whose skeletal animation was never loaded has failed: no restart in every frame.
TEST_F(IdleControlTest, AnIdleWithoutSkeletalAnimationFailsOnce)
{
    AddGhosts(m_Hero);
    Load("<idlectrl><idle path='skeletal/idle/ghost'/></idlectrl>");
    Activate();
    for (int i = 0; i < 10; ++i)
        m_Hero->Update(0.1f);
    EXPECT_EQ("0", m_Results.Take());
    EXPECT_TRUE(m_Idle->HasFailed());
    EXPECT_EQ(nullptr, m_Idle->GetCurrentAnimation());
    EXPECT_EQ(1, m_Log.Count(GhostLine("idle"), LOGTYPE_ERROR));
    EXPECT_EQ(1, m_Log.Count("Choosing a random idle animation failed! Character in T-Pose...", LOGTYPE_ERROR));
}

TEST_F(IdleControlTest, ModesFrozenFramesAndFailures)
{
    Load("<idlectrl><idle path='skeletal/idle/look'/>"
         "<idle path='skeletal/idle/breathe' mode='tired' fixedtime='end'/>"
         "<idle path='skeletal/idle/look' mode='still' fixedtime='0.5' repeatable='false'/>"
         "<idle path='skeletal/idle/look' mode='zero' frequency='0'/>"
         "<idle path='skeletal/nothing' mode='broken'/>"
         "<idle mode='nopath'/></idlectrl>");
    EXPECT_EQ(1, m_Log.Count("Skipped an idle element without path.", LOGTYPE_WARNING));
    EXPECT_FALSE(m_Idle->GetIdles().at("still").animations.at("skeletal/idle/look").repeatable);
    Activate();
    m_Hero->Update(0.1f);
    EXPECT_EQ("3 0", m_Results.Take());  // started inside the grant
    EXPECT_EQ(Anim("skeletal/idle/look"), m_Idle->GetCurrentAnimation());
    EXPECT_FLOAT_EQ(1.0f, m_Hero->ResolveAnimPath("skeletal/idle/look")->GetSpeed());

    // A visual-state change switches in the same update; "end" freezes the last frame.
    m_States.SetVisualState("tired");
    m_Hero->Update(0.1f);
    cl_PuppetAnimation* breathe = Anim("skeletal/idle/breathe");
    ASSERT_EQ(breathe, m_Idle->GetCurrentAnimation());
    EXPECT_FLOAT_EQ(0.0f, breathe->GetWeightNode()->GetSpeed());
    EXPECT_NEAR(3.0f, breathe->GetTime(), 1e-4f);
    for (int i = 0; i < 50; ++i)
        m_Hero->Update(0.1f);
    EXPECT_EQ(breathe, m_Idle->GetCurrentAnimation());  // never ends by itself
    EXPECT_EQ("3", m_Results.Take());

    m_States.SetVisualState("still");
    m_Hero->Update(0.1f);
    EXPECT_NEAR(0.5f, Anim("skeletal/idle/look")->GetTime(), 1e-4f);
    EXPECT_FLOAT_EQ(0.0f, m_Hero->ResolveAnimPath("skeletal/idle/look")->GetSpeed());

    // All frequencies 0 is a mode without idles; a bad path is the other message.
    m_States.SetVisualState("zero");
    m_Hero->Update(0.1f);
    EXPECT_TRUE(m_Idle->HasFailed());
    EXPECT_EQ(1, m_Log.Count("No idle animations matching visual state 'zero' exist! Character in T-Pose...",
                             LOGTYPE_ERROR));
    m_Hero->Update(0.1f);  // no retry until the state changes
    EXPECT_EQ(1, m_Log.Count("No idle animations matching visual state 'zero' exist! Character in T-Pose...",
                             LOGTYPE_ERROR));
    m_States.SetVisualState("broken");
    m_Hero->Update(0.1f);
    EXPECT_EQ(1, m_Log.Count("Choosing a random idle animation failed! Character in T-Pose...", LOGTYPE_ERROR));
    EXPECT_TRUE(m_Idle->IsActive());

    std::set<std::string> modes;
    m_Idle->GetIdleModes(modes);
    EXPECT_EQ((std::set<std::string>{"broken", "default", "still", "tired", "zero"}), modes);

    // Back to a mode with idles; the frozen speed was put back when the idle changed.
    m_States.SetVisualState("default");
    m_Hero->Update(0.1f);
    EXPECT_FALSE(m_Idle->HasFailed());
    EXPECT_FLOAT_EQ(1.0f, m_Hero->ResolveAnimPath("skeletal/idle/breathe")->GetSpeed());
}

TEST_F(IdleControlTest, PushedAsideAndSetters)
{
    m_Idle->SetIdleFrequency("skeletal/idle/look", 2.9f, "default");
    EXPECT_EQ(2, m_Idle->GetIdles().at("default").frequencySum);
    m_Idle->SetIdleFixedTime("skeletal/idle/look", -2.0f, "default");
    m_Idle->SetIdleRepeatable("skeletal/idle/breathe", false, "other");
    EXPECT_EQ(1, m_Idle->GetIdles().at("other").frequencySum);
    Activate();
    m_Hero->Update(0.1f);
    ASSERT_TRUE(m_Idle->IsActive());
    EXPECT_FLOAT_EQ(0.0f, m_Hero->ResolveAnimPath("skeletal/idle/look")->GetSpeed());
    // Pushed aside: it lets go, asks again at once and chooses afresh in the same frame.
    m_Results.Take();
    m_Idle->RequestDeactivation();
    m_Hero->Update(0.1f);
    EXPECT_EQ("5 3 0", m_Results.Take());
    EXPECT_TRUE(m_Idle->IsActive());
    EXPECT_EQ(Anim("skeletal/idle/look"), m_Idle->GetCurrentAnimation());
    EXPECT_FLOAT_EQ(0.0f, m_Hero->ResolveAnimPath("skeletal/idle/look")->GetSpeed());
    m_Idle->Reset();
    EXPECT_EQ("", m_Idle->GetCurrentMode());
    EXPECT_FLOAT_EQ(0.0f, m_Hero->ResolveAnimPath("skeletal/idle/look")->GetWeight());
}

}  // namespace

// A fixed time that is no finite number of seconds at least 0 is reported and the idle plays; a
// frequency set from a real that has no int keeps the one before.
TEST_F(IdleControlTest, FixedTimesAndFrequenciesThatAreNoNumberKeepTheirDefaults)
{
    const struct {
        const char* text;
        bool good;
    } cases[] = {{"nan", false}, {"inf", false}, {"1e39", false}, {"-3", false}, {"0.5", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        m_Log.lines.clear();
        Load(std::string("<idlectrl><idle path='skeletal/idle/look' fixedtime='") + c.text + "'/></idlectrl>");
        EXPECT_FLOAT_EQ(c.good ? 0.5f : -1.0f,
                        m_Idle->GetIdles().at("default").animations.at("skeletal/idle/look").fixedTime);
        EXPECT_EQ(c.good ? 0 : 1, m_Log.Count(LOGTYPE_WARNING, "finite")) << m_Log.All();
    }

    const struct {
        float frequency;
        int expected;
    } frequencies[] = {{std::nanf(""), 4}, {HUGE_VALF, 4}, {-HUGE_VALF, 4}, {3e9f, 4}, {-3e9f, 4}, {2.9f, 2}};
    for (const auto& f : frequencies) {
        SCOPED_TRACE(f.frequency);
        m_Log.lines.clear();
        m_Idle->SetIdleFrequency("skeletal/idle/look", 4.0f, "default");
        m_Idle->SetIdleFrequency("skeletal/idle/look", f.frequency, "default");
        EXPECT_EQ(f.expected, m_Idle->GetIdles().at("default").animations.at("skeletal/idle/look").frequency);
        EXPECT_EQ(f.expected, m_Idle->GetIdles().at("default").frequencySum);
        EXPECT_EQ(f.expected == 4 ? 1 : 0, m_Log.Count(LOGTYPE_WARNING, "frequency")) << m_Log.All();
    }
}
