#pragma once
#include <list>
#include <map>
#include <string>
#include <vector>
#include <OgreColourValue.h>
#include <OgreRenderQueueListener.h>

namespace Ogre {
class Camera;
class Overlay;
class OverlayElement;
class RenderSystem;
class RenderTarget;
class SceneManager;
class SceneNode;
class Texture;
class Viewport;
}
class IMeasuredText;

// One thing to print. Positions and sizes are fractions of the texture (0..1, y downwards).
struct st_Printable {
    std::string text;  // UTF-8 text, or the material name of an image
    float left = 0.0f;
    float top = 0.0f;
    float width = 0.0f;   // input for images; for texts the measured width is written back
    float height = 0.0f;  // input for images; for texts the character height is written back
    float charHeight = 0.1f;
    bool isImage = false;
    Ogre::ColourValue colour = Ogre::ColourValue::Black;
    int align = 0;  // 0: left is the left edge; 1: the centre; 2: the right edge
    std::map<std::string, std::string> params;  // overlay parameters, applied in key order
};

// Prints texts and images into an existing render texture: Start opens a run, every Print
// lays one record out (a text's measured size is written back at once), Finish draws the run
// into the cleared texture in one update, record after record; the texture keeps the result. Texts are
// laid out by the game's text area ("RuvoTextArea"), images by a panel; neither is shown on
// any screen. The camera and element names are fixed, so one printer exists at a time.
class cl_TexturePrinter : public Ogre::RenderQueueListener {
public:
    cl_TexturePrinter(Ogre::SceneManager* sceneManager, const std::string& textureName);
    ~cl_TexturePrinter() override;
    cl_TexturePrinter(const cl_TexturePrinter&) = delete;
    cl_TexturePrinter& operator=(const cl_TexturePrinter&) = delete;

    void Start();
    void Print(st_Printable& printable);
    void Finish();
    void SetFont(const std::string& fontName);

    // A printer for one run over the list, in list order.
    static void BatchPrint(Ogre::SceneManager* sceneManager, const std::string& textureName,
                           std::list<st_Printable>& printables);

    // False when the texture was missing or another printer exists: every call is then a no-op.
    bool IsValid() const { return m_Viewport != nullptr; }
    // How many records were drawn since the last Start.
    int GetPrintedCount() const { return m_Printed; }

    void preRenderQueues() override;

private:
    // A record laid out in Print and drawn by Finish.
    struct st_Draw {
        st_Printable printable;
        float left;   // the left edge after alignment
        float width;  // the measured width of a text, the given one of an image
    };

    void printText(st_Printable& printable);
    void printImage(st_Printable& printable);
    void printImagePass(int pass);
    // Sets the text element up for a record.
    void LayOutText(const st_Printable& printable, float left, float width);
    // One update of the texture: clears it and draws every laid-out record.
    void Render();
    float MeasureText();
    // The overlay manager sizes elements by the last viewport it saw.
    void ShowOverlaysViewport(Ogre::Viewport* viewport);

    Ogre::Viewport* m_Viewport = nullptr;
    Ogre::SceneManager* m_SceneManager = nullptr;
    Ogre::Camera* m_Camera = nullptr;
    Ogre::Texture* m_Texture = nullptr;
    Ogre::OverlayElement* m_ImageElement = nullptr;
    Ogre::OverlayElement* m_TextElement = nullptr;
    Ogre::RenderSystem* m_RenderSystem = nullptr;  // set while a print run is open

    Ogre::SceneNode* m_CameraNode = nullptr;
    Ogre::RenderTarget* m_Target = nullptr;
    Ogre::Overlay* m_Overlay = nullptr;       // never shown: it gives the elements their transform
    IMeasuredText* m_Measure = nullptr;       // the text element's own measure, when it has one
    Ogre::Viewport* m_PreviousViewport = nullptr;  // the render system's, restored by Finish
    std::vector<st_Draw> m_Draws;  // the run's records, in print order
    int m_LastOverlayWidth = 0;  // the overlay manager's viewport size before the run
    int m_LastOverlayHeight = 0;
    bool m_HasFont = false;
    int m_Printed = 0;
};
