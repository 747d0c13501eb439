#pragma once
#include <map>
#include <memory>
#include <string>
#include "graphics/sceneloading/cl_TexturePrinter.h"
#include "graphics/sceneloading/cl_LoadingScreen.h"

namespace Ogre {
class SceneManager;
class SceneNode;
}

// The screen shown while a chapter loads: a textured plane in its own scene, with a progress
// bar, a percentage and a flavour text drawn into a render texture, over a four-part backdrop.
// The render texture and its material are made once and reused by later chapter screens.
class cl_ChapterLoadingScreen : public cl_LoadingScreen {
public:
    cl_ChapterLoadingScreen(Ogre::SceneManager* sceneManager, const std::string& titleToken,
                            const std::string& subtitle, const std::string& illustration);
    ~cl_ChapterLoadingScreen() override;

    // 1..4, growing with the progress (each threshold is passed only above it).
    static int GetFlavorNumber(float progress);
    // Whole percent, truncated: 0.999 gives "99%".
    static std::string GetPercentageText(float progress);
    std::string GetFlavorText(int number) const;

    const std::map<std::string, st_Printable>& GetPrintables() const { return m_Printables; }
    const std::string& GetTitle() const { return m_Title; }
    const std::string& GetSubtitle() const { return m_Subtitle; }
    cl_TexturePrinter* GetPrinter() const { return m_Printer.get(); }

protected:
    void OnStart() override;
    void OnStep() override;
    void OnFinish() override;

private:
    void UpdateTexture();
    void CreateOverlay();
    void SetUpCamera();
    void PrepareRenderTexture();
    void CreatePlane();
    void DestroyVisuals();

    Ogre::Overlay* m_Overlay = nullptr;
    Ogre::SceneManager* m_SceneManager = nullptr;
    std::unique_ptr<cl_TexturePrinter> m_Printer;
    Ogre::SceneNode* m_Node = nullptr;
    std::map<std::string, st_Printable> m_Printables;
    std::string m_TitleToken;
    std::string m_Title;
    std::string m_Subtitle;
    std::string m_Illustration;
    bool m_VisualsUp = false;
};
