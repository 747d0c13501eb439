#pragma once
#include <map>
#include <string>
#include "minigames/cl_Minigame.h"
#include "minigames/maps/MapRules.h"

namespace Ogre {
class Overlay;
class OverlayElement;
}

// A map laid over the running scene: the player picks one of its places (parts). Hovering a
// part shows its highlight and the exit cursor; a click sends the part's event, a click beside
// every part the map's else event. Escape closes the map without an event. Which parts take
// part is decided by their script conditions at each start.
class cl_MGMap : public cl_Minigame {
public:
    typedef st_MapListItem st_ListItem;
    typedef st_MapBounding bounding;

    static constexpr int kKeyEscape = 1;
    static const char* const kResourceGroup;

    cl_MGMap() = default;
    ~cl_MGMap() override;

    void MouseMoved(float x, float y) override;
    void MouseDown(float x, float y, int button) override {}
    void MouseUp(float x, float y, int button) override;
    void KeyPressed(int key) override;
    // No cheat: the story goes on through a part's event or Escape.
    void KeyReleased(int key) override {}
    void FromXml(TiXmlElement* element) override;
    void Unload() override;
    void OnStart(const std::string& name) override;
    void OnAbort() override;

    bool chkBounding(const bounding& area, float x, float y) const;
    st_ListItem* getCurrentMapPart(float x, float y) const;
    void makeBoundingRelative(float x0, float y0);
    void InitMapList();
    bool isMapVisible(const st_ListItem& part) const;
    void loadPartsfromXML(TiXmlElement* first);
    void loadRectsfromXML(TiXmlElement* first);
    static st_MapPoint parseVector2(const std::string& text) { return ::parseVector2(text); }

    const MapParts& GetParts() const { return m_Parts; }
    const st_MapSettings& GetSettings() const { return m_Settings; }
    bool AreAreasRelative() const { return m_AreasRelative; }
    float GetAspect() const { return m_Aspect; }
    const st_ListItem* GetHoveredPart() const { return m_HoveredPart; }
    Ogre::OverlayElement* GetBackground() const { return m_Background; }

private:
    void DestroyPartElements();

    float m_Aspect = 1.0f;
    std::map<std::string, std::string> m_MaterialsByImage;
    int m_MaterialCounter = 0;
    std::string m_GreyMaterial;
    std::string m_MainMaterial;
    bool m_AreasRelative = true;
    MapParts m_Parts;
    st_MapSettings m_Settings;
    Ogre::Overlay* m_Overlay = nullptr;
    Ogre::OverlayElement* m_Background = nullptr;
    Ogre::Overlay* m_GreyOverlay = nullptr;
    Ogre::OverlayElement* m_GreyPanel = nullptr;
    st_ListItem* m_HoveredPart = nullptr;
    bool m_Running = false;
};
