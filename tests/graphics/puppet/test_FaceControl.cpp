// The face control on the demo hero: lips, blinking, emotions and their saved state.
#include <cmath>
#include <deque>
#include <functional>
#include "graphics/puppet/cl_FaceControl.h"
#include "graphics/puppet/cl_PuppetAnimWeight.h"
#include "graphics/puppet/cl_PuppetPose.h"
#include "graphics/puppet/cl_SpecialAnimationControl.h"
#include "graphics/puppet/PuppetTestSupport.h"

namespace {

// Drives a cl_FaceControl on the controlled hero frame by frame and checks pose weights, listener
// results and saved XML state. The fixture registers the control with a result log and a scripted
// random source; a test then loads face data, activates the puppet and advances time through Run
// or Update. Lips and blinking are read through Base, since they write the base weight of a pose,
// while emotions show in Weight. Results reach the log synchronously, so a test can sample the
// face at the very moment the control lets go.
class cl_FaceResults : public IPuppetControlListener {
public:
    void OnPuppetControlResult(cl_PuppetControl*, en_PuppetControlResult result) override
    {
        text += (text.empty() ? "" : " ") + std::to_string(static_cast<int>(result));
        if (onResult)
            onResult(result);
    }
    // Swapping with an empty string also clears the log, so a test sees just the results that came
    // since the previous Take.
    std::string Take()
    {
        std::string t;
        t.swap(text);
        return t;
    }
    std::string text;
    // Called after the text is extended, still inside the control's notification. The tests hang
    // lambdas here that capture locals by reference, so they must set it back to nullptr before
    // those locals go out of scope: the log is a fixture member and outlives them.
    std::function<void(en_PuppetControlResult)> onResult;
};

// The hero's face with a second emotion whose lids close the eyes.
const char* const TWO_EMOTIONS =
    "<facectrl><eyes left='eyelid_l' right='eyelid_r' speed='1' frequency='1'/>"
    "<mouth narrow='mouth_o' wide='mouth_m' vowel='mouth_a'/>"
    "<emotions><emotion name='happy' autoeyes='0.5'><pose name='smile' weight='1'/></emotion>"
    "<emotion name='sleepy' automouth='0.5'><pose name='eyelid_l' weight='0.8'/>"
    "<pose name='eyelid_r' weight='0.8'/></emotion></emotions></facectrl>";

class FaceControlTest : public PuppetTest {
protected:
    // The base fixture has to be set up before the hero is made. The raw pointer is taken before
    // the move, because the hero owns the control from AddControl on and the unique_ptr is empty
    // afterwards.
    void SetUp() override
    {
        PuppetTest::SetUp();
        m_Hero = MakeControlledHero();
        auto control = std::make_unique<cl_FaceControl>();
        m_Face = control.get();
        ASSERT_TRUE(m_Hero->AddControl("face", std::move(control)));
        m_Face->SetResultListener(&m_Results);
        // Random numbers come from m_Randoms front to back, and once it is empty each draw gives
        // 0. A test that scripts nothing therefore gets blinks without a pause between them, which
        // keeps the eye timing repeatable.
        m_Face->SetRandomSource([this] {
            ++m_RandomCalls;
            if (m_Randoms.empty())
                return 0;
            const int r = m_Randoms.front();
            m_Randoms.pop_front();
            return r;
        });
    }
    // The hero's own face element, from its character file.
    bool LoadHeroFace()
    {
        // Any missing step, be it the file, the controls element, the facectrl element or the name
        // "face", ends in false, so a changed character file fails the test's first assertion
        // instead of a later weight check.
        TiXmlDocument doc;
        if (!ParseXmlFile(doc, std::string(RUVO_BUNDLE_DIR) + "/gamedata/common/characters/hero.character.xml"))
            return false;
        TiXmlElement* controls = doc.RootElement() ? doc.RootElement()->FirstChildElement("controls") : nullptr;
        TiXmlElement* face = controls ? controls->FirstChildElement("facectrl") : nullptr;
        return face && face->Attribute("name") && std::string(face->Attribute("name")) == "face" &&
               m_Face->FromXml(face);
    }
    // The document is gone when Load returns, so whatever the control needs later must have been
    // copied by FromXml. Poses, factors and templates are checked long after this point.
    bool Load(const std::string& xml)
    {
        TiXmlDocument doc;
        ParseXml(doc, xml, "face test");
        return m_Face->FromXml(doc.RootElement());
    }
    // Activates the puppet and lets the face take it without advancing time.
    void Activate()
    {
        // An update of zero seconds is enough for the control to ask and be granted, and it leaves
        // blink and lips at their start. The grant's own result is dropped so that tests log from
        // an empty text. A failed ASSERT leaves just this helper, not the calling test.
        m_Hero->SetActive(true);
        m_Hero->Update(0.0f);
        ASSERT_TRUE(m_Face->IsActive());
        m_Results.Take();
    }
    // Lets go and takes the puppet again in one frame without advancing time: the lips and
    // the blink start over.
    void Restart()
    {
        // The release and the new grant both happen inside the one update, which is why the
        // control is active again right after it.
        m_Face->RequestDeactivation();
        m_Hero->Update(0.0f);
        ASSERT_TRUE(m_Face->IsActive());
        m_Results.Take();
    }
    void Run(float seconds, float dt = 0.05f)
    {
        // Rounded, not truncated: 0.55 / 0.05 may come out slightly below 11 in floating point,
        // and a cast alone would then lose a whole step. Run(0.35f) makes 7 steps.
        const int steps = static_cast<int>(std::lround(seconds / dt));
        for (int i = 0; i < steps; ++i)
            m_Hero->Update(dt);
    }
    cl_PuppetPose* Pose(const std::string& name) const { return m_Hero->GetPose(name); }
    // The part of the weight that lips and blinking set. An emotion's share is not in it: with
    // "sleepy" the lids have a base of 0 and a weight of 0.8.
    float Base(const std::string& name) const { return Pose(name)->GetBaseWeight(); }
    float Weight(const std::string& name) const { return Pose(name)->GetWeight(); }

    cl_TestGameTime m_Clock;
    cl_FaceResults m_Results;
    cl_ControlledPuppet* m_Hero = nullptr;
    // Not owned: the hero holds the control. It has to be cleared when the control is removed, as
    // the last test does.
    cl_FaceControl* m_Face = nullptr;
    std::deque<int> m_Randoms;
    int m_RandomCalls = 0;
};

// ---- Data ----

TEST_F(FaceControlTest, ReadsTheHeroFaceFromItsCharacterFile)
{
    ASSERT_TRUE(LoadHeroFace());
    EXPECT_EQ(0, m_Log.Errors()) << m_Log.All();
    EXPECT_FLOAT_EQ(2.0f, m_Face->GetBlinkSpeed());
    EXPECT_FLOAT_EQ(0.5f, m_Face->GetBlinkFrequency());
    const cl_FaceControl::st_EmoTemplate* happy = m_Face->GetEmoTemplate("happy");
    ASSERT_NE(nullptr, happy);
    ASSERT_EQ(1u, happy->parts.size());
    EXPECT_EQ("smile", happy->parts[0].pose);
    EXPECT_FLOAT_EQ(1.0f, happy->parts[0].weight);
    EXPECT_FLOAT_EQ(1.0f, happy->eyeFactor);
    EXPECT_FLOAT_EQ(0.6f, happy->mouthFactor);

    TiXmlElement list("emolist");
    m_Face->AddEmotionsToList(&list);
    ASSERT_NE(nullptr, list.FirstChildElement("emotion"));
    EXPECT_STREQ("happy", list.FirstChildElement("emotion")->Attribute("name"));
    EXPECT_EQ(nullptr, list.FirstChildElement("emotion")->NextSiblingElement());
}

TEST_F(FaceControlTest, TemplatesAndTheirDefaults)
{
    // The first "b" has two poses, so the single part found later proves that a repeated name
    // replaces the whole template and does not merge into it. "a" has no pose at all and is still
    // a valid template.
    ASSERT_TRUE(Load("<facectrl><emotions>"
                     "<emotion name='b'><pose name='smile' weight='0.5'/><pose name='mouth_a'/></emotion>"
                     "<emotion name='a' autoeyes='0.25' automouth='0'/>"
                     "<emotion><pose name='smile' weight='1'/></emotion>"
                     "<emotion name='b'><pose name='mouth_o' weight='0.75'/></emotion>"
                     "</emotions></facectrl>"));
    EXPECT_EQ(1, m_Log.Count("Skipped an emotion without name.", LOGTYPE_WARNING));
    // The later "b" replaces the earlier one.
    const cl_FaceControl::st_EmoTemplate* b = m_Face->GetEmoTemplate("b");
    ASSERT_NE(nullptr, b);
    ASSERT_EQ(1u, b->parts.size());
    EXPECT_EQ("mouth_o", b->parts[0].pose);
    EXPECT_FLOAT_EQ(0.75f, b->parts[0].weight);
    // Neither "b" gives autoeyes, so the factor is the default 1. An explicit 0, as in automouth
    // of "a", must be kept and not be taken for a missing value.
    EXPECT_FLOAT_EQ(1.0f, b->eyeFactor);
    const cl_FaceControl::st_EmoTemplate* a = m_Face->GetEmoTemplate("a");
    ASSERT_NE(nullptr, a);
    EXPECT_FLOAT_EQ(0.25f, a->eyeFactor);
    EXPECT_FLOAT_EQ(0.0f, a->mouthFactor);
    // The list is in name order.
    TiXmlElement list("emolist");
    m_Face->AddEmotionsToList(&list);
    std::string names;
    for (TiXmlElement* e = list.FirstChildElement("emotion"); e; e = e->NextSiblingElement("emotion"))
        names += e->Attribute("name");
    EXPECT_EQ("ab", names);
    // Read again without emotions, or without an element: the templates are gone.
    ASSERT_TRUE(Load("<facectrl/>"));
    EXPECT_EQ(nullptr, m_Face->GetEmoTemplate("a"));
    ASSERT_TRUE(Load("<facectrl><emotions><emotion name='x'/></emotions></facectrl>"));
    EXPECT_FALSE(m_Face->FromXml(nullptr));
    EXPECT_EQ(nullptr, m_Face->GetEmoTemplate("x"));
}

TEST_F(FaceControlTest, MissingPosesAreReportedAndSwitchTheMovementOff)
{
    const struct {
        const char* xml;
        const char* error;  // nullptr: none
        bool blinks;
        bool talks;
    } cases[] = {
        {"<eyes left='eyelid_l' right='eyelid_r' speed='1' frequency='1'/>"
         "<mouth narrow='mouth_o' wide='mouth_m' vowel='mouth_a'/>",
         nullptr, true, true},
        {"<eyes left='eyelid_l' right='nothing' speed='1' frequency='1'/>", "The specified eye poses are unavailable!",
         false, false},
        {"<mouth narrow='x' wide='y' vowel='z'/>", "The required mouth poses are unavailable!", false, false},
        // One of three missing is no error, but the lips need all three.
        {"<mouth narrow='mouth_o' wide='mouth_m' vowel='z'/>", nullptr, false, false},
    };
    Activate();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        // The error counts below are per case, so lines logged by the previous case must go first.
        m_Log.ClearLogCache();
        m_Hero->ResetControls();
        Activate();
        ASSERT_TRUE(Load(std::string("<facectrl>") + c.xml + "</facectrl>"));
        if (c.error)
            EXPECT_EQ(1, m_Log.Count(c.error, LOGTYPE_ERROR));
        else
            EXPECT_EQ(0, m_Log.Errors()) << m_Log.All();
        m_Face->SetTalking(true);
        m_Face->SetTalkLevel(1.0f);
        // Two steps of 0.05 s. At speed 1 the left lid then stands near 0.75 and the mouth has
        // opened by about 0.1, so both movements are clearly visible if they are on.
        Run(0.1f);
        EXPECT_EQ(c.blinks, Base("eyelid_l") > 0.0f);
        EXPECT_EQ(c.talks, Base("mouth_a") + Base("mouth_o") + Base("mouth_m") > 0.0f);
        // Leaves nothing behind for the next case: a second of silence closes the mouth, then the
        // pose names are emptied. The cases with just a mouth element expect no blinking, which
        // would fail if the eye poses of an earlier case were still set.
        m_Face->SetTalking(false);
        Run(1.0f);
        m_Face->SetEyePoses("", "");
        m_Face->SetMouthPoses("", "", "");
    }
}

TEST_F(FaceControlTest, EyesWithoutSpeedOrFrequencyTakeOne)
{
    // Loading 3 and 4 first makes the second load meaningful: the missing attributes must give 1,
    // not leave the values of the earlier data in place.
    ASSERT_TRUE(Load("<facectrl><eyes left='eyelid_l' right='eyelid_r' speed='3' frequency='4'/></facectrl>"));
    ASSERT_TRUE(Load("<facectrl><eyes left='eyelid_l' right='eyelid_r'/></facectrl>"));
    EXPECT_FLOAT_EQ(1.0f, m_Face->GetBlinkSpeed());
    EXPECT_FLOAT_EQ(1.0f, m_Face->GetBlinkFrequency());
}

TEST_F(FaceControlTest, NumbersThatAreNoFiniteNumberOrNegativeKeepTheirDefaults)
{
    // Speed, autoeyes and automouth follow the column good; frequency and pose weight follow
    // goodSigned. "1e39" is a proper number in text but exceeds the float range of about 3.4e38,
    // so it counts as not finite.
    const struct {
        const char* text;
        bool good;  // else the default stays and a warning is logged
        bool goodSigned;  // a blink frequency or a pose weight may be negative
    } cases[] = {
        {"nan", false, false}, {"inf", false, false}, {"-inf", false, false},
        {"1e39", false, false}, {"-2", false, true}, {"0.5", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        m_Log.ClearLogCache();
        const std::string v = c.text;
        ASSERT_TRUE(Load("<facectrl><eyes left='eyelid_l' right='eyelid_r' speed='" + v + "' frequency='" + v +
                         "'/><emotions><emotion name='e' autoeyes='" + v + "' automouth='" + v +
                         "'><pose name='smile' weight='" + v + "'/></emotion></emotions></facectrl>"));
        // For the refused texts this may be infinite, NaN or negative; the choices below then
        // compare with the default instead.
        const float value = std::strtof(c.text, nullptr);
        EXPECT_FLOAT_EQ(c.good ? value : 1.0f, m_Face->GetBlinkSpeed());
        EXPECT_FLOAT_EQ(c.goodSigned ? value : 1.0f, m_Face->GetBlinkFrequency());
        const cl_FaceControl::st_EmoTemplate* e = m_Face->GetEmoTemplate("e");
        ASSERT_NE(nullptr, e);
        EXPECT_FLOAT_EQ(c.good ? value : 1.0f, e->eyeFactor);
        EXPECT_FLOAT_EQ(c.good ? value : 1.0f, e->mouthFactor);
        ASSERT_EQ(1u, e->parts.size());
        // A pose weight falls back to 0, unlike the speed, frequency and factors, which fall back
        // to 1.
        EXPECT_FLOAT_EQ(c.goodSigned ? value : 0.0f, e->parts[0].weight);
        // One warning per refused attribute. "nan" is refused by all five, 3 + 2; "-2" by speed
        // and the two factors, 3 + 0; "0.5" by none.
        EXPECT_EQ((c.good ? 0 : 3) + (c.goodSigned ? 0 : 2), m_Log.Count(LOGTYPE_WARNING, "finite")) << m_Log.All();
    }

    // A saved strength that is no finite number shows the emotion at full strength.
    ASSERT_TRUE(LoadHeroFace());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        m_Log.ClearLogCache();
        // Taking the puppet inactive resets the control, so the emotion and strength of the
        // previous case cannot pass for the result of this one.
        m_Hero->SetActive(false);
        Activate();
        TiXmlDocument doc;
        ParseXml(doc, std::string("<face enabled='true' emotion='happy' strength='") + c.text + "'/>", "state");
        m_Face->LoadControlState(doc.RootElement());
        EXPECT_EQ("happy", m_Face->GetCurrentEmotionName());
        // The saved strength may be negative just like a pose weight: "-2" is taken as it stands,
        // while "inf" gives 1 and one warning.
        EXPECT_FLOAT_EQ(c.goodSigned ? std::strtof(c.text, nullptr) : 1.0f, m_Face->GetEmotionStrength());
        EXPECT_EQ(c.goodSigned ? 0 : 1, m_Log.Count(LOGTYPE_WARNING, "finite")) << m_Log.All();
    }
}

// ---- Lips ----

TEST_F(FaceControlTest, TalkLevelDrivesTheMouthOverTime)
{
    ASSERT_TRUE(LoadHeroFace());
    // Steps of 0.1 s while talking; the mouth opens by 1 per second.
    const struct {
        // The three expected weights add up to opening times level. Level 0.5 for 5 steps: opening
        // 0.5, so 0.04504 + 0.00752 + 0.19744 = 0.25. Level 0.25 for 13 steps: the opening stops
        // at 1, so the sum is 0.25 again. How the sum is split among the shapes depends on the
        // time spent talking.
        float level;
        int steps;
        float narrow, wide, vowel;
    } cases[] = {
        {1.0f, 10, 0.11586f, 0.45916f, 0.42498f},
        {0.5f, 5, 0.04504f, 0.00752f, 0.19744f},
        {2.0f, 20, 0.02361f, 0.02087f, 0.95552f},  // clamped to 1
        {0.25f, 13, 0.06923f, 0.11421f, 0.06656f},
        {-1.0f, 10, 0.0f, 0.0f, 0.0f},  // clamped to 0
    };
    Activate();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " for " << c.steps << " steps");
        // Puts the mouth time and opening back to the start. Without it the split among the three
        // shapes would depend on how long the earlier cases had talked.
        Restart();
        m_Face->SetTalking(true);
        m_Face->SetTalkLevel(c.level);
        for (int i = 0; i < c.steps; ++i)
            m_Hero->Update(0.1f);
        EXPECT_NEAR(c.narrow, Base("mouth_o"), 1e-3f);
        EXPECT_NEAR(c.wide, Base("mouth_m"), 1e-3f);
        EXPECT_NEAR(c.vowel, Base("mouth_a"), 1e-3f);
    }
}

TEST_F(FaceControlTest, FullVoiceSharesOneWholeMouthAndClosesWithinASecond)
{
    ASSERT_TRUE(LoadHeroFace());
    Activate();
    m_Face->SetTalking(true);
    m_Face->SetTalkLevel(1.0f);
    // One second at an opening rate of 1 per second brings the mouth fully open, so from here the
    // sum must stay at 1 while the shares change.
    Run(1.0f);
    float lowest = 1.0f;
    float highest = 0.0f;
    for (int i = 0; i < 60; ++i) {
        m_Hero->Update(0.05f);
        EXPECT_NEAR(1.0f, Base("mouth_o") + Base("mouth_m") + Base("mouth_a"), 1e-4f) << i;
        lowest = std::min(lowest, Base("mouth_o"));
        highest = std::max(highest, Base("mouth_o"));
    }
    EXPECT_GT(highest - lowest, 0.3f);  // the lips really move

    // Stopped: the shapes hold their share while the opening falls by 1 per second.
    const float narrow = Base("mouth_o");
    const float vowel = Base("mouth_a");
    m_Face->SetTalking(false);
    Run(0.5f);
    EXPECT_NEAR(0.5f * narrow, Base("mouth_o"), 2e-3f);
    EXPECT_NEAR(0.5f * vowel, Base("mouth_a"), 2e-3f);
    Run(0.5f);
    EXPECT_NEAR(0.0f, Base("mouth_o") + Base("mouth_m") + Base("mouth_a"), 1e-5f);
    // Closed, it leaves the weights alone.
    Pose("mouth_a")->SetBaseWeight(0.3f);
    Run(0.5f);
    EXPECT_FLOAT_EQ(0.3f, Base("mouth_a"));
}

TEST_F(FaceControlTest, EmotionScalesTheLips)
{
    ASSERT_TRUE(LoadHeroFace());
    Activate();
    ASSERT_TRUE(m_Face->ActivateEmotion("happy", 1.0f, 0.0f));
    m_Face->SetTalking(true);
    m_Face->SetTalkLevel(1.0f);
    // Longer than the second the mouth needs to open, so the sum is opening 1 times level 1 times
    // the automouth of "happy", 0.6.
    Run(1.5f);
    EXPECT_NEAR(0.6f, Base("mouth_o") + Base("mouth_m") + Base("mouth_a"), 1e-4f);
}

// ---- Eyes ----

TEST_F(FaceControlTest, BlinkShape)
{
    ASSERT_TRUE(Load(TWO_EMOTIONS));
    // Speed 1: the phase is the time.
    const struct {
        float phase, left, right;
    } cases[] = {
        {0.1f, 0.75f, 0.67f}, {0.2f, 1.0f, 1.0f},  {0.3f, 0.75f, 1.0f},
        {0.4f, 0.25f, 0.33f}, {0.5f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f},
    };
    Activate();
    float phase = 0.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phase);
        // Advances by the difference to the previous row, so the phase lands on each table value.
        // The left lid leads: at 0.1 it is further closed than the right, at 0.3 it is already
        // opening while the right is still shut, and both are open again at 0.5.
        m_Hero->Update(c.phase - phase);
        phase = c.phase;
        EXPECT_NEAR(c.left, Base("eyelid_l"), 1e-3f);
        EXPECT_NEAR(c.right, Base("eyelid_r"), 1e-3f);
    }
    // With an emotion, its eye factor scales the blink.
    Restart();
    ASSERT_TRUE(m_Face->ActivateEmotion("happy", 1.0f, 0.0f));
    // Phase 0.2 is where both lids are fully closed, so the weight read is the factor itself: 1.0
    // times the 0.5 of "happy".
    m_Hero->Update(0.2f);
    EXPECT_NEAR(0.5f, Base("eyelid_l"), 1e-3f);
    EXPECT_NEAR(0.5f, Base("eyelid_r"), 1e-3f);
}

TEST_F(FaceControlTest, SeededSourceSetsThePauseBetweenBlinks)
{
    ASSERT_TRUE(LoadHeroFace());  // speed 2, frequency 0.5: pauses of 0, 2, 4 or 6 seconds
    // Set before the activation so that the first draw already comes from this list. 7 mod 4 is 3,
    // and 3 / 0.5 gives 6 seconds; -2 has to give a pause of 4 seconds as 2 would, not a negative
    // one.
    m_Randoms = {1, 7, 0, -2, 4};
    const float pauses[] = {2.0f, 6.0f, 0.0f, 4.0f, 0.0f};  // random mod 4, over the frequency
    Activate();
    std::vector<float> starts;
    float t = 0.0f;
    bool closed = false;
    // A start is seen at the first step after it, so a measured gap can be off by a step. The
    // tolerance of 0.06 covers two steps of 0.025.
    const float dt = 0.025f;
    // The five scripted gaps take 5 * 0.55 + 12 = 14.75 seconds, which fits into the 20.
    while (t < 20.0f) {
        m_Hero->Update(dt);
        t += dt;
        const bool nowClosed = Base("eyelid_l") > 0.01f;
        // Counts the change from open to closed, not each closed frame. Two blinks without a pause
        // still count as two, since the lids are open from phase 0.5 until the next blink starts
        // at 1.1.
        if (nowClosed && !closed)
            starts.push_back(t);
        closed = nowClosed;
    }
    ASSERT_GE(starts.size(), 5u);
    EXPECT_GE(m_RandomCalls, 5);
    // A blink and its tail take 1.1 phase units, 0.55 s at speed 2; then the pause.
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(0.55f + pauses[i], starts[i + 1] - starts[i], 0.06f);
    }
}

TEST_F(FaceControlTest, ClosedLidsOfAnEmotionStopTheBlinking)
{
    ASSERT_TRUE(Load(TWO_EMOTIONS));
    Activate();
    ASSERT_TRUE(m_Face->ActivateEmotion("sleepy", 1.0f, 0.0f));
    // Two seconds, more than one full blink cycle of 1.1 at speed 1. "sleepy" gives no autoeyes,
    // so its factor is 1 and the zero base comes from the lids being part of the emotion, not from
    // scaling.
    for (int i = 0; i < 40; ++i) {
        m_Hero->Update(0.05f);
        EXPECT_FLOAT_EQ(0.0f, Base("eyelid_l"));
        EXPECT_FLOAT_EQ(0.0f, Base("eyelid_r"));
    }
    // The emotion itself still closes the lids; it is just the automatic blink in the base weight
    // that is held back.
    EXPECT_NEAR(0.8f, Weight("eyelid_l"), 1e-5f);
    // Replaced by an emotion that leaves the lids alone: the blinking comes back.
    ASSERT_TRUE(m_Face->ActivateEmotion("happy", 1.0f, 0.0f));
    float most = 0.0f;
    // Five seconds in steps of 0.05 pass through several blinks, so the largest value comes from
    // the fully closed point.
    for (int i = 0; i < 100; ++i) {
        m_Hero->Update(0.05f);
        most = std::max(most, Base("eyelid_l"));
    }
    EXPECT_NEAR(0.5f, most, 1e-3f);  // the happy eye factor
}

TEST_F(FaceControlTest, NoBlinkingWithoutFrequency)
{
    // The pause is a random number divided by the frequency, so 0 would divide by zero and -1
    // would give a negative pause. Both must mean no blinking at all.
    for (const char* frequency : {"0", "-1"}) {
        SCOPED_TRACE(frequency);
        m_Hero->ResetControls();
        ASSERT_TRUE(Load(std::string("<facectrl><eyes left='eyelid_l' right='eyelid_r' speed='1' frequency='") +
                         frequency + "'/></facectrl>"));
        Activate();
        for (int i = 0; i < 200; ++i) {
            m_Hero->Update(0.05f);
            ASSERT_FLOAT_EQ(0.0f, Base("eyelid_l")) << i;
            ASSERT_FLOAT_EQ(0.0f, Base("eyelid_r")) << i;
        }
        // An infinite or NaN phase would not recover by adding time, and the lids would stay wrong
        // even after a valid frequency is set.
        EXPECT_TRUE(std::isfinite(m_Face->GetBlinkPhase()));
        m_Hero->SetActive(false);
    }
}

// ---- Emotions ----

TEST_F(FaceControlTest, EmotionsFadeInAndOut)
{
    ASSERT_TRUE(Load(TWO_EMOTIONS));
    Activate();
    ASSERT_TRUE(m_Face->ActivateEmotion("happy", 0.5f, 1.0f));
    // Half of the fade of 1 second: pose weight 1 times strength 0.5 times 0.5 gives 0.25.
    Run(0.5f);
    EXPECT_NEAR(0.25f, Weight("smile"), 1e-3f);
    Run(0.55f);  // a pose reaches its target one update after its fade time
    EXPECT_NEAR(0.5f, Weight("smile"), 1e-4f);  // weight times strength
    EXPECT_EQ("happy", m_Face->GetCurrentEmotionName());

    // An unknown name changes nothing.
    EXPECT_FALSE(m_Face->ActivateEmotion("angry", 1.0f, 0.0f));
    EXPECT_EQ(1, m_Log.Count("Emotion with the name 'angry' does not exist!", LOGTYPE_ERROR));
    EXPECT_EQ("happy", m_Face->GetCurrentEmotionName());

    // A second emotion by name takes the first one off at once.
    ASSERT_TRUE(m_Face->ActivateEmotion("sleepy", 1.0f, 1.0f));
    m_Hero->Update(0.05f);
    EXPECT_FLOAT_EQ(0.0f, Weight("smile"));
    // One step of 0.05 into a fade of 1 second towards 0.8: 0.8 * 0.05 = 0.04. The new emotion
    // fades in although the old one went without a fade.
    EXPECT_NEAR(0.04f, Weight("eyelid_l"), 1e-3f);

    // A temporary one fades the earlier one out over its own fade-out time.
    Run(1.0f);
    // The arguments are name, 3 seconds of life, strength 1, no fade-in and 0.5 seconds of
    // fade-out. After 0.25 seconds "sleepy" is halfway out, 0.8 * 0.5 = 0.4, while "happy" is
    // already at full weight.
    ASSERT_TRUE(m_Face->ActivateEmotionTemporary("happy", 3.0f, 1.0f, 0.0f, 0.5f));
    Run(0.25f);
    EXPECT_NEAR(0.4f, Weight("eyelid_l"), 0.03f);
    EXPECT_FLOAT_EQ(1.0f, Weight("smile"));
    Run(0.5f);
    EXPECT_FLOAT_EQ(0.0f, Weight("eyelid_l"));

    // It goes 3 seconds after it came, fading out over 0.5 s.
    Run(2.0f);
    EXPECT_EQ("happy", m_Face->GetCurrentEmotionName());
    EXPECT_FLOAT_EQ(1.0f, Weight("smile"));
    Run(0.35f);
    // The emotion is no longer current as soon as its time is up, although its pose is still
    // fading.
    EXPECT_EQ("", m_Face->GetCurrentEmotionName());
    EXPECT_EQ(nullptr, m_Face->GetCurrentEmotion());
    EXPECT_NEAR(0.8f, Weight("smile"), 0.11f);
    Run(0.5f);
    EXPECT_FLOAT_EQ(0.0f, Weight("smile"));

    // A permanent one stays.
    ASSERT_TRUE(m_Face->ActivateEmotion("happy", 1.0f, 0.0f));
    // Ten times the life of the temporary emotion above, in coarse steps of half a second.
    Run(30.0f, 0.5f);
    EXPECT_EQ("happy", m_Face->GetCurrentEmotionName());
    EXPECT_FLOAT_EQ(1.0f, Weight("smile"));
}

TEST_F(FaceControlTest, EmotionLeavesWithTheControlAndComesBack)
{
    ASSERT_TRUE(LoadHeroFace());
    Activate();
    ASSERT_TRUE(m_Face->ActivateEmotion("happy", 1.0f, 0.5f));
    Run(1.0f);
    EXPECT_FLOAT_EQ(1.0f, Weight("smile"));
    // Starts at a value no weight takes here, so a missing result 5 fails the check as well.
    float atRelease = -1.0f;
    // The weight has to be read inside the callback: the control is granted again in the same
    // update and begins to fade the emotion in, so afterwards the released state can no longer be
    // seen. For a fading pose the target tells where it is going.
    m_Results.onResult = [&](en_PuppetControlResult r) {
        if (r == PUPPETCONTROL_DEACTIVATED)
            atRelease = Pose("smile")->IsFading() ? Pose("smile")->GetFadeTarget() : Weight("smile");
    };
    m_Face->RequestDeactivation();
    m_Hero->Update(0.05f);
    // Put back at once on letting go; asked for and granted again in the same frame.
    EXPECT_FLOAT_EQ(0.0f, atRelease);
    EXPECT_EQ("5 0", m_Results.Take());
    EXPECT_TRUE(m_Face->IsActive());
    EXPECT_EQ("happy", m_Face->GetCurrentEmotionName());
    // With the 0.05 of the update above, 0.25 seconds of the stored fade of 0.5 have passed, hence
    // about half the weight.
    Run(0.2f);
    EXPECT_NEAR(0.5f, Weight("smile"), 0.02f);  // the stored fade-in again
    Run(0.3f);
    EXPECT_FLOAT_EQ(1.0f, Weight("smile"));
    m_Results.onResult = nullptr;
}

TEST_F(FaceControlTest, PrioritiesAgainstABodyControl)
{
    ASSERT_TRUE(LoadHeroFace());
    auto special = std::make_unique<cl_SpecialAnimationControl>();
    cl_SpecialAnimationControl* body = special.get();
    ASSERT_TRUE(m_Hero->AddControl("specialctrl", std::move(special)));
    // Opens the parent node of the animation played below.
    m_Hero->ResolveAnimPath("skeletal/special")->SetWeight(1.0f, 0.0f);
    Activate();

    // The face has a channel of its own: a body animation (3, channels 500) and the face hold
    // the puppet together, neither pushes the other aside.
    body->PlayAnimation("skeletal/special/wave");
    m_Hero->Update(0.05f);
    m_Hero->Update(0.05f);
    EXPECT_TRUE(body->IsActive());
    EXPECT_TRUE(m_Face->IsActive());
    Run(0.2f);
    EXPECT_TRUE(body->IsActive());
    EXPECT_FALSE(body->IsDeactivationRequested());
    EXPECT_TRUE(m_Face->IsActive());

    // An emotion shows while the body animation plays on.
    ASSERT_TRUE(m_Face->ActivateEmotion("happy", 1.0f, 0.0f));
    m_Hero->Update(0.05f);
    m_Hero->Update(0.05f);
    EXPECT_TRUE(body->IsActive());
    EXPECT_FALSE(body->IsDeactivationRequested());
    EXPECT_TRUE(m_Face->IsActive());
    EXPECT_FLOAT_EQ(1.0f, Weight("smile"));
    // Two controls push each other aside when their channel masks share a bit. The face must have
    // none in common with 500; a mask of 50, for example, would share 16 and 32 with it.
    EXPECT_EQ(cl_FaceControl::CHANNELS & 500, 0);
}

// ---- Saved state ----

TEST_F(FaceControlTest, PermanentEmotionIsSavedTemporaryIsNot)
{
    ASSERT_TRUE(LoadHeroFace());
    Activate();
    const struct {
        bool temporary;
        const char* emotion;  // nullptr: not written
    } cases[] = {{false, "happy"}, {true, nullptr}};
    // The second pass replaces the permanent emotion left by the first, so it also shows that the
    // earlier one is not written in place of the temporary one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.temporary);
        if (c.temporary)
            ASSERT_TRUE(m_Face->ActivateEmotionTemporary("happy", 5.0f, 0.7f, 0.0f, 0.0f));
        else
            ASSERT_TRUE(m_Face->ActivateEmotion("happy", 0.7f, 0.0f));
        TiXmlElement state("face");
        m_Face->SaveControlState(&state);
        EXPECT_STREQ("true", state.Attribute("enabled"));
        if (c.emotion) {
            EXPECT_STREQ(c.emotion, state.Attribute("emotion"));
            double strength = 0.0;
            ASSERT_EQ(TIXML_SUCCESS, state.QueryDoubleAttribute("strength", &strength));
            EXPECT_NEAR(0.7, strength, 1e-6);
        } else {
            EXPECT_EQ(nullptr, state.Attribute("emotion"));
            EXPECT_EQ(nullptr, state.Attribute("strength"));
        }
    }
}

TEST_F(FaceControlTest, SavedStateRestoresTheEmotion)
{
    ASSERT_TRUE(LoadHeroFace());
    // The strength is kept for a disabled control and the emotion waits, as the second row shows.
    // A missing enabled attribute counts as disabled, and an unknown emotion is dropped with an
    // error while the control itself is still enabled.
    const struct {
        const char* state;
        bool enabled;
        const char* current;  // the emotion shown once loaded
        bool pending;
    } cases[] = {
        {"<face enabled='true' emotion='happy' strength='0.5'/>", true, "happy", false},
        {"<face enabled='false' emotion='happy' strength='0.5'/>", false, "", true},
        {"<face enabled='true' emotion='happy'/>", true, "", false},  // both attributes needed
        {"<face enabled='true' strength='0.5'/>", true, "", false},
        {"<face/>", false, "", false},
        {"<face enabled='true' emotion='grim' strength='1'/>", true, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        // The reset that comes with this enables the control again and drops the emotion and any
        // waiting one, so each row starts from the same state.
        m_Hero->SetActive(false);
        Activate();
        TiXmlDocument doc;
        ParseXml(doc, c.state, "state");
        m_Face->LoadControlState(doc.RootElement());
        EXPECT_EQ(c.enabled, m_Face->IsEnabled());
        EXPECT_EQ(c.current, m_Face->GetCurrentEmotionName());
        EXPECT_EQ(c.pending, m_Face->HasPendingEmotion());
        if (*c.current) {
            // Permanent, fading in over half a second.
            EXPECT_FLOAT_EQ(-1.0f, m_Face->GetEmotionTimeLeft());
            Run(0.25f);
            // Half of the half-second fade towards strength 0.5, so 0.25.
            EXPECT_NEAR(0.25f, Weight("smile"), 0.03f);
            Run(0.3f);
            EXPECT_NEAR(0.5f, Weight("smile"), 1e-5f);
        }
    }
    // The log is not cleared between the rows, so this is the count over all of them.
    EXPECT_EQ(1, m_Log.Count("Emotion with the name 'grim' does not exist!", LOGTYPE_ERROR));
}

TEST_F(FaceControlTest, PendingEmotionWaitsForTheControl)
{
    ASSERT_TRUE(LoadHeroFace());
    Activate();
    TiXmlDocument doc;
    ParseXml(doc, "<face enabled='false' emotion='happy' strength='0.75'/>", "state");
    m_Face->LoadControlState(doc.RootElement());
    Run(0.5f);
    EXPECT_FALSE(m_Face->IsActive());
    EXPECT_FLOAT_EQ(0.0f, Weight("smile"));

    // Saved while it waits, it is still there.
    TiXmlElement again("face");
    m_Face->SaveControlState(&again);
    EXPECT_STREQ("false", again.Attribute("enabled"));
    EXPECT_STREQ("happy", again.Attribute("emotion"));

    // Enabling turns the waiting emotion into the current one at once, before any update; the pose
    // follows when the control has been granted the puppet.
    m_Face->SetEnabled(true);
    EXPECT_FALSE(m_Face->HasPendingEmotion());
    EXPECT_EQ("happy", m_Face->GetCurrentEmotionName());
    EXPECT_FLOAT_EQ(0.75f, m_Face->GetEmotionStrength());
    Run(1.0f);
    EXPECT_TRUE(m_Face->IsActive());
    EXPECT_NEAR(0.75f, Weight("smile"), 1e-5f);

    // A reset forgets a waiting emotion: it must not turn up in a later state.
    m_Face->LoadControlState(doc.RootElement());
    ASSERT_TRUE(m_Face->HasPendingEmotion());
    m_Face->Reset();
    EXPECT_FALSE(m_Face->HasPendingEmotion());
    m_Face->SetEnabled(true);
    EXPECT_EQ("", m_Face->GetCurrentEmotionName());
}

TEST_F(FaceControlTest, ReloadedTemplatesKeepTheCurrentEmotionByName)
{
    ASSERT_TRUE(Load(TWO_EMOTIONS));
    Activate();
    ASSERT_TRUE(m_Face->ActivateEmotion("happy", 0.5f, 0.0f));
    Run(0.1f);
    // The same name now stands for another pose. The old pose must be given back and the new one
    // set with the strength kept from before the reload: 1 * 0.5 = 0.5.
    ASSERT_TRUE(Load("<facectrl><emotions><emotion name='happy'><pose name='mouth_o' weight='1'/></emotion>"
                     "</emotions></facectrl>"));
    // No time passes here, so the exchange of the poses must not depend on a fade.
    m_Hero->Update(0.0f);
    EXPECT_FLOAT_EQ(0.0f, Weight("smile"));
    EXPECT_FLOAT_EQ(0.5f, Weight("mouth_o"));
    TiXmlElement state("face");
    m_Face->SaveControlState(&state);
    EXPECT_STREQ("happy", state.Attribute("emotion"));

    // Gone from the new data: gone from the face.
    ASSERT_TRUE(Load("<facectrl/>"));
    m_Hero->Update(0.0f);
    EXPECT_EQ(nullptr, m_Face->GetCurrentEmotion());
    EXPECT_FLOAT_EQ(0.0f, Weight("mouth_o"));
    TiXmlElement none("face");
    m_Face->SaveControlState(&none);
    EXPECT_EQ(nullptr, none.Attribute("emotion"));
}

// ---- Letting go ----

TEST_F(FaceControlTest, EyesAndMouthComeToRestWhenTheControlLetsGo)
{
    const char* const poses[] = {"eyelid_l", "eyelid_r", "mouth_a", "mouth_o", "mouth_m"};
    const char* const ways[] = {"deactivation", "disabled", "reset", "removed"};
    for (const char* way : ways) {
        SCOPED_TRACE(way);
        if (!m_Face) {
            auto control = std::make_unique<cl_FaceControl>();
            m_Face = control.get();
            ASSERT_TRUE(m_Hero->AddControl("face", std::move(control)));
        }
        m_Hero->SetActive(false);
        ASSERT_TRUE(LoadHeroFace());
        Activate();
        Restart();
        // A pending result makes letting go answer with 4 as well, which shows its place in the
        // order of results.
        m_Face->SetResultPending(true);
        m_Face->SetTalking(true);
        m_Face->SetTalkLevel(1.0f);
        // Blink speed 2 puts the phase at 0.3, where the left lid is at 0.75, and the mouth has
        // opened by 0.15.
        Run(0.15f);  // mid-blink, mouth partly open
        ASSERT_GT(Base("eyelid_l"), 0.0f);
        ASSERT_GT(Base("mouth_a"), 0.0f);
        // What the face looks like the moment the control has let go.
        std::string atRelease;
        // Sampled at result 5, because the deactivation case takes the puppet again within the
        // same update. The text holds five base weights, the blink phase and the mouth time, hence
        // seven zeros. A reset sends no 5, so that case relies on the weights checked after the
        // callback is cleared.
        m_Results.onResult = [&](en_PuppetControlResult r) {
            if (r != PUPPETCONTROL_DEACTIVATED)
                return;
            for (const char* pose : poses)
                atRelease += std::to_string(Base(pose)) + " ";
            atRelease += std::to_string(m_Face->GetBlinkPhase()) + " " + std::to_string(m_Face->GetMouthTime());
        };
        const std::string w(way);
        if (w == "deactivation") {
            // Asked to step back: it lets go and takes the puppet again in one frame.
            m_Face->RequestDeactivation();
            m_Hero->Update(0.0f);
            // The pending result is cancelled first, then the release is reported, then the new
            // grant.
            EXPECT_EQ("4 5 0", m_Results.Take());
            EXPECT_EQ("0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000", atRelease);
        } else if (w == "disabled") {
            m_Face->SetEnabled(false);
            m_Hero->Update(0.05f);
            EXPECT_FALSE(m_Face->IsActive());
            EXPECT_EQ("0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000", atRelease);
        } else if (w == "reset") {
            m_Hero->SetActive(false);
            EXPECT_EQ("4", m_Results.Take());
        } else {
            // The hero owned the control, so the pointer must not be used any more. The poses
            // belong to the puppet and can still be checked below.
            m_Hero->RemoveControl("face");
            m_Face = nullptr;
        }
        // The lambda refers to atRelease, which ends with this pass of the loop.
        m_Results.onResult = nullptr;
        for (const char* pose : poses)
            EXPECT_FLOAT_EQ(0.0f, Base(pose)) << pose;
        m_Results.Take();
    }
}

}  // namespace
