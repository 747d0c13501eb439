#pragma once
// An OGRE root without render system for the length of one benchmark (others may make their own),
// with a scene manager and, when a resource group is named, the bundle's common meshes and materials.
#include <memory>
#include <string>
#include <Ogre.h>
#include <OgreDefaultHardwareBufferManager.h>

class cl_BenchOgre {
public:
    // group: resource group of the bundle's common meshes and materials, none when empty.
    // gameNode: makes the "_game" node that game objects hang under.
    cl_BenchOgre(const std::string& logFile, const std::string& group, bool gameNode = false)
    {
        if (!Ogre::Root::getSingletonPtr()) {
            m_Logs.reset(new Ogre::LogManager());
            m_Logs->createLog(logFile, true, false, true);
            m_Root.reset(new Ogre::Root("", "", ""));
        }
        if (!Ogre::HardwareBufferManager::getSingletonPtr())
            m_Buffers.reset(new Ogre::DefaultHardwareBufferManager());
        if (!group.empty()) {
            if (m_Root)
                Ogre::MaterialManager::getSingleton().initialise();
            Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
            if (!groups.resourceGroupExists(group)) {
                const std::string common = std::string(RUVO_BUNDLE_DIR) + "/gamedata/common/";
                groups.addResourceLocation(common + "meshes", "FileSystem", group);
                groups.addResourceLocation(common + "materials", "FileSystem", group);
                groups.initialiseResourceGroup(group);
            }
        }
        m_Scene = Ogre::Root::getSingleton().createSceneManager();
        if (gameNode)
            m_Scene->getRootSceneNode()->createChildSceneNode("_game");
    }
    ~cl_BenchOgre()
    {
        Ogre::Root::getSingleton().destroySceneManager(m_Scene);
        if (m_Root) {
            Ogre::MeshManager::getSingleton().removeAll();
            Ogre::SkeletonManager::getSingleton().removeAll();
            m_Root.reset();
            m_Buffers.reset();
            m_Logs.reset();
        }
    }
    cl_BenchOgre(const cl_BenchOgre&) = delete;
    cl_BenchOgre& operator=(const cl_BenchOgre&) = delete;

    Ogre::SceneManager* Scene() const { return m_Scene; }

private:
    std::unique_ptr<Ogre::LogManager> m_Logs;
    std::unique_ptr<Ogre::Root> m_Root;
    std::unique_ptr<Ogre::DefaultHardwareBufferManager> m_Buffers;
    Ogre::SceneManager* m_Scene = nullptr;
};
