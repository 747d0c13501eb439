#pragma once
#include <string>
#include "minigames/cl_FullscreenMinigame.h"
#include "minigames/maps/ScrollMapRules.h"

namespace Ogre {
class ManualObject;
class Overlay;
class OverlayElement;
}

// A map larger than the screen, made of picture tiles drawn as screen-space quads, scrolled by
// resting the mouse at an edge; the player traces a route on it click by click. The HUD stays
// up over it, so clicks also skip sequences and choose dialogue lines the story starts.
class cl_MGScrollMap : public cl_FullscreenMinigame, private IScrollMapView {
public:
    static constexpr int kKeyEscape = 1;
    static constexpr int kKeyDebug = 32;

    typedef st_ScrollMapBounding bounding;
    typedef st_ScrollMapItem st_ListItem;

    cl_MGScrollMap();
    ~cl_MGScrollMap() override;

    bool Update(float seconds) override;
    void MouseMoved(float x, float y) override;
    void MouseDown(float x, float y, int button) override {}
    void MouseUp(float x, float y, int button) override;
    void KeyPressed(int key) override;
    void FromXml(TiXmlElement* element) override;
    void Unload() override;
    void OnStart(const std::string& name) override;
    void OnAbort() override;

    // False when the data was refused or the run did not start.
    bool IsRunning() const { return m_Running; }
    cl_ScrollMapRules& GetRules() { return m_Rules; }
    const cl_ScrollMapRules& GetRules() const { return m_Rules; }
    // Times the tiles' quads were rebuilt since the start (the start's own build included).
    int GetQuadBuilds() const { return m_QuadBuilds; }

private:
    void InitMapList();
    void InitLines();
    void drawRelLines();
    void AddTriPositions(float x, float y, float nx, float ny);
    void BuildQuad(st_ListItem& tile);
    void PlaceTiles();
    void DestroyTiles();
    void DestroyMarkers();
    Ogre::OverlayElement* CreatePanel(const std::string& name, const std::string& material, float u, float v);

    // IScrollMapView
    void SendEvent(const std::string& event) override;
    void MarkerAdded(st_ListItem& marker) override;
    void MarkerRemoved(st_ListItem& marker) override;
    void MarkerResized(st_ListItem& marker) override;
    void LinesChanged() override;
    void TilesMoved() override;

    cl_ScrollMapRules m_Rules;
    std::string m_Name;
    bool m_Running = false;
    int m_MaterialCounter = 0;
    int m_QuadBuilds = 0;
    bool m_Moving = false;
    Ogre::ManualObject* m_LineObject = nullptr;
    Ogre::Overlay* m_Overlay = nullptr;
    Ogre::OverlayElement* m_MapPanel = nullptr;
    Ogre::Overlay* m_LineOverlay = nullptr;
    Ogre::OverlayElement* m_LinePanel = nullptr;
};
