#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include <OgreVector.h>
#include "minigames/cl_Minigame.h"
#include "minigames/paint/PaintRules.h"

namespace Ogre {
class RaySceneQuery;
class SceneManager;
}

// Painting on a canvas that stands in the current scene: the player picks one of five colours
// (a click on its pot or the keys 1 to 5) and drags over the canvas; the brush is stamped at
// the texture coordinate under the cursor. Leaving (Escape or the exit border) compares the
// painting with the solution picture, sends "win" or "lose" and copies the painting into the
// scene's canvas texture. Strokes are drawn into a live layer over the committed background
// and committed at the release or when too many are pending.
class cl_MGPaint : public cl_Minigame {
public:
    static constexpr int kKeyEscape = 1;
    // Click objects (1) and visible scene objects (8).
    static constexpr int kQueryMask = 9;
    static constexpr const char* kCanvasEntity = "ao_leinwand_malen_minigame";
    static constexpr const char* kMaterial = "mg_paint";
    static constexpr const char* kLiveTexture = "mg_paint";
    static constexpr const char* kBackgroundTexture = "mg_paint_background";
    static constexpr const char* kBufferTexture = "mg_paint_buffer";
    static constexpr const char* kBrushMaterial = "mg_paint_brush";
    static constexpr const char* kCanvasMaterial = "mg_paint_canvas";
    static constexpr const char* kSolutionTexture = "mg_paint_solution.dds";
    static constexpr const char* kSceneTexture = "leinwand.dds";
    static constexpr int kTextureSize = 1024;

    cl_MGPaint() = default;
    ~cl_MGPaint() override = default;

    void MouseMoved(float x, float y) override;
    void MouseDown(float x, float y, int button) override;
    void MouseUp(float x, float y, int button) override;
    void KeyPressed(int key) override;
    void FromXml(TiXmlElement* element) override;
    void OnStart(const std::string& name) override;
    void OnAbort() override;

    void selectColor(const std::string& name);
    void paint(const Ogre::Vector2& point);
    // Judges the committed painting against the solution; false when either cannot be read.
    bool checkResult();
    void copyToScene();
    void exit();

    float GetAccuracy() const { return m_Accuracy; }
    float GetBrush() const { return m_Brush; }
    const std::string& GetColour() const { return m_Strokes.GetColour(); }
    size_t GetPendingStrokes() const { return m_Strokes.Count(); }
    const std::vector<PaintRules::st_Stroke>& GetStrokes() const { return m_Strokes.Get(); }
    bool IsPainting() const { return m_Painting; }
    // The canvas, its textures and the data's materials were all there at the start.
    bool IsReady() const { return m_Ready; }

protected:
    // What the game asks of the running scene, apart so that its bookkeeping tests without a
    // window.
    virtual bool sequenceRuns();
    virtual void skipSequence();
    // The name of the nearest object under the point (query mask 9); false when nothing is hit.
    virtual bool hitTest(float x, float y, std::string& name);
    virtual bool inExitArea(float x, float y);
    virtual Ogre::Vector2 getPictureCoordiantes(float x, float y);
    virtual void setCursor(bool use, bool exitCursor);
    // The live layer: every pending stroke, then the colour laid over them.
    virtual void draw();
    // Prints background and live layer into the buffer and makes that the new background.
    virtual void renderCommit();
    // Sets the textures, material, canvas and click objects up; false when something is missing.
    virtual bool prepareScene();
    // The OGRE scene manager to print with: the current scene's.
    virtual Ogre::SceneManager* findSceneManager();
    // The data's materials and textures and the game's own textures and material; false (and
    // logged errors) when something is missing.
    bool prepareCanvas();

    void updateBuffer();
    void resetCanvas();
    // Copies the source's pixels into the target; a copy of the buffer is also kept as the
    // committed painting that the judging reads.
    bool copyTexture(const std::string& source, const std::string& target);
    void initClickObject(const std::string& colour);

    PaintRules::cl_PaintStrokes m_Strokes;
    bool m_Ready = false;

private:
    bool createTextures();
    bool checkDataResources();

    float m_Accuracy = PaintRules::kDefaultAccuracy;
    float m_Brush = PaintRules::kDefaultBrush;
    Ogre::Vector2 m_LastPoint = Ogre::Vector2::ZERO;
    bool m_Painting = false;
    Ogre::RaySceneQuery* m_RayQuery = nullptr;
    Ogre::SceneManager* m_SceneManager = nullptr;
    // The last committed painting and the solution at the canvas's size, A8R8G8B8: judging
    // needs no read-back from the graphics card.
    std::vector<std::uint32_t> m_Committed;
    std::vector<std::uint32_t> m_Solution;
    size_t m_CommittedWidth = 0;
};
