/*
 * Brings up by hand as much of OGRE as particle systems need when nothing is drawn. The
 * constructor adds the pieces that Root leaves to a render system and then makes the scene; the
 * destructor takes them down again while the managers they belong to still exist.
 */
#pragma once
#include <memory>
#include <string>
#include <Ogre.h>
#include <OgreDefaultHardwareBufferManager.h>
#include <OgreParticleSystemManager.h>
#include <OgreScriptCompiler.h>

// An OGRE root without a render system, with ParticleFX and one scene manager: enough to
// build and run particle systems.
class ParticleTestWorld {
public:
    ParticleTestWorld()
    {
        // Made before Root, which would otherwise make a log manager of its own; it is therefore
        // deleted here, after Root.
        logs = new Ogre::LogManager();
        logs->createLog("effects_test.log", true, false, true);
        root.reset(new Ogre::Root("", "", ""));
        root->loadPlugin(std::string(RUVO_OGRE_PLUGIN_DIR) + "/Plugin_ParticleFX");
        buffers.reset(new Ogre::DefaultHardwareBufferManager());
        Ogre::MaterialManager::getSingleton().initialise();
        Ogre::ParticleSystemManager::getSingleton()._initialise();
        // Root makes the controller manager only with a render system; particle systems need it.
        if (!Ogre::ControllerManager::getSingletonPtr())
            controllers.reset(new Ogre::ControllerManager());
        scene = root->createSceneManager();
        scene->getRootSceneNode()->createChildSceneNode("_game");
    }
    ~ParticleTestWorld()
    {
        if (root)
            root->destroySceneManager(scene);
        controllers.reset();
        // Meshes may hold hardware buffers, so they go before the buffer manager does.
        Ogre::MeshManager::getSingleton().removeAll();
        Ogre::SkeletonManager::getSingleton().removeAll();
        Ogre::ParticleSystemManager::getSingleton().removeAllTemplates();
        buffers.reset();
        root.reset();
        delete logs;
    }
    void Compile(const std::string& script)
    {
        // The stream reads the string's own memory without copying it, which is enough because
        // parsing ends before this returns.
        Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream("test.particle", (void*)script.data(), script.size()));
        Ogre::ScriptCompilerManager::getSingleton().parseScript(stream, Ogre::RGN_DEFAULT);
    }

    Ogre::LogManager* logs = nullptr;
    std::unique_ptr<Ogre::Root> root;
    std::unique_ptr<Ogre::ControllerManager> controllers;
    std::unique_ptr<Ogre::DefaultHardwareBufferManager> buffers;
    Ogre::SceneManager* scene = nullptr;
};
