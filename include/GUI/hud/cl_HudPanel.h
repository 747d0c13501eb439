#pragma once
#include <string>
#include "GUI/hud/HudLayout.h"

namespace Ogre {
class Overlay;
}

// What the HUD does with each of its panels (inventory bar, party portraits, dialogue
// choices): hand them their overlays, switch them on and off, lay them out, tick them and ask
// what lies under the mouse. The panels' own drawing lives in their classes.
class cl_HudPanel {
public:
    virtual ~cl_HudPanel() = default;

    virtual void Init(Ogre::Overlay* background, Ogre::Overlay* foreground)
    {
        m_Background = background;
        m_Foreground = foreground;
    }
    virtual void DeInit() { m_Background = m_Foreground = nullptr; }
    virtual void SetActive(bool active) { m_Active = active; }
    bool IsActive() const { return m_Active; }
    virtual void SetArea(const st_HudRect& area) { m_Area = area; }
    const st_HudRect& GetArea() const { return m_Area; }
    // The height the panel takes up now, a fraction of the screen height.
    virtual float GetCurrentHeight() const { return m_Active ? m_Area.height : 0.0f; }
    virtual void Update(float dt) {}
    virtual void MouseMoved(float x, float y) {}
    // The id of what lies under the point; "" when nothing does.
    virtual std::string Pick(float x, float y) const { return std::string(); }

protected:
    Ogre::Overlay* m_Background = nullptr;
    Ogre::Overlay* m_Foreground = nullptr;
    bool m_Active = false;
    st_HudRect m_Area;
};
