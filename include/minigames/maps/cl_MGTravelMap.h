#pragma once
#include <string>
#include <OgreVector.h>
#include "minigames/cl_Minigame.h"
#include "minigames/maps/TravelRules.h"

class cl_Backdrop;
class cl_Patch;
class cl_Scene;
class cl_SceneItem;

// A trail on the current scene's backdrop behind the travelling icon "ao_luftschiff_icon": a
// mark under its bone "Bone01" at the start and each time it has come the set distance. The
// story moves the icon and stops the game when the journey is over; the marks stay on the
// backdrop. No input of its own.
class cl_MGTravelMap : public cl_Minigame {
public:
    static const char* const kIconItem;
    static const char* const kIconBone;

    // No call of the framework's Update: the cheat needs no period here.
    bool Update(float seconds) override;
    void FromXml(TiXmlElement* element) override;
    void OnStart(const std::string& name) override;
    void OnAbort() override {}

    // The icon's bone in picture pixels of the backdrop.
    Ogre::Vector2 GetPosition() const;
    // Stamps a mark centred on p; the backdrop owns it.
    cl_Patch* DrawPosition(const Ogre::Vector2& p);

    const std::string& GetPatchTexture() const { return m_PatchTexture; }
    float GetPatchWidth() const { return m_PatchWidth; }
    float GetPatchHeight() const { return m_PatchHeight; }
    float GetDistance() const { return m_Distance; }
    // Whether this run places marks (it found the icon, its bone and a usable distance).
    bool IsTracing() const { return m_Tracing; }
    int GetMarkCount() const { return m_Marks; }

private:
    cl_Scene* m_Scene = nullptr;
    cl_Backdrop* m_Backdrop = nullptr;
    cl_SceneItem* m_Icon = nullptr;
    cl_TravelTrail m_Trail;
    std::string m_PatchTexture;
    float m_PatchWidth = 0.0f;
    float m_PatchHeight = 0.0f;
    float m_Distance = 0.0f;
    bool m_Tracing = false;
    int m_Marks = 0;
};
