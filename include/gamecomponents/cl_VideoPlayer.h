#pragma once
#include <memory>
#include <string>
#include <OgreTexture.h>
#include "common/Interfaces/IGameTimeListener.h"
#include "gamecomponents/IMoviePlayer.h"

namespace Ogre {
class Camera;
class ManualObject;
class SceneManager;
class SceneNode;
}
class TheoraVideoClip;
class TheoraVideoManager;
class SoundPlaybackInterfaceFactory;

// Plays an Ogg Theora movie full-window over the game: its own small scene with a textured
// quad, letterboxed or pillarboxed to the window, its sound on the speech channel. While a
// movie runs the HUD is hidden, music and effects are paused, the window shows the player's
// camera and the curtain overlay is kept away; all of it comes back when the movie ends or is
// stopped. Ticks in the clock group "default" after everything else there, so a frozen game
// freezes the movie too. The running game's IMoviePlayer.
class cl_VideoPlayer : public IGameTimeListener, public IMoviePlayer {
public:
    static constexpr int kUpdatePriority = 999;

    cl_VideoPlayer();
    virtual ~cl_VideoPlayer();
    cl_VideoPlayer(const cl_VideoPlayer&) = delete;
    cl_VideoPlayer& operator=(const cl_VideoPlayer&) = delete;

    // Ends a finished movie, advances the decoder's clock, shows the next due frame.
    void Update(float dt) override;
    // Stops a playing movie, then plays this one from the movie resource groups. A movie that
    // cannot be played is logged and leaves the game's presentation as it was.
    void PlayMovie(const std::string& name) override;
    // Ends the movie and gives the presentation back (also when none plays).
    void StopMovie() override;
    bool isPlaying() const override { return clip != nullptr; }

    bool isInitialized() const { return sceneManager != nullptr; }
    // Builds the player's scene and the decoder's manager; once, at the first movie.
    void initialize();
    // Texture, material and quad for the current clip.
    void setupVideoTexture();

    // Read by tests and tools.
    TheoraVideoClip* GetClip() const { return clip; }
    Ogre::Camera* GetCamera() const { return camera; }
    Ogre::SceneManager* GetSceneManager() const { return sceneManager; }
    Ogre::ManualObject* GetQuad() const { return quad; }
    const Ogre::TexturePtr& GetTexture() const { return texture; }
    // Frames copied into the texture since the current movie started.
    long GetFramesShown() const { return framesShown; }

protected:
    // Switches the presentation to the movie and back.
    virtual void _start();
    virtual void _clean();

private:
    void CopyFrameToTexture();
    void ClearTexture();

    bool hudWasVisible = false;
    TheoraVideoClip* clip = nullptr;
    // The factory outlives the manager, which hands it to every clip it makes.
    std::unique_ptr<SoundPlaybackInterfaceFactory> audioFactory;
    std::unique_ptr<TheoraVideoManager> videoManager;
    Ogre::ManualObject* quad = nullptr;
    Ogre::TexturePtr texture;
    Ogre::SceneManager* sceneManager = nullptr;
    Ogre::Camera* camera = nullptr;
    Ogre::SceneNode* rootNode = nullptr;
    // Whether the window shows the player's camera, so only a switch of ours is undone.
    bool cameraShown = false;
    long framesShown = 0;
};
