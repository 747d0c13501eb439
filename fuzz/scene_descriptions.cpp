// Whole scene descriptions from outside, loaded, reloaded at another quality level and unloaded
// through the scene loader on an OGRE scene without a render system: any bytes must give logged
// errors at worst, and the unload must leave nothing of the scene with the managers. No script
// system runs (scene scripts could do anything); effects are made by a factory that makes none.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <tinyxml.h>
#include "common/ValueSourceManager.h"
#include "common/XmlParse.h"
#include "common/cl_ControllerManager.h"
#include "graphics/effects/cl_BaseEffect.h"
#include "graphics/scene/cl_Camera.h"
#include "graphics/effects/cl_EffectManager.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/sceneloading/cl_SceneLoader.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "graphics/triggers/cl_TriggerManager.h"
#include "support/st_FuzzOgre.h"

namespace {

struct st_LoaderWorld {
    st_LoaderWorld() : ogre("fuzz_scene_descriptions.log", "General")
    {
        camera = ogre.scene->createCamera("gamecam");
        camera->setAspectRatio(4.0f / 3.0f);
        clock = new cl_StillClock();
        sources = new cl_ValueSourceManager();
        controllers = new cl_ControllerManager();
        triggers = new cl_TriggerManager();
        effects = new cl_EffectManager();
        effects->SetFactory([](const std::string&, const std::string&) { return std::unique_ptr<cl_BaseEffect>(); });
        shots = new cl_Camera();
        scenes = new cl_SceneManager();
    }
    st_FuzzOgre ogre;
    Ogre::Camera* camera;
    cl_StillClock* clock;
    cl_ValueSourceManager* sources;
    cl_ControllerManager* controllers;
    cl_TriggerManager* triggers;
    cl_EffectManager* effects;
    cl_Camera* shots;
    cl_SceneManager* scenes;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static st_LoaderWorld* world = new st_LoaderWorld();  // never freed: the fuzzer ends the process
    if (size < 1)
        return 0;
    const int level = data[0] % 4;
    TiXmlDocument doc;
    if (!ParseXml(doc, std::string(reinterpret_cast<const char*>(data) + 1, size - 1), "fuzz") || !doc.RootElement())
        return 0;
    cl_Scene scene;
    scene.SetSceneDescription(doc.RootElement());
    world->scenes->SetCurrentScene(&scene);
    cl_SceneLoader loader;
    loader.Load(&scene, world->ogre.scene, world->camera, "default", level);
    loader.Reload(&scene, nullptr, 3 - level);
    loader.Unload(&scene);
    world->scenes->SetCurrentScene(nullptr);
    if (scene.GetOgreSceneManager() || !scene.GetLights().empty() || !scene.GetHelpers().empty() ||
        scene.GetBackdrop("default") || world->triggers->GetCount() != 0 || world->shots->HasShot("default"))
        std::abort();
    // What the layout made outside the scene's lists goes before the next input.
    world->ogre.scene->destroyAllAnimations();
    world->ogre.scene->clearScene();
    world->ogre.scene->getRootSceneNode()->createChildSceneNode("_game");
    return 0;
}
