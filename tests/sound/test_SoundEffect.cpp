// A scene's ambient sound over time, played by the real mixer on the game-clock device: series of
// runs and breaks from fixed random draws, looping without breaks, fades, the soft stop before the
// scene is left, the gain from a node's distance to the view axis, ducking under speech, random
// volume and direction, and what happens with missing parts and when the effect goes.
#include <cmath>
#include <deque>
#include <memory>
#include <OgreCamera.h>
#include <tinyxml.h>
#include <gtest/gtest.h>
#include "SoundTestSupport.h"
#include "assets/cl_SpokentextAsset.h"
#include "common/CommonIncludes.h"
#include "graphics/effects/cl_EffectManager.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "graphics/effects/cl_SoundEffect.h"
#include "sound/PlaybackObject.h"
#include "sound/SoundMixer.h"
#include "sound/SoundPool.h"

using namespace soundtest;

namespace {

const char* const CATALOGUE = R"(
<sounds>
  <sound id="drop" src="drop.wav"/>
  <sound id="hum" src="hum.wav"/>
  <sound id="line" src="line.wav"/>
  <sound id="ghost" src="no_such_file.wav"/>
</sounds>)";

const float DROP_LENGTH = 0.1f;
const float HUM_LENGTH = 1.0f;

std::unique_ptr<TiXmlElement> Element(const std::string& xml)
{
    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    EXPECT_TRUE(doc.RootElement()) << xml;
    return std::unique_ptr<TiXmlElement>(doc.RootElement() ? static_cast<TiXmlElement*>(doc.RootElement()->Clone())
                                                           : new TiXmlElement("effect"));
}

// Hands out the given draws in order, then 0.5.
class cl_Draws {
public:
    explicit cl_Draws(std::vector<float> draws) : m_Draws(draws.begin(), draws.end()) {}
    float operator()()
    {
        if (m_Draws.empty())
            return 0.5f;
        const float draw = m_Draws.front();
        m_Draws.pop_front();
        return draw;
    }

private:
    std::deque<float> m_Draws;
};

class SoundEffectTest : public cl_SoundSystemFixture {
protected:
    void SetUp() override
    {
        cl_SoundSystemFixture::SetUp();
        WriteSineWav(m_Folder.File("drop.wav"), DROP_LENGTH);
        WriteSineWav(m_Folder.File("hum.wav"), HUM_LENGTH);
        WriteSineWav(m_Folder.File("line.wav"), 3.0f);
        StartSound(cl_Sound::SOUNDCLOCK_GAME);
        TiXmlDocument doc;
        doc.Parse(CATALOGUE);
        ASSERT_TRUE(m_Sound->GetSoundPool()->LoadFromXml(doc.RootElement()));
        m_Mixer = m_Sound->GetSoundMixer();
        m_Ogre = Ogre::Root::getSingleton().createSceneManager();
        m_Camera = m_Ogre->createCamera("view");
        m_Camera->setAspectRatio(4.0f / 3.0f);  // no viewport
        m_Camera->setNearClipDistance(0.1f);     // the view ray starts on the near plane
        m_Ogre->getRootSceneNode()->createChildSceneNode("cameranode")->attachObject(m_Camera);
        m_Node = m_Ogre->getRootSceneNode()->createChildSceneNode("tap");
        m_Scenes = std::make_unique<cl_SceneManager>();
        m_Scene = std::make_unique<cl_Scene>();
        m_Scene->SetCamera(m_Camera);
        m_Scenes->SetCurrentScene(m_Scene.get());
    }
    void TearDown() override
    {
        m_Scenes->SetCurrentScene(nullptr);
        m_Scene.reset();
        m_Scenes.reset();
        Ogre::Root::getSingleton().destroySceneManager(m_Ogre);
        cl_SoundSystemFixture::TearDown();
    }

    std::unique_ptr<cl_SoundEffect> Load(const std::string& xml, std::vector<float> draws = {})
    {
        auto effect = std::make_unique<cl_SoundEffect>("ambient", "sound");
        effect->SetRandomSource(cl_Draws(draws));
        std::unique_ptr<TiXmlElement> element = Element(xml);
        effect->LoadFromXml(element.get(), m_Ogre);
        return effect;
    }

    // One frame of game time: the sound system first (it mixes the frame and reports ends), then
    // the effect, as the game clock orders them. The current run plays at 1 / speed of its pitch,
    // so that the game clock runs speed times as fast as the sound.
    float Frame(cl_SoundEffect* effect, float speed = 1.0f)
    {
        const float dt = 0.005f;
        if (effect && Run(*effect))
            alSourcef(Run(*effect)->GetSource(), AL_PITCH, 1.0f / speed);
        m_Sound->Update(dt);
        if (effect)
            effect->Update(dt);
        return dt;
    }
    // Fixed steps in which no sound is mixed: for runs that must not end by themselves.
    void Steps(cl_SoundEffect* effect, float seconds, float dt = 0.05f)
    {
        for (int i = 0; i < static_cast<int>(std::round(seconds / dt)); ++i) {
            for (en_Channel c : {CHANNEL_MUSIC, CHANNEL_SPEECH, CHANNEL_EFFECTS, CHANNEL_MENU})
                Channel(c)->Update(dt);
            m_Mixer->Update(dt);
            effect->Update(dt);
        }
    }
    cl_PlaybackObject* Run(const cl_SoundEffect& effect)
    {
        return effect.GetPlaybackId() > 0 ? m_Mixer->GetPlaybackObject(effect.GetPlaybackId()) : nullptr;
    }
    cl_SpokentextAsset* Line(const std::string& id, const std::string& speaker)
    {
        m_Lines.emplace_back(new cl_SpokentextAsset(id));
        m_Lines.back()->SetSpeaker(speaker);
        return m_Lines.back().get();
    }

    cl_SoundMixer* m_Mixer = nullptr;
    Ogre::SceneManager* m_Ogre = nullptr;
    Ogre::Camera* m_Camera = nullptr;
    Ogre::SceneNode* m_Node = nullptr;
    std::unique_ptr<cl_SceneManager> m_Scenes;
    std::unique_ptr<cl_Scene> m_Scene;
    std::vector<std::unique_ptr<cl_SpokentextAsset>> m_Lines;
};

// What a run of frames showed: runs per series and the breaks before each series (game time).
struct st_Timeline {
    std::vector<int> runs;
    std::vector<float> breaks;
    float largestStep = 0.0f;
};

TEST_F(SoundEffectTest, SeriesOfRunsAndBreaksFollowTheDraws)
{
    struct Case {
        const char* name;
        const char* children;
        std::vector<float> draws;  // break, count at load; then break, count after each series
        std::vector<int> runs;
        std::vector<float> breaks;
    };
    const Case cases[] = {
        {"two runs back to back, then a fixed pause", "<repeat min='2' max='2'/><break min='0.3' max='0.3'/>",
         {0.5f, 0.5f, 0.9f, 0.1f, 0.2f, 0.7f},
         {2, 2, 2},
         {0.3f, 0.3f, 0.3f}},
        {"counts and breaks drawn from their ranges", "<repeat min='1' max='3'/><break min='0.2' max='0.6'/>",
         // a draw of 1 gives the largest count, not one beyond it
         {0.0f, 0.0f, 0.5f, 0.5f, 1.0f, 0.99f, 0.25f, 1.0f},
         {1, 2, 3},
         {0.2f, 0.4f, 0.6f}},
        {"a negative break minimum is 0, a repeat minimum below 1 is 1",
         "<repeat min='0' max='2'/><break min='-4' max='0.4'/>",
         {0.5f, 0.0f, 1.0f, 0.7f, 0.25f, 0.5f},
         {1, 2, 2},
         {0.2f, 0.4f, 0.1f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Log.ClearLogCache();
        std::unique_ptr<cl_SoundEffect> effect =
            Load(std::string("<effect id='ambient' type='sound' soundid='drop'>") + c.children + "</effect>", c.draws);
        st_Timeline seen;
        int lastId = -1;
        float time = 0.0f;
        float waitStart = 0.0f;
        bool waiting = true;
        for (int frame = 0; frame < 2000 && seen.breaks.size() <= c.breaks.size(); ++frame) {
            const float before = time;
            const float dt = Frame(effect.get());
            time += dt;
            seen.largestStep = std::max(seen.largestStep, dt);
            if (effect->IsWaiting() && !waiting)
                waitStart = before;
            if (effect->GetPlaybackId() != lastId && effect->GetPlaybackId() > 0) {
                lastId = effect->GetPlaybackId();
                if (waiting) {
                    seen.breaks.push_back(time - waitStart);
                    seen.runs.push_back(0);
                }
                ++seen.runs.back();
                EXPECT_FALSE(Run(*effect)->IsLooping());
                EXPECT_EQ(Run(*effect)->GetChannel(), Channel(CHANNEL_EFFECTS));
            }
            waiting = effect->IsWaiting();
        }
        ASSERT_EQ(seen.breaks.size(), c.breaks.size() + 1) << m_Log.All();
        seen.runs.pop_back();  // the series after the last expected break may not be complete
        seen.breaks.pop_back();
        EXPECT_EQ(seen.runs, c.runs);
        for (size_t i = 0; i < c.breaks.size(); ++i) {
            EXPECT_GE(seen.breaks[i], c.breaks[i] - 1e-4f) << "break " << i;
            EXPECT_LT(seen.breaks[i], c.breaks[i] + seen.largestStep + 1e-4f) << "break " << i;
        }
        EXPECT_EQ(m_Log.CountType(LOGTYPE_ERROR), 0) << m_Log.All();
    }
}

TEST_F(SoundEffectTest, WithoutABreakTheFirstRunLoopsWithoutEnd)
{
    for (const char* children : {"", "<break min='0' max='0'/>", "<break max='-1'/><repeat min='3' max='3'/>"}) {
        SCOPED_TRACE(children);
        std::unique_ptr<cl_SoundEffect> effect =
            Load(std::string("<effect id='ambient' type='sound' soundid='drop'>") + children + "</effect>");
        Frame(effect.get());
        const int id = effect->GetPlaybackId();
        ASSERT_GT(id, 0);
        ASSERT_TRUE(Run(*effect));
        EXPECT_TRUE(Run(*effect)->IsLooping());
        // Ten times the sound's length: the same run, never a break.
        for (int i = 0; i < 250; ++i) {
            Frame(effect.get());
            ASSERT_EQ(effect->GetPlaybackId(), id);
            ASSERT_FALSE(effect->IsWaiting());
        }
        EXPECT_EQ(State(Run(*effect)->GetSource()), AL_PLAYING);
        effect.reset();
        EXPECT_EQ(m_Mixer->GetPlaybackCount(), 0u);
    }
}

// Fading in over 0.3 s at the start of every series (the first one too) and out over the last
// 0.4 s of the last run of a series; the run's volume follows the fade. The clock runs a little
// fast, so that each fade-out is through before OpenAL ends the run.
TEST_F(SoundEffectTest, EachSeriesFadesInAndItsLastRunFadesOut)
{
    std::unique_ptr<cl_SoundEffect> effect = Load(
        "<effect id='ambient' type='sound' soundid='hum' volume='0.5'>"
        "<repeat min='1' max='1'/><break min='0.2' max='0.2'/><fading out='0.4' in='0.3'/></effect>");
    EXPECT_EQ(effect->GetFadeFactor(), 0.0f);
    struct Sample {
        float at;  // seconds into the run
        float factor;
    };
    const Sample samples[] = {{0.0f, 0.0f}, {0.15f, 0.5f}, {0.3f, 1.0f}, {0.45f, 1.0f},
                              {0.6f, 1.0f}, {0.8f, 0.5f},  {0.95f, 0.125f}, {1.05f, 0.0f}};
    int series = 0;
    int lastId = -1;
    float runStart = 0.0f;
    float time = 0.0f;
    size_t next = 0;
    float largest = 0.0f;
    float lastFactor = 0.0f;
    for (int frame = 0; frame < 3000 && series < 3; ++frame) {
        const float dt = Frame(effect.get(), 1.25f);
        time += dt;
        largest = std::max(largest, dt);
        if (effect->GetPlaybackId() > 0 && effect->GetPlaybackId() != lastId) {
            lastId = effect->GetPlaybackId();
            runStart = time - dt;
            if (series > 0) {
                EXPECT_EQ(next, std::size(samples)) << "series " << series << " was not followed to its end";
            }
            next = 0;
            ++series;
            EXPECT_LE(effect->GetFadeFactor(), dt / 0.3f + 1e-4f) << "series " << series << " starts silent";
        }
        if (effect->GetPlaybackId() <= 0)
            continue;
        const float into = time - runStart;
        const float factor = effect->GetFadeFactor();
        ASSERT_NEAR(Run(*effect)->GetVolume(), 0.5f * factor, 1e-5f);
        if (into > 0.6f) {
            EXPECT_LE(factor, lastFactor + 1e-6f) << "the fade-out only falls, at " << into;
        }
        lastFactor = factor;
        while (next < std::size(samples) && into >= samples[next].at) {
            // Steps are a few milliseconds; the fade moves by at most 1 / 0.3 per second.
            EXPECT_NEAR(factor, samples[next].factor, 4.0f * largest + 0.02f)
                << "series " << series << " at " << into << " s";
            ++next;
        }
    }
    EXPECT_EQ(series, 3);
    EXPECT_GE(m_Log.Count(LOGTYPE_INFO, "Fading in done"), 2);
    EXPECT_GE(m_Log.Count(LOGTYPE_INFO, "Start fading out. TimeToGo: 0."), 2);
    EXPECT_GE(m_Log.Count(LOGTYPE_INFO, "Fading out done"), 2);
    EXPECT_EQ(m_Log.CountType(LOGTYPE_ERROR), 0) << m_Log.All();
}

// A run that ends before its fade-out is through (the clock lagging the sound) leaves no fade
// behind: the next series' run starts at full volume.
TEST_F(SoundEffectTest, AFadeOutCutShortDoesNotCarryIntoTheNextSeries)
{
    std::unique_ptr<cl_SoundEffect> effect = Load(
        "<effect id='ambient' type='sound' soundid='hum'>"
        "<break min='0.1' max='0.1'/><fading out='0.8'/></effect>");
    int runs = 0;
    int lastId = -1;
    for (int frame = 0; frame < 3000 && runs < 2; ++frame) {
        Frame(effect.get(), 0.5f);  // half speed: the sound ends halfway through its fade
        if (effect->GetPlaybackId() > 0 && effect->GetPlaybackId() != lastId) {
            lastId = effect->GetPlaybackId();
            if (++runs == 2) {
                EXPECT_EQ(effect->GetFadeFactor(), 1.0f);
            }
        }
    }
    ASSERT_EQ(runs, 2);
    ASSERT_EQ(m_Log.Count(LOGTYPE_INFO, "Start fading out"), 1);
    ASSERT_EQ(m_Log.Count(LOGTYPE_INFO, "Fading out done"), 0) << "the first fade was meant to be cut short";
    Frame(effect.get(), 0.5f);
    EXPECT_EQ(effect->GetFadeFactor(), 1.0f);
}

TEST_F(SoundEffectTest, LeavingTheSceneFadesTheSoundOutUnlessSwitchedOff)
{
    struct Case {
        const char* attribute;
        const char* children;
        float before;  // seconds of play before the notice
        std::vector<std::pair<float, float>> factors;  // seconds after the notice, fade factor
    };
    const Case cases[] = {
        {"", "", 0.1f, {{0.0f, 1.0f}, {0.75f, 0.5f}, {1.2f, 0.2f}, {1.5f, 0.0f}, {3.0f, 0.0f}}},
        {"sceneleavefade='true'", "", 0.1f, {{0.0f, 1.0f}, {0.3f, 0.8f}, {1.5f, 0.0f}}},
        {"sceneleavefade='false'", "", 0.1f, {{0.0f, 1.0f}, {1.5f, 1.0f}, {3.0f, 1.0f}}},
        {"sceneleavefade='False'", "", 0.1f, {{0.75f, 0.5f}, {1.5f, 0.0f}}},
        // Halfway through a 1 s fade-in: the fade-in ends, and the sound never gets louder again.
        {"", "<fading in='1'/>", 0.55f, {{0.0f, 0.5f}, {0.25f, 0.5f}, {1.125f, 0.25f}, {1.5f, 0.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.attribute) + c.children);
        std::unique_ptr<cl_SoundEffect> effect = Load(std::string("<effect id='ambient' type='sound' soundid='hum' "
                                                                  "volume='0.8' ") +
                                                      c.attribute + ">" + c.children + "</effect>");
        Steps(effect.get(), c.before);
        ASSERT_GT(effect->GetPlaybackId(), 0);
        effect->NotifyLeavingSceneSoon(1.5f);
        float time = 0.0f;
        for (const auto& expected : c.factors) {
            Steps(effect.get(), expected.first - time, 0.025f);
            time = expected.first;
            EXPECT_NEAR(effect->GetFadeFactor(), expected.second, 1e-4f) << "at " << time;
            ASSERT_TRUE(Run(*effect));
            EXPECT_NEAR(Run(*effect)->GetVolume(), 0.8f * expected.second, 1e-4f) << "at " << time;
        }
    }
}

// Runs after a soft stop stay silent; the scene going stops them; a new activation is heard.
TEST_F(SoundEffectTest, ASoftStoppedEffectStaysSilentUntilItGoesOrIsSwitchedOnAgain)
{
    cl_EffectManager manager;
    std::unique_ptr<TiXmlElement> effects = Element(
        "<effects><effect id='drip' type='sound' soundid='drop'><break min='0.15' max='0.15'/>"
        "<repeat min='2' max='2'/></effect></effects>");
    manager.LoadFromXml(effects.get(), m_Ogre, nullptr);
    auto* effect = dynamic_cast<cl_SoundEffect*>(manager.GetEffect("drip"));
    ASSERT_TRUE(effect);
    while (effect->GetPlaybackId() < 0) {
        Frame(nullptr);
        manager.Update(0.01f);
    }
    // The soft stop's fade moves on only while a run plays: 0.15 s end within the series' two
    // runs of 0.1 s each, one frame at each run's end going to the next run's start.
    manager.NotifyLeavingSceneSoon(0.15f);
    ASSERT_TRUE(effect->IsSoftStopping());
    // Long enough for several more series; none of their runs may be heard.
    int lastId = effect->GetPlaybackId();
    int laterRuns = 0;
    float sinceNotice = 0.0f;
    float lastFactor = 1.0f;
    for (int frame = 0; frame < 400; ++frame) {
        sinceNotice += Frame(effect);
        EXPECT_LE(effect->GetFadeFactor(), lastFactor);
        lastFactor = effect->GetFadeFactor();
        if (effect->GetPlaybackId() > 0 && effect->GetPlaybackId() != lastId) {
            lastId = effect->GetPlaybackId();
            if (sinceNotice > 0.25f) {
                ++laterRuns;
                EXPECT_EQ(Run(*effect)->GetVolume(), 0.0f) << "run " << lastId;
            }
        }
    }
    EXPECT_GT(laterRuns, 1);

    // Switched off and on again: a fresh start that is heard.
    effect->SetActive(false);
    EXPECT_EQ(m_Mixer->GetPlaybackCount(), 0u);
    effect->SetActive(true);
    EXPECT_FALSE(effect->IsSoftStopping());
    while (effect->GetPlaybackId() < 0)
        Frame(effect);
    EXPECT_EQ(Run(*effect)->GetVolume(), 1.0f);

    // A soft stop of no time switches the effect off.
    effect->SoftStop(0.0f);
    EXPECT_FALSE(effect->IsActive());
    EXPECT_EQ(m_Mixer->GetPlaybackCount(), 0u);
    effect->SetActive(true);
    while (effect->GetPlaybackId() < 0)
        Frame(effect);

    // The scene goes: nothing of it may go on sounding, however long the clock runs.
    manager.NotifyLeavingSceneSoon(0.5f);
    manager.RemoveByXml(effects.get(), m_Ogre);
    EXPECT_FALSE(manager.GetEffect("drip"));
    EXPECT_EQ(m_Mixer->GetPlaybackCount(), 0u);
    for (int frame = 0; frame < 50; ++frame) {
        Frame(nullptr);
        manager.Update(0.02f);
    }
    EXPECT_EQ(m_Mixer->GetPlaybackCount(), 0u);
    EXPECT_EQ(m_Log.CountType(LOGTYPE_ERROR), 0) << m_Log.All();
}

// An unloaded effect that is still ticked starts nothing.
TEST_F(SoundEffectTest, AnUnloadedEffectStartsNoRuns)
{
    std::unique_ptr<cl_SoundEffect> effect = Load("<effect id='ambient' type='sound' soundid='hum'/>");
    Steps(effect.get(), 0.1f);
    ASSERT_GT(effect->GetPlaybackId(), 0);
    effect->Unload();
    EXPECT_EQ(effect->GetPlaybackId(), -1);
    EXPECT_EQ(m_Mixer->GetPlaybackCount(), 0u);
    Steps(effect.get(), 1.0f);
    EXPECT_EQ(m_Mixer->GetPlaybackCount(), 0u);
    effect->Unload();  // twice is harmless
}

// The camera at the origin looks down -z; the gain falls with the node's distance from that
// axis at the node's own depth: 1 up to 2 units, eased to 0 at 10.
TEST_F(SoundEffectTest, TheGainFallsWithTheNodesDistanceFromTheViewAxis)
{
    struct Case {
        Ogre::Vector3 node;
        float gain;
    };
    const Case cases[] = {
        {{0, 0, -5}, 1.0f},
        {{2, 0, -5}, 1.0f},
        {{6, 0, -5}, EaseInEaseOut(0.5f)},
        {{0, -6, -40}, EaseInEaseOut(0.5f)},  // depth does not matter
        {{3, 4, -1}, EaseInEaseOut(0.625f)},
        {{-4, 0, -2}, EaseInEaseOut(0.75f)},
        {{10, 0, -3}, 0.0f},
        {{12, 0, -3}, 0.0f},
        {{6, 0, 5}, 1.0f},  // behind the camera: counts as near
    };
    std::unique_ptr<cl_SoundEffect> effect = Load(
        "<effect id='ambient' type='sound' soundid='hum' volume='0.8'>"
        "<position min='2' max='10'>tap</position><randomvolume min='0' max='0.1'/></effect>");
    EXPECT_EQ(effect->GetDescription().positionNode, "tap");
    for (const Case& c : cases) {
        m_Node->setPosition(c.node);
        Steps(effect.get(), 0.05f);
        EXPECT_NEAR(effect->GetDistanceGain(), c.gain, 1e-5f) << c.node;
        ASSERT_TRUE(Run(*effect));
        // A node decides the volume: the random volume is not drawn.
        EXPECT_NEAR(Run(*effect)->GetVolume(), 0.8f * c.gain, 1e-5f) << c.node;
    }
    // A node under a moved parent counts where it is in the world.
    m_Node->setPosition(0, 0, 0);
    Ogre::SceneNode* child = m_Node->createChildSceneNode("drip_child");
    m_Node->setPosition(6, 0, -5);
    std::unique_ptr<cl_SoundEffect> nested = Load(
        "<effect id='nested' type='sound' soundid='hum'><position min='2' max='10'>drip_child</position></effect>");
    Steps(nested.get(), 0.05f);
    EXPECT_NEAR(nested->GetDistanceGain(), EaseInEaseOut(0.5f), 1e-5f);
    m_Ogre->destroySceneNode(child);
}

TEST_F(SoundEffectTest, TheGainIsNeverNaN)
{
    struct Case {
        const char* name;
        const char* position;
        Ogre::Vector3 node;
        bool camera;
        bool scene;
        float gain;
    };
    const Case cases[] = {
        {"min = max, within", "<position min='3' max='3'>tap</position>", {2.9f, 0, -5}, true, true, 1.0f},
        {"min = max, beyond", "<position min='3' max='3'>tap</position>", {3.5f, 0, -5}, true, true, 0.0f},
        {"min = max = 0, off the axis", "<position>tap</position>", {0.5f, 0, -5}, true, true, 0.0f},
        {"max below min is min", "<position min='4' max='1'>tap</position>", {4.5f, 0, -5}, true, true, 0.0f},
        {"no camera: near", "<position min='2' max='10'>tap</position>", {8, 0, -5}, false, true, 1.0f},
        {"no current scene: near", "<position min='2' max='10'>tap</position>", {8, 0, -5}, true, false, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Scene->SetCamera(c.camera ? m_Camera : nullptr);
        m_Scenes->SetCurrentScene(c.scene ? m_Scene.get() : nullptr);
        m_Node->setPosition(c.node);
        std::unique_ptr<cl_SoundEffect> effect =
            Load(std::string("<effect id='ambient' type='sound' soundid='hum'>") + c.position + "</effect>");
        Steps(effect.get(), 0.1f);
        EXPECT_EQ(effect->GetDistanceGain(), c.gain);
        ASSERT_TRUE(Run(*effect));
        EXPECT_EQ(Run(*effect)->GetVolume(), c.gain);
        EXPECT_FALSE(std::isnan(Gain(Run(*effect)->GetSource())));
    }
    m_Scene->SetCamera(m_Camera);
    m_Scenes->SetCurrentScene(m_Scene.get());
    // A negative volume is silence, not a gain OpenAL refuses.
    std::unique_ptr<cl_SoundEffect> negative = Load("<effect id='ambient' type='sound' soundid='hum' volume='-2'/>");
    Steps(negative.get(), 0.1f);
    ASSERT_TRUE(Run(*negative));
    EXPECT_EQ(Run(*negative)->GetVolume(), 0.0f);
    EXPECT_EQ(Gain(Run(*negative)->GetSource()), 0.0f);
    // Without a scene manager (never given, or gone with Unload) the gain is not updated.
    auto loose = std::make_unique<cl_SoundEffect>("loose", "sound");
    std::unique_ptr<TiXmlElement> element =
        Element("<effect id='loose' type='sound' soundid='hum'><position min='1' max='2'>tap</position></effect>");
    loose->LoadFromXml(element.get(), nullptr);
    m_Node->setPosition(50, 0, -5);
    Steps(loose.get(), 0.1f);
    EXPECT_EQ(loose->GetDistanceGain(), 1.0f);
    EXPECT_EQ(m_Log.CountType(LOGTYPE_ERROR), 0) << m_Log.All();
}

// While a character speaks, the music is ducked to 0.3; an effect with damponspeach follows it.
TEST_F(SoundEffectTest, DuckingWithSpeechFollowsTheMusicsDuckFactor)
{
    std::unique_ptr<cl_SoundEffect> ducking =
        Load("<effect id='ambient' type='sound' soundid='hum' volume='0.5' damponspeach='true'/>");
    std::unique_ptr<cl_SoundEffect> steady =
        Load("<effect id='other' type='sound' soundid='hum' volume='0.5' damponspeach='yes'/>");
    auto tick = [&](float seconds) {
        for (int i = 0; i < static_cast<int>(std::round(seconds / 0.05f)); ++i) {
            m_Sound->Update(0.05f);
            ducking->Update(0.05f);
            steady->Update(0.05f);
        }
    };
    tick(0.1f);
    ASSERT_TRUE(Run(*ducking) && Run(*steady));
    ASSERT_TRUE(m_Mixer->PlaySpokenText(Line("line", "hero"), nullptr));
    const std::pair<float, float> samples[] = {{0.0f, 1.0f}, {0.5f, 0.7f}, {1.0f, 0.4f}, {1.5f, 0.3f}, {2.5f, 0.3f}};
    float time = 0.0f;
    for (const auto& sample : samples) {
        tick(sample.first - time);
        time = sample.first;
        EXPECT_NEAR(m_Mixer->GetCurrentSpeachDampFactor(), sample.second, 1e-4f) << time;
        EXPECT_NEAR(Run(*ducking)->GetVolume(), 0.5f * sample.second, 1e-4f) << time;
        EXPECT_NEAR(Run(*steady)->GetVolume(), 0.5f, 1e-6f) << time;
    }
    m_Mixer->StopSpokenText("hero");
    tick(1.0f);
    EXPECT_NEAR(Run(*ducking)->GetVolume(), 0.5f * 0.6f, 1e-4f);
}

// Each run draws its volume (without a node) and its direction: one unit from the listener,
// the x axis turned about y by the drawn whole degrees.
TEST_F(SoundEffectTest, RandomVolumeAndDirectionPerRun)
{
    struct Case {
        float draw;
        float volume;
        float degrees;
    };
    // randomposition 300..60 is -60..60; randomvolume 0.2..0.6.
    const Case cases[] = {{0.0f, 0.2f, -60.0f}, {0.5f, 0.4f, 0.0f}, {1.0f, 0.6f, 60.0f}, {0.2f, 0.28f, -36.0f},
                          {0.204f, 0.2816f, -35.0f}};  // -35.52 is truncated towards 0
    std::vector<float> draws = {0.0f, 0.0f};  // first break (0.05), first count (1)
    for (const Case& c : cases) {
        draws.push_back(c.draw);  // volume
        draws.push_back(c.draw);  // direction
        draws.push_back(0.0f);    // next break
        draws.push_back(0.0f);    // next count
    }
    std::unique_ptr<cl_SoundEffect> effect =
        Load("<effect id='ambient' type='sound' soundid='drop'><break min='0.05' max='0.1'/>"
             "<randomvolume min='0.2' max='0.6'/><randomposition min='300' max='60'/></effect>",
             draws);
    EXPECT_EQ(effect->GetDescription().directionMin, -60);
    size_t next = 0;
    int lastId = -1;
    for (int frame = 0; frame < 2000 && next < std::size(cases); ++frame) {
        Frame(effect.get());
        if (effect->GetPlaybackId() <= 0 || effect->GetPlaybackId() == lastId)
            continue;
        lastId = effect->GetPlaybackId();
        const Case& c = cases[next++];
        EXPECT_NEAR(effect->GetVolume(), c.volume, 1e-5f) << c.draw;
        EXPECT_NEAR(Run(*effect)->GetVolume(), c.volume, 1e-5f) << c.draw;
        ALfloat x = 0, y = 0, z = 0;
        const ALuint source = Run(*effect)->GetSource();
        alGetSource3f(source, AL_POSITION, &x, &y, &z);
        ALint relative = AL_TRUE;
        alGetSourcei(source, AL_SOURCE_RELATIVE, &relative);
        const float radians = c.degrees * static_cast<float>(M_PI) / 180.0f;
        EXPECT_NEAR(x, std::cos(radians), 1e-4f) << c.draw;
        EXPECT_NEAR(y, 0.0f, 1e-5f) << c.draw;
        EXPECT_NEAR(z, -std::sin(radians), 1e-4f) << c.draw;
        EXPECT_EQ(relative, AL_FALSE);
    }
    EXPECT_EQ(next, std::size(cases));
}

// A sound that cannot be heard is reported once, not every frame, and nothing plays.
TEST_F(SoundEffectTest, MissingPartsAreLoggedOnceAndTheEffectStaysSilent)
{
    struct Case {
        const char* name;
        const char* xml;
        const char* error;
    };
    const Case cases[] = {
        {"unknown sound id", "<effect id='ambient' type='sound' soundid='nope'/>",
         "Sound effect 'ambient': sound 'nope' cannot be played; it stays silent"},
        {"no sound id", "<effect id='ambient' type='sound'/>",
         "Sound effect 'ambient': sound '' cannot be played; it stays silent"},
        {"unknown id with breaks", "<effect id='ambient' type='sound' soundid='nope'><break min='0' max='0.01'/></effect>",
         "Sound effect 'ambient': sound 'nope' cannot be played; it stays silent"},
        {"missing node", "<effect id='ambient' type='sound' soundid='hum'><position min='1' max='5'>gone</position></effect>",
         "Sound effect 'ambient': scene node 'gone' does not exist; it stays silent"},
        {"missing file", "<effect id='ambient' type='sound' soundid='ghost'/>",
         "Sound effect 'ambient': sound 'ghost' ends as soon as it starts; it stays silent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Log.ClearLogCache();
        std::unique_ptr<cl_SoundEffect> effect = Load(c.xml);
        Steps(effect.get(), 1.0f, 0.02f);
        EXPECT_EQ(m_Log.Count(LOGTYPE_ERROR, c.error), 1) << m_Log.All();
        EXPECT_TRUE(effect->IsSilenced());
        EXPECT_EQ(effect->GetPlaybackId(), -1);
        EXPECT_EQ(m_Mixer->GetPlaybackCount(), 0u);
        // Whatever the mixer, pool or loader said, it said it once.
        EXPECT_LE(m_Log.CountType(LOGTYPE_ERROR), 3) << m_Log.All();
        EXPECT_EQ(m_Log.Count(LOGTYPE_ERROR, "There is no playback with id"), 0);
        // Loading again tries again.
        std::unique_ptr<TiXmlElement> element = Element(c.xml);
        effect->LoadFromXml(element.get(), m_Ogre);
        EXPECT_FALSE(effect->IsSilenced());
    }
    // Without the sound system the effect is silent too, and says so once.
    m_Log.ClearLogCache();
    std::unique_ptr<cl_SoundEffect> effect = Load("<effect id='ambient' type='sound' soundid='hum'/>");
    delete m_Sound;
    m_Sound = nullptr;
    for (int i = 0; i < 20; ++i)
        effect->Update(0.05f);
    EXPECT_EQ(m_Log.Count(LOGTYPE_ERROR, "Sound effect 'ambient': there is no sound system; it stays silent"), 1);
}

// The effect goes while its run plays: the run stops with it, and no end is reported to it
// afterwards (the sanitizer would catch a call into the freed effect).
TEST_F(SoundEffectTest, DeletingTheEffectWhilePlayingStopsItsRun)
{
    for (const char* xml : {"<effect id='ambient' type='sound' soundid='hum'/>",
                            "<effect id='ambient' type='sound' soundid='drop'><break min='0.05' max='0.05'/></effect>"}) {
        SCOPED_TRACE(xml);
        std::unique_ptr<cl_SoundEffect> effect = Load(xml);
        while (effect->GetPlaybackId() < 0)
            Frame(effect.get());
        cl_PlaybackObject* run = Run(*effect);
        ASSERT_TRUE(run);
        const ALuint source = run->GetSource();
        effect.reset();
        EXPECT_EQ(m_Mixer->GetPlaybackCount(), 0u);
        EXPECT_NE(State(source), AL_PLAYING);
        for (int i = 0; i < 60; ++i)
            Frame(nullptr);
        EXPECT_EQ(m_Mixer->GetPlaybackCount(), 0u);
    }
    // A run whose end is reported while another effect holds the same id number is ignored:
    // the end of a stale id changes nothing.
    std::unique_ptr<cl_SoundEffect> effect = Load("<effect id='ambient' type='sound' soundid='hum'/>");
    Steps(effect.get(), 0.1f);
    const int id = effect->GetPlaybackId();
    effect->PlaybackFinished(id + 7, PLAYBACK_FINISHED);
    EXPECT_EQ(effect->GetPlaybackId(), id);
    EXPECT_EQ(effect->GetPlaysLeft(), 1);

    // The sound system went first: the effect goes quietly.
    delete m_Sound;
    m_Sound = nullptr;
    effect.reset();
}

}  // namespace
