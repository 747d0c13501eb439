// Shot generators are read from scene descriptions: any "shotactivator" element must give
// rectangle, mixed, multi and spline generators that hand out finite shots, frame after frame,
// while the demo hero moves, with and without a backdrop and an avatar. Uses the demo hero's
// files beside the fuzzer when built.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <tinyxml.h>
#include "assets/IGameComponentsHub.h"
#include "common/Seam.h"
#include "common/XmlParse.h"
#include "graphics/scene/cl_Backdrop.h"
#include "graphics/scene/cl_Camera.h"
#include "graphics/characters/cl_Character.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "graphics/puppet/cl_ControlledPuppet.h"
#include "graphics/shots/cl_MixedShotGenerator.h"
#include "graphics/shots/cl_MultiShotGenerator.h"
#include "graphics/shots/cl_RectangleShotGenerator.h"
#include "graphics/shots/cl_SplineShotGenerator.h"
#include "support/st_FuzzOgre.h"

namespace {

// Stands in for the game components. The entry function sets and clears the public pointer to play
// with and without an avatar; the object does not own the character.
class cl_FuzzAvatar : public IGameComponentsHub {
public:
    cl_Character* GetAvatar() const override { return avatar; }
    void NotifyItemChanged(cl_ItemAsset*) override {}
    std::string GetInventoryItemTag(const std::string&) const override { return ""; }
    cl_Character* avatar = nullptr;
};

// A scene with one backdrop (eye at (0, 0, 100), picture plane z = 0), helper nodes, two of
// them at one place, and the hero as the avatar.
struct st_ShotWorld {
    st_ShotWorld() : ogre("fuzz_tracking_shots.log", "FuzzTrackingShots")
    {
        Ogre::Camera* camera = ogre.scene->createCamera("fuzzcam");
        camera->setAspectRatio(4.0f / 3.0f);
        Ogre::SceneNode* game = ogre.scene->getSceneNode("_game");
        manager.Init(ogre.scene, camera);
        manager.SetCurrentScene(&scene);
        scene.SetOgreSceneManager(ogre.scene);
        auto* backdrop = new cl_Backdrop(Ogre::Vector2(800.0f, 600.0f), "default");
        backdrop->Init(ogre.scene, game, "cam_default", true);
        // The second point lies ten units from the eye towards the picture plane. The opening
        // angle is passed in radians, 60 degrees being about 1.047.
        backdrop->SetBackgroundCam(camera, Ogre::Vector3(0, 0, 100), Ogre::Vector3(0, 0, 90),
                                   Ogre::Quaternion(Ogre::Degree(90.0f), Ogre::Vector3::UNIT_X),
                                   Ogre::Quaternion(Ogre::Degree(180.0f), Ogre::Vector3::UNIT_Y),
                                   Ogre::Degree(60.0f).valueRadians());
        scene.AddBackdrop(backdrop, "default");
        scene.ActivateBackdrop("default");
        const struct {
            const char* name;
            Ogre::Vector3 position;
        } helpers[] = {{"h0", {0, 0, 0}}, {"h1", {100, 0, 0}}, {"h2", {100, 0, 100}}, {"h3", {100, 0, 100}}};
        // The helpers hang under the same "_game" node as the hero, so their positions and the
        // hero's are in one space. As h2 and h3 coincide, a path through both has a stretch of
        // length zero, where dividing by the length would give NaN.
        for (const auto& h : helpers)
            scene.AddHelper(h.name, game->createChildSceneNode(h.name, h.position));
        hero = std::make_unique<cl_Character>(ogre.scene, "hero");
        hero->GetControlledPuppet()->FromXml(ogre.hero.RootElement());
        game->addChild(hero->GetSceneNode());
        hero->SetActive(true);
    }
    st_FuzzHeroOgre ogre;
    cl_SceneManager manager;
    cl_Scene scene;
    std::unique_ptr<cl_Character> hero;
    cl_FuzzAvatar avatar;
};

st_ShotWorld& World()
{
    static st_ShotWorld* world = new st_ShotWorld();
    return *world;
}

// Unlike a check tied to finite input, this one has no exemption: whatever numbers the element's
// attributes hold, a NaN or infinity in a shot aborts.
void Check(const st_Shot& shot)
{
    if (!std::isfinite(shot.lookAt.x) || !std::isfinite(shot.lookAt.y) || !std::isfinite(shot.lookAt.z) ||
        !std::isfinite(shot.zoom) || !std::isfinite(shot.rotation))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    st_ShotWorld& world = World();
    std::string text(reinterpret_cast<const char*>(data), size);
    TiXmlDocument document;
    if (!ParseXml(document, text, "fuzz input", TIXML_DEFAULT_ENCODING, false) || !document.RootElement())
        return 0;
    // The root element goes to all four generators whatever its tag or type says, so one input
    // exercises each kind.
    const TiXmlElement* element = document.RootElement();
    // Declared before the camera, so it is destroyed after it: the generators still find this hub
    // while the camera is torn down.
    cl_SeamGuard<IGameComponentsHub> seam(&world.avatar);
    // Needed for each input, because the previous run ended with the avatar cleared.
    world.avatar.avatar = world.hero.get();
    world.manager.SetCurrentScene(&world.scene);

    auto camera = std::make_unique<cl_Camera>();
    camera->AddShot("s0", Ogre::Vector3(0, 0, 0), 1.0f, "default", 0.0f);
    camera->AddShot("s1", Ogre::Vector3(100, 50, 0), 2.0f, "default", 15.0f);
    // The scene has no backdrop called "hall", so a generator that refers to s2 meets a shot whose
    // backdrop cannot be found.
    camera->AddShot("s2", Ogre::Vector3(-40, 0, 30), 0.5f, "hall", -5.0f);
    // Owned by the camera; names let the input chain generators, and loops are refused.
    cl_ShotGenerator* generators[] = {
        new cl_RectangleShotGenerator(element),
        new cl_MixedShotGenerator(element),
        new cl_MultiShotGenerator(element),
        new cl_SplineShotGenerator(element, &world.scene),
    };
    // Paired with generators by index, so both arrays must keep the same order.
    const char* names[] = {"rectangle", "mixed", "multi", "spline"};
    for (int i = 0; i < 4; ++i)
        camera->AddShotGenerator(names[i], generators[i]);

    // The hero stands at h0, halfway to h1, on h1, on the shared spot of h2 and h3, far outside,
    // and finally exactly at the backdrop's eye, where the direction from eye to hero has no
    // length.
    const Ogre::Vector3 places[] = {{0, 0, 0}, {50, 0, 0}, {100, 0, 0}, {100, 0, 100}, {-300, 20, 5000}, {0, 0, 100}};
    for (const Ogre::Vector3& place : places) {
        world.hero->GetSceneNode()->setPosition(place);
        for (cl_ShotGenerator* generator : generators)
            Check(generator->GetShot());
        // Runs after the checks, so the shots at the next place are asked for with the state this
        // step left behind.
        camera->Update(0.02f);
    }
    // Without an avatar, then without a scene.
    world.avatar.avatar = nullptr;
    // The hub stays installed and answers null for the avatar, which differs from having no hub at
    // all.
    for (cl_ShotGenerator* generator : generators)
        Check(generator->GetShot());
    // The avatar is still missing here, so this pass covers both losses together. The spline
    // generator was handed the scene directly and keeps a valid pointer, since the world outlives
    // the input.
    world.manager.SetCurrentScene(nullptr);
    for (cl_ShotGenerator* generator : generators)
        Check(generator->GetShot());
    // The world is shared between inputs, so scene and hero position are put back. The camera is
    // destroyed on return, after this line, and thus with a current scene.
    world.manager.SetCurrentScene(&world.scene);
    world.hero->GetSceneNode()->setPosition(Ogre::Vector3::ZERO);
    return 0;
}
