// The exported 3D layout of a scene description, read onto an OGRE root without a render system.
#include <gtest/gtest.h>
#include <OgreAnimation.h>
#include <OgreAnimationTrack.h>
#include <OgreKeyFrame.h>
#include <OgreLight.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreSubMesh.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>
#include <tinyxml.h>
#include "SceneTestSupport.h"
#include "common/XmlParse.h"
#include "graphics/sceneloading/SceneLayoutNames.h"
#include "graphics/scene/cl_Backdrop.h"
#include "graphics/sceneloading/cl_SceneLoader.h"
#include "graphics/navmesh/cl_Navmesh.h"

namespace {

// A flat w x w floor in the y = 0 plane with vertex data of its own, as navmeshes need.
void MakeFloorMesh(const std::string& name, float w)
{
    // The mesh is built by hand and centred on the origin: with w = 100 the corners lie at -50 and
    // 50 on x and z.
    Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createManual(name, "General");
    const float h = w / 2;
    const float positions[] = {-h, 0, -h, h, 0, -h, h, 0, h, -h, 0, h};
    // Both triangles are wound so that their normals point up the +Y axis. Swapping two indices in
    // a triple would turn that half of the floor upside down. Six indices make the two triangles
    // that the navmesh test counts.
    const Ogre::uint32 indices[] = {0, 2, 1, 0, 3, 2};
    Ogre::SubMesh* sub = mesh->createSubMesh();
    sub->useSharedVertices = false;
    sub->vertexData = new Ogre::VertexData();
    sub->vertexData->vertexCount = 4;
    sub->vertexData->vertexDeclaration->addElement(0, 0, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
    // A vertex is 12 bytes, three floats, matching the single VET_FLOAT3 element declared above.
    // The last argument asks for a shadow copy in main memory, so the positions can be read back
    // although the buffer itself is write-only.
    auto vertices = Ogre::HardwareBufferManager::getSingleton().createVertexBuffer(
        12, 4, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, true);
    vertices->writeData(0, sizeof(positions), positions, true);
    sub->vertexData->vertexBufferBinding->setBinding(0, vertices);
    auto buffer = Ogre::HardwareBufferManager::getSingleton().createIndexBuffer(
        Ogre::HardwareIndexBuffer::IT_32BIT, 6, Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY, true);
    buffer->writeData(0, sizeof(indices), indices, true);
    sub->indexData->indexBuffer = buffer;
    sub->indexData->indexCount = 6;
    // OGRE doesn't work out bounds for a mesh filled by hand, so they are given here. The box gets
    // a height of 2 to keep the flat floor from having no volume, and the radius w is larger than
    // the half diagonal of about 0.71 w.
    mesh->_setBounds(Ogre::AxisAlignedBox(-h, -1, -h, h, 1, h));
    mesh->_setBoundingSphereRadius(w);
    mesh->load();
}

// A material whose technique 0 has the given passes, each with the given texture names.
Ogre::MaterialPtr MakeMaterial(const std::string& name, const std::vector<std::vector<std::string>>& passes)
{
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create(name, "General");
    // A fresh OGRE material starts with a technique taken from the default settings. It is removed
    // so that the one created next has index 0, where UnitTexture looks.
    material->removeAllTechniques();
    Ogre::Technique* technique = material->createTechnique();
    // An outer list {{}} gives one pass without texture units, which is enough where a test
    // compares just the material's name. Passes and units keep the order of the lists, so the
    // indices in the tests can be read off the initialiser.
    for (const auto& units : passes) {
        Ogre::Pass* pass = technique->createPass();
        for (const std::string& texture : units)
            pass->createTextureUnitState(texture);
    }
    return material;
}

// Pass and unit count from zero and are not checked here, so callers ask for places they know the
// material has.
std::string UnitTexture(const Ogre::MaterialPtr& material, int pass, int unit)
{
    return material->getTechnique(0)->getPass(pass)->getTextureUnitState(unit)->getTextureName();
}

// A second scene on the same OGRE root, for cases that need a scene of their own.
struct OtherScene {
    // A new scene manager has its own namespace for nodes, entities and lights, so a test can read
    // the same names again in a loop without clashes. The root is borrowed and must outlive this
    // object.
    explicit OtherScene(Ogre::Root& root) : root(root), ogre(root.createSceneManager())
    {
        gameRoot = ogre->getRootSceneNode()->createChildSceneNode("_game");
        scene.SetOgreSceneManager(ogre);
    }
    ~OtherScene()
    {
        // The scene lets go of its OGRE objects while their manager still exists. The scene
        // member's own destructor runs after this body, when the manager is already gone, so the
        // clean-up can't be left to it.
        scene.DeInit();
        root.destroySceneManager(ogre);
    }
    // Names come in the order of the scene's light list, which lets a test check the reading order
    // along with the selection.
    std::vector<std::string> LightNames() const
    {
        std::vector<std::string> names;
        for (Ogre::Light* light : scene.GetLights())
            names.push_back(light->getName());
        return names;
    }
    Ogre::Root& root;
    Ogre::SceneManager* ogre;
    Ogre::SceneNode* gameRoot = nullptr;
    cl_Scene scene;
};

// Each test gets a scene with a camera, a game root node and a loader that is ready to read, all
// on a fresh OGRE world. Tests feed XML text in through Load and look at the results in the OGRE
// scene manager, in the scene's lists and in the log that pools collects.
class SceneLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The asset has to be in the loaded chapter before the game state refers to it by idref,
        // and the scene description further down names the same asset.
        pools.WriteChapter("scenes.xml", R"(<assetpool><asset id="scenes_hall"/></assetpool>)");
        pools.LoadChapter();
        ASSERT_TRUE(pools.StartGame(R"(<gamestate><scenes><scene idref="scenes_hall"/></scenes></gamestate>)"));
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        // The folder with the tests' layout files joins the GAMEDATA group before any layout is
        // read.
        groups.addResourceLocation(RUVO_TEST_DATA_DIR "/scene/layout", "FileSystem", "GAMEDATA");
        groups.initialiseResourceGroup("GAMEDATA");
        MakeQuadMesh("quad2.mesh", 2, 2);

        // The manager and camera are set before the loader gets the scene. The camera test later
        // expects its backdrops to use this same pickCamera.
        scene.SetOgreSceneManager(world.ogre.scene);
        scene.SetCamera(world.pickCamera);
        TiXmlElement description("scene");
        description.SetAttribute("assetref", "scenes_hall");
        scene.SetSceneDescription(&description);
        // Level 2 is the quality level for tests that don't call PrepareLoad themselves.
        loader.PrepareLoad(&scene, 2);
    }
    // This runs before the members are destroyed, so the scene is emptied while the world and its
    // scene manager are still there.
    void TearDown() override { scene.DeInit(); }

    // Reads an "osmdata" element given as text under the scene root.
    void Load(const std::string& osmdata)
    {
        // A failed ASSERT leaves this helper but not the test that called it, so the test's own
        // checks still run afterwards. Repeated calls parse into the same document and add to the
        // same scene.
        ASSERT_TRUE(ParseXml(document, osmdata, "layout under test"));
        loader.loadOSMData(document.RootElement(), world.ogre.gameRoot);
    }
    // Quality constraints as "quality" children: {name, min, max}.
    void Quality(std::initializer_list<std::tuple<const char*, int, int>> constraints)
    {
        // The element is a local variable, so it is valid during the loadQualityMap call and no
        // longer. InsertEndChild stores a copy, which is why one constraint variable per turn of
        // the loop will do.
        TiXmlElement quality("quality");
        for (const auto& c : constraints) {
            TiXmlElement constraint("constraint");
            constraint.SetAttribute("name", std::get<0>(c));
            constraint.SetAttribute("min", std::get<1>(c));
            constraint.SetAttribute("max", std::get<2>(c));
            quality.InsertEndChild(constraint);
        }
        loader.loadQualityMap(&quality);
    }
    Ogre::SceneNode* Node(const std::string& name)
    {
        // OGRE throws when asked for a name it doesn't know. Asking first turns a missing node
        // into null, which a test can compare; Entity and Light below do the same.
        return world.ogre.scene->hasSceneNode(name) ? world.ogre.scene->getSceneNode(name) : nullptr;
    }
    Ogre::Entity* Entity(const std::string& name)
    {
        return world.ogre.scene->hasEntity(name) ? world.ogre.scene->getEntity(name) : nullptr;
    }
    Ogre::Light* Light(const std::string& name)
    {
        return world.ogre.scene->hasLight(name) ? world.ogre.scene->getLight(name) : nullptr;
    }
    // The search compares pointers, so an entity with the same name from another scene would not
    // count.
    static bool Holds(const std::vector<Ogre::Entity*>& list, const Ogre::Entity* entity)
    {
        return std::find(list.begin(), list.end(), entity) != list.end();
    }
    // The masks come in the order of the scene's light list, so an index in the result is the
    // position at which the light was read.
    std::vector<uint32_t> LightMasks()
    {
        std::vector<uint32_t> masks;
        for (Ogre::Light* light : scene.GetLights())
            masks.push_back(light->getLightMask());
        return masks;
    }

    // Members are destroyed from the bottom up: the scene goes before the world it was built on,
    // and the guard before the neighbours object it points to.
    PoolsWorld pools;
    SceneWorld world;
    FakeNeighbours neighbours;
    cl_SeamGuard<ISceneNeighbours> guard{&neighbours};
    cl_Scene scene;
    cl_SceneLoader loader;
    TiXmlDocument document;
};

// ---- Entities by name ----

TEST_F(SceneLayoutTest, EntityNamesDecideFlagsMasksQueuesShadowsListsAndNodes)
{
    const Ogre::uint32 kDefault = 0xFFFFFFFF;
    const int kMainQueue = Ogre::RENDER_QUEUE_MAIN;
    // The name alone picks the row's outcome. Case matters: Box01 becomes an entity while box01
    // leaves just a node. Boxes shows that no digits are needed after Box. The light masks split
    // the 32 bits: 0x7fffffff is everything but the top bit and 0x80000000 is the top bit alone,
    // so ao_ and Box entities share no light with the sm_ and smx_ receivers.
    const struct {
        const char* name;
        bool entity;
        Ogre::uint32 queryFlags;
        Ogre::uint32 lightMask;
        int queue;
        const char* list;  // c click, v visible, s shadow receivers, - none
        const char* node;  // the node the entity hangs on ("" for none), or the plain node made
    } cases[] = {
        {"co_door", true, 1, kDefault, kMainQueue, "c", ""},
        {"cm_floor", true, 4, kDefault, kMainQueue, "c", "co_positions_floor"},
        {"ao_wall", true, 8, 0x7fffffff, kMainQueue, "v", "positions_ao_wall"},
        {"Box01", true, 8, 0x7fffffff, kMainQueue, "v", "positions_Box01"},
        {"Boxes", true, 8, 0x7fffffff, kMainQueue, "v", "positions_Boxes"},
        {"sm_ground", true, 0, 0x80000000, 80, "s", "sm_ground"},
        {"smx_ground", true, 0, 0x80000000, 80, "s", "smx_ground"},
        {"box01", false, 0, 0, 0, "-", "positions_box01"},
        {"prop", false, 0, 0, 0, "-", "positions_prop"},
    };
    // OGRE falls back to a default material when a name is unknown, so these have to exist before
    // the layout is read for the name checks at the end to hold.
    for (const char* material : {"clickObjectMat", "clickMeshMat", "Ruvo/DepthShadowmap/Receiver"})
        MakeMaterial(material, {{}});
    std::string xml = "<osmdata><entities>";
    // All rows go into one layout, so their names and the nodes derived from them must differ.
    // positions_Box01 and positions_box01 are two nodes because OGRE names are case-sensitive.
    for (const auto& c : cases)
        xml += std::string("<entity name=\"") + c.name + "\" filename=\"quad2.mesh\"/>";
    Load(xml + "</entities></osmdata>");

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ogre::Entity* entity = Entity(c.name);
        // The row's expectation is asserted, not just expected, because the lines below use the
        // entity pointer.
        ASSERT_EQ(entity != nullptr, c.entity);
        if (!c.entity) {
            EXPECT_NE(Node(c.node), nullptr);
            continue;
        }
        EXPECT_EQ(entity->getQueryFlags(), c.queryFlags);
        EXPECT_EQ(entity->getLightMask(), c.lightMask);
        EXPECT_EQ(entity->getRenderQueueGroup(), c.queue);
        EXPECT_FALSE(entity->getCastShadows());
        // Each of the three lists is checked for each entity, so landing in a second list fails as
        // surely as missing the right one.
        EXPECT_EQ(Holds(scene.GetClickEntities(), entity), c.list[0] == 'c');
        EXPECT_EQ(Holds(scene.GetVisibleEntities(), entity), c.list[0] == 'v');
        EXPECT_EQ(Holds(scene.GetShadowReceivers(), entity), c.list[0] == 's');
        // co_door hangs on no node at all, so its parent is null and is compared as an empty name.
        EXPECT_EQ(entity->getParentSceneNode() ? entity->getParentSceneNode()->getName() : "", c.node);
    }
    // Click objects and meshes: hidden, with their debug materials, and a place for items.
    EXPECT_FALSE(Entity("co_door")->isVisible());
    // The three-letter prefix is cut off to form the other names: cm_floor gives floor, from which
    // come the node co_positions_floor and the helper positions_floor. co_door works the same way.
    EXPECT_FALSE(Entity("cm_floor")->isVisible());
    EXPECT_NE(Node("co_positions_door"), nullptr);
    EXPECT_EQ(scene.GetHelper("positions_door"), Node("positions_door"));
    EXPECT_EQ(scene.GetHelper("positions_floor"), Node("positions_floor"));
    EXPECT_EQ(Entity("co_door")->getSubEntity(0)->getMaterialName(), "clickObjectMat");
    EXPECT_EQ(Entity("cm_floor")->getSubEntity(0)->getMaterialName(), "clickMeshMat");
    EXPECT_EQ(Entity("sm_ground")->getSubEntity(0)->getMaterialName(), "Ruvo/DepthShadowmap/Receiver");
    // Reading one sm_ and one smx_ receiver raises the extended flag and leaves the plain one
    // down. The light test further on shows the reverse for a layout with a shadowlight_ light.
    EXPECT_TRUE(loader.IsExtendedDepthShadowTechniqueSeen());
    EXPECT_FALSE(loader.IsDepthShadowTechniqueSeen());
}

TEST_F(SceneLayoutTest, ClickObjectKeepsAnItemPlaceThatAlreadyExists)
{
    // The node and its helper are in place before loading, at a position that differs from the
    // entity's, so a moved or replaced place would show.
    Ogre::SceneNode* place = world.Node("positions_door", Ogre::Vector3(5, 5, 5));
    scene.AddHelper("positions_door", place);
    Load(R"(<osmdata><entities><entity name="co_door" filename="quad2.mesh">
      <position x="1" y="2" z="3"/></entity></entities></osmdata>)");
    EXPECT_EQ(scene.GetHelper("positions_door"), place);
    EXPECT_EQ(place->getPosition(), Ogre::Vector3(5, 5, 5));
    // The position from the XML goes to the click object's own node, not to the item place.
    EXPECT_EQ(Node("co_positions_door")->getPosition(), Ogre::Vector3(1, 2, 3));
}

TEST_F(SceneLayoutTest, VisibleEntitiesFollowTheirQualityConstraint)
{
    // Both ends of a constraint are inclusive: with min 1 and max 2 the vase is made at levels 1
    // and 2, but not at 0 or 3.
    const struct {
        int level;
        bool made;
    } cases[] = {{0, false}, {1, true}, {2, true}, {3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        OtherScene other(world.ogre.ogre.Root());
        loader.PrepareLoad(&other.scene, c.level);
        Quality({{"ao_vase", 1, 2}});
        TiXmlDocument doc;
        ASSERT_TRUE(ParseXml(doc, R"(<osmdata><entities><entity name="ao_vase" filename="quad2.mesh"/>
          <entity name="ao_free" filename="quad2.mesh"/></entities></osmdata>)", "quality"));
        loader.loadOSMData(doc.RootElement(), other.gameRoot);
        EXPECT_EQ(other.ogre->hasEntity("ao_vase"), c.made);
        // When an entity is dropped for quality, its positions_ node isn't made either.
        EXPECT_EQ(other.ogre->hasSceneNode("positions_ao_vase"), c.made);
        // An entity without a constraint is made at all four levels, even while the map holds a
        // constraint for another name.
        EXPECT_TRUE(other.ogre->hasEntity("ao_free"));
    }
}

TEST_F(SceneLayoutTest, ExtendedReceiversEachKeepTheirOwnPicture)
{
    // The second pass has the placeholder in its second unit, place (1, 1) from zero. That is the
    // unit in which each receiver's picture is expected.
    MakeMaterial("Ruvo/DepthShadowMapEx/Receiver", {{"depth.png"}, {"depth.png", "placeholder.png"}});
    for (const char* name : {"a", "b"}) {
        MakeMaterial(std::string("pic_") + name, {{std::string(name) + ".png"}});
        // The picture is set on the mesh's submesh, and an entity takes its first material from
        // there. The loader can thus find a.png through pic_a although the layout gives no
        // texture.
        MakeQuadMesh(std::string(name) + ".mesh", 2, 2)->getSubMesh(0)->setMaterialName(std::string("pic_") + name);
    }
    Load(R"(<osmdata><entities><entity name="smx_a" filename="a.mesh"/><entity name="smx_b" filename="b.mesh"/>
      </entities></osmdata>)");
    const Ogre::MaterialPtr a = Entity("smx_a")->getSubEntity(0)->getMaterial();
    const Ogre::MaterialPtr b = Entity("smx_b")->getSubEntity(0)->getMaterial();
    ASSERT_TRUE(a && b);
    // The two receivers must hold separate material objects. With a shared one the picture of
    // smx_b, read second, would also show on smx_a.
    EXPECT_NE(a, b);
    EXPECT_EQ(UnitTexture(a, 1, 1), "a.png");
    EXPECT_EQ(UnitTexture(b, 1, 1), "b.png");
    // The receiver material everything is copied from stays as it was.
    EXPECT_EQ(UnitTexture(Ogre::MaterialManager::getSingleton().getByName("Ruvo/DepthShadowMapEx/Receiver"), 1, 1),
              "placeholder.png");
}

TEST_F(SceneLayoutTest, NavmeshesAndExamineMeshes)
{
    MakeFloorMesh("floor_nav.mesh", 100);
    MakeFloorMesh("table_examine.mesh", 10);
    // The transform is complete but leaves everything where it is. nm_bad is given an empty
    // position and nothing else, which makes it the incomplete one.
    const char* transform = R"(<position x="0" y="0" z="0"/><rotation w="1" x="0" y="0" z="0"/>
      <scale x="1" y="1" z="1"/>)";
    Load(std::string(R"(<osmdata><entities><entity name="nm_floor" filename="floor_nav.mesh">)") + transform +
         R"(</entity><entity name="em_early" filename="table_examine.mesh">)" + transform +
         R"(</entity><entity name="nm_bad" filename="floor_nav.mesh"><position/></entity>
      </entities></osmdata>)");
    // The navmesh is chosen by its mesh file name, not by the entity name nm_floor, and after the
    // layout has been read.
    scene.SetNavmesh("floor_nav.mesh");
    ASSERT_NE(scene.GetNavmesh(), nullptr);
    EXPECT_EQ(scene.GetNavmesh()->GetTriangles().size(), 2u);
    // No current navmesh while the first layout was read; an incomplete one is skipped too.
    EXPECT_EQ(scene.GetNavmesh()->GetExamineTagTable().count("early"), 0u);
    // Each warning is expected exactly once: the first for em_early, the second for nm_bad.
    EXPECT_EQ(pools.log.Count(LOGTYPE_WARNING, "no current navmesh"), 1);
    EXPECT_EQ(pools.log.Count(LOGTYPE_WARNING, "needs position, rotation and scale"), 1);
    // Navmeshes and examine meshes are read for their geometry and don't become entities in the
    // OGRE scene.
    EXPECT_FALSE(world.ogre.scene->hasEntity("nm_floor"));

    TiXmlDocument more;
    // With a current navmesh set, the same kind of entity is now taken in. Its tag is the name
    // without the em_ prefix, so em_table is found as table.
    ASSERT_TRUE(ParseXml(more, std::string(R"(<osmdata><entities><entity name="em_table" filename="floor_nav.mesh">)") +
                                   transform + "</entity></entities></osmdata>", "examine"));
    loader.loadOSMData(more.RootElement(), world.ogre.gameRoot);
    EXPECT_EQ(scene.GetNavmesh()->GetExamineTagTable().count("table"), 1u);
    EXPECT_FALSE(world.ogre.scene->hasEntity("em_table"));
}

TEST_F(SceneLayoutTest, BadEntitiesAreLoggedAndTheNextOneIsRead)
{
    // The row numbers in the expected messages count from the line with osmdata as row 1, so
    // ao_ghost is in row 3 and the second ao_twice in row 5. Adding or moving a line here changes
    // those messages.
    Load(R"(<osmdata><entities>
      <entity filename="quad2.mesh"/>
      <entity name="ao_ghost" filename="missing.mesh"/>
      <entity name="ao_twice" filename="quad2.mesh"/>
      <entity name="ao_twice" filename="quad2.mesh"/>
      <entity name="ao_last" filename="quad2.mesh"/>
    </entities></osmdata>)");
    EXPECT_FALSE(world.ogre.scene->hasEntity("ao_ghost"));
    EXPECT_TRUE(world.ogre.scene->hasEntity("ao_last"));
    // The two are the first ao_twice and ao_last. The failed duplicate neither removes the first
    // one nor enters the list a second time.
    EXPECT_EQ(scene.GetVisibleEntities().size(), 2u);
    EXPECT_EQ(pools.log.Count(LOGTYPE_WARNING, "without a name"), 1);
    EXPECT_EQ(pools.log.Count(LOGTYPE_ERROR, "<entity name='ao_ghost'> (row 3): the entity is skipped"), 1);
    EXPECT_EQ(pools.log.Count(LOGTYPE_ERROR, "<entity name='ao_twice'> (row 5): the entity is skipped"), 1);
}

// ---- The render-queue override ----

TEST_F(SceneLayoutTest, PropertiesOverrideTheRenderQueue)
{
    // Of several renderqueue values the last one holds: 10, then an unrelated property, then 70
    // gives 70. 300 comes out as 44, which is 300 less the 256 values of a byte, and passes
    // without an error. Text that is no number gives 50, also without an error. A refused value
    // leaves the entity on the queue its name gave it, as with -1 on sm_g, which stays on 80.
    const struct {
        const char* name;
        const char* properties;
        int queue;
        bool error;
    } cases[] = {
        {"ao_a", R"(<property renderqueue="60"/>)", 60, false},
        {"ao_b", R"(<property renderqueue="300"/>)", 44, false},
        {"ao_c", R"(<property renderqueue="abc"/>)", 50, false},
        {"sm_d", R"(<property renderqueue="20"/>)", 20, false},  // over the receivers' 80
        {"ao_e", R"(<property renderqueue="10"/><property other="1"/><property renderqueue="70"/>)", 70, false},
        {"ao_f", R"(<property renderqueue="200"/>)", Ogre::RENDER_QUEUE_MAIN, true},  // no such OGRE queue
        {"sm_g", R"(<property renderqueue="-1"/>)", 80, true},
        {"ao_h", R"(<property name="x"/>)", Ogre::RENDER_QUEUE_MAIN, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is emptied in each turn because Count covers everything since the last clearing,
        // and an earlier row's error would be counted again.
        pools.log.ClearLogCache();
        TiXmlDocument doc;
        ASSERT_TRUE(ParseXml(doc, std::string("<osmdata><entities><entity name=\"") + c.name +
                                      "\" filename=\"quad2.mesh\"><properties>" + c.properties +
                                      "</properties></entity></entities></osmdata>", "queue"));
        loader.loadOSMData(doc.RootElement(), world.ogre.gameRoot);
        ASSERT_NE(Entity(c.name), nullptr);
        EXPECT_EQ(Entity(c.name)->getRenderQueueGroup(), c.queue);
        EXPECT_EQ(pools.log.Count(LOGTYPE_ERROR, "render queue"), c.error ? 1 : 0);
    }
}

// ---- Lights ----

TEST_F(SceneLayoutTest, LightsTakeTheirKindTypeSpotAttenuationColoursAndState)
{
    // Type and on are read without regard to case, as Omni, DIRECTIONAL and TRUE show. A light is
    // visible for the value true; the value yes, or no on attribute at all, leaves it off.
    Load(R"(<osmdata><lights>
      <light name="lamp" type="Omni" on="TRUE"><color r="1" g="0.5" b="0.25"/><specular r="0.1" g="0.2" b="0.3" a="0.5"/>
        <attenuation range="500" constant="1" linear="0.01" quadratic="0.001"/><position x="1" y="2" z="3"/></light>
      <light name="beam" type="spot" hotspot="20" falloff="40" on="false"/>
      <light name="sun" type="DIRECTIONAL"/>
      <light name="odd" type="area" on="yes"/>
      <light name="shadowlight_key" type="spot" on="true"/>
    </lights></osmdata>)");
    const struct {
        const char* name;
        Ogre::Light::LightTypes type;
        bool visible;
        bool shadows;
    } cases[] = {
        {"lamp", Ogre::Light::LT_POINT, true, false},
        {"beam", Ogre::Light::LT_SPOTLIGHT, false, false},
        {"sun", Ogre::Light::LT_DIRECTIONAL, false, false},
        {"odd", Ogre::Light::LT_POINT, false, false},  // OGRE's default type
        {"shadowlight_key", Ogre::Light::LT_SPOTLIGHT, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ogre::Light* light = Light(c.name);
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->getType(), c.type);
        EXPECT_EQ(light->isVisible(), c.visible);
        // Of these five lights just shadowlight_key casts shadows, so it is the name and not the
        // spot type that decides: beam is a spot as well.
        EXPECT_EQ(light->getCastShadows(), c.shadows);
        ASSERT_NE(light->getParentSceneNode(), nullptr);
        EXPECT_EQ(light->getParentSceneNode()->getName(), c.name);
    }
    Ogre::Light* lamp = Light("lamp");
    // The colour element has no alpha, which then counts as 1, while the specular colour below
    // keeps its written alpha of 0.5.
    EXPECT_EQ(lamp->getDiffuseColour(), Ogre::ColourValue(1, 0.5f, 0.25f, 1));
    EXPECT_EQ(lamp->getSpecularColour(), Ogre::ColourValue(0.1f, 0.2f, 0.3f, 0.5f));
    EXPECT_FLOAT_EQ(lamp->getAttenuationRange(), 500);
    EXPECT_FLOAT_EQ(lamp->getAttenuationConstant(), 1);
    EXPECT_FLOAT_EQ(lamp->getAttenuationLinear(), 0.01f);
    EXPECT_FLOAT_EQ(lamp->getAttenuationQuadric(), 0.001f);
    // The position is set on the light's node, which has the light's name, so the node is what has
    // to be asked for it.
    EXPECT_EQ(Node("lamp")->getPosition(), Ogre::Vector3(1, 2, 3));
    Ogre::Light* beam = Light("beam");
    // The file gives hotspot and falloff as angles in degrees, for the inner and outer cone. OGRE
    // keeps radians, hence the tolerance. The XML's falloff of 40 is not OGRE's spotlight falloff,
    // which is a separate exponent and stays at 1.
    EXPECT_NEAR(beam->getSpotlightInnerAngle().valueDegrees(), 20, 1e-3);
    EXPECT_NEAR(beam->getSpotlightOuterAngle().valueDegrees(), 40, 1e-3);
    EXPECT_FLOAT_EQ(beam->getSpotlightFalloff(), 1.0f);
    // Lights that are switched off are in the list too.
    EXPECT_EQ(scene.GetLights().size(), 5u);
    // The plain flag is raised by this layout, which contains no sm_ or smx_ entity;
    // shadowlight_key is its one shadow-casting light.
    EXPECT_TRUE(loader.IsDepthShadowTechniqueSeen());
    EXPECT_FALSE(loader.IsExtendedDepthShadowTechniqueSeen());
}

TEST_F(SceneLayoutTest, LightsTrackTheirTargetAndKeepTheirCookie)
{
    Load(R"(<osmdata><lights>
      <light name="spot1" type="spot"><target name="spot1_target"><position x="0" y="-5" z="0"/></target>
        <cookie texture="window.png"/></light>
      <light name="spot2" type="spot"><target name="spot2"/></light>
    </lights></osmdata>)");
    Ogre::SceneNode* node = Node("spot1");
    ASSERT_NE(node, nullptr);
    // The target is a node of its own, and the light's node turns to it by itself. The direction
    // that is kept on the target is the node's local -Z.
    EXPECT_EQ(node->getAutoTrackTarget(), Node("spot1_target"));
    EXPECT_EQ(node->getAutoTrackLocalDirection(), Ogre::Vector3::NEGATIVE_UNIT_Z);
    EXPECT_EQ(Node("spot1_target")->getPosition(), Ogre::Vector3(0, -5, 0));
    // The cookie's file name travels with the light as a std::string. The cast throws if another
    // type was stored, so a reader must ask for exactly this one.
    EXPECT_EQ(Ogre::any_cast<std::string>(Light("spot1")->getUserObjectBindings().getUserAny()), "window.png");
    EXPECT_TRUE(Light("spot2")->getUserObjectBindings().getUserAny().has_value() == false);
    // A light aimed at its own node would track itself.
    EXPECT_EQ(Node("spot2")->getAutoTrackTarget(), nullptr);
}

TEST_F(SceneLayoutTest, LightMasksRunThroughTheBitsAndShadowLightsGetTheShadowBit)
{
    // An ordinary light takes the next free bit and an slx_ light takes the top bit without using
    // one up: a, slx_b, c gives 1, top, 2. A shadowlight_ light also gets the top bit but still
    // uses up its turn, so the c after shadowlight_a gets 2 and not 1.
    const struct {
        std::vector<const char*> names;
        std::vector<uint32_t> masks;
    } cases[] = {
        {{"a", "slx_b", "c"}, {1, 0x80000000, 2}},
        {{"shadowlight_a", "c"}, {0x80000000, 2}},
        {{"a", "b", "c", "slx_d", "slx_e", "f"}, {1, 2, 4, 0x80000000, 0x80000000, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names.front());
        // Names such as a and c come back in several cases, and the bits start from 1 in each, so
        // a case has its own scene and its own PrepareLoad.
        OtherScene other(world.ogre.ogre.Root());
        loader.PrepareLoad(&other.scene, 2);
        std::string xml = "<osmdata><lights>";
        for (const char* name : c.names)
            xml += std::string("<light name=\"") + name + "\"/>";
        TiXmlDocument doc;
        ASSERT_TRUE(ParseXml(doc, xml + "</lights></osmdata>", "masks"));
        loader.loadOSMData(doc.RootElement(), other.gameRoot);
        std::vector<uint32_t> masks;
        for (Ogre::Light* light : other.scene.GetLights())
            masks.push_back(light->getLightMask());
        EXPECT_EQ(masks, c.masks);
    }
}

TEST_F(SceneLayoutTest, ManyLightsNeverReachTheShadowBitNorWrapToZero)
{
    std::string xml = "<osmdata><lights>";
    // Bits 0 to 30 serve the first 31 of these 34 lights. The remaining three share the last
    // ordinary bit, and each of them logs a warning, which makes the three counted below.
    for (int i = 0; i < 34; ++i)
        xml += "<light name=\"l" + std::to_string(i) + "\"/>";
    Load(xml + "<light name=\"slx_last\"/></lights></osmdata>");
    const std::vector<uint32_t> masks = LightMasks();
    ASSERT_EQ(masks.size(), 35u);
    for (int i = 0; i < 31; ++i)
        EXPECT_EQ(masks[i], 1u << i) << i;
    for (int i = 31; i < 34; ++i)
        EXPECT_EQ(masks[i], kLastOrdinaryLightBit) << i;
    // The slx_ light comes after the ordinary bits have run out and still gets the shadow bit.
    EXPECT_EQ(masks[34], kShadowLightMask);
    EXPECT_EQ(pools.log.Count(LOGTYPE_WARNING, "more than 31 ordinary lights"), 3);
}

TEST_F(SceneLayoutTest, LightQualityByLevelAndConstraint)
{
    // Level 0 drops both shadow kinds, level 1 brings back shadowlight_1, and level 2 adds slx_2.
    // The constraint works on top of this: limited to level 0, b is made there and missing at
    // level 1. Expected names are in reading order.
    const struct {
        int level;
        bool constrained;  // "b" constrained to levels 0..0
        std::vector<const char*> made;
    } cases[] = {
        {0, false, {"a", "b"}},
        {1, false, {"shadowlight_1", "a", "b"}},
        {2, false, {"shadowlight_1", "a", "slx_2", "b"}},
        {0, true, {"a", "b"}},
        {1, true, {"shadowlight_1", "a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        OtherScene other(world.ogre.ogre.Root());
        loader.PrepareLoad(&other.scene, c.level);
        // One loader serves all the cases, so each hands in a quality map of its own, an empty one
        // where nothing is constrained.
        if (c.constrained)
            Quality({{"b", 0, 0}});
        else
            Quality({});
        TiXmlDocument doc;
        ASSERT_TRUE(ParseXml(doc, R"(<osmdata><lights><light name="shadowlight_1"/><light name="a"/>
          <light name="slx_2"/><light name="b"/></lights></osmdata>)", "quality"));
        loader.loadOSMData(doc.RootElement(), other.gameRoot);
        EXPECT_EQ(other.LightNames(), std::vector<std::string>(c.made.begin(), c.made.end()));
        // Dropped lights still use up their bit: "b" is the third bit-taking light.
        if (other.ogre->hasLight("b")) {
            // Counted through: shadowlight_1 uses 1, a uses 2, slx_2 uses none and b gets 4. The
            // result is the same at level 0, where shadowlight_1 isn't made, so a light keeps its
            // mask across the quality levels.
            EXPECT_EQ(other.ogre->getLight("b")->getLightMask(), 4u);
        }
    }
}

// ---- Includes ----

TEST_F(SceneLayoutTest, IncludesAreReadBeforeTheRestOfTheirElement)
{
    // The include stands last on purpose. If elements were read in written order, own would take
    // bit 1 and the included light bit 2.
    Load(R"(<osmdata>
      <lights><light name="own"/></lights>
      <helpers><helper name="sp_shared"><position x="2" y="0" z="0"/></helper></helpers>
      <include src="inc_lights.xml"/>
    </osmdata>)");
    EXPECT_EQ(Light("included")->getLightMask(), 1u);
    EXPECT_EQ(Light("own")->getLightMask(), 2u);
    // The including element's helper comes second and wins.
    EXPECT_EQ(scene.GetHelper("sp_shared")->getPosition(), Ogre::Vector3(2, 0, 0));
    // The warning shows that both helpers were read, and that the later one replaced the earlier.
    EXPECT_EQ(pools.log.Count(LOGTYPE_WARNING, "Helper 'sp_shared' allready existed and was overridden!"), 1);
}

TEST_F(SceneLayoutTest, LoopingIncludesAreRefused)
{
    // inc_loop_a includes inc_loop_b, which leads back to inc_loop_a. The error names the file
    // that holds the refused include, so it is inc_loop_b in the first case and the file itself in
    // the second. The helpers of all files on the way are still read, because just the inner
    // include is dropped.
    const struct {
        const char* src;
        std::vector<const char*> helpers;
        const char* refused;
    } cases[] = {
        {"inc_loop_a.xml", {"from_a", "from_b"}, "'inc_loop_b.xml': <include> (row 2): the include 'inc_loop_a.xml'"},
        {"inc_self.xml", {"from_self"}, "'inc_self.xml': <include> (row 2): the include 'inc_self.xml'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.src);
        pools.log.ClearLogCache();
        // A second include without a src follows. The counts below stay as they are with it there.
        Load(std::string("<osmdata><include src=\"") + c.src + "\"/><include/></osmdata>");
        for (const char* helper : c.helpers)
            EXPECT_NE(scene.GetHelper(helper), nullptr) << helper;
        EXPECT_EQ(pools.log.Count(LOGTYPE_ERROR, "leads back into itself"), 1) << pools.log.All();
        EXPECT_EQ(pools.log.Count(LOGTYPE_ERROR, c.refused), 1) << pools.log.All();
        // No helper is overridden, which shows that none of the files was read twice.
        EXPECT_EQ(pools.log.Count(LOGTYPE_WARNING, "overridden"), 0);
    }
    // The same file may be included again once the first reading is done.
    scene.ClearLayout();
    // The layout was cleared so that from_self is gone from the last case. Otherwise the first of
    // the two includes below would already override it, and two warnings would be logged instead
    // of one.
    pools.log.ClearLogCache();
    Load(R"(<osmdata><include src="inc_self.xml"/><include src="inc_self.xml"/></osmdata>)");
    // Each of the two readings meets the file's include of itself and refuses it, hence two
    // errors.
    EXPECT_EQ(pools.log.Count(LOGTYPE_ERROR, "leads back into itself"), 2);
    EXPECT_EQ(pools.log.Count(LOGTYPE_WARNING, "Helper 'from_self' allready existed"), 1);
}

TEST_F(SceneLayoutTest, MissingIncludeIsLoggedAndTheRestIsRead)
{
    // The include comes first, so the helper after it shows that reading goes on past the failure.
    Load(R"(<osmdata><include src="nowhere.xml"/><helpers><helper name="after"/></helpers></osmdata>)");
    EXPECT_NE(scene.GetHelper("after"), nullptr);
    EXPECT_EQ(pools.log.Count(LOGTYPE_ERROR, "the include 'nowhere.xml' can't be read"), 1);
}

// ---- Nodes and helpers ----

TEST_F(SceneLayoutTest, HelpersNodesParentsAndTurns)
{
    // The node exists before the layout, so it can serve as a ready parent for child and then, in
    // the same layout, ask to be moved below that child.
    world.Node("existing", Ogre::Vector3(9, 9, 9));
    Load(R"(<osmdata><helpers>
      <helper name="sp_door"><rotation w="1" x="0" y="0" z="0"/></helper>
      <helper name="positions_characters_x"/><helper name="ap_x"/><helper name="op_x"/>
      <helper name="lamp_place"/>
      <helper name="child" parent="existing"><position x="1" y="0" z="0"/><scale x="2" y="2" z="2"/></helper>
      <helper name="orphan" parent="new_parent"/>
      <helper name="existing" parent="child"/>
      <helper name="self" parent="self"/>
      <helper name="zero"><rotation/></helper>
      <helper/><helper name=""/>
    </helpers></osmdata>)");
    // Helpers with these four name beginnings get a quarter turn about the Y axis. sp_door has an
    // identity rotation in the XML and is turned all the same, while lamp_place has another name
    // and isn't. The comparison allows a small angle for rounding.
    const Ogre::Quaternion turned(Ogre::Degree(90), Ogre::Vector3::UNIT_Y);
    for (const char* name : {"sp_door", "positions_characters_x", "ap_x", "op_x"})
        EXPECT_TRUE(scene.GetHelper(name)->getOrientation().equals(turned, Ogre::Degree(0.01f))) << name;
    EXPECT_EQ(scene.GetHelper("lamp_place")->getOrientation(), Ogre::Quaternion::IDENTITY);

    EXPECT_EQ(Node("child")->getParent(), Node("existing"));
    EXPECT_EQ(Node("child")->getPosition(), Ogre::Vector3(1, 0, 0));
    EXPECT_EQ(Node("child")->getScale(), Ogre::Vector3(2, 2, 2));
    // A parent that doesn't exist yet is made on the spot, under the node handed to the loader.
    EXPECT_EQ(Node("orphan")->getParent(), Node("new_parent"));
    EXPECT_EQ(Node("new_parent")->getParent(), world.ogre.gameRoot);
    // Under its own child, or under itself, a node would loop: it stays where it was.
    EXPECT_EQ(Node("existing")->getParent(), world.ogre.gameRoot);
    EXPECT_EQ(Node("self")->getParent(), world.ogre.gameRoot);
    // One error is for existing, whose wanted parent is its own child, and one for self.
    EXPECT_EQ(pools.log.Count(LOGTYPE_ERROR, "lies below it"), 2);
    // A rotation without values would turn into NaN in OGRE.
    EXPECT_EQ(Node("zero")->getOrientation(), Ogre::Quaternion::IDENTITY);
    // A missing name and an empty name are caught at different points and have different messages,
    // so each is counted by itself. Both stand in row 10 of the text.
    EXPECT_EQ(pools.log.Count(LOGTYPE_WARNING, "without a name is skipped"), 1);
    EXPECT_EQ(pools.log.Count(LOGTYPE_WARNING, "<helper name=''> (row 10): a node without a name is not made"), 1);
    EXPECT_EQ(scene.GetHelper(""), nullptr);
}

TEST_F(SceneLayoutTest, NodeAnimationsGetATrackPerNodeWithTheirKeyframes)
{
    // Linear whatever OGRE's default is.
    Ogre::Animation::setDefaultInterpolationMode(Ogre::Animation::IM_SPLINE);
    // OGRE gives an animation the default mode at the moment it is made, so the default has to be
    // spline before loading for the linear check to mean anything.
    Load(R"(<osmdata><helpers>
      <helper name="door"><animations><animation name="open" length="2">
        <key time="0"><position x="0" y="0" z="0"/></key>
        <key time="2"><position x="0" y="0" z="5"/><rotation w="0" x="0" y="1" z="0"/><scale x="1" y="2" z="1"/></key>
      </animation></animations></helper>
      <helper name="lid"><animations><animation name="open" length="9"><key time="1"/></animation></animations></helper>
    </helpers></osmdata>)");
    ASSERT_TRUE(world.ogre.scene->hasAnimation("open"));
    Ogre::Animation* open = world.ogre.scene->getAnimation("open");
    // Both helpers use the animation open. The length of 2 from its first mention stays, and the 9
    // from the second is not taken over.
    EXPECT_FLOAT_EQ(open->getLength(), 2);
    // The default is static and would carry over into other tests, so it is set back. The
    // animation that was already made keeps its own mode.
    Ogre::Animation::setDefaultInterpolationMode(Ogre::Animation::IM_LINEAR);
    EXPECT_EQ(open->getInterpolationMode(), Ogre::Animation::IM_LINEAR);
    ASSERT_EQ(open->getNumNodeTracks(), 2u);
    // Tracks are asked for by handle and those start at 1 here, in the order in which the nodes
    // were read. Keyframes further down are asked for by index from 0.
    EXPECT_EQ(open->getNodeTrack(1)->getAssociatedNode(), Node("door"));
    EXPECT_EQ(open->getNodeTrack(2)->getAssociatedNode(), Node("lid"));
    Ogre::NodeAnimationTrack* track = open->getNodeTrack(1);
    ASSERT_EQ(track->getNumKeyFrames(), 2u);
    Ogre::TransformKeyFrame* last = track->getNodeKeyFrame(1);
    EXPECT_FLOAT_EQ(last->getTime(), 2);
    EXPECT_EQ(last->getTranslate(), Ogre::Vector3(0, 0, 5));
    // OGRE's constructor takes w first, so (0, 0, 1, 0) is the XML's y = 1: a half turn about Y.
    EXPECT_EQ(last->getRotation(), Ogre::Quaternion(0, 0, 1, 0));
    EXPECT_EQ(last->getScale(), Ogre::Vector3(1, 2, 1));
}

// ---- Cameras ----

TEST_F(SceneLayoutTest, CamerasSetUpEveryBackdropMadeForThem)
{
    // The backdrops are made with new and not deleted in this test. They are handed to the scene
    // by AddBackdrop and taken out with ClearBackdrops at the end.
    auto* front = new cl_Backdrop(Ogre::Vector2(800, 600), "front");
    auto* night = new cl_Backdrop(Ogre::Vector2(800, 600), "night");
    auto* side = new cl_Backdrop(Ogre::Vector2(800, 600), "side");
    // The third argument is the camera name that the layout is matched against. Two backdrops wait
    // for cam_front and one for cam_side, so one camera element has to reach more than one
    // backdrop.
    ASSERT_TRUE(front->Init(world.ogre.scene, world.ogre.gameRoot, "cam_front", false));
    ASSERT_TRUE(night->Init(world.ogre.scene, world.ogre.gameRoot, "cam_front", false));
    ASSERT_TRUE(side->Init(world.ogre.scene, world.ogre.gameRoot, "cam_side", true));
    scene.AddBackdrop(front, "front");
    scene.AddBackdrop(night, "night");
    scene.AddBackdrop(side, "side");
    // cam_front stands at z = 500 with its target at z = 400, a distance of 100, so the picture
    // centre lies 1000 away at z = -500. cam_side has no target, and ten times the default 100
    // takes it to y = -1000. cam_unused has no backdrop and must not disturb the others.
    Load(R"(<osmdata><cameras>
      <camera name="cam_front" FOV="0.8"><position x="0" y="100" z="500"/><rotation w="1" x="0" y="0" z="0"/>
        <target><position x="0" y="100" z="400"/></target></camera>
      <camera name="cam_unused" FOV="1"><position x="1" y="2" z="3"/></camera>
      <camera name="cam_side" FOV="0.5"><position x="10" y="0" z="0"/></camera>
    </cameras></osmdata>)");
    for (cl_Backdrop* backdrop : {front, night}) {
        SCOPED_TRACE(backdrop->GetName());
        EXPECT_EQ(backdrop->GetCamera(), world.pickCamera);
        EXPECT_EQ(backdrop->GetCameraPosition(), Ogre::Vector3(0, 100, 500));
        // The picture lies ten target distances out.
        EXPECT_TRUE(backdrop->GetPictureCentre().positionEquals(Ogre::Vector3(0, 100, -500), 1e-3f));
    }
    // Without a target the camera looks 100 down its own -Y.
    EXPECT_TRUE(side->GetPictureCentre().positionEquals(Ogre::Vector3(10, -1000, 0), 1e-3f));
    EXPECT_FLOAT_EQ(side->GetFieldOfView(), 0.5f);
    // The backdrops go while the OGRE scene they were set up on still exists.
    scene.ClearBackdrops();
}

// ---- Ambient light, shadow textures and fog ----

TEST_F(SceneLayoutTest, ShadowTextureSettingsAreCutToTheQualityLevel)
{
    // The limits for size and count are 1024 and 0 at level 0, 1024 and 2 at level 1, and 2048 and
    // 8 at level 2. Smaller requests pass unchanged, as 512 and 1 do at level 3. Negative values,
    // text that is no number and a missing element all end as 0.
    const struct {
        int level;
        const char* element;
        int size;
        int count;
    } cases[] = {
        {0, R"(<shadowTechnique tex_size="4096" tex_count="4"/>)", 1024, 0},
        {1, R"(<shadowTechnique tex_size="4096" tex_count="4"/>)", 1024, 2},
        {2, R"(<shadowTechnique tex_size="4096" tex_count="9"/>)", 2048, 8},
        {3, R"(<shadowTechnique tex_size="512" tex_count="1"/>)", 512, 1},
        {2, R"(<shadowTechnique tex_size="-5" tex_count="-1"/>)", 0, 0},
        {2, R"(<shadowTechnique tex_size="big"/>)", 0, 0},
        {2, "", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        // The same loader and scene serve all the rows, so a value left over from the row before
        // would fail the next one.
        loader.PrepareLoad(&scene, c.level);
        Load(std::string("<osmdata>") + c.element + "</osmdata>");
        EXPECT_EQ(loader.GetShadowTextureSize(), c.size);
        EXPECT_EQ(loader.GetShadowTextureCount(), c.count);
    }
}

TEST_F(SceneLayoutTest, AmbientLightAndFog)
{
    Ogre::SceneManager* ogre = world.ogre.scene;
    Load(R"(<osmdata><lightColor r="0.2" g="0.3" b="0.4"/>
      <fogMode type="3" density="0.5" linearStart="100" linearEnd="900"><color r="0.1" g="0.2" b="0.3" a="0.4"/></fogMode>
    </osmdata>)");
    // The colour has no alpha in the XML, which is taken as 1.
    EXPECT_EQ(ogre->getAmbientLight(), Ogre::ColourValue(0.2f, 0.3f, 0.4f, 1));
    EXPECT_EQ(ogre->getFogMode(), Ogre::FOG_LINEAR);
    EXPECT_EQ(ogre->getFogColour(), Ogre::ColourValue(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_FLOAT_EQ(ogre->getFogDensity(), 0.5f);
    EXPECT_FLOAT_EQ(ogre->getFogStart(), 100);
    EXPECT_FLOAT_EQ(ogre->getFogEnd(), 900);

    // The type numbers are the values of OGRE's FogMode, with 3 for linear in the layout above. An
    // unknown number turns the fog off and logs an error, while a missing type turns it off
    // silently. Without a colour element the fog is white. The rows run on one scene manager, so
    // the white after the red row shows that the old colour doesn't stay.
    const struct {
        const char* element;
        Ogre::FogMode mode;
        Ogre::ColourValue colour;
        bool error;
    } cases[] = {
        {R"(<fogMode type="1" density="0.01"/>)", Ogre::FOG_EXP, Ogre::ColourValue::White, false},
        {R"(<fogMode type="2"><color r="1" g="0" b="0"/></fogMode>)", Ogre::FOG_EXP2, Ogre::ColourValue(1, 0, 0), false},
        {R"(<fogMode type="7"/>)", Ogre::FOG_NONE, Ogre::ColourValue::White, true},
        {R"(<fogMode/>)", Ogre::FOG_NONE, Ogre::ColourValue::White, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        pools.log.ClearLogCache();
        Load(std::string("<osmdata>") + c.element + "</osmdata>");
        EXPECT_EQ(ogre->getFogMode(), c.mode);
        EXPECT_EQ(ogre->getFogColour(), c.colour);
        EXPECT_EQ(pools.log.Count(LOGTYPE_ERROR, "fog type"), c.error ? 1 : 0);
    }
}

TEST_F(SceneLayoutTest, NothingHappensWithoutElementParentOrScene)
{
    // This loader had no PrepareLoad call, so it has no scene to fill. It must log that and
    // return.
    cl_SceneLoader idle;
    TiXmlDocument doc;
    ASSERT_TRUE(ParseXml(doc, R"(<osmdata><helpers><helper name="h"/></helpers></osmdata>)", "idle"));
    idle.loadOSMData(doc.RootElement(), world.ogre.gameRoot);
    EXPECT_EQ(pools.log.Count(LOGTYPE_ERROR, "no scene is being loaded"), 1);
    // The fixture's loader does have a scene, so these two calls test a missing element and a
    // missing parent node separately.
    loader.loadOSMData(nullptr, world.ogre.gameRoot);
    loader.loadOSMData(doc.RootElement(), nullptr);
    // None of the three calls made the helper's node.
    EXPECT_FALSE(world.ogre.scene->hasSceneNode("h"));
}

}  // namespace
