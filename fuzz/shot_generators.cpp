// Shaking and pan generators come from the "shotactivator" elements of scene files. Any XML,
// with fixed shots, float sources and frames beside them, must give generators that answer
// shots and follow the clock without crashing, recursing or hanging; and as long as every
// shot and value given is finite, no shot they make may hold a NaN or an infinity.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#include <tinyxml.h>
#include "common/Command.h"
#include "common/ValueSourceManager.h"
#include "common/XmlParse.h"
#include "graphics/scene/cl_Backdrop.h"
#include "graphics/scene/cl_Camera.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "graphics/shots/cl_PanShotGenerator.h"
#include "graphics/shots/cl_ShakingShotGenerator.h"
#include "support/st_FuzzOgre.h"

namespace {

// One instance serves all inputs of the process, so what an input changes here carries over to the
// next one. The entry function therefore puts back the current scene and empties the value sources
// itself. The member ogre is declared first because the constructor body needs its scene manager
// for everything it sets up.
struct st_World {
    st_World() : ogre("fuzz_shot_generators.log", "FuzzShots")
    {
        Ogre::Camera* ogreCamera = ogre.scene->createCamera("fuzzcam");
        ogreCamera->setAspectRatio(4.0f / 3.0f);
        manager.Init(ogre.scene, ogreCamera);
        scene.SetOgreSceneManager(ogre.scene);
        backdrop = new cl_Backdrop(Ogre::Vector2(800.0f, 600.0f), "main");
        backdrop->Init(ogre.scene, ogre.scene->getSceneNode("_game"), "cam_main", true);
        // The last argument is an angle in radians, so 1.0 is about 57 degrees.
        backdrop->SetBackgroundCam(ogreCamera, Ogre::Vector3::ZERO, Ogre::Vector3(0, 0, -1), Ogre::Quaternion::IDENTITY,
                                   Ogre::Quaternion::IDENTITY, 1.0f);
        scene.AddBackdrop(backdrop, "main");
        scene.ActivateBackdrop("main");
        camera = ogreCamera;
    }
    st_FuzzOgre ogre;
    cl_StillClock clock;
    cl_ValueSourceManager sources;
    cl_SceneManager manager;
    cl_Scene scene;
    cl_Backdrop* backdrop;
    Ogre::Camera* camera;
};

st_World& World()
{
    static st_World* world = new st_World();  // never freed: the fuzzer ends the process
    return *world;
}

// A missing or non-numeric attribute leaves value untouched, so the fallback comes back. The test
// for finiteness follows the narrowing to float: "1e39" is finite as a double but lies beyond the
// float limit of about 3.4e38. The flag can go from true to false but not back, so one bad value
// lifts the finiteness demand for the whole input.
float Real(const TiXmlElement* element, const char* name, float fallback, bool& finite)
{
    double value = fallback;
    element->QueryDoubleAttribute(name, &value);
    const float result = static_cast<float>(value);
    finite = finite && std::isfinite(result);
    return result;
}

bool Finite(const st_Shot& shot)
{
    return std::isfinite(shot.lookAt.x) && std::isfinite(shot.lookAt.y) && std::isfinite(shot.lookAt.z) &&
           std::isfinite(shot.zoom) && std::isfinite(shot.rotation);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    st_World& world = World();
    TiXmlDocument document;
    if (!ParseXml(document, std::string(reinterpret_cast<const char*>(data), size), "fuzz input",
                  TIXML_DEFAULT_ENCODING, false) ||
        !document.RootElement())
        return 0;
    world.manager.SetCurrentScene(&world.scene);
    // Float sources of the previous input must go, or a generator could find a name that this
    // input never defined and a failure could not be repeated from its bytes alone.
    world.sources.DeleteAll();
    auto camera = std::make_unique<cl_Camera>();
    bool finite = true;
    std::vector<std::string> names;
    std::vector<cl_ShotGenerator*> generators;
    int elements = 0;
    // The limit of 64 counts all children, frames and unknown elements included. The frame loop
    // below starts again from the first child and has its own count.
    for (TiXmlElement* e = document.RootElement()->FirstChildElement(); e && elements < 64;
         e = e->NextSiblingElement(), ++elements) {
        const char* name = e->Attribute("name");
        const std::string id = name ? name : "";
        if (e->ValueStr() == "shot") {
            const char* backdrop = e->Attribute("backdrop");
            camera->AddShot(id, Ogre::Vector3(Real(e, "x", 0, finite), Real(e, "y", 0, finite), Real(e, "z", -10, finite)),
                            Real(e, "zoom", 1, finite), backdrop ? backdrop : "current", Real(e, "rotation", 0, finite));
        } else if (e->ValueStr() == "float") {
            world.sources.AddFloatSource(id, std::make_unique<cl_StaticFloat>(Real(e, "value", 0, finite)));
        } else if (e->ValueStr() == "shotactivator") {
            const char* type = e->Attribute("type");
            cl_ShotGenerator* generator = nullptr;
            if (type && std::string(type) == "pan")
                generator = new cl_PanShotGenerator(e);
            else
                generator = new cl_ShakingShotGenerator(e);
            camera->AddShotGenerator(id, generator);
            names.push_back(id);
        }
    }
    // Pointers are fetched by name once loading is over, not kept from the loop above, so the list
    // holds what the camera answers with after repeated ids.
    for (const std::string& name : names)
        if (cl_ShotGenerator* generator = camera->GetShotGenerator(name))
            generators.push_back(generator);
    camera->Init(world.camera);
    // A starting shot that is already not finite could flow into later ones, so it lifts the
    // demand as well.
    if (!Finite(camera->GetCurrentShot()))
        finite = false;

    // The frames: which shot to show, camera commands, time steps, losing the scene.
    int frames = 0;
    for (TiXmlElement* f = document.RootElement()->FirstChildElement("frame"); f && frames < 64;
         f = f->NextSiblingElement("frame"), ++frames) {
        if (const char* shown = f->Attribute("activate"))
            camera->Activate(shown);
        if (const char* command = f->Attribute("command")) {
            cl_Command cmd(command);
            camera->ExecuteCmd(&cmd);
        }
        // Set anew in each frame, so losing the scene lasts for one frame unless the next asks for
        // it too. The attribute's presence counts, not its value: noscene="0" also removes the
        // scene.
        world.manager.SetCurrentScene(f->Attribute("noscene") ? nullptr : &world.scene);
        double dt = 0.1;
        // The time step is not folded into finite: with dt="nan" or a negative dt the shots are
        // still required to be finite.
        f->QueryDoubleAttribute("dt", &dt);
        world.clock.TriggerUpdates(static_cast<float>(dt));
        for (cl_ShotGenerator* generator : generators)
            if (finite && !Finite(generator->GetShot()))
                std::abort();
        if (finite && !Finite(camera->GetCurrentShot()))
            std::abort();
    }
    // Asks once more through the camera's lookup by name, in whatever scene state the last frame
    // left.
    for (const std::string& name : names)
        if (finite && !Finite(camera->GetShot(name)))
            std::abort();
    // The scene returns before the camera is destroyed, so its generators are torn down with a
    // current scene even if the last frame had none. The pointers in generators dangle after the
    // reset.
    world.manager.SetCurrentScene(&world.scene);
    camera.reset();
    return 0;
}
