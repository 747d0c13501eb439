/*
 * Plays a Theora movie by copying its decoded frames into a texture on a quad, which stands in a
 * scene manager of its own. PlayMovie opens the source, _start takes the screen and sound away
 * from the game, and setupVideoTexture prepares the picture. Update then advances the clip until
 * it ends, when StopMovie destroys it and _clean gives the presentation back. A non-null clip
 * means that a movie is running, and the methods steer by that. The scene is built once and kept
 * for later movies.
 */
#include "gamecomponents/cl_VideoPlayer.h"
#include <algorithm>
#include <cstring>
#include <Ogre.h>
#include "GUI/ViewportSize.h"
#include "GUI/cl_GUISystem.h"
#include "GUI/hud/cl_IngameMenu.h"
#include "common/GameTime.h"
#include "common/IGameApplication.h"
#include "common/Logger.h"
#include "gamecomponents/cl_GameComponents.h"
#include "gamecomponents/video/MovieLayout.h"
#include "graphics/scene/cl_Curtain.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "sound/Sound.h"
#include "sound/SoundChannel.h"
#include "video/OgreTheoraDataStream.h"
#include "video/SoundPlaybackInterfaceFactory.h"
#include "video/player/TheoraVideoClip.h"
#include "video/player/TheoraVideoFrame.h"
#include "video/player/TheoraVideoManager.h"

namespace {

const char* const kMaterial = "video_material";

// The decoder's chatter stays out of the game's log; unusable movies are logged all the same.
void DiscardTheoraLog(const std::string&) {}

cl_IngameMenu* Hud()
{
    cl_GUISystem* gui = cl_GUISystem::GetSingleton();
    return gui ? gui->GetIngameMenu() : nullptr;
}

cl_Curtain* Curtain()
{
    cl_SceneManager* scenes = cl_SceneManager::GetSingleton();
    return scenes ? scenes->GetCurtain() : nullptr;
}

// Does nothing when the sound system or the channel is absent, so movies also play without sound.
void PauseChannel(en_Channel channel, bool pause)
{
    cl_Sound* sound = cl_Sound::GetSingleton();
    cl_SoundChannel* target = sound ? sound->GetChannel(channel) : nullptr;
    if (!target)
        return;
    if (pause)
        target->Pause();
    else
        target->Resume();
}

} // namespace

cl_VideoPlayer::cl_VideoPlayer()
{
    if (cl_GameTime* clock = cl_GameTime::GetSingleton())
        clock->RegisterListener(this, "default", kUpdatePriority);
    cl_Seam<IMoviePlayer>::Install(this);
}

cl_VideoPlayer::~cl_VideoPlayer()
{
    // The order matters: first nobody can reach the player any more, then the clip goes while its
    // manager still exists, and the manager goes before the audio factory, to which it was given a
    // plain pointer. The scene manager is destroyed last, and only while OGRE's root is alive.
    cl_Seam<IMoviePlayer>::Uninstall(this);
    if (cl_GameTime* clock = cl_GameTime::GetSingleton())
        clock->UnregisterListener(this);
    // Quitting during a movie: what of the presentation still exists gets it back.
    if (clip)
        StopMovie();
    videoManager.reset();
    audioFactory.reset();
    texture.reset();
    Ogre::Root* root = Ogre::Root::getSingletonPtr();
    if (sceneManager && root)
        root->destroySceneManager(sceneManager);
}

void cl_VideoPlayer::initialize()
{
    // A second call keeps the existing scene. When the root is missing, videoManager stays null,
    // which is what PlayMovie tests after _start.
    if (sceneManager)
        return;
    Ogre::Root* root = Ogre::Root::getSingletonPtr();
    if (!root) {
        LOG_ERROR("The video player needs OGRE's root.");
        return;
    }
    // The generic scene manager (type mask ST_GENERIC, by its factory's name in OGRE 1.12).
    sceneManager = root->createSceneManager(Ogre::DefaultSceneManagerFactory::FACTORY_TYPE_NAME, "video_");
    camera = sceneManager->createCamera("video_cam");
    camera->setFOVy(Ogre::Degree(45.0f));
    camera->setNearClipDistance(5.0f);
    Ogre::SceneNode* cameraNode = sceneManager->getRootSceneNode()->createChildSceneNode();
    cameraNode->attachObject(camera);
    cameraNode->setPosition(0.0f, 0.0f, -100.0f);
    cameraNode->lookAt(Ogre::Vector3::ZERO, Ogre::Node::TS_WORLD);

    rootNode = sceneManager->getRootSceneNode()->createChildSceneNode("video_root");
    quad = sceneManager->createManualObject();
    // With identity view and projection the corner positions are screen coordinates from -1 to 1.
    // The camera above therefore selects this scene for the window but does not shape the picture.
    quad->setUseIdentityProjection(true);
    quad->setUseIdentityView(true);
    rootNode->attachObject(quad);

    audioFactory.reset(new SoundPlaybackInterfaceFactory);
    videoManager.reset(new TheoraVideoManager(1));
    videoManager->setAudioInterfaceFactory(audioFactory.get());
}

void cl_VideoPlayer::PlayMovie(const std::string& name)
{
    // The old movie has to end before _start runs again: _start would otherwise find the HUD
    // already hidden, note it as not visible, and _clean would never show it again. This happens
    // before the new source is checked, so a running movie ends even if the new one is not found.
    if (clip)
        StopMovie();
    TheoraVideoManager::setLogFunction(DiscardTheoraLog);
    // A movie that is not there changes nothing; one that is there but cannot be decoded is
    // known only once the clip is made, after the switch, and is switched back at once.
    std::unique_ptr<OgreTheoraDataStream> source(new OgreTheoraDataStream(name));
    if (!source->isOpen()) {
        LOG_ERROR("The movie '%s' cannot be played: it is not in the movie folders.", name.c_str());
        return;
    }
    _start();
    // _start has already hidden the HUD and paused the channels at this point, so this way out
    // needs _clean just as a normal end does.
    if (!videoManager) {
        LOG_ERROR("The movie '%s' cannot be played: the video player has no scene.", name.c_str());
        _clean();
        return;
    }
    // The clip owns its source from here on, also when it refuses it.
    clip = videoManager->createVideoClip(source.release(), TH_XRGB, 0, true);
    if (!clip) {
        LOG_ERROR("The movie '%s' cannot be played: it holds no usable Theora stream.", name.c_str());
        _clean();
        return;
    }
    framesShown = 0;
    setupVideoTexture();
    clip->restart();
    clip->play();
}

void cl_VideoPlayer::StopMovie()
{
    // The clip goes back to the manager that made it. Clearing the pointer afterwards is what
    // tells Update that nothing is playing.
    if (clip && videoManager)
        videoManager->destroyVideoClip(clip);
    clip = nullptr;
    _clean();
}

void cl_VideoPlayer::_start()
{
    if (!sceneManager)
        initialize();
    cl_IngameMenu* hud = Hud();
    // Has to be read before Hide below, because _clean shows the HUD again only if it was visible
    // here.
    hudWasVisible = hud && hud->IsVisible();
    IGameApplication* app = cl_Seam<IGameApplication>::Get();
    if (app && camera) {
        app->SetCamera(camera);
        cameraShown = true;
    }
    if (cl_Curtain* curtain = Curtain()) {
        curtain->SetOverlayActive(false);
        curtain->Update(0.0f);
    }
    // Dialogues and choice queries are ended, not suspended; _clean does not bring them back.
    if (cl_GameComponents* hub = cl_GameComponents::GetSingleton())
        if (cl_DialogSystem* dialogs = hub->GetDialogSystem())
            dialogs->ExitAll();
    if (hud) {
        hud->Hide();
        hud->SetBusy(false);
    }
    PauseChannel(CHANNEL_EFFECTS, true);
    PauseChannel(CHANNEL_MUSIC, true);
}

void cl_VideoPlayer::_clean()
{
    PauseChannel(CHANNEL_EFFECTS, false);
    PauseChannel(CHANNEL_MUSIC, false);
    if (cl_Curtain* curtain = Curtain()) {
        curtain->SetOverlayActive(true);
        curtain->Update(0.0f);
    }
    if (hudWasVisible)
        if (cl_IngameMenu* hud = Hud())
            hud->Show();
    // Only our own switch is undone: a camera another full-window view put up stays.
    if (cameraShown) {
        // Cleared before the camera is restored, so a further _clean leaves the camera alone.
        cameraShown = false;
        if (IGameApplication* app = cl_Seam<IGameApplication>::Get())
            app->RestoreCamera();
    }
}

void cl_VideoPlayer::setupVideoTexture()
{
    if (!clip || !quad)
        return;
    const int w = clip->getWidth(), h = clip->getHeight();
    // The texture may be larger than the movie: 640x360 goes into 1024x512. Its name carries the
    // size, as in "video_tex_1024_512", so movies that need the same size share one texture
    // instead of creating another.
    const st_MovieTextureSize size = MovieTextureSize(w, h);
    const std::string name = string_format("video_tex_%i_%i", size.width, size.height);
    const std::string& group = Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME;
    Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
    texture = textures.getByName(name, group);
    if (!texture)
        texture = textures.createManual(name, group, Ogre::TEX_TYPE_2D, size.width, size.height, 1, 0,
                                        Ogre::PF_X8R8G8B8, Ogre::TU_DYNAMIC_WRITE_ONLY);

    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(
        kMaterial, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
    // The game's material scripts live in their own group; OGRE 1.12 looks materials up by group.
    std::string materialGroup = Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME;
    if (!material) {
        LOG_ERROR("The material '%s' is missing; movies show nothing.", kMaterial);
    } else {
        materialGroup = material->getGroup();
        Ogre::Technique* technique = material->getTechnique(0);
        Ogre::Pass* pass = technique ? technique->getPass(0) : nullptr;
        if (pass) {
            Ogre::TextureUnitState* unit =
                pass->getNumTextureUnitStates() > 0 ? pass->getTextureUnitState(0) : pass->createTextureUnitState();
            unit->setTexture(texture);
            unit->setTextureFiltering(Ogre::FO_LINEAR, Ogre::FO_LINEAR, Ogre::FO_NONE);
            // Clamping keeps filtering at the border from mixing in the opposite edge, as wrapping
            // would.
            unit->setTextureAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
            // Scales the quad's 0 to 1 texture coordinates down to the part that holds the
            // picture. A 640x360 movie in 1024x512 covers 0.625 of the width and about 0.703 of
            // the height.
            const st_MovieScale scale = MovieTextureTransform(w, h);
            Ogre::Matrix4 transform = Ogre::Matrix4::IDENTITY;
            transform[0][0] = scale.x;
            transform[1][1] = scale.y;
            unit->setTextureTransform(transform);
        }
    }

    float viewWidth = 0.0f, viewHeight = 0.0f;
    if (!CurrentViewportSize(viewWidth, viewHeight))
        viewWidth = viewHeight = 0.0f;  // full window
    // These are half sizes around the centre of the screen. With x = 1 and y = 0.75 the quad spans
    // the full width and leaves an eighth of the height free above and below.
    const st_MovieScale half = MovieHalfExtents(float(w), float(h), viewWidth, viewHeight);
    const float x = half.x, y = half.y;
    quad->clear();
    quad->begin(kMaterial, Ogre::RenderOperation::OT_TRIANGLE_LIST, materialGroup);
    // Two triangles, each corner given as x, y, u, v. The upper edge (y) has v = 0 because the
    // first row of the texture is the top of the picture.
    const float corners[6][4] = {
        {x, -y, 1, 1}, {x, y, 1, 0}, {-x, y, 0, 0}, {-x, y, 0, 0}, {x, -y, 1, 1}, {-x, -y, 0, 1},
    };
    for (const auto& c : corners) {
        quad->position(c[0], c[1], 0.0f);
        quad->textureCoord(c[2], c[3]);
    }
    quad->end();
    // Drawn with identity matrices: never culled against the camera.
    quad->setBoundingBox(Ogre::AxisAlignedBox::BOX_INFINITE);

    // A reused texture still holds the last movie's picture, which would show until the first new
    // frame arrives.
    ClearTexture();
}

void cl_VideoPlayer::ClearTexture()
{
    if (!texture)
        return;
    Ogre::HardwarePixelBufferSharedPtr buffer = texture->getBuffer(0, 0);
    buffer->lock(Ogre::HardwareBuffer::HBL_DISCARD);
    const Ogre::PixelBox& box = buffer->getCurrentLock();
    std::memset(box.data, 0, box.getConsecutiveSize());
    buffer->unlock();
}

void cl_VideoPlayer::Update(float dt)
{
    // The end is tested before the clip advances, so the last frame stays up until the following
    // update. StopMovie sets clip to null, and the second test then ends this update.
    if (clip && clip->getTimePosition() >= clip->getDuration())
        StopMovie();
    if (!clip)
        return;
    videoManager->update(dt);
    CopyFrameToTexture();
}

void cl_VideoPlayer::CopyFrameToTexture()
{
    TheoraVideoFrame* frame = clip->getNextFrame();
    // No frame is due yet; the texture keeps the previous picture.
    if (!frame)
        return;
    if (texture) {
        Ogre::HardwarePixelBufferSharedPtr buffer = texture->getBuffer(0, 0);
        // Only the picture's corner is locked and uploaded: the rest of the texture stays black
        // from setupVideoTexture and is never shown (a 640x360 movie uploads 44% of 1024x512).
        const Ogre::Box picture(0, 0, std::min<uint32_t>(uint32_t(frame->getWidth()), buffer->getWidth()),
                                std::min<uint32_t>(uint32_t(frame->getHeight()), buffer->getHeight()));
        const Ogre::PixelBox& box = buffer->lock(picture, Ogre::HardwareBuffer::HBL_DISCARD);
        // Rows go one by one at the lock's own pitch, which need not be the frame's stride.
        const size_t rowBytes = size_t(box.getWidth()) * 4;
        const size_t rows = box.getHeight();
        const unsigned char* from = frame->getBuffer();
        unsigned char* to = static_cast<unsigned char*>(box.data);
        // The pitch and the stride are in pixels of four bytes. At a width of 640 and a pitch of
        // 1024, each row copies 2560 bytes and the target moves on by 4096.
        for (size_t row = 0; row < rows; ++row)
            std::memcpy(to + row * box.rowPitch * 4, from + row * size_t(frame->getStride()) * 4, rowBytes);
        buffer->unlock();
        // Counts the frames copied to the texture since PlayMovie last set it to zero.
        ++framesShown;
    }
    // The frame is released even when there is no texture to copy it to; otherwise getNextFrame
    // would keep meeting the same one.
    clip->popFrame();
}
