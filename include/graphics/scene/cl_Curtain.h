#pragma once
#include <OgreMaterial.h>
#include "common/Interfaces/IGameTimeListener.h"
#include "common/cl_ListenerList.h"
#include "graphics/scene/ICurtainListener.h"

namespace Ogre {
class Overlay;
class OverlayElement;
class TextureUnitState;
}

// The full-screen black overlay that scene changes happen behind. Its timing and notices work
// without the overlay too; the overlay only shows the opacity.
class cl_Curtain : public IGameTimeListener {
public:
    cl_Curtain();
    ~cl_Curtain();
    cl_Curtain(const cl_Curtain&) = delete;
    cl_Curtain& operator=(const cl_Curtain&) = delete;

    // Builds "Overlay/Fade" with its panel and material once; false when it exists or fails.
    bool InitOverlay(bool up);

    // Fades to black over the time; at once (with the notice inside the call) when not above 0.
    void Down(float seconds);
    // Fades to clear over the time; at once likewise.
    void Up(float seconds);
    // Black or clear at once, without a notice.
    void SetDown();
    void SetUp();

    void AddListener(ICurtainListener* listener) { m_Listeners.Add(listener); }
    void RemoveListener(ICurtainListener* listener) { m_Listeners.Remove(listener); }

    void Update(float seconds) override;
    // While false, Update keeps the overlay hidden (full-window views that must not be covered);
    // true lets it show again.
    void SetOverlayActive(bool active) { m_OverlayWanted = active; }
    bool IsOverlayActive() const { return m_OverlayWanted; }

    float GetAlpha() const { return m_Alpha; }
    bool IsUp() const { return m_Up; }
    bool IsFading() const { return m_Remaining >= 0.0f; }
    float GetRemaining() const { return m_Remaining; }
    Ogre::Overlay* GetOverlay() const { return m_Overlay; }

    // The longest step a frame may take off a fade, and what the first update of a fade takes.
    static constexpr float kMaxStep = 0.1f;
    static constexpr float kFirstStep = 0.001f;

private:
    void SetAlpha(float alpha);
    void Notify();
    void DestroyOverlay();

    float m_Duration = 0.0f;
    float m_Remaining = -1.0f;
    bool m_Up = false;
    bool m_OverlayWanted = true;
    float m_Alpha = 1.0f;
    cl_ListenerList<ICurtainListener> m_Listeners;
    Ogre::Overlay* m_Overlay = nullptr;
    Ogre::OverlayElement* m_Panel = nullptr;
    Ogre::MaterialPtr m_Material;
    Ogre::TextureUnitState* m_TextureUnit = nullptr;
};
