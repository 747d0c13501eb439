#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>
#include "minigames/cl_FullscreenMinigame.h"

namespace Ogre {
class Entity;
class Overlay;
class OverlayElement;
class ResourceManager;
}

// The asset viewer, a developer tool: one object at a time under a movable light, and the
// materials or textures OGRE has loaded, page by page and by resource group, to put on it.
class cl_MGTest : public cl_FullscreenMinigame {
public:
    static constexpr uint16_t kPageSize = 10;
    static constexpr int kPageNumbers = 5;

    ~cl_MGTest() override;

    // Does nothing, so the cheat window never runs.
    bool Update(float seconds) override { return true; }
    void MouseMoved(float x, float y) override;
    void MouseDown(float x, float y, int button) override;
    void MouseUp(float x, float y, int button) override { m_Dragging = false; }
    void KeyPressed(int key) override;
    // No cheat.
    void KeyReleased(int key) override {}
    void FromXml(TiXmlElement* element) override;
    void OnStart(const std::string& name) override;
    void OnAbort() override;

    // Number of pages for that many resources.
    static int PageCount(int resources);
    // The first of the five page numbers shown on that page.
    static int FirstPageNumber(int page, int pages);
    // The page after a click on a navigation entry ("<-", "->" or a number); -1 when nothing
    // happens at all.
    static int PageAfter(const std::string& entry, int page, int resources);

    const std::vector<std::string>& GetObjectFiles() const { return m_ObjectFiles; }
    int GetPage() const { return m_Page; }
    bool IsMaterialMode() const { return m_MaterialMode; }
    bool IsAlpha() const { return m_Alpha; }
    bool IsLightShown() const { return m_ShowLight; }
    uint16_t GetCurrentObject() const { return m_CurrentObject; }
    uint16_t GetObjectCount() const { return m_ObjectCount; }
    const std::string& GetInfo() const { return m_Info; }
    const std::string& GetSelectedGroup() const { return m_SelectedGroupName; }
    // The captions of the list entries as they are now.
    std::vector<std::string> GetListCaptions() const;
    // The captions of the page numbers shown.
    std::vector<std::string> GetShownPageNumbers() const;
    // Counts the materials (or textures) of the group; all for "ALL" or "".
    int GetAnzMaterial(const std::string& group) const;
    int GetAnzTexture(const std::string& group) const;

private:
    typedef std::vector<std::pair<std::string, std::string>> ResourceList;  // name, group
    ResourceList Resources(bool materials) const;

    void LoadObjects();
    void LoadOwnMaterial();
    void NextObject();
    Ogre::OverlayElement* MakeText(const std::string& name, const std::string& caption, float x, float y,
                                   bool fixedWidth);
    void SetCaption(Ogre::OverlayElement* text, const std::string& caption, bool sized);
    void SetGradient(Ogre::OverlayElement* text, int kind);
    bool IsChosen(Ogre::OverlayElement* text) const;
    void createRuvoList();
    void createRuvoMenueNumbers();
    void createRuvoGroup();
    void FillRuvoList();
    void fillRuvoMenueNumbers();
    void markListPos();
    Ogre::OverlayElement* InRuvoList(float x, float y) const;
    Ogre::OverlayElement* InRuvoMenue(float x, float y) const;
    Ogre::OverlayElement* InRuvoGroup(float x, float y) const;
    void RuvoMenueAktion(Ogre::OverlayElement* entry);
    void RuvoGroupAktion(Ogre::OverlayElement* entry);
    void SetNextMaterial(const std::string& name, bool onlySelectedGroup);
    void SetNextTexture(const std::string& name, bool onlySelectedGroup);
    void ApplyNext(bool materials, const std::string& name, bool onlySelectedGroup);
    void ToogleView();
    void ToggleChess();
    void SetShowLight(bool show);
    void TranslateLight(float x, float y, float z);
    void TranslateObject(float x, float y, float z);
    void clearRuvoList();
    void DestroyText(Ogre::OverlayElement*& text);

    Ogre::Overlay* m_Overlay = nullptr;
    Ogre::OverlayElement* m_Panel = nullptr;
    Ogre::OverlayElement* m_InfoText = nullptr;
    Ogre::OverlayElement* m_ModeText = nullptr;
    Ogre::OverlayElement* m_ExitText = nullptr;
    Ogre::OverlayElement* m_AlphaText = nullptr;
    std::vector<Ogre::OverlayElement*> m_ListEntries;
    std::vector<Ogre::OverlayElement*> m_NavigationEntries;
    std::vector<Ogre::OverlayElement*> m_GroupEntries;
    Ogre::OverlayElement* m_Hovered = nullptr;
    Ogre::OverlayElement* m_SelectedGroup = nullptr;
    std::string m_SelectedGroupName = "ALL";
    uint16_t m_Page = 0;
    int m_TextureCount = 0;
    int m_MaterialCount = 0;
    std::vector<std::string> m_ObjectFiles;
    std::vector<Ogre::Entity*> m_Objects;
    uint16_t m_ObjectCount = 0;
    uint16_t m_CurrentObject = 0;
    size_t m_MaterialWalk = 0;
    size_t m_TextureWalk = 0;
    bool m_MaterialMode = true;
    bool m_Alpha = false;
    bool m_Dragging = false;
    float m_LastX = 0.0f;
    float m_LastY = 0.0f;
    bool m_ShowLight = true;
    std::string m_Info = "No Material loaded";
    std::string m_Name;
};
