// The demo's "room" loaded by the scene loader onto a real GL scene under Xvfb, with the hero
// at the default spawn point, one frame rendered (the shadow materials compile), and unloaded:
// no scene node, entity, light, material or texture of the scene may stay behind.
#include <gtest/gtest.h>
#include <functional>
#include <set>
#include <string>
#include <tinyxml.h>
#include <OgreMaterialManager.h>
#include <OgreScriptCompiler.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include "SceneTestSupport.h"
#include "assets/IGameComponentsHub.h"
#include "common/ValueSourceManager.h"
#include "common/XmlParse.h"
#include "common/cl_ControllerManager.h"
#include "graphics/effects/EffectsTestScene.h"
#include "graphics/scene/cl_Camera.h"
#include "graphics/characters/cl_Character.h"
#include "graphics/characters/cl_CharacterManager.h"
#include "graphics/effects/cl_EffectManager.h"
#include "graphics/items/cl_ItemManager.h"
#include "graphics/sceneloading/cl_SceneLoader.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "graphics/triggers/cl_TriggerManager.h"
#include "support/GLTestWorld.h"

namespace {

class cl_AvatarHub : public IGameComponentsHub {
public:
    cl_Character* GetAvatar() const override { return avatar; }
    void SetAvatar(cl_Character* a) override { avatar = a; }
    void NotifyItemChanged(cl_ItemAsset*) override {}
    std::string GetInventoryItemTag(const std::string&) const override { return ""; }
    cl_Character* avatar = nullptr;
};

bool HoldsCamera(Ogre::Node* node)
{
    for (Ogre::MovableObject* object : static_cast<Ogre::SceneNode*>(node)->getAttachedObjects())
        if (object->getMovableType() == "Camera")
            return true;
    return false;
}

// OGRE's own shadow machinery and the debug materials are made once, for every scene.
bool MadeOnce(const std::string& name)
{
    return name.compare(0, 5, "Ogre/") == 0 || name == "clickObjectMat" || name == "clickMeshMat";
}

// Everything the OGRE scene manager and the resource managers hold, by name.
struct st_OgreInventory {
    std::set<std::string> nodes;
    std::set<std::string> entities;
    std::set<std::string> lights;
    std::set<std::string> materials;
    std::set<std::string> textures;
    size_t unnamedNodes = 0;

    static st_OgreInventory Of(Ogre::SceneManager* scene)
    {
        st_OgreInventory inventory;
        std::function<void(Ogre::Node*)> walk = [&](Ogre::Node* node) {
            // The game camera's node is made once, by the first backdrop shown, for every scene.
            if (node->getName().empty() && !HoldsCamera(node))
                ++inventory.unnamedNodes;
            else if (!node->getName().empty())
                inventory.nodes.insert(node->getName());
            for (Ogre::Node* child : node->getChildren())
                walk(child);
        };
        walk(scene->getRootSceneNode());
        for (const auto& entry : scene->getMovableObjects("Entity"))
            inventory.entities.insert(entry.first);
        for (const auto& entry : scene->getMovableObjects("Light"))
            inventory.lights.insert(entry.first);
        for (auto it = Ogre::MaterialManager::getSingleton().getResourceIterator(); it.hasMoreElements(); it.moveNext())
            if (!MadeOnce(it.peekNextValue()->getName()))
                inventory.materials.insert(it.peekNextValue()->getName());
        for (auto it = Ogre::TextureManager::getSingleton().getResourceIterator(); it.hasMoreElements(); it.moveNext())
            if (!MadeOnce(it.peekNextValue()->getName()))
                inventory.textures.insert(it.peekNextValue()->getName());
        return inventory;
    }
};

// What is in `after` and not in `before`.
std::string Added(const std::set<std::string>& before, const std::set<std::string>& after)
{
    std::string added;
    for (const std::string& name : after)
        if (!before.count(name))
            added += name + " ";
    return added;
}

const char* const kGameState = R"(<gamestate>
  <currentcharacter characterid="characters_hero"/>
  <scenes><scene idref="room"><puppet characterref="characters_hero" locationref="sp_default"/></scene></scenes>
</gamestate>)";

TEST(SceneLoaderRendering, TheDemoRoomLoadsWithTheHeroAndUnloadsWithoutLeftovers)
{
    if (!GLTestWorld::HasDisplay())
        GTEST_SKIP() << "no X display";
    const std::string gamedata = std::string(RUVO_BUNDLE_DIR) + "/gamedata/";
    TiXmlDocument room;
    ASSERT_TRUE(ParseXmlFile(room, gamedata + "chapter1/room.rvd"));
    TiXmlElement* description = room.RootElement() ? room.RootElement()->FirstChildElement("scene") : nullptr;
    ASSERT_NE(description, nullptr);
    TiXmlDocument heroDefinition;
    ASSERT_TRUE(ParseXmlFile(heroDefinition, gamedata + "common/characters/hero.character.xml"));

    PoolsWorld pools;
    pools.WriteChapter("scenes.xml", R"(<assetpool><asset id="room"/></assetpool>)");
    pools.WriteChapter("characters/hero.xml", R"(<asset id="characters_hero"/>)");
    pools.LoadChapter();
    ASSERT_TRUE(pools.StartGame(kGameState));

    GLTestWorld world(false);
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.createResourceGroup("GAMEDATA");
    for (const char* folder : {"", "common", "common/meshes", "common/materials", "common/minigames", "common/puppets",
                               "common/characters", "common/scenes", "chapter1"})
        groups.addResourceLocation(gamedata + folder, "FileSystem", "GAMEDATA");
    // As the game has it: OGRE asks for its shadow-volume programs in every shadowed frame.
    // (The game adds it before OGRE reads its groups; here they were read already.)
    groups.addResourceLocation(std::string(RUVO_OGRE_MEDIA_DIR) + "/ShadowVolume", "FileSystem", Ogre::RGN_INTERNAL);
    Ogre::DataStreamPtr programs = groups.openResource("ShadowVolumeExtude.program", Ogre::RGN_INTERNAL);
    Ogre::ScriptCompilerManager::getSingleton().parseScript(programs, Ogre::RGN_INTERNAL);
    effects_scene::AddEffectResources(*world.root);  // adds the effects and initialises GAMEDATA
    Ogre::SceneManager* ogre = world.CreateScene("room");
    Ogre::Camera* camera = ogre->getCamera("loadingscreencam");
    ogre->getRootSceneNode()->createChildSceneNode("_game");

    {
        cl_ValueSourceManager sources;
        cl_ControllerManager controllers;
        cl_TriggerManager triggers;
        cl_EffectManager effects;
        cl_Camera shots;
        cl_SceneManager scenes;
        scenes.Init(ogre, camera);
        cl_CharacterManager characters;
        characters.Init(ogre);
        cl_ItemManager items;
        items.Init(ogre);
        cl_AvatarHub hub;
        cl_SeamGuard<IGameComponentsHub> hubGuard(&hub);
        characters.LoadFromXml(heroDefinition.RootElement(), "GAMEDATA", false);
        // The hero belongs to the chapter, not to the scene: made before the count.
        ASSERT_NE(characters.LoadCharacter("characters_hero"), nullptr);
        // A first frame, so what OGRE makes for rendering at all is there before the count.
        world.root->renderOneFrame();
        const st_OgreInventory before = st_OgreInventory::Of(ogre);

        cl_Scene scene;
        scene.SetSceneDescription(description);
        scenes.SetCurrentScene(&scene);
        cl_SceneLoader& loader = scenes.GetSceneLoader();
        loader.Load(&scene, ogre, camera, "default", 2);

        // The hero stands on the default spawn point and is the avatar.
        cl_Character* hero = characters.GetCharacter("characters_hero");
        ASSERT_NE(hero, nullptr);
        EXPECT_TRUE(hero->IsActive());
        EXPECT_EQ(hub.avatar, hero);
        Ogre::SceneNode* spawn = scene.GetHelper("sp_default");
        ASSERT_NE(spawn, nullptr);
        ASSERT_NE(hero->GetSceneNode(), nullptr);
        ogre->getRootSceneNode()->_update(true, false);
        EXPECT_LT(hero->GetSceneNode()->_getDerivedPosition().distance(spawn->_getDerivedPosition()), 1.0f);
        EXPECT_NE(scene.GetCurrentBackdrop(), nullptr);
        EXPECT_FALSE(scene.GetLights().empty());

        // One frame with the scene's shadows: the GLSL caster and receiver compile.
        EXPECT_EQ(ogre->getShadowTechnique(), Ogre::SHADOWTYPE_TEXTURE_ADDITIVE_INTEGRATED);
        world.root->renderOneFrame();
        for (const char* name : {"Ruvo/DepthShadowmap/Caster", "Ruvo/DepthShadowmap/Receiver",
                                 "Ruvo/DepthShadowMapEx/Caster", "Ruvo/DepthShadowMapEx/Receiver"}) {
            Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(name);
            ASSERT_TRUE(material) << name;
            material->load();
            EXPECT_NE(material->getBestTechnique(), nullptr) << name << " does not compile";
        }
        const st_OgreInventory loaded = st_OgreInventory::Of(ogre);
        EXPECT_FALSE(Added(before.entities, loaded.entities).empty());

        loader.Unload(&scene);
        const st_OgreInventory after = st_OgreInventory::Of(ogre);
        EXPECT_EQ(Added(before.nodes, after.nodes), "");
        EXPECT_EQ(after.unnamedNodes, before.unnamedNodes);
        EXPECT_EQ(Added(before.entities, after.entities), "");
        EXPECT_EQ(Added(before.lights, after.lights), "");
        EXPECT_EQ(Added(before.materials, after.materials), "");
        const std::string heroNode = hero->GetSceneNode()->getName();
        for (const std::string& name : loaded.nodes) {
            if (!before.nodes.count(name) && name != heroNode) {
                EXPECT_FALSE(ogre->hasSceneNode(name)) << name << " was left detached";
            }
        }
        // A second visit adds nothing either.
        loader.Load(&scene, ogre, camera, "default", 2);
        world.root->renderOneFrame();
        loader.Unload(&scene);
        const st_OgreInventory again = st_OgreInventory::Of(ogre);
        EXPECT_EQ(Added(after.nodes, again.nodes), "");
        EXPECT_EQ(again.unnamedNodes, after.unnamedNodes);
        EXPECT_EQ(Added(after.materials, again.materials), "");
        EXPECT_EQ(Added(after.textures, again.textures), "");
        EXPECT_EQ(again.entities, after.entities);
        scenes.SetCurrentScene(nullptr);
        // The demo hero has no face poses yet; nothing else may go wrong.
        EXPECT_EQ(pools.log.Errors() - pools.log.Count("poses are unavailable"), 0) << pools.log.All();
    }
    world.DestroyScene(ogre);
}

} // namespace
