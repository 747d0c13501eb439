// The lookup over scene objects with a real character (the demo hero) and real scene items
// (the demo key): by id, the avatar, the active ones, the id behind a picked entity, and the
// tag points and puppets it answers for the lower layers while it lives.
#include <list>
#include <memory>
#include <set>
#include <string>
#include <OgreBone.h>
#include <OgreEntity.h>
#include <OgreSkeletonInstance.h>
#include <OgreSceneNode.h>
#include <gtest/gtest.h>
#include "assets/IGameComponentsHub.h"
#include "common/Seam.h"
#include "common/cl_SceneObjectTagController.h"
#include "graphics/characters/cl_Character.h"
#include "graphics/characters/cl_CharacterManager.h"
#include "graphics/effects/cl_EntityEmitterFactory.h"
#include "graphics/items/cl_ItemManager.h"
#include "graphics/items/cl_SceneItem.h"
#include "graphics/scene/cl_SceneObjectManager.h"
#include "pools/PoolsTestSupport.h"
#include "graphics/puppet/PuppetTestSupport.h"

namespace {

class cl_AvatarStandIn : public IGameComponentsHub {
public:
    cl_Character* GetAvatar() const override { return avatar; }
    void SetAvatar(cl_Character* a) override { avatar = a; }
    void NotifyItemChanged(cl_ItemAsset*) override {}
    std::string GetInventoryItemTag(const std::string&) const override { return ""; }
    cl_Character* avatar = nullptr;
};

// Prints the puppet element of the demo hero as text, so that SetUp can wrap it in a character
// element and parse the whole again. Without such an element the result is an empty string.
std::string HeroPuppet()
{
    cl_HeroDocument doc;
    TiXmlPrinter printer;
    printer.SetIndent("");
    if (doc.Element())
        doc.Element()->Accept(&printer);
    return printer.Str();
}

// A key body; its "tag" sub-mesh stands for an item of its own.
const char* kItems =
    "<ruvodata>"
    "<item assetref=\"key\" pickable=\"true\"><puppet><submeshes><submesh name=\"key\" meshfile=\"key.mesh\"/>"
    "<submesh name=\"tag\" meshfile=\"key.mesh\" assetref=\"label\"/></submeshes></puppet></item>"
    "<item assetref=\"door\"><puppet><submeshes><submesh name=\"door\" meshfile=\"door.mesh\"/></submeshes></puppet></item>"
    "<item assetref=\"hero\"><puppet><submeshes><submesh name=\"key\" meshfile=\"key.mesh\"/></submeshes></puppet></item>"
    "</ruvodata>";

class SceneObjectManagerTest : public ::testing::Test {
protected:
    // Loads definitions only: the hero asset, one character, and the items key, door and hero. The
    // item shares its id with the character on purpose, for the test of which one wins.
    void SetUp() override
    {
        pools.WriteChapter("characters/hero.xml", R"(<asset id="hero"/>)");
        pools.LoadChapter();
        ogre = Ogre::Root::getSingleton().createSceneManager();
        game = ogre->getRootSceneNode()->createChildSceneNode("_game");
        // The offset of 1 on x reappears in the tag point test, where it shows that the position
        // of the shelf is part of the result.
        shelf = game->createChildSceneNode("shelf", Ogre::Vector3(1, 0, 0));
        characters = std::make_unique<cl_CharacterManager>();
        characters->Init(ogre);
        items = std::make_unique<cl_ItemManager>();
        items->Init(ogre);
        TiXmlDocument hero;
        ParseXml(hero, "<character assetref=\"hero\">" + HeroPuppet() + "</character>", "hero");
        characters->LoadFromXml(hero.RootElement(), "chapter", false);
        TiXmlDocument doc;
        ParseXml(doc, kItems, "items");
        for (TiXmlElement* e = doc.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement())
            items->LoadFromXml(e, "chapter", false);
        // Created after the character and item managers it searches, and dropped before them in
        // TearDown.
        objects = std::make_unique<cl_SceneObjectManager>();
    }
    // Runs against the order of creation: first the lookup, then the managers, and last the Ogre
    // scene manager they were initialised with, whose nodes and entities they use.
    void TearDown() override
    {
        objects.reset();
        items.reset();
        characters.reset();
        Ogre::Root::getSingleton().destroySceneManager(ogre);
    }
    // The hero active and the key on the shelf.
    void Populate()
    {
        hero = characters->LoadCharacter("hero");
        ASSERT_NE(nullptr, hero);
        hero->SetActive(true);
        items->AddItem("key", "shelf");
        key = items->GetSceneItem("key");
        ASSERT_NE(nullptr, key);
    }

    PoolsWorld pools;
    Ogre::SceneManager* ogre = nullptr;
    Ogre::SceneNode* game = nullptr;
    Ogre::SceneNode* shelf = nullptr;
    std::unique_ptr<cl_CharacterManager> characters;
    std::unique_ptr<cl_ItemManager> items;
    // Held by pointer so that a test can drop the lookup early and see what remains of it.
    std::unique_ptr<cl_SceneObjectManager> objects;
    // Borrowed from the managers and null until Populate has run; the fixture does not free them.
    cl_Character* hero = nullptr;
    cl_SceneItem* key = nullptr;
};

TEST_F(SceneObjectManagerTest, ObjectsAreFoundByIdCharactersFirst)
{
    EXPECT_EQ(nullptr, cl_SceneObjectManager::GetSceneObject("key")) << "defined, not loaded";
    EXPECT_EQ(nullptr, cl_SceneObjectManager::GetSceneObject("avatar")) << "no game components";
    Populate();
    EXPECT_EQ(hero, cl_SceneObjectManager::GetSceneObject("hero"));
    EXPECT_EQ(key, cl_SceneObjectManager::GetSceneObject("key"));
    EXPECT_EQ(nullptr, cl_SceneObjectManager::GetSceneObject("ghost"));

    // An item of a character's id is found only when no character has it.
    cl_SceneItem* heroItem = items->LoadSceneItem("hero");
    ASSERT_NE(nullptr, heroItem);
    // Both objects with the id "hero" exist now and the character hides the item. Unloading the
    // character uncovers the item without loading anything again.
    EXPECT_EQ(hero, cl_SceneObjectManager::GetSceneObject("hero"));
    characters->UnloadCharacter("hero");
    EXPECT_EQ(heroItem, cl_SceneObjectManager::GetSceneObject("hero"));

    // Loading: what is there, else the item manager makes the item.
    EXPECT_EQ(nullptr, items->GetSceneItem("door"));
    // The door is defined but not loaded, so this call creates it, and the item manager knows it
    // afterwards. For the key, which exists already, the same call returns the existing object,
    // and an id without a definition gives null.
    cl_SceneObject* door = cl_SceneObjectManager::LoadSceneObject("door");
    ASSERT_NE(nullptr, door);
    EXPECT_EQ(items->GetSceneItem("door"), door);
    EXPECT_EQ(key, cl_SceneObjectManager::LoadSceneObject("key"));
    EXPECT_EQ(nullptr, cl_SceneObjectManager::LoadSceneObject("ghost"));
}

TEST_F(SceneObjectManagerTest, EmptyIdAndAvatarNameTheAvatar)
{
    Populate();
    cl_AvatarStandIn components;
    cl_SeamGuard<IGameComponentsHub> guard(&components);
    // The hero is active at this point, yet the answer is null: the lookup does not guess an
    // avatar when the components name none.
    for (const char* id : {"", "avatar"})
        EXPECT_EQ(nullptr, cl_SceneObjectManager::GetSceneObject(id)) << "no avatar chosen";
    components.avatar = hero;
    for (const char* id : {"", "avatar"})
        EXPECT_EQ(hero, cl_SceneObjectManager::GetSceneObject(id)) << id;
}

TEST_F(SceneObjectManagerTest, ActiveObjectsAreTheActiveCharactersAndPlacedItems)
{
    // The null entry would still be there if the call merely added its results to the set.
    std::set<cl_SceneObject*> active{nullptr};
    EXPECT_EQ(0, cl_SceneObjectManager::GetActiveSceneObjects(active));
    EXPECT_TRUE(active.empty()) << "cleared first";
    Populate();
    items->LoadSceneItem("door");  // loaded, not placed
    EXPECT_EQ(2, cl_SceneObjectManager::GetActiveSceneObjects(active));
    // The extra parentheses keep the comma inside the braces from splitting the arguments of the
    // macro.
    EXPECT_EQ((std::set<cl_SceneObject*>{hero, key}), active);

    std::set<Ogre::Entity*> entities;
    // Goes one level deeper than the objects: sub-meshes count, and so do slave objects such as
    // the hat. The door is loaded but not placed, so its entity must be absent.
    const int count = cl_SceneObjectManager::GetActiveSceneObjectEntities(entities);
    EXPECT_EQ(static_cast<int>(entities.size()), count);
    EXPECT_TRUE(entities.count(key->GetPuppet()->GetSubMesh("key").entity));
    EXPECT_TRUE(entities.count(hero->GetPuppet()->GetSubMesh("torso").entity));
    EXPECT_TRUE(entities.count(hero->GetPuppet()->GetSlaveObject("hat").entity));
    EXPECT_FALSE(entities.count(items->GetSceneItem("door")->GetPuppet()->GetSubMesh("door").entity));

    hero->SetActive(false);
    EXPECT_EQ(1, cl_SceneObjectManager::GetActiveSceneObjects(active));
}

TEST_F(SceneObjectManagerTest, APickedEntityGivesTheIdBehindIt)
{
    Populate();
    cl_SceneItem* door = items->LoadSceneItem("door");
    ASSERT_NE(nullptr, door);
    // The entity names are read from the live objects instead of being written out. A sub-mesh
    // with an assetref of its own answers with that, so "tag" on the key gives "label". The hat
    // has none and gives its owner, "hero". An entity of an unplaced item gives an empty id, like
    // an unknown name.
    struct {
        std::string entity;
        const char* id;
    } const cases[] = {
        {key->GetPuppet()->GetSubMesh("key").entity->getName(), "key"},
        {"key", "key"},  // a sub-mesh name does as well
        {key->GetPuppet()->GetSubMesh("tag").entity->getName(), "label"},
        {hero->GetPuppet()->GetSubMesh("head").entity->getName(), "hero"},
        {hero->GetPuppet()->GetSlaveObject("hat").entity->getName(), "hero"},
        {door->GetPuppet()->GetSubMesh("door").entity->getName(), ""},  // not placed
        {"nothing", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.id, cl_SceneObjectManager::GetSceneObjectIdByEntityName(c.entity)) << c.entity;
}

TEST_F(SceneObjectManagerTest, TagControllersFollowBonesOfSceneObjects)
{
    cl_SceneObjectTagController tag;
    // Hangs from the scene root, so its position can be compared directly with world coordinates.
    Ogre::SceneNode* follower = ogre->getRootSceneNode()->createChildSceneNode("follower");
    tag.SetSceneObjectName("key");
    tag.SetBoneName("bit");
    tag.SetSceneNode(follower);
    tag.Update(0.0f);
    EXPECT_EQ(Ogre::Vector3::ZERO, follower->getPosition()) << "no such object yet: nothing happens";

    Populate();
    // The same controller, left as it was, now finds the key: a missing object is looked up again
    // at the next update and does not disable the controller.
    tag.Update(0.0f);
    // The shelf accounts for the 1 on x, which leaves the 9 on y to the bone "bit" of the key.
    EXPECT_TRUE(follower->getPosition().positionEquals(Ogre::Vector3(1, 9, 0), 1e-3f)) << follower->getPosition();

    // A slave object's bone: the hero's hat, on the hero's skeleton.
    Ogre::Entity* hat = hero->GetPuppet()->GetSlaveObject("hat").entity;
    ASSERT_NE(nullptr, hat);
    ASSERT_TRUE(hat->hasSkeleton());
    const std::string bone = hat->getSkeleton()->getBone(0)->getName();
    tag.SetSceneObjectName("hero");
    tag.SetSlaveObjectName("hat");
    tag.SetBoneName(bone);
    // The resting place of the hat bone depends on the models, so the test starts from a far-off
    // position and checks that the follower has left it.
    follower->setPosition(Ogre::Vector3(-100, -100, -100));
    tag.Update(0.0f);
    EXPECT_NE(Ogre::Vector3(-100, -100, -100), follower->getPosition()) << bone;
    EXPECT_FALSE(pools.log.Contains("Tag point")) << pools.log.All();
    cl_SceneObjectManager* lookup = objects.get();
    // The lower layers reach the manager through this seam, which it fills when it is constructed.
    EXPECT_EQ(lookup, cl_Seam<ISceneObjectTagPoints>::Get());
    EXPECT_FALSE(lookup->ApplyTagPoint("ghost", "", "bit", follower));
    EXPECT_TRUE(lookup->ApplyTagPoint("key", "", "bit", follower));

    // The raw pointer taken above is invalid from here on, so what follows asks the seams alone.
    // Both must be empty, or a caller could reach a destroyed manager.
    objects.reset();
    EXPECT_EQ(nullptr, cl_Seam<ISceneObjectTagPoints>::Get()) << "uninstalled with the manager";
    EXPECT_EQ(nullptr, cl_Seam<IScenePuppets>::Get());
}

TEST_F(SceneObjectManagerTest, EmitterNamesReachSubMeshesOfSceneObjects)
{
    Populate();
    EXPECT_EQ(objects.get(), cl_Seam<IScenePuppets>::Get());
    EXPECT_EQ(key->GetPuppet(), objects->GetScenePuppet("key"));
    EXPECT_EQ(nullptr, objects->GetScenePuppet("ghost"));

    // Outside a particle system the emitter knows no scene of its own: only scene objects answer.
    cl_EntityEmitter emitter(nullptr);
    // The name is the id of the object, a dot, and the sub-mesh: "hero.torso" is the torso of the
    // hero. If either half is unknown, as in "key.nothing" or "ghost.key", the result is null.
    EXPECT_EQ(key->GetPuppet()->GetSubMesh("key").entity, emitter.ResolveEntity("key.key"));
    EXPECT_EQ(hero->GetPuppet()->GetSubMesh("torso").entity, emitter.ResolveEntity("hero.torso"));
    EXPECT_EQ(nullptr, emitter.ResolveEntity("key.nothing"));
    EXPECT_EQ(nullptr, emitter.ResolveEntity("ghost.key"));
}

}  // namespace
