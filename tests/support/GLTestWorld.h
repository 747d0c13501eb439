#pragma once
// An OGRE root with the GL render system, a small window and the overlay system, for rendering
// tests under Xvfb. Tests skip when there is no X display.
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <Ogre.h>
#include <Overlay/OgreOverlaySystem.h>

struct GLTestWorld {
    static bool HasDisplay() { return std::getenv("DISPLAY") != nullptr; }

    // withInterfaceData: the bundle's interface folders form the group "INTERFACEDATA".
    // ogreWorkerThreads >= 0 sets the number of OGRE's own work-queue threads (0 for tests under
    // ThreadSanitizer: those threads write OGRE's log without a lock while the main thread does).
    explicit GLTestWorld(bool withInterfaceData, int ogreWorkerThreads = -1)
        : m_OgreWorkerThreads(ogreWorkerThreads)
    {
        // Opening a GL window on a busy Xvfb fails now and then; one more try helps. The
        // description is copied at once: OGRE's exception points into the GL plug-in, which
        // goes with the root.
        std::string failure;
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                Open(withInterfaceData);
                return;
            } catch (const Ogre::Exception& e) {
                failure = e.getFullDescription();
            }
            overlays.reset();
            root.reset();
            window = nullptr;
            ::usleep(200000);
        }
        throw std::runtime_error("GL test world: " + failure);
    }

    void Open(bool withInterfaceData)
    {
        const std::string log = "/tmp/ruvo_gltest_" + std::to_string(::getpid()) + ".log";
        root.reset(new Ogre::Root("", "", log));
        if (auto* queue = dynamic_cast<Ogre::DefaultWorkQueueBase*>(root->getWorkQueue()))
            if (m_OgreWorkerThreads >= 0)
                queue->setWorkerThreadCount(size_t(m_OgreWorkerThreads));
        overlays.reset(new Ogre::OverlaySystem());
        root->loadPlugin(std::string(RUVO_OGRE_PLUGIN_DIR) + "/RenderSystem_GL");
        // FreeImage: the STBI codec frees its PNG buffers with a mismatched delete, which ASan stops on.
        root->loadPlugin(std::string(RUVO_OGRE_PLUGIN_DIR) + "/Codec_FreeImage");
        root->setRenderSystem(root->getAvailableRenderers().front());
        root->initialise(false);
        window = root->createRenderWindow("gltest", 160, 120, false);
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        groups.createResourceGroup("INTERFACEDATA");
        if (withInterfaceData) {
            const std::string g = std::string(RUVO_BUNDLE_DIR) + "/gamedata/";
            groups.addResourceLocation(g + "interface", "FileSystem", "INTERFACEDATA");
            groups.addResourceLocation(g + "interface/materials", "FileSystem", "INTERFACEDATA");
            groups.addResourceLocation(g + "interface/textures", "FileSystem", "INTERFACEDATA");
        }
        groups.addResourceLocation("/usr/share/fonts/truetype/dejavu", "FileSystem", "INTERFACEDATA");
        groups.initialiseAllResourceGroups();
    }
    ~GLTestWorld()
    {
        overlays.reset();  // before the root: it unregisters from the root's managers
        root.reset();
        ::unlink(("/tmp/ruvo_gltest_" + std::to_string(::getpid()) + ".log").c_str());
    }

    // A loading-style scene: camera "loadingscreencam" shown in the window, overlays rendered.
    Ogre::SceneManager* CreateScene(const std::string& name)
    {
        Ogre::SceneManager* scene = root->createSceneManager(Ogre::DefaultSceneManagerFactory::FACTORY_TYPE_NAME, name);
        scene->addRenderQueueListener(overlays.get());
        Ogre::Camera* camera = scene->createCamera("loadingscreencam");
        window->removeAllViewports();
        window->addViewport(camera);
        return scene;
    }
    void DestroyScene(Ogre::SceneManager* scene)
    {
        window->removeAllViewports();
        scene->removeRenderQueueListener(overlays.get());
        root->destroySceneManager(scene);
    }

    int m_OgreWorkerThreads;
    std::unique_ptr<Ogre::Root> root;
    std::unique_ptr<Ogre::OverlaySystem> overlays;
    Ogre::RenderWindow* window = nullptr;
};
