// Footsteps: the sound of the surface under the owner (surface 0 when that one has none),
// played by the real mixer on the null device, for the chosen events of a puppet only.
#include <memory>
#include <tinyxml.h>
#include <gtest/gtest.h>
#include "SoundTestSupport.h"
#include "graphics/characters/cl_StepSound.h"
#include "graphics/puppet/cl_Puppet.h"
#include "sound/PlaybackObject.h"
#include "sound/SoundMixer.h"
#include "sound/SoundPool.h"

using namespace soundtest;

namespace {

class StepSoundTest : public cl_SoundSystemFixture {
protected:
    void SetUp() override
    {
        cl_SoundSystemFixture::SetUp();
        // Lengths tell the sounds apart.
        WriteSineWav(m_Folder.File("stone.wav"), 0.1f);
        WriteSineWav(m_Folder.File("wood.wav"), 0.2f);
        WriteSineWav(m_Folder.File("grass.wav"), 0.3f);
        StartSound();
        TiXmlDocument doc;
        doc.Parse("<sounds><sound id='step_stone' src='stone.wav'/><sound id='step_wood' src='wood.wav'/>"
                  "<sound id='step_grass' src='grass.wav'/></sounds>");
        ASSERT_TRUE(m_Sound->GetSoundPool()->LoadFromXml(doc.RootElement()));
        m_Mixer = m_Sound->GetSoundMixer();
        m_Scene = Ogre::Root::getSingleton().createSceneManager();
        m_Puppet = std::make_unique<cl_Puppet>(m_Scene);
    }
    void TearDown() override
    {
        m_Puppet.reset();
        Ogre::Root::getSingleton().destroySceneManager(m_Scene);
        cl_SoundSystemFixture::TearDown();
    }
    // The length of the newest playback's sound, 0 when no new playback started.
    float Step(const std::string& event)
    {
        const int before = m_Plays;
        m_Puppet->NotifyEventListeners(event);
        cl_PlaybackObject* playback = m_Mixer->GetPlaybackObject(m_Plays + 1);
        if (!playback)
            return 0.0f;
        ++m_Plays;
        EXPECT_EQ(before + 1, m_Plays);
        EXPECT_EQ(Channel(CHANNEL_EFFECTS), playback->GetChannel()) << event;
        EXPECT_FLOAT_EQ(1.0f, playback->GetVolume());
        return playback->GetLength();
    }

    cl_SoundMixer* m_Mixer = nullptr;
    Ogre::SceneManager* m_Scene = nullptr;
    std::unique_ptr<cl_Puppet> m_Puppet;
    int m_Surface = 0;
    int m_Plays = 0;
};

TEST_F(StepSoundTest, TheSurfaceChoosesTheSoundAndSurfaceZeroIsTheFallback)
{
    cl_StepSound steps(m_Puppet.get(), [this] { return m_Surface; });
    steps.SetSound("step_stone", 0);
    steps.SetSound("step_wood", 3);
    steps.SetSound("step_grass", 7);
    steps.AddEvent("footstep");
    steps.AddEvent("land");

    struct Case {
        int surface;
        const char* event;
        float length;
    };
    const Case cases[] = {
        {0, "footstep", 0.1f}, {3, "footstep", 0.2f}, {7, "land", 0.3f},
        {5, "footstep", 0.1f},  // no entry: surface 0's sound
        {-1, "land", 0.1f},
        {3, "done", 0.0f},  // not a step event
    };
    for (const Case& c : cases) {
        m_Surface = c.surface;
        EXPECT_NEAR(c.length, Step(c.event), 0.01f) << c.surface << " " << c.event;
    }
    // The same surface type set again replaces its sound.
    steps.SetSound("step_grass", 3);
    m_Surface = 3;
    EXPECT_NEAR(0.3f, Step("footstep"), 0.01f);
}

TEST_F(StepSoundTest, WithoutASoundForSurfaceZeroAStepIsSilent)
{
    cl_StepSound steps(m_Puppet.get(), [this] { return m_Surface; });
    steps.SetSound("step_wood", 3);
    steps.SetSound("no_such_sound", 4);
    steps.AddEvent("footstep");
    m_Surface = 9;
    EXPECT_EQ(0.0f, Step("footstep"));
    m_Surface = 4;
    EXPECT_EQ(0.0f, Step("footstep"));
    m_Surface = 3;
    EXPECT_NEAR(0.2f, Step("footstep"), 0.01f);
    // Without a surface source every step is on surface 0.
    cl_StepSound plain(m_Puppet.get(), nullptr);
    plain.SetSound("step_grass", 0);
    plain.SetSound("step_stone", 3);
    plain.AddEvent("hop");
    EXPECT_NEAR(0.3f, Step("hop"), 0.01f);
}

TEST_F(StepSoundTest, AGoneStepSoundHearsNothing)
{
    {
        cl_StepSound steps(m_Puppet.get(), [this] { return m_Surface; });
        steps.SetSound("step_stone", 0);
        steps.AddEvent("footstep");
        EXPECT_NEAR(0.1f, Step("footstep"), 0.01f);
    }
    // The puppet no longer knows it (a call into it would be a use after free).
    EXPECT_EQ(0.0f, Step("footstep"));

    auto steps = std::make_unique<cl_StepSound>(m_Puppet.get(), [this] { return m_Surface; });
    steps->SetSound("step_wood", 0);
    steps->AddEvent("footstep");
    steps->RemoveAllListeners();
    EXPECT_EQ(0.0f, Step("footstep"));
}

}  // namespace
