#pragma once
#include <memory>
#include <string>
#include <Ogre.h>
#include <OgreDefaultHardwareBufferManager.h>

// An OGRE root without a render system: resource groups, materials, meshes and scene managers
// work, hardware buffers live in memory. Its log is neither written nor printed.
class cl_HeadlessOgre {
public:
    cl_HeadlessOgre()
    {
        m_Logs = std::make_unique<Ogre::LogManager>();
        m_Logs->createLog("headless_ogre.log", true, false, true);
        m_Root = std::make_unique<Ogre::Root>("", "", "");
        m_Buffers = std::make_unique<Ogre::DefaultHardwareBufferManager>();
        Ogre::MaterialManager::getSingleton().initialise();
    }
    // Members go in reverse: the root's meshes hand their buffers back before the buffer manager goes.
    ~cl_HeadlessOgre() = default;
    cl_HeadlessOgre(const cl_HeadlessOgre&) = delete;
    cl_HeadlessOgre& operator=(const cl_HeadlessOgre&) = delete;

    Ogre::Root& Root() { return *m_Root; }

    // One root for a whole test program, made on first use and freed when the program ends.
    static cl_HeadlessOgre& Shared()
    {
        static cl_HeadlessOgre instance;
        return instance;
    }

private:
    std::unique_ptr<Ogre::LogManager> m_Logs;
    std::unique_ptr<Ogre::DefaultHardwareBufferManager> m_Buffers;
    std::unique_ptr<Ogre::Root> m_Root;
};
