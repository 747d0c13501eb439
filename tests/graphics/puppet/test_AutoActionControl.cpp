// The automatic action control on the demo hero: the idle timer, the weighted choice, the
// timer switched off while talking.
#include <climits>
#include <set>
#include "graphics/puppet/cl_AutoActionControl.h"
#include "graphics/puppet/cl_PuppetAnimWeight.h"
#include "graphics/puppet/cl_PuppetMainAnimation.h"
#include "graphics/visualstates/cl_VisualStateHolder.h"
#include "graphics/puppet/CharacterControlElement.h"
#include "graphics/puppet/PuppetTestSupport.h"

namespace {

const char* const kScratch = "skeletal/auto/scratch";
const char* const kNod = "skeletal/special/nod";
const char* const kWave = "skeletal/special/wave";

class AutoActionTest : public PuppetTest {
protected:
    void SetUp() override
    {
        PuppetTest::SetUp();
        m_Hero = MakeControlledHero();
        auto control = std::make_unique<cl_AutoActionControl>();
        m_Auto = control.get();
        m_Hero->AddControl("autoactionctrl", std::move(control));
        m_Auto->SetVisualStateHolder(&m_States);
        m_Auto->SetResultListener(&m_Results);
        m_Auto->SetRandomSource([this] { return m_Next; });
        // The one-shots of the special branch show only with their branch open.
        m_Hero->ResolveAnimPath("skeletal/special")->SetWeight(1.0f, 0.0f);
    }
    void Load(const std::string& xml)
    {
        TiXmlDocument doc;
        ParseXml(doc, xml, "auto action test");
        EXPECT_TRUE(m_Auto->FromXml(doc.RootElement()));
    }
    void Activate()
    {
        m_Hero->SetActive(true);
        m_Auto->SetResultPending(true);  // after the activation's reset
        m_Results.Take();
    }
    // Frames of dt until the control holds the puppet; -1 when it did not within limit.
    int FramesUntilActive(float dt, int limit)
    {
        for (int i = 1; i <= limit; ++i) {
            m_Hero->Update(dt);
            if (m_Auto->IsActive())
                return i;
        }
        return -1;
    }
    int FramesUntilInactive(float dt, int limit)
    {
        for (int i = 1; i <= limit; ++i) {
            m_Hero->Update(dt);
            if (!m_Auto->IsActive())
                return i;
        }
        return -1;
    }
    cl_PuppetAnimation* Anim(const std::string& path) { return m_Hero->ResolveAnimPath(path)->GetMainAnimation(); }
    static float Target(const cl_PuppetAnimWeight* node)
    {
        return node->IsFading() ? node->GetFadeTarget() : node->GetWeight();
    }

    cl_TestGameTime m_Clock;
    cl_VisualStateHolder m_States;
    cl_ResultText m_Results;
    cl_AutoActionControl* m_Auto = nullptr;
    cl_ControlledPuppet* m_Hero = nullptr;
    int m_Next = 0;
};

TEST_F(AutoActionTest, HeroActsAfterTheIdleTimeAndGivesThePuppetBack)
{
    cl_CharacterControlElement element("hero", "autoactionctrl");
    ASSERT_NE(nullptr, element.Element());
    ASSERT_TRUE(m_Auto->FromXml(element.Element()));
    EXPECT_FLOAT_EQ(15.0f, m_Auto->GetTriggerTime());
    EXPECT_TRUE(m_Auto->IsAutoTrigger());
    Activate();

    // One second a frame: the 16th second is more than 15, the request is granted in the next frame.
    EXPECT_EQ(17, FramesUntilActive(1.0f, 40));
    EXPECT_EQ("3 0", m_Results.Take());  // started inside the grant
    cl_PuppetAnimation* scratch = Anim(kScratch);
    ASSERT_EQ(scratch, m_Auto->GetCurrentAnimation());
    EXPECT_FLOAT_EQ(1.0f, Target(scratch->GetWeightNode()));

    // The scratch lasts two seconds, one of them spent in the granting frame; then the puppet
    // goes back, the weight is restored and the count starts again from 0.
    const int frames = FramesUntilInactive(0.1f, 40);
    EXPECT_GE(frames, 10);
    EXPECT_LE(frames, 12);
    EXPECT_EQ("5", m_Results.Take());
    EXPECT_EQ(nullptr, m_Auto->GetCurrentAnimation());
    EXPECT_FLOAT_EQ(0.0f, Target(scratch->GetWeightNode()));
    // Given back in a pass without time; the frame's own step already counts.
    EXPECT_LE(m_Auto->GetElapsed(), 0.1f + 1e-5f);
    const int again = FramesUntilActive(1.0f, 40);
    EXPECT_GE(again, 16);
    EXPECT_LE(again, 17);
    EXPECT_EQ(0, m_Log.Errors()) << m_Log.All();
}

TEST_F(AutoActionTest, ChoiceIsWeightedByFrequencyInPathOrder)
{
    Load("<autoactionctrl triggertime='1'>"
         "<action type='animation' path='skeletal/special/wave' frequency='3'/>"
         "<action type='animation' path='skeletal/auto/scratch' frequency='2'/>"
         "<action type='animation' path='skeletal/special/nod' repeatable='false'/>"
         "<action type='sound' path='skeletal/special/jump' frequency='50'/>"
         "<action type='animation' path='skeletal/special/jump' mode='sitting'/>"
         "</autoactionctrl>");
    const auto& actions = m_Auto->GetActions();
    ASSERT_EQ(1u, actions.count("default"));
    EXPECT_EQ(6, actions.at("default").frequencySum);  // the sound action is not one
    EXPECT_EQ(3u, actions.at("default").animations.size());
    EXPECT_FALSE(actions.at("default").animations.at(kNod).repeatable);
    std::set<std::string> modes;
    m_Auto->GetIdleModes(modes);
    EXPECT_EQ((std::set<std::string>{"default", "sitting"}), modes);

    Activate();
    m_Auto->Trigger();
    m_Hero->Update(0.1f);
    ASSERT_TRUE(m_Auto->IsActive());
    // Path order: scratch (2), nod (1), wave (3).
    const struct {
        int random;
        const char* path;
    } cases[] = {{0, kScratch}, {1, kScratch}, {2, kNod}, {3, kWave}, {5, kWave},
                 {6, kScratch}, {8, kNod},     {-1, kWave}, {-4, kNod}};
    for (const auto& c : cases) {
        m_Next = c.random;
        m_Auto->StartAction();
        EXPECT_EQ(Anim(c.path), m_Auto->GetCurrentAnimation()) << c.random;
    }
    EXPECT_EQ(0, m_Log.Errors()) << m_Log.All();

    // Frequencies too large to add up in an int still choose by their order.
    Load("<autoactionctrl><action type='animation' path='skeletal/auto/scratch' frequency='2000000000'/>"
         "<action type='animation' path='skeletal/special/nod' frequency='2000000000'/></autoactionctrl>");
    EXPECT_EQ(INT_MAX, m_Auto->GetActions().at("default").frequencySum);
    const struct {
        int random;
        const char* path;
    } large[] = {{1999999999, kScratch}, {2000000000, kNod}};
    for (const auto& c : large) {
        m_Next = c.random;
        m_Auto->StartAction();
        EXPECT_EQ(Anim(c.path), m_Auto->GetCurrentAnimation()) << c.random;
    }

    // Another visual state has its own actions.
    Load("<autoactionctrl><action type='animation' path='skeletal/special/jump' mode='sitting'/></autoactionctrl>");
    m_States.SetVisualState("sitting");
    m_Auto->StartAction();
    EXPECT_EQ(Anim("skeletal/special/jump"), m_Auto->GetCurrentAnimation());
}

TEST_F(AutoActionTest, TimerIsOffWhileTalkingAndRestartsOnEverySwitch)
{
    Load("<autoactionctrl triggertime='5'><action type='animation' path='skeletal/special/nod'/></autoactionctrl>");
    Activate();
    for (int i = 0; i < 4; ++i)
        m_Hero->Update(1.0f);
    EXPECT_FLOAT_EQ(4.0f, m_Auto->GetElapsed());

    // Talking: no count, no action however long it lasts.
    m_Auto->SetAutoTrigger(false);
    EXPECT_FLOAT_EQ(0.0f, m_Auto->GetElapsed());
    EXPECT_EQ(-1, FramesUntilActive(1.0f, 30));
    EXPECT_FLOAT_EQ(0.0f, m_Auto->GetElapsed());

    // Done talking: the count starts from 0, so the first action is five seconds away.
    m_Auto->SetAutoTrigger(true);
    EXPECT_EQ(7, FramesUntilActive(1.0f, 30));
    FramesUntilInactive(0.1f, 30);

    // Setting the same value again keeps the count.
    m_Auto->ResetTime();
    m_Hero->Update(3.0f);
    m_Auto->SetAutoTrigger(true);
    EXPECT_FLOAT_EQ(3.0f, m_Auto->GetElapsed());

    // "auto" exactly "false" loads the timer switched off; the owner may still trigger.
    Load("<autoactionctrl auto='false' triggertime='1'>"
         "<action type='animation' path='skeletal/special/nod'/></autoactionctrl>");
    EXPECT_FALSE(m_Auto->IsAutoTrigger());
    EXPECT_EQ(-1, FramesUntilActive(1.0f, 5));
    m_Auto->Trigger();
    EXPECT_EQ(1, FramesUntilActive(0.1f, 5));
    Load("<autoactionctrl auto='no'/>");
    EXPECT_TRUE(m_Auto->IsAutoTrigger());
}

TEST_F(AutoActionTest, StatesWithoutActionsAndBadDataNeverHoldThePuppet)
{
    Load("<autoactionctrl triggertime='1'>"
         "<action type='animation' path='skeletal/special/nothing' mode='broken'/>"
         "<action type='animation' path='skeletal/special/nod' mode='never' frequency='0'/>"
         "<action path='skeletal/special/nod' mode='untyped'/>"
         "<action type='animation' mode='pathless'/></autoactionctrl>");
    EXPECT_EQ(1, m_Log.Count("Skipped an action element without type.", LOGTYPE_WARNING));
    EXPECT_EQ(1, m_Log.Count("Skipped an animation action without path.", LOGTYPE_WARNING));
    Activate();

    // No actions for the state: the trigger restarts the count and wants nothing.
    m_States.SetVisualState("sitting");
    m_Hero->Update(1.5f);
    EXPECT_FALSE(m_Auto->IsTriggered());
    EXPECT_FLOAT_EQ(0.0f, m_Auto->GetElapsed());
    EXPECT_EQ(-1, FramesUntilActive(1.0f, 5));

    // Frequencies summing to 0: granted in the third frame, but nothing starts and the puppet
    // goes back in the same frame.
    m_States.SetVisualState("never");
    m_Auto->ResetTime();
    m_Hero->Update(1.0f);
    m_Hero->Update(1.0f);
    EXPECT_EQ("", m_Results.Take());
    m_Hero->Update(1.0f);
    EXPECT_EQ("0 5", m_Results.Take());
    EXPECT_FALSE(m_Auto->IsActive());
    EXPECT_EQ(nullptr, m_Auto->GetCurrentAnimation());
    EXPECT_EQ(0, m_Log.Errors());

    // A path that names no animation.
    m_States.SetVisualState("broken");
    m_Auto->ResetTime();
    for (int i = 0; i < 3; ++i)
        m_Hero->Update(1.0f);
    EXPECT_EQ("0 5", m_Results.Take());  // no "started"
    EXPECT_EQ(1, m_Log.Count("Choosing a random action failed!", LOGTYPE_ERROR));
    EXPECT_FALSE(m_Auto->IsActive());
}

TEST_F(AutoActionTest, ResetAndDisplacement)
{
    Load("<autoactionctrl triggertime='1'><action type='animation' path='skeletal/special/wave'/></autoactionctrl>");
    Activate();
    m_Auto->Trigger();
    m_Hero->Update(0.1f);
    ASSERT_TRUE(m_Auto->IsActive());
    cl_PuppetAnimWeight* wave = m_Hero->ResolveAnimPath(kWave);

    // Pushed aside by an urgent control: the action ends and the count starts again.
    m_Auto->RequestDeactivation();
    m_Hero->Update(0.5f);
    EXPECT_FALSE(m_Auto->IsActive());
    EXPECT_FLOAT_EQ(0.0f, Target(wave));
    EXPECT_LE(m_Auto->GetElapsed(), 0.5f);

    m_Auto->Trigger();
    m_Hero->Update(0.1f);
    ASSERT_TRUE(m_Auto->IsActive());
    m_Results.Take();
    m_Auto->Reset();
    EXPECT_FALSE(m_Auto->IsActive());
    EXPECT_FALSE(m_Auto->IsTriggered());
    EXPECT_EQ(nullptr, m_Auto->GetCurrentAnimation());
    EXPECT_FLOAT_EQ(0.0f, wave->GetWeight());
    EXPECT_FALSE(wave->IsFading());
    EXPECT_EQ("4", m_Results.Take());
}

}  // namespace

// A trigger time that is no finite number of seconds at least 0 is reported; the default stays.
TEST_F(AutoActionTest, TriggerTimesThatAreNoNumberOfSecondsKeepTheDefault)
{
    const struct {
        const char* text;
        float expected;
    } cases[] = {{"nan", 15.0f}, {"inf", 15.0f}, {"1e39", 15.0f}, {"-1", 15.0f}, {"0", 0.0f}, {"2.5", 2.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        m_Log.lines.clear();
        Load(std::string("<autoactionctrl triggertime='") + c.text +
             "'><action type='animation' path='skeletal/special/nod'/></autoactionctrl>");
        EXPECT_FLOAT_EQ(c.expected, m_Auto->GetTriggerTime());
        EXPECT_EQ(c.expected == 15.0f ? 1 : 0, m_Log.Count(LOGTYPE_WARNING, "finite")) << m_Log.All();
    }
}
