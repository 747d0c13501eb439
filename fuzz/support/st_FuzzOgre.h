#pragma once
// The OGRE world a fuzz target keeps for its whole run: a root without render system, the demo
// meshes beside the fuzzer when built, and a scene with its "_game" node. Never freed: the
// fuzzer ends the process.
#include <filesystem>
#include <string>
#include <Ogre.h>
#include <OgreDefaultHardwareBufferManager.h>
#include <tinyxml.h>
#include "common/GameTime.h"
#include "common/XmlParse.h"

struct st_FuzzOgre {
    // meshGroup: resource group of the demo meshes; emptyGroup: one more group with nothing in it.
    st_FuzzOgre(const std::string& logFile, const std::string& meshGroup, const std::string& emptyGroup = "")
    {
        logs = new Ogre::LogManager();
        logs->createLog(logFile, true, false, true);
        root = new Ogre::Root("", "", "");
        buffers = new Ogre::DefaultHardwareBufferManager();
        Ogre::MaterialManager::getSingleton().initialise();
        bundle = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "bundle/gamedata/common";
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        if (std::filesystem::is_directory(bundle / "meshes"))
            groups.addResourceLocation((bundle / "meshes").string(), "FileSystem", meshGroup);
        if (!emptyGroup.empty())
            groups.createResourceGroup(emptyGroup);
        groups.initialiseAllResourceGroups();
        scene = root->createSceneManager();
        scene->getRootSceneNode()->createChildSceneNode("_game");
    }
    Ogre::LogManager* logs;
    Ogre::Root* root;
    Ogre::DefaultHardwareBufferManager* buffers;
    Ogre::SceneManager* scene;
    std::filesystem::path bundle;  // the bundle's common folder
};

// A clock that never moves: the controls see no time pass outside their own updates.
class cl_StillClock : public cl_GameTime {
public:
    float GetTimeSinceLastUpdate() override { return 0.0f; }
    int GetTimeNow() override { return 0; }
};

// The OGRE world with the demo hero's puppet element and a game clock.
struct st_FuzzHeroOgre : st_FuzzOgre {
    st_FuzzHeroOgre(const std::string& logFile, const std::string& meshGroup) : st_FuzzOgre(logFile, meshGroup)
    {
        ParseXmlFile(hero, (bundle / "puppets/hero.puppet.xml").string());
        clock = new cl_StillClock();
    }
    TiXmlDocument hero;
    cl_StillClock* clock;
};
