/*
 * Builds the surroundings for scene loader tests and records what the loader does to them. SetUp
 * writes and loads the asset pools, starts a game state, creates the OGRE scene and managers, and
 * installs the hub and neighbours where the code under test looks them up. A test then passes a
 * scene description to Describe and calls Load; the hub, the probe and the captured log show which
 * steps ran and in what order. TearDown unloads the scene first and then undoes the setup, ending
 * with the OGRE scene.
 */
#pragma once
// The world a scene description loads into: an OGRE root without a render system (with the demo
// hero's files and the game's materials), pools and game state, the managers the loader hands
// parts to, a stand-in for the game components and the scene's neighbours, and a script command
// receiver "probe" that notes what the world looks like whenever a scene script calls it.
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <OgreEntity.h>
#include <OgreLight.h>
#include <OgreMaterialManager.h>
#include <OgreSceneManager.h>
#include <gtest/gtest.h>
#include <tinyxml.h>
#include "assets/IGameComponentsHub.h"
#include "common/Command.h"
#include "common/Interfaces/ICommandReceiver.h"
#include "common/Registration.h"
#include "common/ValueSourceManager.h"
#include "common/cl_ControllerManager.h"
#include "graphics/scene/cl_Camera.h"
#include "graphics/characters/cl_Character.h"
#include "graphics/characters/cl_CharacterManager.h"
#include "graphics/effects/cl_EffectManager.h"
#include "graphics/items/cl_ItemManager.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/sceneloading/cl_SceneLoader.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "graphics/triggers/cl_TriggerManager.h"
#include "graphics/puppet/PuppetTestSupport.h"
#include "graphics/scene/SceneTestSupport.h"

// Records the avatar the loader hands over.
class cl_RecordingHub : public IGameComponentsHub {
public:
    cl_Character* GetAvatar() const override { return avatar; }
    void SetAvatar(cl_Character* a) override
    {
        avatar = a;
        // Counting the calls lets a test tell a single handover from a repeated one, which the
        // stored pointer alone would not show when the same avatar is set twice.
        ++setAvatarCalls;
    }
    void NotifyItemChanged(cl_ItemAsset*) override {}
    std::string GetInventoryItemTag(const std::string&) const override { return ""; }
    cl_Character* avatar = nullptr;
    int setAvatarCalls = 0;
};

// "sendcmd('probe', '<what>')" from a scene script: the observer given names what to note.
class cl_ScriptProbe : public ICommandReceiver {
public:
    // The receiver is registered for exactly the lifetime of the probe; the destructor removes it
    // by the same name, so both strings must stay equal.
    cl_ScriptProbe() { RegisterCmdReceiverIfAny(this, "probe"); }
    ~cl_ScriptProbe() { UnRegisterCmdReceiverIfAny("probe"); }
    // A call is noted for every command, a snapshot only while an observer is set. The two lists
    // therefore match index by index only if observe is assigned before the first command arrives.
    // The result is true whatever the command was.
    bool ExecuteCmd(cl_Command* command) override
    {
        calls.push_back(command->GetId());
        if (observe)
            snapshots.push_back(observe());
        return true;
    }
    std::function<std::string()> observe;
    std::vector<std::string> calls;
    std::vector<std::string> snapshots;
};

// Wraps the demo hero's XML in a character element by printing it back to text. If the hero
// document has no element, the printer stays empty and the result is a character element without
// children.
inline std::string HeroCharacterElement()
{
    cl_HeroDocument hero;
    TiXmlPrinter printer;
    printer.SetIndent("");
    if (hero.Element())
        hero.Element()->Accept(&printer);
    return "<character assetref=\"hero\">" + printer.Str() + "</character>";
}

// The hero stands on the spawn point and the key lies on the shelf of the scene "hall".
const char* const kLoaderGameState = R"(<gamestate>
  <currentcharacter characterid="hero"/>
  <scenes>
    <scene idref="scenes_hall">
      <sceneobject itemref="key" locationref="shelf"/>
      <puppet characterref="hero" locationref="sp_default"/>
    </scene>
  </scenes>
</gamestate>)";

class SceneLoaderWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The ids hero, key and scenes_hall are the ones the game state refers to, so the pools
        // are written and loaded before the game starts.
        pools.WriteChapter("characters/hero.xml", R"(<asset id="hero"/>)");
        pools.WriteChapter("items.xml", R"(<assetpool><asset id="key"/></assetpool>)");
        pools.WriteChapter("scenes.xml", R"(<assetpool><asset id="scenes_hall"/></assetpool>)");
        pools.LoadChapter();
        ASSERT_TRUE(pools.StartGame(kLoaderGameState));
        MakeQuadMesh("quad.mesh", 2, 2);
        // The game's casters are GLSL programs, which need a render system; plain ones stand in.
        for (const char* caster : {"Ruvo/DepthShadowmap/Caster", "Ruvo/DepthShadowMapEx/Caster"})
            if (!Ogre::MaterialManager::getSingleton().getByName(caster))
                Ogre::MaterialManager::getSingleton().create(caster, "General");

        ogre = Ogre::Root::getSingleton().createSceneManager();
        ogre->getRootSceneNode()->createChildSceneNode("_game");
        camera = ogre->createCamera("gamecam");
        // Set by hand, because no window is created here from which the camera could take its
        // proportions.
        camera->setAspectRatio(4.0f / 3.0f);

        characters = std::make_unique<cl_CharacterManager>();
        characters->Init(ogre);
        items = std::make_unique<cl_ItemManager>();
        items->Init(ogre);
        TiXmlDocument hero;
        ParseXml(hero, HeroCharacterElement(), "hero");
        characters->LoadFromXml(hero.RootElement(), "chapter", false);
        TiXmlDocument key;
        ParseXml(key,
                 "<item assetref=\"key\" pickable=\"true\"><puppet><submeshes>"
                 "<submesh name=\"key\" meshfile=\"key.mesh\"/></submeshes></puppet></item>",
                 "key");
        items->LoadFromXml(key.RootElement(), "chapter", false);
        // Both seams receive pointers to fixture members, so TearDown has to uninstall them before
        // the fixture is destroyed.
        cl_Seam<IGameComponentsHub>::Install(&hub);
        cl_Seam<ISceneNeighbours>::Install(&neighbours);
        scenes.SetCurrentScene(&scene);
    }
    // Undoes SetUp largely in reverse. Unload comes first, while managers, neighbours and hub are
    // still in place, and is skipped for a scene without an OGRE scene manager. The item and
    // character managers were initialised with the OGRE scene, so they are released before it is
    // destroyed.
    void TearDown() override
    {
        if (scene.GetOgreSceneManager())
            loader.Unload(&scene);
        scenes.SetCurrentScene(nullptr);
        cl_Seam<ISceneNeighbours>::Uninstall(&neighbours);
        cl_Seam<IGameComponentsHub>::Uninstall(&hub);
        camera_.DeInit();
        items.reset();
        characters.reset();
        Ogre::Root::getSingleton().destroySceneManager(ogre);
        Ogre::MeshManager::getSingleton().remove("quad.mesh", "General");
    }
    // A parse failure ends only this helper, not the calling test, which is how a fatal assertion
    // in a subroutine behaves. The document is local, so the element handed to the scene is valid
    // only during the call.
    void Describe(const std::string& xml)
    {
        TiXmlDocument document;
        ASSERT_TRUE(ParseXml(document, xml, "scene description"));
        scene.SetSceneDescription(document.RootElement());
    }
    void Load(int level = 2, const std::string& backdrop = "default")
    {
        loader.Load(&scene, ogre, camera, backdrop, level);
    }
    std::vector<std::string> LightNames() const
    {
        std::vector<std::string> names;
        for (Ogre::Light* light : scene.GetLights())
            names.push_back(light->getName());
        return names;
    }
    int Position(const std::string& text) const
    {
        const auto& lines = pools.log.lines;
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].first.find(text) != std::string::npos)
                return static_cast<int>(i);
        return -1;
    }

    // Members are destroyed in reverse order of declaration, so the pools, declared first, outlive
    // the managers, the scene and the loader. Keep new members that depend on the pools below this
    // line.
    PoolsWorld pools;
    // The scene manager belongs to the OGRE root and takes the camera with it when TearDown
    // destroys it; neither raw pointer is deleted here.
    Ogre::SceneManager* ogre = nullptr;
    Ogre::Camera* camera = nullptr;
    cl_ValueSourceManager sources;
    cl_ControllerManager controllers;
    cl_TriggerManager triggers;
    cl_EffectManager effects;
    cl_Camera camera_;
    cl_SceneManager scenes;
    std::unique_ptr<cl_CharacterManager> characters;
    std::unique_ptr<cl_ItemManager> items;
    cl_RecordingHub hub;
    FakeNeighbours neighbours;
    cl_ScriptProbe probe;
    cl_Scene scene;
    cl_SceneLoader loader;
};
