#pragma once
// A hall-like scene built in code for the surface and light effects: a brown floor, a red box
// standing on it, a stone block hanging in the window light, a striped wall behind, and the
// nodes the demo's effect definitions hang on ("hall_floor", "hall_window", "room_glass").
// Shared by the rendering tests and the benchmarks.
#include <memory>
#include <string>
#include <vector>
#include <Ogre.h>
#include <tinyxml.h>
#include "common/XmlParse.h"
#include "graphics/effects/cl_EntityEmitterFactory.h"
#include "graphics/particlekit/ParticleKit.h"

namespace effects_scene {

// The bundle's effect folder as the game has it: in "GAMEDATA" (its particle scripts need
// the particle plug-in and the game's emitters).
inline void AddEffectResources(Ogre::Root& root)
{
    root.loadPlugin(std::string(RUVO_OGRE_PLUGIN_DIR) + "/Plugin_ParticleFX");
    static cl_EntityEmitterFactory* factory = new cl_EntityEmitterFactory(); // OGRE keeps it for good
    ParticleKit::ParticleSystemManager::getSingleton().addEmitterFactory(factory);
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    if (!groups.resourceGroupExists("GAMEDATA"))
        groups.createResourceGroup("GAMEDATA");
    groups.addResourceLocation(std::string(RUVO_BUNDLE_DIR) + "/gamedata/common/effects", "FileSystem", "GAMEDATA");
    groups.initialiseResourceGroup("GAMEDATA");
}

// The `effects` element of a demo definition file (hall.effects.xml, room.effects.xml).
inline std::unique_ptr<TiXmlElement> LoadDefinition(const std::string& file)
{
    TiXmlDocument doc;
    const std::string path = std::string(RUVO_BUNDLE_DIR) + "/gamedata/common/effects/" + file;
    if (!doc.LoadFile(path.c_str()) || !doc.RootElement())
        return nullptr;
    return std::unique_ptr<TiXmlElement>(doc.RootElement()->Clone()->ToElement());
}

// A material of one flat colour, unlit.
inline void MakeFlatMaterial(const std::string& name, const Ogre::ColourValue& colour)
{
    if (Ogre::MaterialManager::getSingleton().resourceExists(name, Ogre::RGN_DEFAULT))
        return;
    Ogre::MaterialPtr m = Ogre::MaterialManager::getSingleton().create(name, Ogre::RGN_DEFAULT);
    Ogre::Pass* pass = m->getTechnique(0)->getPass(0);
    pass->setLightingEnabled(false);
    pass->createTextureUnitState()->setColourOperationEx(Ogre::LBX_SOURCE1, Ogre::LBS_MANUAL, Ogre::LBS_CURRENT,
                                                         colour);
}

// Vertical stripes (yellow and blue, 8 pixels each), so that distortion shows.
inline void MakeStripedMaterial(const std::string& name)
{
    if (Ogre::MaterialManager::getSingleton().resourceExists(name, Ogre::RGN_DEFAULT))
        return;
    const unsigned size = 64;
    std::vector<unsigned char> pixels(size * size * 3);
    for (unsigned y = 0; y < size; ++y)
        for (unsigned x = 0; x < size; ++x) {
            unsigned char* p = &pixels[(y * size + x) * 3];
            const bool light = (x / 16) % 2 == 0;
            p[0] = light ? 230 : 30;
            p[1] = light ? 200 : 60;
            p[2] = light ? 40 : 170;
        }
    Ogre::Image image;
    image.loadDynamicImage(pixels.data(), size, size, 1, Ogre::PF_BYTE_RGB);
    Ogre::TextureManager::getSingleton().loadImage(name + "_tex", Ogre::RGN_DEFAULT, image, Ogre::TEX_TYPE_2D, 0);
    Ogre::MaterialPtr m = Ogre::MaterialManager::getSingleton().create(name, Ogre::RGN_DEFAULT);
    Ogre::Pass* pass = m->getTechnique(0)->getPass(0);
    pass->setLightingEnabled(false);
    pass->createTextureUnitState(name + "_tex");
}

// Fills the scene (its camera must be the window's) with the hall-like layout.
inline void Build(Ogre::SceneManager* scene, Ogre::Camera* camera, Ogre::Viewport* viewport)
{
    viewport->setBackgroundColour(Ogre::ColourValue(0.15f, 0.17f, 0.22f));
    camera->setNearClipDistance(5);
    camera->setFarClipDistance(3000);
    camera->setFOVy(Ogre::Degree(50));
    camera->setAspectRatio(Ogre::Real(viewport->getActualWidth()) / Ogre::Real(viewport->getActualHeight()));
    Ogre::SceneNode* root = scene->getRootSceneNode();
    Ogre::SceneNode* eye = root->createChildSceneNode();
    eye->attachObject(camera);
    eye->setPosition(0, 260, 700);
    eye->lookAt(Ogre::Vector3(0, 130, 0), Ogre::Node::TS_WORLD);

    MakeFlatMaterial("Test/Floor", Ogre::ColourValue(0.35f, 0.25f, 0.15f));
    MakeFlatMaterial("Test/RedBox", Ogre::ColourValue(0.85f, 0.1f, 0.1f));
    MakeStripedMaterial("Test/Stripes");
    Ogre::MeshManager& meshes = Ogre::MeshManager::getSingleton();
    if (!meshes.resourceExists("test_floor", Ogre::RGN_DEFAULT))
        meshes.createPlane("test_floor", Ogre::RGN_DEFAULT, Ogre::Plane(Ogre::Vector3::UNIT_Y, 0), 1200, 1200, 1, 1,
                           true, 1, 1, 1, Ogre::Vector3::UNIT_Z);
    if (!meshes.resourceExists("test_wall", Ogre::RGN_DEFAULT))
        meshes.createPlane("test_wall", Ogre::RGN_DEFAULT, Ogre::Plane(Ogre::Vector3::UNIT_Z, 0), 1200, 600, 1, 1,
                           true, 1, 3, 1.5f, Ogre::Vector3::UNIT_Y);

    Ogre::SceneNode* game = root->createChildSceneNode("_game");
    Ogre::Entity* floor = scene->createEntity("test_floor_ent", "test_floor");
    floor->setMaterialName("Test/Floor");
    game->createChildSceneNode()->attachObject(floor);
    Ogre::Entity* wall = scene->createEntity("test_wall_ent", "test_wall");
    wall->setMaterialName("Test/Stripes");
    game->createChildSceneNode(Ogre::Vector3(0, 300, -300))->attachObject(wall);
    Ogre::Entity* box = scene->createEntity("test_box", Ogre::SceneManager::PT_CUBE);
    box->setMaterialName("Test/RedBox");
    game->createChildSceneNode(Ogre::Vector3(0, 50, -120))->attachObject(box);
    Ogre::Entity* stone = scene->createEntity("test_stone", Ogre::SceneManager::PT_CUBE);
    stone->setMaterialName("Ruvo/ShaftShadowingStone");
    Ogre::SceneNode* stoneNode = game->createChildSceneNode(Ogre::Vector3(-176, 203, -100));
    stoneNode->setScale(0.12f, 0.12f, 0.12f);
    stoneNode->attachObject(stone);

    // The effects' nodes: the mirror patch just above the floor in front of the box, the
    // window up on the left with its light falling down to the right, the glass upright
    // between the viewer and the box.
    game->createChildSceneNode("hall_floor", Ogre::Vector3(0, 0.5f, 60));
    Ogre::SceneNode* window = game->createChildSceneNode("hall_window", Ogre::Vector3(-300, 360, -100));
    window->roll(Ogre::Degree(35));
    Ogre::SceneNode* glass = game->createChildSceneNode("room_glass", Ogre::Vector3(0, 110, 120));
    glass->pitch(Ogre::Degree(90));
}

} // namespace effects_scene
