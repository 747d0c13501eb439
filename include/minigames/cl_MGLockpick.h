#pragma once
#include <map>
#include <string>
#include <OgreVector.h>
#include "minigames/cl_MGLockpickBarrier.h"
#include "minigames/cl_SceneMinigame.h"

namespace Ogre {
class ManualObject;
}
class cl_Backdrop;
class cl_Patch;
class cl_Scene;

// A lock drawn on a scene's backdrop with sliding tumblers; the player drags a pick through
// their holes, lifting them, until its tip reaches the far end of the lock.
class cl_MGLockpick : public cl_SceneMinigame {
public:
    cl_MGLockpick() = default;
    ~cl_MGLockpick() override;

    void MouseMoved(float x, float y) override;
    void MouseDown(float x, float y, int button) override;
    void MouseUp(float x, float y, int button) override;
    void FromXml(TiXmlElement* element) override;
    void OnStart(const std::string& name) override;
    void OnAbort() override;
    void OnSceneLoaded(const std::string& name) override;

    virtual void updateCursor(float x, float y);
    virtual void movePin(float x, float y);
    virtual void setPin();
    virtual void setPinCoords();
    virtual void setPinCoord(const Ogre::Vector2& position, float u, float v);
    virtual Ogre::Vector2 rotate(const Ogre::Vector2& vector, float angle);
    virtual Ogre::Vector2 getLockPos(float x, float y);
    virtual Ogre::Vector2 getScreenPos(const Ogre::Vector2& lockPoint);
    virtual float getScreenWidth(float length);
    virtual float getScreenHeight(float length);

    // The layout for the difficulty; another one, with a warning, when it has none.
    const st_MGLockpickData* ChooseLayout(int difficulty) const;
    const std::map<int, st_MGLockpickData>& GetLayouts() const { return m_Layouts; }
    const st_MGLockpickData& GetCurrent() const { return m_Current; }
    const Ogre::Vector2& GetTip() const { return m_Tip; }
    float GetPinWidth() const { return m_PinWidth; }
    bool IsDragging() const { return m_Dragging; }

protected:
    // The relative mouse motion of this event, as fractions of the window.
    virtual Ogre::Vector2 MouseDelta();
    // Applies one drag to the pin: sounds, "win" once per run.
    void DragBy(const Ogre::Vector2& delta);

private:
    void DeleteLayouts();
    cl_Scene* Scene() const;
    cl_Backdrop* Backdrop() const;
    void PlaySound(const std::string& id);
    void DestroyPin();

    std::map<int, st_MGLockpickData> m_Layouts;
    bool m_Dragging = false;
    Ogre::ManualObject* m_Pin = nullptr;
    float m_PinWidth = 0.02f;
    st_MGLockpickData m_Current;
    Ogre::Vector2 m_Tip = Ogre::Vector2(0.05f, 0.5f);
    std::string m_BarrierTexture;
    float m_BarrierOffset = 0.0f;
    float m_BarrierWidth = 0.0f;
    float m_BarrierHeight = 0.0f;
    std::string m_Hit, m_Reset, m_Solved;
    bool m_WinSent = false;
    bool m_Live = false;
    // Where the lock was drawn, and its picture.
    cl_Backdrop* m_Backdrop = nullptr;
    cl_Patch* m_LockPatch = nullptr;
};
