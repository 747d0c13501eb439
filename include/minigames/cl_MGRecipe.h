#pragma once
#include <string>
#include <vector>
#include "minigames/cl_Minigame.h"

class IConditionCheck;
namespace Ogre {
class Overlay;
class OverlayElement;
}

// A recipe or list shown over the current view, with a check mark on every line whose story
// condition holds at the start. Any click tells the caller "exit".
class cl_MGRecipe : public cl_Minigame {
public:
    struct st_ListItem {
        float x = 0.0f;
        float y = 0.0f;
        std::string condition;
        bool checked = false;
        Ogre::OverlayElement* mark = nullptr;
    };

    ~cl_MGRecipe() override;

    void MouseUp(float x, float y, int button) override;
    void FromXml(TiXmlElement* element) override;
    void OnStart(const std::string& name) override;
    void OnAbort() override;

    // Decides every box's mark; returns how many are checked. A condition that cannot be
    // evaluated gets no mark (it is logged), and so does every box when there is no check.
    static int DecideMarks(std::vector<st_ListItem>& items, const std::string& assetId, IConditionCheck* check);

    const std::vector<st_ListItem>& GetItems() const { return m_Items; }
    const std::string& GetAssetId() const { return m_AssetId; }
    bool HasDefinition() const { return m_Defined; }
    Ogre::Overlay* GetOverlay() const { return m_Overlay; }
    Ogre::OverlayElement* GetSheetPanel() const { return m_SheetPanel; }

    float sheetWidth = 0.0f;
    float sheetHeight = 0.0f;
    float checkWidth = 0.0f;
    float checkHeight = 0.0f;
    float sheetU1 = 0.0f;
    float sheetV1 = 0.0f;
    float checkU1 = 0.0f;
    float checkV1 = 0.0f;

private:
    void DestroyOverlay();

    std::vector<st_ListItem> m_Items;
    std::string m_AssetId;
    std::string m_CheckedMaterial;
    bool m_Defined = false;
    Ogre::Overlay* m_Overlay = nullptr;
    Ogre::OverlayElement* m_SheetPanel = nullptr;
};
