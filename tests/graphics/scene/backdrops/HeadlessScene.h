#pragma once
// An OGRE root without a render system: scene nodes, cameras, materials and (empty) textures
// and hardware buffers in memory.
#include <memory>
#include <string>
#include <OgreCamera.h>
#include <OgreMaterialManager.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreTextureManager.h>
#include "support/HeadlessOgre.h"

// Textures that "load" without a file or a render system, keeping the size they are given.
class SizedTextureManager : public Ogre::TextureManager {
    class SizedTexture : public Ogre::Texture {
    public:
        using Ogre::Texture::Texture;
        const Ogre::HardwarePixelBufferSharedPtr& getBuffer(size_t, size_t) override
        {
            static Ogre::HardwarePixelBufferSharedPtr none;
            return none;
        }

    protected:
        void prepareImpl() override {}
        void unprepareImpl() override {}
        void loadImpl() override {}
        void createInternalResourcesImpl() override {}
        void freeInternalResourcesImpl() override {}
    };

public:
    bool isHardwareFilteringSupported(Ogre::TextureType, Ogre::PixelFormat, int, bool) override { return false; }
    Ogre::PixelFormat getNativeFormat(Ogre::TextureType, Ogre::PixelFormat, int) override { return Ogre::PF_UNKNOWN; }
    Ogre::Resource* createImpl(const Ogre::String& name, Ogre::ResourceHandle handle, const Ogre::String& group, bool,
                               Ogre::ManualResourceLoader*, const Ogre::NameValuePairList*) override
    {
        return new SizedTexture(this, name, handle, group);
    }
};

struct HeadlessScene {
    HeadlessScene()
    {
        textures = std::make_unique<SizedTextureManager>();
        scene = ogre.Root().createSceneManager();
        camera = scene->createCamera("backdropcam");
        camera->setAspectRatio(4.0f / 3.0f);  // no viewport: set by hand
        gameRoot = scene->getRootSceneNode()->createChildSceneNode("_game");
    }
    ~HeadlessScene()
    {
        ogre.Root().destroySceneManager(scene);
    }
    // A texture of a known size (the empty textures of this root keep what they are given).
    static void MakeTexture(const std::string& name, unsigned width, unsigned height)
    {
        Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().create(name, "General");
        texture->setWidth(width);
        texture->setHeight(height);
        texture->load();
    }
    size_t MaterialCount() const
    {
        size_t n = 0;
        for (auto it = Ogre::MaterialManager::getSingleton().getResourceIterator(); it.hasMoreElements(); it.moveNext())
            ++n;
        return n;
    }

    cl_HeadlessOgre ogre;
    std::unique_ptr<SizedTextureManager> textures;  // goes before the root
    Ogre::SceneManager* scene = nullptr;
    Ogre::Camera* camera = nullptr;
    Ogre::SceneNode* gameRoot = nullptr;
};
