/*
 * Takes a scene from its layout to leaving it, in a small Ogre world with quads at known places,
 * and checks its entities, helpers, picks and the state kept in its asset. The fixture writes
 * asset pools, starts a game from an XML state and describes the scene; tests add a layout, call
 * Init and, before picking, Settle. A fake of the scene's neighbours records calls as strings and
 * answers from maps that tests fill. With this camera, screen position x at distance d lies (2x -
 * 1) times d to the side, on which the expected hits rest.
 */
#include <gtest/gtest.h>
#include <list>
#include <OgreLight.h>
#include <tinyxml.h>
#include "SceneTestSupport.h"
#include "assets/cl_ItemAsset.h"
#include "assets/cl_SceneAsset.h"
#include "graphics/scene/cl_Backdrop.h"
#include "graphics/scene/cl_Patch.h"
#include "graphics/scene/cl_Camera.h"
#include "graphics/navmesh/cl_Navmesh.h"
#include "assets/cl_GameState.h"
#include "graphics/sceneloading/cl_SceneManager.h"

namespace {

// items_ghost has an interaction mode like the lamp and differs by its flags, with which it is
// passed over by picks and hot spots. items_moth names a parent node that does not exist.
// items_blank is known to the game but stands in no scene.
const char* kGameState = R"(<gamestate>
  <currentcharacter characterid="char_hero"/>
  <items>
    <item idref="items_lamp" interactionmode="look"/>
    <item idref="items_key" interactionmode="take"/>
    <item idref="items_blank" interactionmode=""/>
    <item idref="items_ghost" interactionmode="look" interactionflags="65536"/>
    <item idref="char_sage" interactionmode="talk"/>
  </items>
  <scenes>
    <scene idref="scenes_hall">
      <sceneobject itemref="items_lamp" locationref="table"/>
      <sceneobject itemref="items_key" locationref="shelf"/>
      <sceneobject itemref="items_ghost" locationref="door"/>
      <puppet characterref="char_sage" locationref="loc_sage"/>
      <atmoobject itemref="items_fly" parent="fly_home" offset="1 2 3" rotation="1 0 0 0"/>
      <atmoobject itemref="items_moth" parent="nowhere"/>
    </scene>
  </scenes>
</gamestate>)";

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The pools are written before LoadChapter reads them, and the game starts last because
        // its state refers to the assets by id.
        pools.WriteChapter("items.xml", R"(<assetpool><asset id="items_lamp"/><asset id="items_key"/>
  <asset id="items_blank"/><asset id="items_ghost"/><asset id="items_fly"/></assetpool>)");
        pools.WriteChapter("characters/sage.xml", R"(<asset id="char_sage"/>)");
        pools.WriteChapter("characters/hero.xml", R"(<asset id="char_hero"/>)");
        pools.WriteChapter("scenes.xml", R"(<assetpool><asset id="scenes_hall"/></assetpool>)");
        pools.LoadChapter();
        ASSERT_TRUE(pools.StartGame(kGameState));

        // The widths are 2, 100 and 4, so a ray hits a small quad up to 1 unit from its middle and
        // the body up to 2. The body also has a skeleton, which the hit test moves.
        MakeQuadMesh("quad2.mesh", 2, 2);
        MakeQuadMesh("floor.mesh", 100, 100);
        MakeQuadMesh("body.mesh", 4, 4, true, 8);

        scene.SetOgreSceneManager(world.ogre.scene);
        scene.SetCamera(world.pickCamera);
        TiXmlElement description("scene");
        description.SetAttribute("id", "hall");
        description.SetAttribute("assetref", "scenes_hall");
        description.InsertEndChild(TiXmlElement("characters"));
        scene.SetSceneDescription(&description);
    }
    // Some tests have left the scene already and others never entered it, so DeInit has to bear
    // both.
    void TearDown() override { scene.DeInit(); }

    // The layout: a lamp's click object 10 in front of the camera, the sage's body at 20, a
    // floor click mesh at 30, walls and a shadow receiver, click-object places and helpers.
    void BuildLayout()
    {
        // These click objects are made without a node. Init hangs them on the node named co_ plus
        // the item's location: items_lamp, located at "table", goes to co_table.
        for (const char* name : {"co_items_lamp", "co_items_ghost", "co_items_key"})
            scene.AddLayoutEntity(world.ogre.scene->createEntity(name, "quad2.mesh"));
        world.Node("co_table", Ogre::Vector3(0, 0, -10));
        world.Node("co_door", Ogre::Vector3(0, 0, -8));  // the ghost stands in front of the lamp
        world.Node("co_shelf", Ogre::Vector3(5, 5, -10));
        body = world.Place("sage_body", "body.mesh", Ogre::Vector3(0, 0, -20));
        // The body is not handed to AddLayoutEntity, so the scene gives it no flags; the test sets
        // them and names its owner in the fake.
        body->setQueryFlags(2);
        neighbours.owners["sage_body"] = "char_sage";
        // Floor and wall stand on the middle ray behind the rest: ghost at 8, lamp at 10, sage at
        // 20, floor at 30, wall at 40. The small quads that follow are 30 units aside and out of
        // its way.
        scene.AddLayoutEntity(world.Place("cm_floor", "floor.mesh", Ogre::Vector3(0, 0, -30)));
        scene.AddLayoutEntity(world.Place("ao_wall", "floor.mesh", Ogre::Vector3(0, 0, -40)));
        scene.AddLayoutEntity(world.Place("Box01", "quad2.mesh", Ogre::Vector3(30, 0, -40)));
        scene.AddLayoutEntity(world.Place("sm_ground", "quad2.mesh", Ogre::Vector3(-30, 0, -40)));
        scene.AddLayoutEntity(world.Place("smx_ground", "quad2.mesh", Ogre::Vector3(-30, 10, -40)));
        scene.AddLayoutEntity(world.Place("prop", "quad2.mesh", Ogre::Vector3(-30, 20, -40)));
        world.Node("fly_home", Ogre::Vector3(7, 0, 0));
        world.Node("loc_sage", Ogre::Vector3(0, 0, -20));
    }
    // Attached objects get their world bounds, as a rendered frame gives them.
    void Settle() { world.ogre.scene->getRootSceneNode()->_update(true, false); }
    // Creates the nodes and registers them as helpers. The names must be new, because Ogre refuses
    // a second node of the same name.
    void Helpers(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            scene.AddHelper(name, world.Node(name));
    }
    std::string HelperName(Ogre::SceneNode* node) { return node ? node->getName() : "null"; }
    // Searches for a part of a message in what was logged since the last clear, so a test empties
    // the lines first where an earlier step could have logged the same.
    bool Logged(const std::string& text) const
    {
        for (const auto& line : pools.log.lines)
            if (line.first.find(text) != std::string::npos)
                return true;
        return false;
    }

    PoolsWorld pools;
    SceneWorld world;
    FakeNeighbours neighbours;
    // Members die in reverse order: the scene first, then this guard, and the fake and the Ogre
    // world after them.
    cl_SeamGuard<ISceneNeighbours> guard{&neighbours};
    cl_Scene scene;
    Ogre::Entity* body = nullptr;
};

TEST_F(SceneTest, LayoutEntitiesAreSortedByPrefixWithTheirQueryFlags)
{
    BuildLayout();
    // The prefix decides: co_ and cm_ make hidden click entities with flags 1 and 4, ao_ and Box
    // make visible ones with 8, sm_ and smx_ make shadow receivers. Receivers and unmatched
    // entities keep Ogre's default query flags, with every bit set.
    const struct {
        const char* name;
        const char* list;  // c click, v visible, s shadow, - none
        Ogre::uint32 flags;
        bool visible;
    } cases[] = {
        {"co_items_lamp", "c", 1, false}, {"cm_floor", "c", 4, false}, {"ao_wall", "v", 8, true},
        {"Box01", "v", 8, true},          {"sm_ground", "s", 0xFFFFFFFF, true},
        {"smx_ground", "s", 0xFFFFFFFF, true}, {"prop", "-", 0xFFFFFFFF, true},
    };
    auto in = [](const std::vector<Ogre::Entity*>& list, const std::string& name) {
        for (Ogre::Entity* e : list)
            if (e->getName() == name)
                return true;
        return false;
    };
    for (const auto& c : cases) {
        Ogre::Entity* entity = world.ogre.scene->getEntity(c.name);
        const std::string list = in(scene.GetClickEntities(), c.name)     ? "c"
                                 : in(scene.GetVisibleEntities(), c.name) ? "v"
                                 : in(scene.GetShadowReceivers(), c.name) ? "s"
                                                                          : "-";
        EXPECT_EQ(list, c.list) << c.name;
        EXPECT_EQ(entity->getQueryFlags(), c.flags) << c.name;
        EXPECT_EQ(entity->getVisible(), c.visible) << c.name;
    }
    EXPECT_EQ(scene.GetEntityByName("ao_wall")->getName(), "ao_wall");
    EXPECT_EQ(scene.GetClickEntity("cm_floor")->getName(), "cm_floor");
    // The lookup by name does not cover the shadow receivers.
    EXPECT_EQ(scene.GetEntityByName("sm_ground"), nullptr);

    // Debug view shows the click entities, and only them.
    scene.ToggleDebugView();
    EXPECT_TRUE(world.ogre.scene->getEntity("cm_floor")->getVisible());
    scene.DisableDebugView();
    EXPECT_FALSE(world.ogre.scene->getEntity("co_items_lamp")->getVisible());

    // Shadows: 1 shows the receivers, 0 hides them, anything else changes nothing.
    scene.SetShadowType(1);
    EXPECT_EQ(world.ogre.scene->getShadowTechnique(), Ogre::SHADOWTYPE_TEXTURE_ADDITIVE_INTEGRATED);
    scene.SetShadowType(0);
    EXPECT_EQ(world.ogre.scene->getShadowTechnique(), Ogre::SHADOWTYPE_NONE);
    EXPECT_FALSE(world.ogre.scene->getEntity("smx_ground")->getVisible());
    // Called after 0, so "changes nothing" means here that the shadows stay off and the receivers
    // hidden.
    scene.SetShadowType(2);
    EXPECT_EQ(world.ogre.scene->getShadowTechnique(), Ogre::SHADOWTYPE_NONE);
    EXPECT_FALSE(world.ogre.scene->getEntity("sm_ground")->getVisible());
}

TEST_F(SceneTest, SpawnPointsAndTheirTargets)
{
    // The order of choice is sp_ plus the location without its items_ prefix, sp_ plus the
    // previous scene, sp_default, and last the first sp_ helper by name, which is logged. So
    // sp_alpha wins over sp_zeta although it was added later. The target is a helper with the
    // chosen name plus _target, or null if there is none.
    const struct {
        std::vector<const char*> helpers;
        const char* previous;
        const char* location;
        const char* spawn;
        const char* target;
        bool warned;
    } cases[] = {
        {{"sp_cellar", "sp_default", "sp_chest", "sp_chest_target"}, "cellar", "items_chest", "sp_chest",
         "sp_chest_target", false},
        {{"sp_cellar", "sp_default", "sp_cellar_target"}, "cellar", "items_chest", "sp_cellar", "sp_cellar_target",
         false},
        {{"sp_cellar", "sp_default"}, "garden", "loc", "sp_default", "null", false},
        {{"sp_zeta", "sp_alpha", "op_x"}, "garden", "", "sp_alpha", "null", true},
        {{"op_x"}, "garden", "", "null", "null", true},
    };
    for (const auto& c : cases) {
        // Forgets the helpers of the row before. The Ogre nodes stay, so a name that comes again
        // is looked up instead of created.
        scene.ClearLayout();
        for (const char* name : c.helpers)
            scene.AddHelper(name, world.ogre.scene->hasSceneNode(name) ? world.ogre.scene->getSceneNode(name)
                                                                       : world.Node(name));
        pools.log.lines.clear();
        EXPECT_EQ(HelperName(scene.GetSpawnPointNode(c.previous, c.location)), c.spawn) << c.previous;
        // Checked before the target is looked up, so the log holds what the spawn point lookup
        // alone has written.
        EXPECT_EQ(Logged("No spawnpoint defined for entering the current scene from scene '" +
                                     std::string(c.previous) + "'!"),
                  c.warned)
            << c.spawn;
        EXPECT_EQ(HelperName(scene.GetSpawnTargetNode(c.previous, c.location)), c.target) << c.spawn;
    }
}

TEST_F(SceneTest, OffPositionsFollowCustomNamesAndVisualStates)
{
    Helpers({"op_char_hero", "op_char_hero_sitting", "hero_hideout", "op_char_sage", "op_char_sage_target",
             "op_char_sage_target_angry", "hideout_target"});
    // A custom name wins if a helper has it, then the op_ name with the visual state, then the
    // plain one. The target is searched the same way but on its own: no helper is called
    // "hideout", so the sage stands at op_char_sage and still gets hideout_target.
    const struct {
        const char* id;
        const char* custom;
        const char* state;
        bool loaded;
        const char* off;
        const char* target;
    } cases[] = {
        {"char_hero", "hero_hideout", "sitting", true, "hero_hideout", "null"},
        {"avatar", "hero_hideout", "sitting", true, "hero_hideout", "null"},
        {"char_hero", "", "sitting", true, "op_char_hero_sitting", "null"},
        {"char_hero", "missing", "standing", true, "op_char_hero", "null"},
        {"char_sage", "hideout", "angry", true, "op_char_sage", "hideout_target"},
        {"char_sage", "", "angry", true, "op_char_sage", "op_char_sage_target_angry"},
        {"char_sage", "", "calm", false, "op_char_sage", "op_char_sage_target"},
        {"char_nobody", "", "", false, "null", "null"},
    };
    for (const auto& c : cases) {
        neighbours.characters.clear();
        // A character that is not loaded has neither custom name nor state, which leaves the plain
        // names. "avatar" means the current character, char_hero in the game state.
        if (c.loaded)
            neighbours.characters[c.id == std::string("avatar") ? "char_hero" : c.id] = {c.custom, c.state};
        EXPECT_EQ(HelperName(scene.GetCharacterOffPosition(c.id)), c.off) << c.id << " " << c.custom;
        EXPECT_EQ(HelperName(scene.GetCharacterOffPositionTarget(c.id)), c.target) << c.id << " " << c.custom;
    }
}

TEST_F(SceneTest, ExitAreaAndClick)
{
    // The points 0.04 from the left, top and right edge, half way along it, are inside. The two
    // close to both a side and the bottom are outside, and so is (0.05, 0.05).
    const struct {
        float x, y;
        bool inside;
    } points[] = {
        {0.03f, 0.97f, false}, {0.5f, 0.04f, true}, {0.96f, 0.5f, true}, {0.5f, 0.5f, false},
        {0.04f, 0.5f, true},   {0.97f, 0.96f, false}, {0.05f, 0.05f, false}, {0.5f, 0.95f, false},
    };
    for (const auto& p : points) {
        EXPECT_EQ(cl_Scene::IsWithinExitArea(p.x, p.y), p.inside) << p.x << "," << p.y;
        EXPECT_FALSE(scene.Click(p.x, p.y)) << "no exit border";
    }
    EXPECT_TRUE(neighbours.calls.empty());
    // The same points count now that the scene has an exit: a click inside the border asks for the
    // fade to the exit's scene, and one outside still returns false.
    scene.SetExit(true, "scenes_garden");
    for (const auto& p : points) {
        neighbours.calls.clear();
        EXPECT_EQ(scene.Click(p.x, p.y), p.inside) << p.x << "," << p.y;
        EXPECT_EQ(neighbours.calls,
                  p.inside ? std::vector<std::string>{"fade scenes_garden"} : std::vector<std::string>{});
    }
}

TEST_F(SceneTest, InitSpawnsTheSceneStateAndDeInitRemovesIt)
{
    BuildLayout();
    ASSERT_TRUE(scene.Init());
    Settle();
    // The order is fixed: includes first, then the items as the game state lists them, then the
    // puppet, then the atmo objects. items_moth is requested too and fails later, at its parent.
    EXPECT_EQ(neighbours.calls,
              (std::vector<std::string>{"includes c-", "additem items_lamp table", "additem items_key shelf",
                                        "additem items_ghost door", "addchar char_sage loc_sage",
                                        "addatmo items_fly", "addatmo items_moth"}));
    // Click objects stand at their places and carry their item id.
    Ogre::Entity* lamp = world.ogre.scene->getEntity("co_items_lamp");
    EXPECT_EQ(lamp->getParentSceneNode()->getName(), "co_table");
    // PickItem uses this value to get from the entity it hit to the item.
    EXPECT_EQ(Ogre::any_cast<std::string>(lamp->getUserObjectBindings().getUserAny()), "items_lamp");
    // The atmo object with a parent is placed; the one without is logged and left alone.
    ASSERT_EQ(neighbours.placed.count("items_fly"), 1u);
    EXPECT_EQ(neighbours.placed["items_fly"].parent->getName(), "fly_home");
    EXPECT_EQ(neighbours.placed["items_fly"].offset, Ogre::Vector3(1, 2, 3));
    EXPECT_EQ(neighbours.placed.count("items_moth"), 0u);
    EXPECT_TRUE(Logged("items_moth"));

    // The scene asset's changes reach the scene.
    auto* asset = dynamic_cast<cl_SceneAsset*>(pools.pools.GetAsset("scenes_hall"));
    neighbours.calls.clear();
    // The change is made on the asset and not on the scene; the click object moves because the
    // scene hears of it.
    asset->SetLocationOfItem("items_lamp", "shelf", true);
    EXPECT_EQ(lamp->getParentSceneNode()->getName(), "co_shelf");
    EXPECT_EQ(neighbours.calls, (std::vector<std::string>{"moveitem items_lamp shelf"}));

    // Leaving: atmo objects are saved from the item manager, then items and puppets removed.
    neighbours.calls.clear();
    // Differs from the offset 1 2 3 that was loaded, so the saved value proves where it came from.
    // items_moth gets no entry here and is not saved.
    neighbours.atmo["items_fly"] = {world.ogre.scene->getSceneNode("fly_home"), Ogre::Vector3(4, 5, 6),
                                    Ogre::Quaternion::IDENTITY};
    scene.DeInit();
    EXPECT_EQ(neighbours.calls, (std::vector<std::string>{"removeitem items_lamp", "removeitem items_key",
                                                          "removeitem items_ghost", "removechar char_sage"}));
    // Leaving takes the click object off its node but does not destroy it, so the pointer is still
    // good.
    EXPECT_FALSE(lamp->isAttached());
    std::list<TiXmlElement*> atmo;
    asset->GetAtmoObjects(atmo);
    ASSERT_EQ(atmo.size(), 1u);
    EXPECT_STREQ(atmo.front()->Attribute("parent"), "fly_home");
    EXPECT_STREQ(atmo.front()->Attribute("offset"), "4 5 6");
    // The string has w first, so this is the identity rotation.
    EXPECT_STREQ(atmo.front()->Attribute("rotation"), "1 0 0 0");
}

TEST_F(SceneTest, MissingSceneAssetIsLoggedNotACrash)
{
    TiXmlElement description("scene");
    description.SetAttribute("id", "lost");
    description.SetAttribute("assetref", "scenes_lost");
    scene.SetSceneDescription(&description);
    EXPECT_FALSE(scene.Init());
    EXPECT_TRUE(Logged("scenes_lost"));
    EXPECT_EQ(scene.GetSceneAsset(), nullptr);
    std::vector<st_HotSpotEntry> spots;
    // With a null asset there is no state to read; the call has to come back with the list left
    // empty.
    scene.GetHotSpots(spots);
    EXPECT_TRUE(spots.empty());
}

TEST_F(SceneTest, HitTestsOnKnownRaysIncludingAnAnimatedMesh)
{
    BuildLayout();
    ASSERT_TRUE(scene.Init());
    // Init has just hung the click objects on their nodes. Ogre's ray query works on world bounds,
    // so they must be brought up to date before the first hit test.
    Settle();
    // The mask is compared with the query flags bit by bit: 3 takes click objects (1) and the body
    // (2), 5 takes click objects and the floor (4). At x = 0.56 the ray is 0.12 x 10 = 1.2 aside
    // at the lamp, past its half width of 1, but 0.12 x 8 = 0.96 aside at the ghost.
    const struct {
        float x, y;
        int mask;
        const char* nearest;
        float distance;
        std::vector<const char*> all;
    } cases[] = {
        {0.5f, 0.5f, 3, "co_items_ghost", 8.0f, {"co_items_ghost", "co_items_lamp", "sage_body"}},
        {0.5f, 0.5f, 2, "sage_body", 20.0f, {"sage_body"}},
        {0.5f, 0.5f, 4, "cm_floor", 30.0f, {"cm_floor"}},
        {0.5f, 0.5f, 8, "ao_wall", 40.0f, {"ao_wall"}},
        {0.5f, 0.5f, 0, "", 0.0f, {}},
        // Past the lamp's edge but through the ghost's, which stands nearer.
        {0.56f, 0.5f, 5, "co_items_ghost", 8.0f, {"co_items_ghost", "cm_floor"}},
    };
    for (const auto& c : cases) {
        const st_SceneHit hit = scene.HitTest(c.x, c.y, c.mask);
        EXPECT_EQ(hit.entity ? hit.entity->getName() : "", c.nearest) << c.mask;
        if (hit.hit) {
            EXPECT_NEAR(-hit.position.z, c.distance, 1e-3f);
        }
        std::list<st_RayEntityIntersection> hits;
        // This form returns the number of hits and lists them from near to far.
        EXPECT_EQ(scene.HitTest(c.x, c.y, c.mask, hits), int(c.all.size()));
        std::vector<std::string> names;
        for (const auto& h : hits)
            names.push_back(h.entity->getName());
        EXPECT_EQ(names, std::vector<std::string>(c.all.begin(), c.all.end())) << c.mask;
    }
    // The body's bone moves it aside: the pick sees the pose.
    Ogre::Bone* bone = body->getSkeleton()->getBone("root");
    // Manual control keeps Ogre from resetting the bone when it applies animations. The body
    // reaches 2 units from its middle, so a shift by 10 takes it clear of the middle ray.
    bone->setManuallyControlled(true);
    bone->setPosition(10, 0, 0);
    EXPECT_EQ(scene.HitTest(0.5f, 0.5f, 2).hit, false);
    const st_SceneHit moved = scene.HitTest(0.5f + 0.25f, 0.5f, 2);  // x = 10 at distance 20
    ASSERT_TRUE(moved.hit);
    EXPECT_NEAR(moved.position.x, 10.0f, 1e-3f);
}

TEST_F(SceneTest, EqualDistancesKeepTheQueryOrder)
{
    Ogre::Entity* a = world.Place("twin_a", "quad2.mesh", Ogre::Vector3(0, 0, -10));
    Ogre::Entity* b = world.Place("twin_b", "quad2.mesh", Ogre::Vector3(0, 0, -10));
    a->setQueryFlags(1);
    b->setQueryFlags(1);
    std::list<st_RayEntityIntersection> hits;
    ASSERT_EQ(scene.HitTest(0.5f, 0.5f, 1, hits), 2);
    // Ogre promises no order for objects at the same distance, so the expected one is read from a
    // plain query on the same ray. Sorting by distance must therefore leave equal entries in
    // place.
    Ogre::RaySceneQuery* query = world.ogre.scene->createRayQuery(scene.GetSceneRay(0.5f, 0.5f), 1);
    std::vector<std::string> reported;
    for (const auto& entry : query->execute())
        reported.push_back(entry.movable->getName());
    world.ogre.scene->destroyQuery(query);
    std::vector<std::string> names;
    for (const auto& h : hits)
        names.push_back(h.entity->getName());
    EXPECT_EQ(names, reported);
}

// A body as a puppet carries it: the entity on a child of the node that is scaled. The pick
// tests the body as it is drawn, scaled with every parent.
TEST_F(SceneTest, HitTestsTakeTheScaleOfEveryParentNode)
{
    Ogre::SceneNode* puppet = world.Node("scaled_puppet", Ogre::Vector3(0, 0, -10));
    Ogre::Entity* body = world.ogre.scene->createEntity("scaled_body", "quad2.mesh");
    body->setQueryFlags(1);
    puppet->createChildSceneNode()->attachObject(body);
    // The factor sits on the parent; the child node that holds the entity keeps scale 1, so its
    // own scale alone would give the wrong size. At screen x = 0.7 the ray passes 0.4 x 10 = 4
    // units aside, beyond the scaled half width of 3.
    puppet->setScale(3, 3, 3);
    Settle();
    // x = 2.5 at distance 10: on the 6 units wide scaled quad, beside the 2 units wide mesh.
    const st_SceneHit hit = scene.HitTest(0.625f, 0.5f, 1);
    EXPECT_EQ(body, hit.entity);
    EXPECT_NEAR(2.5f, hit.position.x, 1e-3f);
    std::list<st_RayEntityIntersection> hits;
    EXPECT_EQ(1, scene.HitTest(0.625f, 0.5f, 1, hits));
    // Beyond the scaled quad nothing is hit.
    EXPECT_FALSE(scene.HitTest(0.7f, 0.5f, 1).hit);
}

TEST_F(SceneTest, PickItemFindsTheNearestInteractableAsset)
{
    BuildLayout();
    ASSERT_TRUE(scene.Init());
    Settle();
    // The ghost in front is not interactable: the lamp behind it is picked.
    cl_ItemAsset* picked = scene.PickItem(0.5f, 0.5f);
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->GetId(), "items_lamp");
    EXPECT_FALSE(neighbours.exitCursor);

    // Without its user value, a click object is known through the scene objects.
    Ogre::Entity* lamp = world.ogre.scene->getEntity("co_items_lamp");
    // The owner map has no entry for the lamp yet. Without its user value it belongs to nobody,
    // and the pick goes on to the sage behind it.
    lamp->getUserObjectBindings().clear();
    EXPECT_EQ(scene.PickItem(0.5f, 0.5f)->GetId(), "char_sage");
    // Now the map answers for the entity. items_blank has an empty interaction mode: the pick is
    // logged as doubtful and returned all the same.
    neighbours.owners["co_items_lamp"] = "items_blank";
    pools.log.lines.clear();
    EXPECT_EQ(scene.PickItem(0.5f, 0.5f)->GetId(), "items_blank");
    EXPECT_TRUE(Logged(
        "The Asset with the Id 'items_blank' has no InteractionMode set. This is a false positive pick!"));

    // Nothing under the point; the exit cursor follows the exit border.
    EXPECT_EQ(scene.PickItem(0.02f, 0.02f), nullptr);
    EXPECT_FALSE(neighbours.exitCursor);
    // PickItem also sets the cursor. On the left border it returns null below and still switches
    // to the exit cursor.
    scene.SetExit(true, "scenes_garden");
    EXPECT_EQ(scene.PickItem(0.02f, 0.5f), nullptr);
    EXPECT_TRUE(neighbours.exitCursor);

    // The debug dump names every hit.
    TiXmlElement dump("pick");
    // Does not stop at the first usable hit as PickItem does, so the ghost is in the list, and so
    // is the sage behind the lamp.
    scene.PickItemDebug(0.5f, 0.5f, &dump);
    std::vector<std::string> entities;
    for (TiXmlElement* e = dump.FirstChildElement("entity"); e; e = e->NextSiblingElement("entity"))
        entities.push_back(std::string(e->Attribute("name")) + ":" + (e->Attribute("type") ? e->Attribute("type") : ""));
    EXPECT_EQ(entities, (std::vector<std::string>{"co_items_ghost:clickobject", "co_items_lamp:clickobject",
                                                  "sage_body:char"}));
}

TEST_F(SceneTest, HotSpotsAndInterestingThings)
{
    BuildLayout();
    ASSERT_TRUE(scene.Init());
    Settle();
    // The sage's hot spot is the focus node the neighbours name, here above the body. At distance
    // 20 the view spans 40 units, so 10 up gives y = 0.5 - 10 / 40 = 0.25, with y counted from the
    // top.
    Ogre::SceneNode* head = world.Node("sage_head", Ogre::Vector3(0, 10, -20));
    // Named "table" and not "co_table": interesting things are looked up at the node that has the
    // location's own name.
    Ogre::SceneNode* table = world.Node("table", Ogre::Vector3(0, 0, -10));
    neighbours.focus["char_sage"] = head;
    std::vector<st_HotSpotEntry> spots;
    scene.GetHotSpots(spots);
    // The ghost is left out here as it is by PickItem, although it has a place in the scene.
    ASSERT_EQ(spots.size(), 3u);
    EXPECT_EQ(spots[0].id, "items_lamp");
    EXPECT_EQ(spots[0].interactionMode, "look");
    EXPECT_NEAR(spots[0].position.x, 0.5f, 1e-4f);
    EXPECT_NEAR(spots[0].position.y, 0.5f, 1e-4f);
    EXPECT_EQ(spots[1].id, "items_key");  // co_shelf at (5, 5, -10): up and right
    // At distance 10 the view spans 20 units, so 5 units are a quarter of it: 0.5 + 0.25 to the
    // right and 0.5 - 0.25 upwards.
    EXPECT_NEAR(spots[1].position.x, 0.75f, 1e-4f);
    EXPECT_NEAR(spots[1].position.y, 0.25f, 1e-4f);
    EXPECT_EQ(spots[2].id, "char_sage");
    EXPECT_NEAR(spots[2].position.y, 0.25f, 1e-4f);

    std::vector<st_ThingEntry> things;
    scene.GetInterestingThings(things);
    // The key's place "shelf" has no node of that name: it is left out.
    ASSERT_EQ(things.size(), 2u);
    // The character comes before the item, the other way round than among the hot spots.
    EXPECT_EQ(things[0].id, "char_sage");
    EXPECT_EQ(things[0].kind, 3);
    EXPECT_EQ(things[1].id, "items_lamp");
    EXPECT_EQ(things[1].kind, 2);
    EXPECT_EQ(things[1].node, table);
}

TEST_F(SceneTest, DumpsOfHelpersAndNodes)
{
    Helpers({"sp_default"});
    world.ogre.scene->getSceneNode("sp_default")->setPosition(1, 2, 3);
    TiXmlElement things("things");
    scene.AddThings(&things);
    ASSERT_NE(things.FirstChildElement("thing"), nullptr);
    EXPECT_STREQ(things.FirstChildElement("thing")->Attribute("type"), "helper");
    // The rotation is written as x, y, z, w, while the atmo objects' rotation string has w first.
    EXPECT_EQ(scene.GetSceneNodeAsString("sp_default"),
              "<scenenode name=\"sp_default\"><position x=\"1\" y=\"2\" z=\"3\" /><rotation x=\"0\" y=\"0\" "
              "z=\"0\" w=\"1\" /><scale x=\"1\" y=\"1\" z=\"1\" /></scenenode>");
    TiXmlElement none("scenenode");
    EXPECT_FALSE(scene.GetSceneNodeAsXml("nothing", &none));

    // No axes mesh in this root: the marker is a logged error.
    pools.log.lines.clear();
    scene.VisualizeSceneNode("sp_default");
    EXPECT_FALSE(pools.log.lines.empty());
    // With the bundle's generated marker it hangs on the node asked for, and moves on request.
    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(std::string(RUVO_BUNDLE_DIR) + "/gamedata/interface",
                                                                   "FileSystem", "General");
    scene.VisualizeSceneNode("sp_default");
    ASSERT_TRUE(world.ogre.scene->hasEntity("sceneNodeVis"));
    // The pointer is taken once and used again after the second call, because that call moves the
    // existing marker to the other node.
    Ogre::Entity* marker = world.ogre.scene->getEntity("sceneNodeVis");
    EXPECT_EQ(marker->getParentSceneNode()->getName(), "sp_default");
    EXPECT_EQ(marker->getRenderQueueGroup(), 100);
    Helpers({"op_x"});
    scene.VisualizeSceneNode("op_x");
    EXPECT_EQ(marker->getParentSceneNode()->getName(), "op_x");

    // No Ogre scene manager was set on this scene, so its lookups log an error and return null.
    cl_Scene unloaded;
    EXPECT_EQ(unloaded.GetSceneRoot(), nullptr);
    EXPECT_TRUE(Logged("Cannot retrieve SceneRoot because this scene is not loaded."));
    EXPECT_EQ(unloaded.GetSceneNode("x"), nullptr);
    EXPECT_TRUE(Logged("Cannot retrieve scenenode 'x' because this scene is not loaded."));
    EXPECT_EQ(scene.GetSceneNode("SceneRoot"), world.ogre.gameRoot);
}

}  // namespace

namespace {

TEST_F(SceneTest, NavmeshChoiceAndRimAvoidance)
{
    // The scene takes over the navmesh and frees it in DeInit. The returned pointer serves for
    // comparing and is dead after that.
    auto add = [&](const char* name) {
        st_NavMeshData data;
        data.name = name;
        data.navmesh = new cl_Navmesh();
        scene.AddNavmesh(data);
        return data.navmesh;
    };
    // Added against the name order, so a scene that took the first one added would be noticed.
    cl_Navmesh* floor = add("nav_floor");
    cl_Navmesh* attic = add("nav_attic");
    // Set before Init, which passes the rim distance to the navmesh it chooses. The later distance
    // of 0 turns the avoidance off, and the navmesh gets it through the SetNavmesh that follows.
    scene.SetEnvironment(0, 12.5f, 0.0f, 3);
    // The scene asset names none: the first in name order is taken, with the rim distance.
    ASSERT_TRUE(scene.Init());
    EXPECT_EQ(scene.GetNavmeshId(), "nav_attic");
    EXPECT_EQ(scene.GetNavmesh(), attic);
    ASSERT_EQ(neighbours.navmeshes, std::vector<cl_Navmesh*>{attic});
    EXPECT_TRUE(attic->GetRimAvoidance());
    EXPECT_FLOAT_EQ(attic->GetRimDistance(), 12.5f);
    // An unknown name is only recorded; a known one is handed on.
    scene.SetNavmesh("nav_cellar");
    EXPECT_EQ(scene.GetNavmeshId(), "nav_cellar");
    EXPECT_EQ(scene.GetNavmesh(), nullptr);
    scene.SetEnvironment(0, 0.0f, 0.0f, 3);
    scene.SetNavmesh("nav_floor");
    EXPECT_FALSE(floor->GetRimAvoidance());
    EXPECT_EQ(neighbours.navmeshes.back(), floor);
    // Leaving hands the characters no navmesh and frees them all.
    scene.DeInit();
    EXPECT_EQ(neighbours.navmeshes.back(), nullptr);
    EXPECT_EQ(scene.GetNavmesh(), nullptr);
}

TEST_F(SceneTest, BackdropsByNameAndCameraAndTheHitBox)
{
    // With no current backdrop the name falls back to "default", as it does again after
    // ClearBackdrops.
    EXPECT_EQ(scene.GetBackdropName(), "default");
    // Handed over to the scene by AddBackdrop; hall must not be used once the backdrops are
    // cleared.
    auto* hall = new cl_Backdrop(Ogre::Vector2(800.0f, 600.0f), "hall");
    hall->Init(world.ogre.scene, world.ogre.gameRoot, "cam_hall", true);
    scene.AddBackdrop(hall, "hall");
    EXPECT_EQ(scene.GetBackdropByCamera("cam_hall"), hall);
    EXPECT_EQ(scene.GetBackdropByCamera("cam_none"), nullptr);
    EXPECT_EQ(scene.GetBackdropName(hall), "hall");
    scene.ActivateBackdrop("nothing");
    EXPECT_EQ(scene.GetCurrentBackdrop(), nullptr);
    scene.ActivateBackdrop("hall");
    EXPECT_TRUE(hall->IsActive());
    EXPECT_EQ(pools.state.GetCurrentBackdropName(), "hall");
    EXPECT_EQ(scene.GetBackdropName(), "hall");
    scene.ClearBackdrops();
    EXPECT_EQ(scene.GetBackdropName(), "default");

    // In debug view the picked entity gets a wire box; out of it the box goes.
    BuildLayout();
    ASSERT_TRUE(scene.Init());
    Settle();
    Ogre::SceneNode* root = world.ogre.scene->getRootSceneNode();
    // The box is found by counting: it becomes the last object on the Ogre root node, so its index
    // equals the number there before.
    const unsigned before = root->numAttachedObjects();
    scene.PickItem(0.5f, 0.5f);
    EXPECT_EQ(root->numAttachedObjects(), before);
    scene.EnableDebugView();
    scene.PickItem(0.5f, 0.5f);
    ASSERT_EQ(root->numAttachedObjects(), before + 1);
    Ogre::MovableObject* box = root->getAttachedObject(before);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->getRenderQueueGroup(), 100);
    // A pick that finds nothing hides the box but keeps it. It is removed by the first pick after
    // the debug view is off, not by DisableDebugView itself.
    scene.PickItem(0.02f, 0.02f);
    EXPECT_FALSE(box->isVisible());
    scene.DisableDebugView();
    scene.PickItem(0.5f, 0.5f);
    EXPECT_EQ(root->numAttachedObjects(), before);

    // Lights follow the switch.
    Ogre::Light* light = world.ogre.scene->createLight("lamp_light");
    scene.AddLight(light);
    scene.SwitchAllLights(false);
    EXPECT_FALSE(light->isVisible());
    scene.SwitchAllLights(true);
    EXPECT_TRUE(light->isVisible());
}

}  // namespace

namespace {

TEST_F(SceneTest, SceneStateChangesReachTheSceneAndPatchesOfItems)
{
    HeadlessScene::MakeTexture("key.png", 32, 32);
    auto* backdrop = new cl_Backdrop(Ogre::Vector2(800.0f, 600.0f), "default");
    backdrop->Init(world.ogre.scene, world.ogre.gameRoot, "cam", true);
    scene.AddBackdrop(backdrop, "default");
    cl_Patch* keyPatch = backdrop->AddPatch("key.png", Ogre::Vector2::ZERO, Ogre::Vector2::ZERO,
                                            Ogre::Vector2(32.0f, 32.0f), 0.0f, 0, 1);
    // Filed under an item's id, which ties the patch to that item: it shows when items_coin enters
    // the scene and hides when the coin leaves. It is hidden by hand below so that the change can
    // be seen.
    scene.AddPatch("items_coin", keyPatch);
    keyPatch->Hide();
    BuildLayout();
    ASSERT_TRUE(scene.Init());
    auto* asset = dynamic_cast<cl_SceneAsset*>(pools.pools.GetAsset("scenes_hall"));
    // Drops the calls made by Init, so the list compared below comes from the changes on the asset
    // alone.
    neighbours.calls.clear();
    // The layout has no click object for items_coin; the neighbours and the patch must hear of it
    // all the same.
    asset->AddSceneObject("items_coin", "shelf", true);
    EXPECT_TRUE(keyPatch->IsVisible());
    asset->AddPuppet("char_hero", "door", true);
    asset->SetLocationOfCharacter("char_hero", "table", true);
    asset->RemovePuppet("char_hero", true);
    asset->RemoveSceneObject("items_coin", true);
    EXPECT_FALSE(keyPatch->IsVisible());
    EXPECT_EQ(neighbours.calls, (std::vector<std::string>{"additem items_coin shelf", "addchar char_hero door",
                                                          "movechar char_hero table", "removechar char_hero",
                                                          "removeitem items_coin"}));
    // The scene is left while its patches still exist. Clearing the backdrops then ends keyPatch,
    // and TearDown calls DeInit once more.
    scene.DeInit();
    scene.ClearBackdrops();
}

}  // namespace
