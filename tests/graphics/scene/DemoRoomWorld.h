#pragma once
// The demo's "room" ready to load through the real scene loader onto a GL scene (Xvfb): the
// bundle's GAMEDATA, every manager a scene load reaches, the game state of a new game in the
// room and the hero loaded as the chapter loads him, before any scene. Frames render into a
// texture of its own (the window stays small). Shared by the scene tests and the benchmarks.
#include <memory>
#include <string>
#include <vector>
#include <tinyxml.h>
#include <OgreEntity.h>
#include <OgreHardwarePixelBuffer.h>
#include <OgreRenderTexture.h>
#include <OgreScriptCompiler.h>
#include <OgreTextureManager.h>
#include "assets/IGameComponentsHub.h"
#include "common/Seam.h"
#include "common/ValueSourceManager.h"
#include "common/XmlParse.h"
#include "common/cl_ControllerManager.h"
#include "graphics/effects/EffectsTestScene.h"
#include "graphics/scene/cl_Camera.h"
#include "graphics/characters/cl_Character.h"
#include "graphics/characters/cl_CharacterManager.h"
#include "graphics/effects/cl_EffectManager.h"
#include "graphics/items/cl_ItemManager.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/sceneloading/cl_SceneLoader.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "graphics/triggers/cl_TriggerManager.h"
#include "graphics/puppet/cl_Puppet.h"
#include "pools/PoolsTestSupport.h"
#include "support/GLTestWorld.h"

namespace demo_room {

const char* const kGameState = R"(<gamestate>
  <currentcharacter characterid="characters_hero"/>
  <scenes><scene idref="room"><puppet characterref="characters_hero" locationref="sp_default"/></scene></scenes>
</gamestate>)";

class cl_AvatarHub : public IGameComponentsHub {
public:
    cl_Character* GetAvatar() const override { return avatar; }
    void SetAvatar(cl_Character* a) override { avatar = a; }
    void NotifyItemChanged(cl_ItemAsset*) override {}
    std::string GetInventoryItemTag(const std::string&) const override { return ""; }
    cl_Character* avatar = nullptr;
};

// The demo's GAMEDATA on a GL scene with every manager a scene load reaches, the game state of
// a new game in the room, and the hero loaded as the chapter loads him (before any scene).
// Frames render into a texture of width x height.
class DemoRoomWorld {
public:
    // With demoChapter the pools hold the demo's chapter 1 and a new game of it starts (the
    // sequence action kinds must be registered by then), and every character of the demo is
    // loaded, and every item defined; else a chapter of the room and the hero only, the hero at the default spawn point.
    DemoRoomWorld(unsigned width, unsigned height, bool demoChapter = false) : m_Width(width), m_Height(height)
    {
        const std::string gamedata = std::string(RUVO_BUNDLE_DIR) + "/gamedata/";
        if (!ParseXmlFile(m_Room, gamedata + "chapter1/room.rvd") || !m_Room.RootElement() ||
            !ParseXmlFile(m_Characters, gamedata + "common/characters.rvd") || !m_Characters.RootElement())
            return;
        if (demoChapter) {
            m_Pools.state.LoadChapter(DemoCommonFolder(), DemoChapterFolder(), nullptr);
            TiXmlDocument newGame;
            if (!ParseXmlFile(newGame, DemoChapterFolder() + "gamestate.xml") || !newGame.RootElement() ||
                !m_Pools.state.LoadGameState(newGame.RootElement()))
                return;
        } else {
            m_Pools.WriteChapter("scenes.xml", R"(<assetpool><asset id="room"/></assetpool>)");
            m_Pools.WriteChapter("characters/hero.xml", R"(<asset id="characters_hero"/>)");
            m_Pools.LoadChapter();
            if (!m_Pools.StartGame(kGameState))
                return;
        }

        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        groups.createResourceGroup("GAMEDATA");
        for (const char* folder : {"", "common", "common/meshes", "common/materials", "common/minigames", "common/puppets",
                                   "common/characters", "common/scenes", "chapter1"})
            groups.addResourceLocation(gamedata + folder, "FileSystem", "GAMEDATA");
        // OGRE asks for its shadow-volume programs in every shadowed frame.
        groups.addResourceLocation(std::string(RUVO_OGRE_MEDIA_DIR) + "/ShadowVolume", "FileSystem",
                                   Ogre::RGN_INTERNAL);
        Ogre::DataStreamPtr programs = groups.openResource("ShadowVolumeExtude.program", Ogre::RGN_INTERNAL);
        Ogre::ScriptCompilerManager::getSingleton().parseScript(programs, Ogre::RGN_INTERNAL);
        effects_scene::AddEffectResources(*m_World.root);  // adds the effects and initialises GAMEDATA

        m_Ogre = m_World.CreateScene("room");
        m_Camera = m_Ogre->getCamera("loadingscreencam");
        m_Ogre->getRootSceneNode()->createChildSceneNode("_game");
        // The window keeps its small size; the shot is taken from a texture of its own.
        m_World.window->removeAllViewports();
        m_Target = Ogre::TextureManager::getSingleton().createManual(
            "roomtest_shot", Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, m_Width, m_Height, 0, Ogre::PF_BYTE_RGBA,
            Ogre::TU_RENDERTARGET);
        Ogre::RenderTexture* target = m_Target->getBuffer()->getRenderTarget();
        // Drawn after the scene's own render textures (reflections, refractions), as a window
        // is: the camera's last viewport is then this one, which the compositors attach to.
        Ogre::RenderSystem* renderSystem = m_World.root->getRenderSystem();
        renderSystem->detachRenderTarget(target->getName());
        target->setPriority(OGRE_DEFAULT_RT_GROUP);
        renderSystem->attachRenderTarget(*target);
        target->addViewport(m_Camera);
        target->getViewport(0)->setBackgroundColour(Ogre::ColourValue(1, 0, 1));

        m_Managers.reset(new st_Managers());
        m_Managers->scenes.Init(m_Ogre, m_Camera);
        m_Managers->characters.Init(m_Ogre);
        m_Managers->items.Init(m_Ogre);
        for (TiXmlElement* e = m_Characters.RootElement()->FirstChildElement("character"); e;
             e = e->NextSiblingElement("character")) {
            const std::string id = e->Attribute("assetref") ? e->Attribute("assetref") : "";
            if (id == "characters_hero" || (demoChapter && !id.empty())) {
                m_Managers->characters.LoadFromXml(e, "GAMEDATA", false);
                if (id != "characters_hero")
                    m_Managers->characters.LoadCharacter(id);
            }
        }
        m_Hero = m_Managers->characters.LoadCharacter("characters_hero");
        if (demoChapter && ParseXmlFile(m_Items, gamedata + "common/items.rvd") && m_Items.RootElement())
            for (TiXmlElement* e = m_Items.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement())
                m_Managers->items.LoadFromXml(e, "GAMEDATA", false);
        m_Scene.SetSceneDescription(m_Room.RootElement()->FirstChildElement("scene"));
        m_Managers->scenes.SetCurrentScene(&m_Scene);
        // Particles and texture animations stand still: the same picture in every run.
        Ogre::ControllerManager::getSingleton().setTimeFactor(0.0f);
        // What OGRE makes for rendering at all is there before anything is counted.
        m_World.root->renderOneFrame();
    }
    ~DemoRoomWorld()
    {
        if (m_Loaded)
            Unload();
        if (m_Managers) {
            m_Managers->scenes.SetCurrentScene(nullptr);
            m_Managers.reset();
        }
        if (m_Target) {
            m_Target->getBuffer()->getRenderTarget()->removeAllViewports();
            Ogre::TextureManager::getSingleton().remove(m_Target);
            m_Target.reset();
        }
        if (m_Ogre)
            m_World.DestroyScene(m_Ogre);
    }
    DemoRoomWorld(const DemoRoomWorld&) = delete;
    DemoRoomWorld& operator=(const DemoRoomWorld&) = delete;

    bool Ready() const { return m_Managers && m_Hero; }

    // As the game loads a scene it switches to: the default backdrop at the highest quality.
    // The hero's head stays hidden unless withHead, which keeps the pictures the tests above
    // measure as they were taken.
    void Load(bool withHead = false)
    {
        m_Managers->scenes.GetSceneLoader().Load(&m_Scene, m_Ogre, m_Camera, "default", 2);
        m_Loaded = true;
        cl_Puppet* puppet = m_Hero->GetPuppet();
        Ogre::Entity* head = puppet ? puppet->GetSubMesh("head").entity : nullptr;
        if (head)
            head->setVisible(withHead);
    }
    void Unload()
    {
        m_Managers->scenes.GetSceneLoader().Unload(&m_Scene);
        m_Loaded = false;
    }

    // One frame of the game: the hero's own update (which places his blob shadow), then a render.
    // An OGRE exception is kept as text (it points into the GL plug-in, which goes with the root).
    bool Frame()
    {
        m_Hero->Update(0.0f);
        try {
            m_World.root->renderOneFrame();
        } catch (const Ogre::Exception& e) {
            m_FrameError = e.getFullDescription();
            return false;
        }
        return true;
    }
    const std::string& FrameError() const { return m_FrameError; }
    // A frame, read back as RGB rows from the top.
    std::vector<unsigned char> Shot()
    {
        Frame();
        std::vector<unsigned char> pixels(size_t(m_Width) * m_Height * 3);
        Ogre::PixelBox box(m_Width, m_Height, 1, Ogre::PF_BYTE_RGB, pixels.data());
        m_Target->getBuffer()->getRenderTarget()->copyContentsToMemory(box, box);
        return pixels;
    }

    Ogre::SceneManager* OgreScene() const { return m_Ogre; }
    cl_Scene& Scene() { return m_Scene; }
    cl_Character* Hero() const { return m_Hero; }
    cl_AvatarHub& Hub() { return m_Managers->hub; }
    cl_CapturingLogger& Log() { return m_Pools.log; }
    PoolsWorld& Pools() { return m_Pools; }
    cl_CharacterManager& Characters() { return m_Managers->characters; }
    cl_SceneManager& Scenes() { return m_Managers->scenes; }

private:
    struct st_Managers {
        cl_ValueSourceManager sources;
        cl_ControllerManager controllers;
        cl_TriggerManager triggers;
        cl_EffectManager effects;
        cl_Camera shots;
        cl_SceneManager scenes;
        cl_CharacterManager characters;
        cl_ItemManager items;
        cl_AvatarHub hub;
        cl_SeamGuard<IGameComponentsHub> hubGuard{&hub};
    };

    unsigned m_Width, m_Height;
    bool m_Loaded = false;
    std::string m_FrameError;
    PoolsWorld m_Pools;
    GLTestWorld m_World{false};
    TiXmlDocument m_Room, m_Characters, m_Items;
    Ogre::SceneManager* m_Ogre = nullptr;
    Ogre::Camera* m_Camera = nullptr;
    Ogre::TexturePtr m_Target;
    std::unique_ptr<st_Managers> m_Managers;
    cl_Character* m_Hero = nullptr;
    cl_Scene m_Scene;
};

}  // namespace demo_room
