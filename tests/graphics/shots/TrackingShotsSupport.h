/*
 * Builds a small Ogre scene in code for each test and offers shorthands to add shots, helper nodes
 * and XML and to place the hero. SetUp wires scene, backdrop, camera and hero in that order, then
 * publishes the hero through the hub stub that the seam guard installs. A subclass with its own
 * SetUp must call this one before Shot, which needs the camera. TearDown undoes the wiring while
 * the Ogre world still exists.
 */
#pragma once
// A scene built in code for the tracking shot generators: an OGRE root without a render
// system, one backdrop whose eye stands at (0, 0, 100) looking down -z at the picture plane
// z = 0 (centre at the origin), the camera with named shots, helper nodes, and the demo hero
// as the avatar.
#include <list>
#include <memory>
#include <string>
#include <gtest/gtest.h>
#include <tinyxml.h>
#include "assets/IGameComponentsHub.h"
#include "graphics/scene/backdrops/HeadlessScene.h"
#include "common/Seam.h"
#include "common/XmlParse.h"
#include "graphics/scene/cl_Backdrop.h"
#include "graphics/scene/cl_Camera.h"
#include "graphics/characters/cl_Character.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "graphics/puppet/cl_ControlledPuppet.h"
#include "graphics/puppet/PuppetTestSupport.h"
#include "support/CapturingLogger.h"

class cl_ShotsAvatar : public IGameComponentsHub {
public:
    cl_Character* GetAvatar() const override { return avatar; }
    void NotifyItemChanged(cl_ItemAsset*) override {}
    std::string GetInventoryItemTag(const std::string&) const override { return ""; }
    // Borrowed from the fixture's hero and read afresh on each GetAvatar call, so a test can set
    // it to null midway to play a missing avatar.
    cl_Character* avatar = nullptr;
};

class TrackingShotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        const std::string common = std::string(RUVO_BUNDLE_DIR) + "/gamedata/common/";
        for (const char* folder : {"meshes", "materials", "puppets"})
            groups.addResourceLocation(common + folder, "FileSystem", "ShotsTest");
        groups.initialiseResourceGroup("ShotsTest");
        manager.Init(world.scene, world.camera);
        manager.SetCurrentScene(&scene);
        scene.SetOgreSceneManager(world.scene);
        auto* backdrop = new cl_Backdrop(Ogre::Vector2(800.0f, 600.0f), "default");
        backdrop->Init(world.scene, world.gameRoot, "cam_default", true);
        // The eye's distance of 100 from the picture plane sets the expected images: a hero at
        // (20, 0, 75) appears at x = 20 * 100 / (100 - 75) = 80.
        backdrop->SetBackgroundCam(world.camera, Ogre::Vector3(0, 0, 100), Ogre::Vector3(0, 0, 90),
                                   Ogre::Quaternion(Ogre::Degree(90.0f), Ogre::Vector3::UNIT_X),
                                   Ogre::Quaternion(Ogre::Degree(180.0f), Ogre::Vector3::UNIT_Y),
                                   Ogre::Degree(60.0f).valueRadians());
        scene.AddBackdrop(backdrop, "default");
        scene.ActivateBackdrop("default");
        camera = std::make_unique<cl_Camera>();

        hero = std::make_unique<cl_Character>(world.scene, "hero");
        cl_HeroDocument doc;
        // A failure leaves SetUp here with the avatar still null; the camera already exists, so a
        // subclass SetUp can still add its shots.
        ASSERT_TRUE(hero->GetControlledPuppet()->FromXml(doc.Element()));
        world.gameRoot->addChild(hero->GetSceneNode());
        hero->SetActive(true);
        avatar.avatar = hero.get();
    }
    void TearDown() override
    {
        camera.reset();
        // Cleared before the hero is destroyed, so the hub never hands out a dangling pointer.
        avatar.avatar = nullptr;
        hero.reset();
        manager.SetCurrentScene(nullptr);
        scene.ClearBackdrops();
    }

    // The generator element (or any element) from text; it lives as long as the test.
    TiXmlElement* Xml(const std::string& text)
    {
        // A list keeps its elements in place as it grows, so elements returned earlier stay valid;
        // a vector could move the documents.
        m_Documents.emplace_back();
        EXPECT_TRUE(ParseXml(m_Documents.back(), text, "test"));
        return m_Documents.back().RootElement();
    }
    void Shot(const std::string& name, const Ogre::Vector3& lookAt, float zoom = 1.0f, float rotation = 0.0f,
              const std::string& backdrop = "default")
    {
        // AddShot takes the backdrop before the rotation, the reverse of this helper's order.
        camera->AddShot(name, lookAt, zoom, backdrop, rotation);
    }
    Ogre::SceneNode* Helper(const std::string& name, const Ogre::Vector3& position)
    {
        // The name must be new to the Ogre scene manager, which throws on a duplicate.
        Ogre::SceneNode* node = world.gameRoot->createChildSceneNode(name, position);
        scene.AddHelper(name, node);
        return node;
    }
    void PlaceHero(const Ogre::Vector3& position) { hero->GetSceneNode()->setPosition(position); }

    cl_CapturingLogger log;
    HeadlessScene world;
    cl_SceneManager manager;
    cl_Scene scene;
    std::unique_ptr<cl_Camera> camera;
    cl_ShotsAvatar avatar;
    // Declared after avatar, so the guard is destroyed before the stub it points to.
    cl_SeamGuard<IGameComponentsHub> avatarSeam{&avatar};
    std::unique_ptr<cl_Character> hero;

private:
    std::list<TiXmlDocument> m_Documents;
};

// Compares vectors with a tolerance and says which case failed.
inline ::testing::AssertionResult Near(const Ogre::Vector3& actual, const Ogre::Vector3& expected,
                                       float tolerance = 1e-3f)
{
    // The tolerance applies to each axis separately, not to the distance.
    if (actual.positionEquals(expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") instead of ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// False if any look-at coordinate, the zoom or the rotation is NaN or infinite; the backdrop name
// is not examined.
inline bool IsFiniteShot(const st_Shot& shot)
{
    return std::isfinite(shot.lookAt.x) && std::isfinite(shot.lookAt.y) && std::isfinite(shot.lookAt.z) &&
           std::isfinite(shot.zoom) && std::isfinite(shot.rotation);
}
