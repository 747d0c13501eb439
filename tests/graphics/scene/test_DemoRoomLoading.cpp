// The demo's "room" loaded through the real scene loader onto a GL scene under Xvfb, as the game
// loads it: the backdrop shows, the hero stands at the default spawn point with his blob shadow
// under his feet, and a close shot of him matches a reference (tests/data/scene/room_loaded.png;
// RUVO_WRITE_REFERENCE=1 writes it anew). Unloading gives back every node, entity, light,
// material and texture the scene made, and keeps what others still use. The hero's head is
// left out of the pictures (see the disabled test at the end).
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include <OgreMaterialManager.h>
#include <OgreMeshManager.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include "DemoRoomWorld.h"
#include "graphics/characters/cl_BlobShadow.h"
#include "graphics/scene/cl_Patch.h"
#include "graphics/characters/cl_ShadowPane.h"

namespace {

using demo_room::DemoRoomWorld;

const char* const kReference = RUVO_TEST_DATA_DIR "/scene/room_loaded.png";
const unsigned kShotWidth = 320;
const unsigned kShotHeight = 240;

// How close a shot must come to its reference, over the whole shot and, apart, over the floor
// round the hero's feet (the blob shadow covers a few hundred pixels only): the mean channel
// difference stays below `mean` steps (of 255), and at most one pixel in `share` has a channel
// more than `step` steps off. llvmpipe builds differ by a step or two, on edges by more; a
// missing backdrop, hero or blob shadow goes far beyond.
struct st_Limits {
    double mean;
    int step;
    size_t share;
};
const st_Limits kWholeShot{1.5, 40, 400};
const st_Limits kRoundTheFeet{1.0, 16, 100};

// The game camera's node is made once, for every scene; the hero's blob shadows come and go
// with him.
bool ServesEveryScene(Ogre::Node* node)
{
    for (Ogre::MovableObject* object : static_cast<Ogre::SceneNode*>(node)->getAttachedObjects())
        if (object->getMovableType() == "Camera" || dynamic_cast<cl_ShadowPane*>(object))
            return true;
    return false;
}

// OGRE's own shadow machinery and the loader's two debug materials serve every scene; they are
// made once and stay.
bool ServesEveryScene(const std::string& name)
{
    return name.compare(0, 5, "Ogre/") == 0 || name == "clickObjectMat" || name == "clickMeshMat";
}

template <typename Manager>
std::set<std::string> ResourceNames(Manager& manager)
{
    std::set<std::string> names;
    for (auto it = manager.getResourceIterator(); it.hasMoreElements(); it.moveNext())
        if (!ServesEveryScene(it.peekNextValue()->getName()))
            names.insert(it.peekNextValue()->getName());
    return names;
}

// What the OGRE scene manager and the resource managers hold.
struct st_OgreInventory {
    std::set<std::string> nodes, entities, lights, materials, textures, meshes;
    size_t unnamedNodes = 0;

    static st_OgreInventory Of(Ogre::SceneManager* scene)
    {
        st_OgreInventory inventory;
        std::function<void(Ogre::Node*)> walk = [&](Ogre::Node* node) {
            if (!node->getName().empty())
                inventory.nodes.insert(node->getName());
            else if (!ServesEveryScene(node))
                ++inventory.unnamedNodes;
            for (Ogre::Node* child : node->getChildren())
                walk(child);
        };
        walk(scene->getRootSceneNode());
        for (const auto& entry : scene->getMovableObjects("Entity"))
            inventory.entities.insert(entry.first);
        for (const auto& entry : scene->getMovableObjects("Light"))
            inventory.lights.insert(entry.first);
        inventory.materials = ResourceNames(Ogre::MaterialManager::getSingleton());
        inventory.textures = ResourceNames(Ogre::TextureManager::getSingleton());
        inventory.meshes = ResourceNames(Ogre::MeshManager::getSingleton());
        return inventory;
    }
};

// What is in `after` and not in `before`, as one line.
std::string Added(const std::set<std::string>& before, const std::set<std::string>& after)
{
    std::string added;
    for (const std::string& name : after)
        if (!before.count(name))
            added += name + " ";
    return added;
}

// A rectangle of a shot, in pixels: [x0, x1) x [y0, y1).
struct st_Region {
    unsigned x0 = 0, y0 = 0, x1 = kShotWidth, y1 = kShotHeight;
    size_t Pixels() const { return size_t(x1 - x0) * (y1 - y0); }
};

std::ostream& operator<<(std::ostream& out, const st_Region& r)
{
    return out << "(" << r.x0 << "," << r.y0 << ")-(" << r.x1 << "," << r.y1 << ")";
}

// How far a region of a shot is from the same region of another one.
struct st_ShotDifference {
    st_Region region;
    st_Limits limits;
    double mean = 0.0;   // mean absolute channel difference, 0..255
    size_t changed = 0;  // pixels with a channel more than limits.step apart
    bool Matches() const { return mean < limits.mean && changed * limits.share <= region.Pixels(); }
};

std::ostream& operator<<(std::ostream& out, const st_ShotDifference& d)
{
    return out << "in " << d.region << ": mean difference " << d.mean << " (limit " << d.limits.mean << "), "
               << d.changed << " pixels more than " << d.limits.step << " off (limit "
               << d.region.Pixels() / d.limits.share << ")";
}

st_ShotDifference Compare(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b,
                          const st_Limits& limits, const st_Region& region = st_Region())
{
    st_ShotDifference d;
    d.region = region;
    d.limits = limits;
    double sum = 0.0;
    for (unsigned y = region.y0; y < region.y1; ++y)
        for (unsigned x = region.x0; x < region.x1; ++x) {
            const size_t pixel = (size_t(y) * kShotWidth + x) * 3;
            int largest = 0;
            for (size_t k = 0; k < 3; ++k) {
                const int step = std::abs(int(a[pixel + k]) - int(b[pixel + k]));
                sum += step;
                largest = std::max(largest, step);
            }
            if (largest > limits.step)
                ++d.changed;
        }
    d.mean = region.Pixels() ? sum / double(region.Pixels() * 3) : 0.0;
    return d;
}

// The whole shot and the floor round the feet, each within its limits.
::testing::AssertionResult MatchesReference(const std::vector<unsigned char>& shot,
                                            const std::vector<unsigned char>& reference, const st_Region& feet)
{
    const st_ShotDifference whole = Compare(shot, reference, kWholeShot);
    const st_ShotDifference floor = Compare(shot, reference, kRoundTheFeet, feet);
    if (whole.Matches() && floor.Matches())
        return ::testing::AssertionSuccess() << "whole shot " << whole << "; round the feet " << floor;
    return ::testing::AssertionFailure() << "whole shot " << whole << "; round the feet " << floor;
}

// The pixels round the points (clamped to the shot), with a margin.
st_Region Around(cl_Scene& scene, const std::vector<Ogre::Vector3>& points, unsigned margin)
{
    st_Region r{kShotWidth, kShotHeight, 0, 0};
    for (const Ogre::Vector3& point : points) {
        Ogre::Vector2 at;
        if (!scene.GetScreenspaceCoords(point, at, true))
            continue;
        const int x = int(at.x * kShotWidth), y = int(at.y * kShotHeight);
        r.x0 = unsigned(std::clamp(std::min(int(r.x0), x - int(margin)), 0, int(kShotWidth)));
        r.y0 = unsigned(std::clamp(std::min(int(r.y0), y - int(margin)), 0, int(kShotHeight)));
        r.x1 = unsigned(std::clamp(std::max(int(r.x1), x + int(margin)), 0, int(kShotWidth)));
        r.y1 = unsigned(std::clamp(std::max(int(r.y1), y + int(margin)), 0, int(kShotHeight)));
    }
    if (r.x0 >= r.x1 || r.y0 >= r.y1)
        return st_Region();
    return r;
}

// The reference picture as RGB bytes, empty when it can't be read.
std::vector<unsigned char> ReadReference()
{
    std::ifstream file(kReference, std::ios::binary);
    if (!file.good())
        return {};
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(&bytes[0], bytes.size(), false));
    Ogre::Image image;
    image.load(stream, "png");
    if (image.getWidth() != kShotWidth || image.getHeight() != kShotHeight)
        return {};
    std::vector<unsigned char> pixels(size_t(kShotWidth) * kShotHeight * 3);
    Ogre::PixelBox box(kShotWidth, kShotHeight, 1, Ogre::PF_BYTE_RGB, pixels.data());
    Ogre::PixelUtil::bulkPixelConversion(image.getPixelBox(), box);
    return pixels;
}

TEST(DemoRoomLoading, ShowsTheBackdropAndTheHeroWithHisBlobShadowAsInTheReferencePicture)
{
    if (!GLTestWorld::HasDisplay())
        GTEST_SKIP() << "no X display";
    DemoRoomWorld world(kShotWidth, kShotHeight);
    ASSERT_TRUE(world.Ready()) << world.Log().All();
    world.Load();

    cl_Character* hero = world.Hero();
    EXPECT_TRUE(hero->IsActive());
    EXPECT_EQ(world.Hub().avatar, hero);
    Ogre::SceneNode* spawn = world.Scene().GetHelper("sp_default");
    ASSERT_NE(spawn, nullptr);
    ASSERT_NE(hero->GetSceneNode(), nullptr);
    world.OgreScene()->getRootSceneNode()->_update(true, false);
    const Ogre::Vector3 feet = hero->GetSceneNode()->_getDerivedPosition();
    EXPECT_LT(feet.distance(spawn->_getDerivedPosition()), 1.0f);
    // A close shot of the hero, the picture behind him and the floor at his feet. (The scene's
    // own start shot follows the hero as the clock runs, which these frames leave still.)
    cl_Camera* camera = cl_Camera::GetSingleton();
    camera->AddShot("roomtest_hero", feet + Ogre::Vector3(0.0f, 60.0f, 0.0f), 0.5f, "default", 0.0f);
    camera->Activate("roomtest_hero");
    const std::vector<unsigned char> shot = world.Shot();
    ASSERT_EQ(world.FrameError(), "");
    ASSERT_NE(world.Scene().GetCurrentBackdrop(), nullptr);
    cl_Patch* picture = world.Scene().GetPatchByName("room_bg");
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->IsVisible());

    // Both feet cast a blob on the floor under the hero, drawn in the scene.
    cl_BlobShadow* blob = hero->GetBlobShadow();
    ASSERT_NE(blob, nullptr);
    ASSERT_EQ(blob->GetShadowElementCount(), 2);
    for (int i = 0; i < blob->GetShadowElementCount(); ++i) {
        st_ShadowElement* element = blob->GetShadowElementPtr(i);
        ASSERT_NE(element->node, nullptr) << "element " << i;
        EXPECT_TRUE(element->node->isInSceneGraph()) << "element " << i;
        EXPECT_TRUE(element->pane->isVisible()) << "element " << i;
        const Ogre::Vector3 at = element->node->_getDerivedPosition();
        EXPECT_LT(Ogre::Vector2(at.x - feet.x, at.z - feet.z).length(), 40.0f) << "element " << i << " at " << at;
        EXPECT_NEAR(at.y, feet.y, 5.0f) << "element " << i;
    }

    if (std::getenv("RUVO_WRITE_REFERENCE")) {
        Ogre::Image image;
        image.loadDynamicImage(const_cast<unsigned char*>(shot.data()), kShotWidth, kShotHeight, 1,
                               Ogre::PF_BYTE_RGB);
        image.save(kReference);
        GTEST_SKIP() << "reference written to " << kReference;
    }
    const std::vector<unsigned char> reference = ReadReference();
    ASSERT_FALSE(reference.empty()) << "no reference picture of " << kShotWidth << "x" << kShotHeight << " in "
                                    << kReference;
    // The floor under the feet, where the blob shadow lies.
    std::vector<Ogre::Vector3> floor;
    for (int i = 0; i < blob->GetShadowElementCount(); ++i) {
        const Ogre::Vector3 at = blob->GetShadowElementPtr(i)->node->_getDerivedPosition();
        for (const Ogre::Vector3& corner : {Ogre::Vector3(-20, 0, -20), Ogre::Vector3(20, 0, -20),
                                            Ogre::Vector3(-20, 0, 20), Ogre::Vector3(20, 0, 20)})
            floor.push_back(at + corner);
    }
    const st_Region feetRegion = Around(world.Scene(), floor, 4);
    ASSERT_GT(feetRegion.Pixels(), 100u) << feetRegion;
    ASSERT_LT(feetRegion.Pixels(), size_t(kShotWidth) * kShotHeight / 8) << feetRegion;
    EXPECT_TRUE(MatchesReference(shot, reference, feetRegion));

    // The tolerance is tight enough to see each of them go.
    struct st_Missing {
        const char* what;
        std::function<void(bool)> show;
    };
    const st_Missing cases[] = {
        {"backdrop picture", [&](bool on) { on ? picture->Show() : picture->Hide(); }},
        {"hero",
         [&, parent = hero->GetSceneNode()->getParentSceneNode()](bool on) {
             if (on)
                 parent->addChild(hero->GetSceneNode());
             else
                 parent->removeChild(hero->GetSceneNode());
         }},
        {"blob shadow",
         [&](bool on) {
             for (int i = 0; i < blob->GetShadowElementCount(); ++i)
                 blob->GetShadowElementPtr(i)->pane->setVisible(on);
         }},
    };
    for (const st_Missing& missing : cases) {
        missing.show(false);
        EXPECT_FALSE(MatchesReference(world.Shot(), reference, feetRegion)) << "without the " << missing.what;
        missing.show(true);
    }
    EXPECT_TRUE(MatchesReference(world.Shot(), reference, feetRegion));

    world.Unload();
    EXPECT_EQ(world.Log().Errors() - world.Log().Count("poses are unavailable"), 0) << world.Log().All();
}

TEST(DemoRoomLoading, UnloadingGivesBackWhatTheSceneMadeAndKeepsWhatOthersStillUse)
{
    if (!GLTestWorld::HasDisplay())
        GTEST_SKIP() << "no X display";
    DemoRoomWorld world(kShotWidth, kShotHeight);
    ASSERT_TRUE(world.Ready()) << world.Log().All();
    // Something outside the scene shows one of the scene's pictures (as the curtain or an
    // inventory icon may): the unload must leave that picture to it.
    Ogre::MaterialPtr outside = Ogre::MaterialManager::getSingleton().create("roomtest_outside", "General");
    outside->getTechnique(0)->getPass(0)->createTextureUnitState("room_fg.png");
    outside->load();
    const st_OgreInventory before = st_OgreInventory::Of(world.OgreScene());

    for (int visit = 1; visit <= 2; ++visit) {
        SCOPED_TRACE("visit " + std::to_string(visit));
        world.Load();
        world.Shot();
        ASSERT_EQ(world.FrameError(), "");
        const st_OgreInventory loaded = st_OgreInventory::Of(world.OgreScene());
        // The scene's own pictures were loaded, so the count below can see them go.
        for (const char* picture : {"room_bg.png", "room_candle_flame.png", "room_door_glow.png"})
            EXPECT_TRUE(loaded.textures.count(picture)) << picture << " not loaded; loaded: "
                                                         << Added(before.textures, loaded.textures);
        EXPECT_NE(Added(before.entities, loaded.entities), "");
        EXPECT_NE(Added(before.materials, loaded.materials), "");

        world.Unload();
        const st_OgreInventory after = st_OgreInventory::Of(world.OgreScene());
        EXPECT_EQ(Added(before.nodes, after.nodes), "");
        EXPECT_EQ(after.unnamedNodes, before.unnamedNodes);
        EXPECT_EQ(Added(before.entities, after.entities), "");
        EXPECT_EQ(Added(before.lights, after.lights), "");
        EXPECT_EQ(Added(before.materials, after.materials), "");
        EXPECT_EQ(Added(before.textures, after.textures), "");
        EXPECT_EQ(after.textures.size(), before.textures.size());
        EXPECT_EQ(after.materials.size(), before.materials.size());
        // Nothing that was there before the scene went with it: the hero's, the outside
        // material's picture, OGRE's defaults.
        EXPECT_EQ(Added(after.materials, before.materials), "");
        EXPECT_EQ(Added(after.textures, before.textures), "");
    }
    Ogre::TexturePtr shared = Ogre::TextureManager::getSingleton().getByName("room_fg.png", "General");
    ASSERT_TRUE(shared);
    EXPECT_TRUE(shared->isLoaded());
    EXPECT_EQ(outside->getTechnique(0)->getPass(0)->getTextureUnitState(0)->_getTexturePtr(), shared);
    Ogre::MaterialManager::getSingleton().remove(outside);
    EXPECT_EQ(world.Log().Errors() - world.Log().Count("poses are unavailable"), 0) << world.Log().All();
}

// The head is skinned and has face poses, all at rest here: OGRE 1.12 must draw it without
// throwing ("Cannot lock this buffer: it is already locked").
TEST(DemoRoomLoading, TheHeroIsDrawnWithHisHead)
{
    if (!GLTestWorld::HasDisplay())
        GTEST_SKIP() << "no X display";
    DemoRoomWorld world(kShotWidth, kShotHeight);
    ASSERT_TRUE(world.Ready()) << world.Log().All();
    world.Load(true);
    world.Shot();
    EXPECT_EQ(world.FrameError(), "");
}

}  // namespace

// Leaving a scene ends the characters' running actions; what the ending starts next (a
// sequence's following step walks or looks) still finds the scene's navmesh.
TEST(DemoRoomLoading, ActionsEndedByTheUnloadStillFindTheNavmesh)
{
    if (!GLTestWorld::HasDisplay())
        GTEST_SKIP() << "no X display";
    DemoRoomWorld world(kShotWidth, kShotHeight);
    ASSERT_TRUE(world.Ready()) << world.Log().All();
    world.Load();
    ASSERT_NE(world.Scene().GetNavmesh(), nullptr);

    struct st_NextStep : public ISyncedActionInitiator {
        void OnStart() override {}
        void TimeOut(float) override {}
        void OnDone(en_ActionResult r) override
        {
            result = r;
            ++done;
            navmeshStands = scene->GetNavmesh() != nullptr;
        }
        cl_Scene* scene = nullptr;
        en_ActionResult result = ACTIONRESULT_COMPLETED;
        int done = 0;
        bool navmeshStands = false;
    } next;
    next.scene = &world.Scene();
    cl_Character* hero = world.Hero();
    // A turn all the way round: still running when the scene goes.
    hero->TurnTo(hero->GetScenePosition() - 10.0f * hero->GetSceneDirection(), Ogre::Degree(1.0f), &next);
    ASSERT_EQ(next.done, 0);

    world.Unload();
    EXPECT_EQ(next.done, 1);
    EXPECT_EQ(next.result, ACTIONRESULT_INTERRUPTED);
    EXPECT_TRUE(next.navmeshStands) << "the action ended after the navmesh was gone";
}
