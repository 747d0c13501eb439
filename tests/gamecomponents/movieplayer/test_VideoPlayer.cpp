// The movie player in a real GL window: pictures on screen, sound into the mixer, the game's
// presentation switched away and back, and the ways a movie ends.
#include "MoviePlayerWorld.h"

using namespace movieplayer;

namespace {

// Plays small two-colour clips through the real player and checks the window's pixels, the mixer's
// stream and the state around the player. Starting a movie hides the HUD, pauses the music and
// shows the player's own camera; the end of the clip, StopMovie, an unreadable file and a second
// PlayMovie must each undo that switch exactly once. Every test builds its own MoviePlayerWorld,
// so the counters start afresh, and playback moves on only when the test steps the clock.
class MoviePlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip raised in SetUp keeps the test body from running, so no world tries to open a
        // window without a display.
        if (!GLTestWorld::HasDisplay())
            GTEST_SKIP() << "no X display";
    }
};

// 16:9 in the 4:3 test window: bars above and below.
const st_MovieParams kClip = TwoColourMovie(128, 72, 10, 5);

} // namespace

TEST_F(MoviePlayerTest, PlaysToItsEndWithPicturesAndSoundThenGivesThePresentationBack)
{
    MoviePlayerWorld w({{"clip.ogv", kClip}});
    Ogre::RenderWindow* window = w.hud.gl.window;
    const unsigned cx = window->getWidth() / 2, cy = window->getHeight() / 2;
    // The state before the movie is pinned down first; otherwise the checks after it could not
    // tell restored from never changed.
    ASSERT_TRUE(w.hud.Hud().IsVisible());
    ASSERT_EQ(w.MusicState(), AL_PLAYING);
    EXPECT_TRUE(w.clock.IsRegistered(w.player));

    w.player->PlayMovie("clip.ogv");
    ASSERT_TRUE(w.player->isPlaying()) << w.log.All();
    EXPECT_TRUE(w.player->isInitialized());
    EXPECT_FALSE(w.hud.Hud().IsVisible());
    EXPECT_EQ(w.app->Shown(), w.player->GetCamera());
    EXPECT_EQ(w.player->GetCamera()->getName(), "video_cam");
    EXPECT_EQ(w.MusicState(), AL_PAUSED);
    EXPECT_FALSE(w.scenes->GetCurtain()->IsOverlayActive());
    // A fresh movie starts black, never with the last movie's picture.
    EXPECT_EQ(SeenAt(window, cx, cy), SEEN_BLACK);

    // These gather over the whole run, because which tick brings which picture depends on how far
    // the decoder has got.
    bool sawRed = false, sawGreen = false, barsBlack = true;
    long soundFrames = 0;
    // The limit of 100 ticks turns a movie that never ends into a failed check below instead of a
    // hanging test.
    for (int i = 0; i < 100 && w.player->isPlaying(); ++i) {
        const long shown = w.player->GetFramesShown();
        w.Tick();
        // The largest queue seen is kept, since the stream can be absent on some ticks and is not
        // there to ask once the movie has ended.
        if (cl_ManualPlaybackObject* stream = w.MovieStream())
            soundFrames = std::max(soundFrames, stream->GetQueuedFrames());
        // Only a tick that brought a new picture is read. On the tick that ends the movie the
        // game's blue view is already back, and its pixels would wrongly fail the check of the
        // black bars.
        if (!w.player->isPlaying() || w.player->GetFramesShown() == shown)
            continue;
        const std::vector<unsigned char> pixels = ReadWindow(window);
        const en_Seen centre = Classify(PixelAt(pixels, window->getWidth(), cx, cy));
        sawRed = sawRed || centre == SEEN_RED;
        // Green counts only once red has been seen, so this proves the order of the pictures as
        // well as their presence.
        sawGreen = sawGreen || (sawRed && centre == SEEN_GREEN);
        // The bars: the top and bottom eighth of the window stay black.
        barsBlack = barsBlack && Classify(PixelAt(pixels, window->getWidth(), cx, 4)) == SEEN_BLACK &&
                    Classify(PixelAt(pixels, window->getWidth(), cx, window->getHeight() - 5)) == SEEN_BLACK;
        // The picture reaches the sides.
        EXPECT_NE(Classify(PixelAt(pixels, window->getWidth(), 2, cy)), SEEN_BLACK);
    }
    EXPECT_FALSE(w.player->isPlaying()) << "the movie never ended";
    EXPECT_TRUE(sawRed);
    EXPECT_TRUE(sawGreen) << "the later frames never reached the window";
    EXPECT_TRUE(barsBlack);
    // A lower bound, not an exact count: a picture can be skipped when the clock runs ahead of the
    // decoder.
    EXPECT_GE(w.player->GetFramesShown(), 6);
    EXPECT_GT(soundFrames, 0) << "no movie sound reached the mixer's stream";

    EXPECT_TRUE(w.hud.Hud().IsVisible());
    EXPECT_EQ(w.app->Shown(), w.gameCamera);
    EXPECT_EQ(w.app->restores, 1);
    EXPECT_EQ(w.MusicState(), AL_PLAYING);
    EXPECT_TRUE(w.scenes->GetCurtain()->IsOverlayActive());
    // Blue is what the game's own camera shows, so the window itself has changed back and not just
    // the recorded camera.
    EXPECT_EQ(SeenAt(window, cx, cy), SEEN_BLUE);
    EXPECT_EQ(w.log.Errors(), 0) << w.log.All();
}

TEST_F(MoviePlayerTest, StoppingEndsTheMovieAndItsSoundAtOnce)
{
    // A long clip, so that it is still running when its first sound arrives and StopMovie really
    // cuts it short.
    MoviePlayerWorld w({{"clip.ogv", TwoColourMovie(128, 72, 75, 5)}});
    w.player->PlayMovie("clip.ogv");
    ASSERT_TRUE(w.player->isPlaying());
    // The sound comes as the decoder reads its pages, which lie between the pictures'.
    for (int i = 0; i < 100 && w.player->isPlaying() && !w.MovieStream(); ++i)
        w.Tick();
    ASSERT_TRUE(w.player->isPlaying());
    ASSERT_NE(w.MovieStream(), nullptr) << "the movie's sound never reached the mixer";
    // The stream's id has to be fetched before StopMovie, because afterwards GetClip gives null
    // and there is no audio interface left to ask.
    const int streamId =
        dynamic_cast<SoundPlaybackInterface*>(w.player->GetClip()->getAudioInterface())->GetStreamId();

    // What Escape does while a movie plays.
    w.player->StopMovie();
    EXPECT_FALSE(w.player->isPlaying());
    EXPECT_EQ(w.player->GetClip(), nullptr);
    EXPECT_TRUE(w.hud.Hud().IsVisible());
    EXPECT_EQ(w.app->Shown(), w.gameCamera);
    EXPECT_EQ(w.MusicState(), AL_PLAYING);
    // The ticks give the mixer updates in which to drop the stream before its absence is checked.
    for (int i = 0; i < 5; ++i)
        w.Tick();
    EXPECT_FALSE(w.sound->GetSoundMixer()->HasPlayback(streamId));
    // Stopping again: nothing to undo twice.
    w.player->StopMovie();
    // Still 1 after two stops: the second finds no movie and must not restore the presentation
    // again.
    EXPECT_EQ(w.app->restores, 1);
    EXPECT_TRUE(w.hud.Hud().IsVisible());
}

TEST_F(MoviePlayerTest, AMovieThatCannotBePlayedLeavesTheGameAsItWas)
{
    const struct {
        const char* name;
        int switches;  // a file that is there is found out only after the switch
    } cases[] = {{"missing.ogv", 0}, {"junk.ogv", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MoviePlayerWorld w({}, {"junk.ogv"});
        w.player->PlayMovie(c.name);
        EXPECT_FALSE(w.player->isPlaying());
        EXPECT_TRUE(w.hud.Hud().IsVisible());
        EXPECT_EQ(w.MusicState(), AL_PLAYING);
        EXPECT_EQ(w.app->Shown(), w.gameCamera);
        // Sets and restores must match: 0 and 0 for the missing file, 1 and 1 for the one that
        // fails after the switch.
        EXPECT_EQ(w.app->sets, c.switches);
        EXPECT_EQ(w.app->restores, c.switches);
        EXPECT_TRUE(w.scenes->GetCurtain()->IsOverlayActive());
        EXPECT_EQ(w.log.Count(std::string("The movie '") + c.name + "' cannot be played"), 1) << w.log.All();
        // A further update must not bring the failed movie back to life.
        w.Tick();
        EXPECT_FALSE(w.player->isPlaying());
    }
}

TEST_F(MoviePlayerTest, ASecondMovieStopsTheFirstAndSwitchesAgain)
{
    MoviePlayerWorld w({{"clip.ogv", kClip}, {"square.ogv", TwoColourMovie(64, 64, 6, 0)}});
    w.player->PlayMovie("clip.ogv");
    w.Tick();
    TheoraVideoClip* first = w.player->GetClip();
    ASSERT_NE(first, nullptr);

    w.player->PlayMovie("square.ogv");
    ASSERT_TRUE(w.player->isPlaying());
    EXPECT_EQ(w.player->GetClip()->getWidth(), 64);
    // The first movie is fully stopped before the second switches: set, restore, set. That leaves
    // one switch open until the second movie ends.
    EXPECT_EQ(w.app->sets, 2);
    EXPECT_EQ(w.app->restores, 1);
    EXPECT_EQ(w.app->Shown(), w.player->GetCamera());
    EXPECT_FALSE(w.hud.Hud().IsVisible());
    EXPECT_EQ(w.MusicState(), AL_PAUSED);
    // 64 is already a power of two, so the texture is exactly the picture's size, and its name
    // carries that size.
    EXPECT_EQ(w.player->GetTexture()->getName(), "video_tex_64_64");
    // The count belongs to one movie and starts again with the next.
    EXPECT_EQ(w.player->GetFramesShown(), 0);

    for (int i = 0; i < 100 && w.player->isPlaying(); ++i)
        w.Tick();
    EXPECT_FALSE(w.player->isPlaying());
    // The HUD was hidden by the first movie only, so it comes back.
    EXPECT_TRUE(w.hud.Hud().IsVisible());
    EXPECT_EQ(w.app->Shown(), w.gameCamera);
    EXPECT_EQ(w.MusicState(), AL_PLAYING);
}

TEST_F(MoviePlayerTest, TheHudComesBackOnlyWhenItWasVisible)
{
    MoviePlayerWorld w({{"clip.ogv", kClip}});
    // The player has to remember whether it was the one that hid the HUD; showing it blindly at
    // the end would fail here.
    w.hud.Hud().Hide();
    w.player->PlayMovie("clip.ogv");
    ASSERT_TRUE(w.player->isPlaying());
    w.player->StopMovie();
    EXPECT_FALSE(w.hud.Hud().IsVisible());
    EXPECT_EQ(w.app->Shown(), w.gameCamera);
}

TEST_F(MoviePlayerTest, AMovieAtItsEndStopsBeforeAnotherFrameIsCopied)
{
    MoviePlayerWorld w({{"clip.ogv", kClip}});
    w.player->PlayMovie("clip.ogv");
    TheoraVideoClip* clip = w.player->GetClip();
    ASSERT_NE(clip, nullptr);
    // Everything decoded first, then one step past the end.
    movietest::WaitFor([&] { return clip->getNumReadyFrames() >= clip->getNumPrecachedFrames() ||
                                    clip->getNumReadyFrames() >= kClip.frames; });
    const float duration = clip->getDuration();
    // This step carries the clip past its end, yet the movie still counts as playing, because the
    // end is acted on only at the next update.
    w.clock.TriggerUpdates(duration + 0.1f);
    ASSERT_TRUE(w.player->isPlaying());
    const long shown = w.player->GetFramesShown();
    // This update finds the clip at its end and stops; an unchanged frame count shows that the
    // stop came before any copying.
    w.clock.TriggerUpdates(0.04f);
    EXPECT_FALSE(w.player->isPlaying());
    EXPECT_EQ(w.player->GetFramesShown(), shown);
}

TEST_F(MoviePlayerTest, AFrozenDefaultGroupFreezesTheMovie)
{
    MoviePlayerWorld w({{"clip.ogv", kClip}});
    w.player->PlayMovie("clip.ogv");
    TheoraVideoClip* clip = w.player->GetClip();
    ASSERT_NE(clip, nullptr);
    // As in the game: the HUD's and the hub's groups run on while "default" stands still.
    w.clock.SetTimeFlow("gui", 1.0f);
    w.clock.SetTimeFlow("gamecomponents", 1.0f);
    w.clock.SetTimeFlow("default", 0.0f);
    // 20 steps of 0.04 make 0.8 seconds, enough to move the clip visibly if it followed any group
    // but "default".
    for (int i = 0; i < 20; ++i)
        w.clock.TriggerUpdates(0.04f);
    // Exact comparison is right here, since a position that was never advanced is exactly zero.
    EXPECT_EQ(clip->getTimePosition(), 0.0f);
    EXPECT_TRUE(w.player->isPlaying());
}

TEST_F(MoviePlayerTest, TheTextureAndItsTransformFitTheMovie)
{
    MoviePlayerWorld w({{"wide.ogv", TwoColourMovie(640, 360, 2, 1, 0)}});
    w.player->PlayMovie("wide.ogv");
    ASSERT_TRUE(w.player->isPlaying()) << w.log.All();
    const Ogre::TexturePtr& texture = w.player->GetTexture();
    ASSERT_TRUE(texture);
    // 640 rounds up to 1024 and 360 to 512.
    EXPECT_EQ(texture->getName(), "video_tex_1024_512");
    EXPECT_EQ(texture->getWidth(), 1024u);
    EXPECT_EQ(texture->getHeight(), 512u);
    EXPECT_EQ(texture->getFormat(), Ogre::PF_X8R8G8B8);
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(
        "video_material", Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
    ASSERT_TRUE(material) << "the bundle's video.material was not loaded";
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    EXPECT_EQ(pass->getCullingMode(), Ogre::CULL_NONE);
    Ogre::TextureUnitState* unit = pass->getTextureUnitState(0);
    EXPECT_EQ(unit->getTextureName(), "video_tex_1024_512");
    const Ogre::Matrix4& transform = unit->getTextureTransform();
    // The diagonal of the matrix holds the scale, 640 / 1024 and 360 / 512, which keeps the
    // unfilled part of the texture off the quad.
    EXPECT_FLOAT_EQ(transform[0][0], 0.625f);
    EXPECT_FLOAT_EQ(transform[1][1], 0.703125f);
    // Both triangles of the quad are there.
    Ogre::ManualObject* quad = w.player->GetQuad();
    ASSERT_EQ(quad->getSections().size(), 1u);
    EXPECT_EQ(quad->getSections()[0]->getRenderOperation()->vertexData->vertexCount, 6u);
}

TEST_F(MoviePlayerTest, TheGameCommandsAndClicksDuringAMovie)
{
    MoviePlayerWorld w({{"yorv_teaser_high.ogv", kClip}}, {}, true);
    ASSERT_EQ(cl_Seam<IMoviePlayer>::Get(), w.player);
    ASSERT_TRUE(w.hub->MayInteract());

    // "StartMovie" plays the teaser whatever it is given.
    cl_Command start("StartMovie");
    // This world holds no "intro.ogv", so a hub that followed the argument would have nothing to
    // play.
    start.GetInArgs().Get(-1)->SetString("intro.ogv");
    EXPECT_TRUE(w.hub->ExecuteCmd(&start));
    ASSERT_TRUE(w.player->isPlaying()) << w.log.All();
    EXPECT_EQ(w.player->GetClip()->getName(), "yorv_teaser_high.ogv");
    EXPECT_FALSE(w.hub->MayInteract());

    // A click while a movie plays is taken and changes nothing.
    w.Tick();
    // True means the click was used up, so it does not reach the scene behind the movie.
    EXPECT_TRUE(w.hub->Click());
    EXPECT_TRUE(w.player->isPlaying());

    cl_Command stop("StopMovie");
    EXPECT_TRUE(w.hub->ExecuteCmd(&stop));
    EXPECT_FALSE(w.player->isPlaying());
    // Interaction was refused while the movie ran and must come back with the stop, or the player
    // would be locked out of the game.
    EXPECT_TRUE(w.hub->MayInteract());
    EXPECT_TRUE(w.hud.Hud().IsVisible());
    EXPECT_EQ(w.app->Shown(), w.gameCamera);
}
