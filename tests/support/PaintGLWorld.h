#pragma once
// The painting game on a small GL window (Xvfb) with the demo's paint materials and pictures
// (the bundle's gamedata/common/minigames as the group "PAINTDATA"), without a scene around it:
// the game prints with the world's own scene manager and has no canvas entity or pots.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <Ogre.h>
#include <Overlay/OgreFontManager.h>
#include <Overlay/OgreOverlayManager.h>
#include "GUI/text/cl_RuvoTextAreaOverlayElement.h"
#include "minigames/paint/cl_MGPaint.h"
#include "support/GLTestWorld.h"

class cl_GLPaint : public cl_MGPaint {
public:
    explicit cl_GLPaint(Ogre::SceneManager* scene) : m_Scene(scene) {}
    void Commit() { updateBuffer(); }
    // A horizontal stroke across the canvas at height v, as a drag of the mouse would make it.
    void Drag(float v, float from = 0.0f, float to = 1.0f, float step = 0.02f)
    {
        for (float u = from; u <= to; u += step)
            paint(Ogre::Vector2(u, v));
        Commit();
    }

protected:
    Ogre::SceneManager* findSceneManager() override { return m_Scene; }
    bool prepareScene() override { return prepareCanvas(); }
    bool sequenceRuns() override { return false; }
    void setCursor(bool, bool) override {}

private:
    Ogre::SceneManager* m_Scene;
};

struct st_PaintGLWorld {
    // withData: the bundle's paint materials and pictures are there.
    explicit st_PaintGLWorld(bool withData) : gl(false)
    {
        if (withData) {
            Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
            groups.createResourceGroup("PAINTDATA");
            groups.addResourceLocation(std::string(RUVO_BUNDLE_DIR) + "/gamedata/common/minigames", "FileSystem",
                                       "PAINTDATA");
            groups.initialiseResourceGroup("PAINTDATA");
        }
        // The printer's text element and font, as the game has them (a DejaVu font here).
        Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
        if (!overlays.getOverlayElementFactoryMap().count("RuvoTextArea"))
            overlays.addOverlayElementFactory(new cl_RuvoTextAreaOverlayElementFactory);
        Ogre::FontPtr font = Ogre::FontManager::getSingleton().create("Dauphin", "INTERFACEDATA");
        font->setType(Ogre::FT_TRUETYPE);
        font->setSource("DejaVuSans.ttf");
        font->setTrueTypeSize(24);
        font->setTrueTypeResolution(96);
        scene = gl.CreateScene("paint_scene");
    }
    ~st_PaintGLWorld() { gl.DestroyScene(scene); }

    // The texture's pixels as A8R8G8B8 words, rows of its width.
    static std::vector<std::uint32_t> Pixels(const std::string& name, size_t& width)
    {
        Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().getByName(
            name, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
        width = texture ? texture->getWidth() : 0;
        if (!texture)
            return {};
        std::vector<std::uint32_t> pixels(texture->getWidth() * texture->getHeight());
        texture->getBuffer()->blitToMemory(
            Ogre::PixelBox(texture->getWidth(), texture->getHeight(), 1, Ogre::PF_A8R8G8B8, pixels.data()));
        return pixels;
    }
    // The pixel at the texture fraction (u, v).
    static std::uint32_t At(const std::string& name, float u, float v)
    {
        size_t width = 0;
        const std::vector<std::uint32_t> pixels = Pixels(name, width);
        if (pixels.empty())
            return 0;
        const size_t height = pixels.size() / width;
        return pixels[size_t(v * float(height)) * width + size_t(u * float(width))];
    }

    GLTestWorld gl;
    Ogre::SceneManager* scene = nullptr;
};
