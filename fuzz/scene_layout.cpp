// The exported layout of scene descriptions, from outside: any XML read as "osmdata" (with a
// "quality" child as constraints) must build what it can on the demo meshes and log the rest,
// without crashing, hanging or leaving OGRE's scene graph unusable.
#include <cstddef>
#include <cstdint>
#include <string>
#include <OgreLight.h>
#include <tinyxml.h>
#include "common/XmlParse.h"
#include "graphics/scene/cl_Backdrop.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/sceneloading/cl_SceneLoader.h"
#include "support/st_FuzzOgre.h"

namespace {

st_FuzzOgre& SharedOgre()
{
    static st_FuzzOgre ogre("fuzz_scene_layout.log", "FuzzLayout");
    return ogre;
}

Ogre::Camera* SharedCamera()
{
    static Ogre::Camera* camera = SharedOgre().scene->createCamera("fuzz_layout_camera");
    return camera;
}

// Everything the layout may have made goes, so each input starts from the same scene.
void ClearScene(Ogre::SceneManager* scene)
{
    scene->destroyAllAnimations();
    scene->destroyAllEntities();
    scene->destroyAllLights();
    scene->getRootSceneNode()->removeAndDestroyAllChildren();
    scene->getRootSceneNode()->createChildSceneNode("_game");
    scene->setFog(Ogre::FOG_NONE);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    st_FuzzOgre& ogre = SharedOgre();
    TiXmlDocument document;
    if (!ParseXml(document, std::string(reinterpret_cast<const char*>(data), size), "fuzz input",
                  TIXML_DEFAULT_ENCODING, false) ||
        !document.RootElement())
        return 0;
    TiXmlElement* root = document.RootElement();
    {
        cl_Scene scene;
        scene.SetOgreSceneManager(ogre.scene);
        scene.SetCamera(SharedCamera());
        // A backdrop for unnamed cameras: the camera maths runs without a picture plane.
        scene.AddBackdrop(new cl_Backdrop(Ogre::Vector2(800, 600), "default"), "default");
        cl_SceneLoader loader;
        loader.PrepareLoad(&scene, static_cast<int>(size % 4));
        loader.loadQualityMap(root->FirstChildElement("quality"));
        loader.loadOSMData(root, ogre.scene->getSceneNode("_game"));
        // The scene graph must still be a tree that OGRE can walk.
        ogre.scene->getRootSceneNode()->_update(true, false);
        scene.ClearBackdrops();
        scene.ClearLayout();
    }
    ClearScene(ogre.scene);
    return 0;
}
