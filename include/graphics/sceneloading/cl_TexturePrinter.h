#pragma once
#include <map>
#include <string>
#include <OgreColourValue.h>
#include <OgreRenderQueueListener.h>
#include <OgreTexture.h>

namespace Ogre {
class Camera;
class Overlay;
class OverlayContainer;
class OverlayElement;
class RenderTexture;
class SceneManager;
class Viewport;
}

// One item for the texture printer. Positions and sizes are relative to the texture.
struct st_Printable {
    std::string text;  // the text, or the material name of an image
    float left = 0.0f;
    float top = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float charHeight = 0.03f;
    bool isImage = false;
    Ogre::ColourValue colour = Ogre::ColourValue::White;
    int align = 0;  // 0 left, 1 centred on left, 2 right-aligned at left
    std::map<std::string, std::string> params;  // overlay parameters of images, e.g. "uv_coords"
};

// Draws images and texts into an existing render texture. Between Start and Finish every
// Print renders straight into the texture; the texture keeps what was drawn until the next Start.
class cl_TexturePrinter : public Ogre::RenderQueueListener {
public:
    cl_TexturePrinter(Ogre::SceneManager* sceneManager, const std::string& textureName);
    ~cl_TexturePrinter() override;
    cl_TexturePrinter(const cl_TexturePrinter&) = delete;
    cl_TexturePrinter& operator=(const cl_TexturePrinter&) = delete;

    void Start();
    void Print(const st_Printable& printable);
    void Finish();

    // False when the texture was missing: every call is then a no-op.
    bool IsValid() const { return m_Viewport != nullptr; }
    // How many items were drawn since the last Start.
    int GetPrintedCount() const { return m_Printed; }

    void preRenderQueues() override;

private:
    void Render();

    Ogre::SceneManager* m_SceneManager = nullptr;
    Ogre::TexturePtr m_Texture;
    Ogre::RenderTexture* m_Target = nullptr;
    Ogre::Camera* m_Camera = nullptr;
    Ogre::Viewport* m_Viewport = nullptr;
    Ogre::Overlay* m_Overlay = nullptr;  // never shown: it only gives the elements their transform
    Ogre::OverlayContainer* m_TextHolder = nullptr;
    Ogre::OverlayElement* m_Image = nullptr;
    Ogre::OverlayElement* m_Text = nullptr;
    Ogre::OverlayContainer* m_Current = nullptr;  // the element tree queued by the next render
    bool m_HasFont = false;
    bool m_Drawing = false;
    bool m_Cleared = false;
    int m_Printed = 0;
};
