#pragma once
// The movie player in a GL window (Xvfb) with the HUD, the curtain, the sound system on
// OpenAL's null device, a hand-driven game clock and an application stand-in that swaps the
// window's camera. Movies are encoded at set-up into a folder of their own resource group.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <dlfcn.h>
#include <link.h>
#include <AL/al.h>
#include <gtest/gtest.h>
#include <Ogre.h>
#include "MovieEncoder.h"
#include "common/Command.h"
#include "common/GameTime.h"
#include "common/IGameApplication.h"
#include "gamecomponents/cl_GameComponents.h"
#include "gamecomponents/cl_VideoPlayer.h"
#include "graphics/scene/cl_Curtain.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "sound/ManualPlaybackObject.h"
#include "sound/Sound.h"
#include "sound/SoundChannel.h"
#include "sound/SoundMixer.h"
#include "support/CapturingLogger.h"
#include "support/HudWorld.h"
#include "support/PixelProbe.h"
#include "video/SoundPlaybackInterface.h"
#include "video/player/TheoraVideoClip.h"
#include "video/MovieTestSupport.h"

namespace movieplayer {

class cl_HandClock : public cl_GameTime {
public:
    float GetTimeSinceLastUpdate() override { return 0.0f; }
    int GetTimeNow() override { return 0; }
};

// Swaps the window's only viewport like the application does, and counts the swaps.
class cl_WindowApp final : public IGameApplication {
public:
    explicit cl_WindowApp(Ogre::RenderWindow* window) : m_Window(window) { cl_Seam<IGameApplication>::Install(this); }
    ~cl_WindowApp() { cl_Seam<IGameApplication>::Uninstall(this); }
    void Quit() override {}
    void GoToState(en_RuvoState) override {}
    en_RuvoState GetState() const override { return RUVOSTATE_INGAME; }
    void CurrentPickStateToXml(TiXmlElement*) override {}
    bool SaveScreenshot(const std::string&) override { return false; }
    void SetCamera(Ogre::Camera* camera) override
    {
        ++sets;
        remembered = Shown();
        Show(camera, Ogre::ColourValue::Black);
    }
    void RestoreCamera() override
    {
        ++restores;
        if (remembered)
            Show(remembered, gameBackground);
        remembered = nullptr;
    }
    Ogre::Camera* Shown() const
    {
        return m_Window->getNumViewports() ? m_Window->getViewport(0)->getCamera() : nullptr;
    }
    void Show(Ogre::Camera* camera, const Ogre::ColourValue& background)
    {
        m_Window->removeAllViewports();
        m_Window->addViewport(camera)->setBackgroundColour(background);
    }

    int sets = 0;
    int restores = 0;
    Ogre::Camera* remembered = nullptr;
    Ogre::ColourValue gameBackground = Ogre::ColourValue(0, 0, 1);

private:
    Ogre::RenderWindow* m_Window;
};

// A movie whose frames are red up to `firstGreen`, green from there, with a white stripe at
// the left that moves each frame (the encoder would merge equal frames into one).
inline st_MovieParams TwoColourMovie(int width, int height, int frames, int firstGreen, int audioChannels = 2)
{
    st_MovieParams params;
    params.width = width;
    params.height = height;
    params.frames = frames;
    params.audioChannels = audioChannels;
    params.audioRate = 22050;
    params.pixel = [firstGreen](int frame, int x, int, unsigned char rgb[3]) {
        rgb[0] = frame < firstGreen ? 220 : 0;
        rgb[1] = frame < firstGreen ? 0 : 200;
        rgb[2] = 0;
        if (x / 2 == frame)
            rgb[0] = rgb[1] = rgb[2] = 255;
    };
    return params;
}

// Each world loads and unloads OGRE's plug-ins and the GL driver. What those keep in their
// own globals (the driver's fixed-function programs for the texture matrix, among others)
// reads as leaked once they are unloaded, so they stay loaded for the whole program.
inline void PinGlLibraries()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const std::string path = info->dlpi_name ? info->dlpi_name : "";
            if (path.find("_dri.so") != std::string::npos || path.rfind(RUVO_OGRE_PLUGIN_DIR, 0) == 0)
                dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

struct MoviePlayerWorld {
    // movies: file name -> parameters; junk files hold bytes that are no movie.
    // withHub: the game components own the player, as in the game.
    MoviePlayerWorld(const std::map<std::string, st_MovieParams>& movies, const std::vector<std::string>& junk = {},
                     bool withHub = false)
    {
        char pattern[] = "/tmp/ruvo_movieplayer_XXXXXX";
        folder = ::mkdtemp(pattern);
        for (const auto& movie : movies) {
            std::string error;
            EXPECT_TRUE(WriteMovieFile(movie.second, folder + "/" + movie.first, &error)) << error;
        }
        for (const std::string& name : junk)
            std::ofstream(folder + "/" + name) << "this is not an ogg file at all";
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        groups.createResourceGroup("GAMEDATA");
        groups.addResourceLocation(folder, "FileSystem", "GAMEDATA");
        groups.initialiseResourceGroup("GAMEDATA");

        PinGlLibraries();
        game = hud.gl.root->createSceneManager(Ogre::DefaultSceneManagerFactory::FACTORY_TYPE_NAME, "game");
        gameCamera = game->createCamera("gamecam");
        app.reset(new cl_WindowApp(hud.gl.window));
        app->Show(gameCamera, app->gameBackground);

        sound.reset(new cl_Sound());
        sound->Init();
        scenes.reset(new cl_SceneManager());
        scenes->Init(nullptr, nullptr);
        if (withHub) {
            hub.reset(new cl_GameComponents());
            player = hub->GetVideoPlayer();
        } else {
            ownPlayer.reset(new cl_VideoPlayer());
            player = ownPlayer.get();
        }
        StartMusic();
        log.lines.clear();  // what the HUD said of the test's missing fonts
    }
    ~MoviePlayerWorld()
    {
        ownPlayer.reset();
        hub.reset();
        scenes.reset();
        alSourceStop(musicSource);
        alSourcei(musicSource, AL_BUFFER, 0);
        alDeleteBuffers(1, &musicBuffer);
        sound.reset();
        app.reset();
        hud.gl.window->removeAllViewports();
        hud.gl.root->destroySceneManager(game);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // A looping silent source on the music channel, so its pause shows in OpenAL.
    void StartMusic()
    {
        const std::vector<short> silence(2205, 0);
        alGenBuffers(1, &musicBuffer);
        alBufferData(musicBuffer, AL_FORMAT_MONO16, silence.data(), ALsizei(silence.size() * 2), 22050);
        musicSource = sound->GetChannel(CHANNEL_MUSIC)->GetSources().front();
        alSourcei(musicSource, AL_BUFFER, ALint(musicBuffer));
        alSourcei(musicSource, AL_LOOPING, AL_TRUE);
        alSourcePlay(musicSource);
    }
    ALint MusicState() const
    {
        ALint state = 0;
        alGetSourcei(musicSource, AL_SOURCE_STATE, &state);
        return state;
    }

    // One frame of the game: waits (bounded) until the decoder has the next frame ready or the
    // movie is about to end, so the test does not depend on how fast the decoder runs.
    void Tick(float dt = 0.04f)
    {
        if (TheoraVideoClip* clip = player->GetClip())
            movietest::WaitFor([&] {
                return clip->getNumReadyFrames() > 0 || clip->getTimePosition() + dt >= clip->getDuration();
            });
        clock.TriggerUpdates(dt);
    }

    // The mixer stream of the playing movie's sound, null while there is none.
    cl_ManualPlaybackObject* MovieStream()
    {
        TheoraVideoClip* clip = player->GetClip();
        auto* audio = clip ? dynamic_cast<SoundPlaybackInterface*>(clip->getAudioInterface()) : nullptr;
        const int id = audio ? audio->GetStreamId() : -1;
        cl_SoundMixer* mixer = sound->GetSoundMixer();
        if (id <= 0 || !mixer->HasPlayback(id))
            return nullptr;
        return dynamic_cast<cl_ManualPlaybackObject*>(mixer->GetPlaybackObject(id));
    }

    cl_CapturingLogger log;
    HudWorld hud{0};  // without OGRE's work-queue threads, which nothing here uses
    cl_HandClock clock;
    std::string folder;
    Ogre::SceneManager* game = nullptr;
    Ogre::Camera* gameCamera = nullptr;
    std::unique_ptr<cl_WindowApp> app;
    std::unique_ptr<cl_Sound> sound;
    std::unique_ptr<cl_SceneManager> scenes;
    std::unique_ptr<cl_GameComponents> hub;
    std::unique_ptr<cl_VideoPlayer> ownPlayer;
    cl_VideoPlayer* player = nullptr;
    ALuint musicBuffer = 0;
    ALuint musicSource = 0;
};

// What the window shows at a point, as the movie's two colours, black or the game's blue.
enum en_Seen { SEEN_RED, SEEN_GREEN, SEEN_BLACK, SEEN_BLUE, SEEN_OTHER };
inline en_Seen Classify(const st_Rgb& p)
{
    if (p.r > 150 && p.g < 90 && p.b < 90)
        return SEEN_RED;
    if (p.g > 130 && p.r < 90 && p.b < 90)
        return SEEN_GREEN;
    if (p.r < 30 && p.g < 30 && p.b < 30)
        return SEEN_BLACK;
    if (p.b > 200 && p.r < 30 && p.g < 30)
        return SEEN_BLUE;
    return SEEN_OTHER;
}

inline en_Seen SeenAt(Ogre::RenderWindow* window, unsigned x, unsigned y)
{
    const std::vector<unsigned char> pixels = ReadWindow(window);
    return Classify(PixelAt(pixels, window->getWidth(), x, y));
}

} // namespace movieplayer
