/*
 * Leaves a trail of patches on a scene's backdrop behind an icon as it moves. FromXml reads the
 * patch texture, its size and the spacing, OnStart looks up the scene, backdrop and icon, and
 * Update asks the trail whether each new position earns a mark. The tracing flag is set only after
 * every check in OnStart has passed, and without it Update does nothing. The pointers kept by
 * OnStart hold only as long as their scene is current.
 */
#include "minigames/maps/cl_MGTravelMap.h"

#include <cstdlib>
#include <OgreSkeletonInstance.h>
#include <tinyxml.h>
#include "common/CommonIncludes.h"
#include "common/Logger.h"
#include "graphics/items/cl_Item.h"
#include "graphics/items/cl_ItemManager.h"
#include "graphics/items/cl_SceneItem.h"
#include "graphics/puppet/cl_Puppet.h"
#include "graphics/scene/cl_Backdrop.h"
#include "graphics/scene/cl_Scene.h"
#include "minigames/PuzzleSupport.h"

const char* const cl_MGTravelMap::kIconItem = "ao_luftschiff_icon";
const char* const cl_MGTravelMap::kIconBone = "Bone01";

namespace {

// A missing attribute and unreadable text both give 0, while "12px" gives 12 because atof stops at
// the first character that does not fit.
float Number(TiXmlElement* element, const char* name)
{
    const char* text = element->Attribute(name);
    return text ? static_cast<float>(std::atof(text)) : 0.0f;
}

}  // namespace

void cl_MGTravelMap::FromXml(TiXmlElement* element)
{
    // Without a patch element the fields keep the values they had.
    TiXmlElement* patch = element ? element->FirstChildElement("patch") : nullptr;
    if (!patch)
        return;
    const char* texture = patch->Attribute("name");
    m_PatchTexture = texture ? texture : "";
    m_PatchWidth = Number(patch, "width");
    m_PatchHeight = Number(patch, "height");
    m_Distance = Number(patch, "distance");
    if (!cl_TravelTrail::IsUsableDistance(m_Distance))
        LOG_ERROR("Travel map (row %i): the distance between marks must be above 0, not %g; it draws no trail.",
                  patch->Row(), m_Distance);
}

void cl_MGTravelMap::OnStart(const std::string& name)
{
    // Cleared before the checks, so that each early return below leaves the game idle.
    m_Tracing = false;
    m_Marks = 0;
    m_Scene = PuzzleSupport::CurrentScene();
    m_Backdrop = m_Scene ? m_Scene->GetCurrentBackdrop() : nullptr;
    cl_ItemManager* items = cl_ItemManager::GetSingleton();
    cl_Item* item = items ? items->GetItem(kIconItem) : nullptr;
    m_Icon = item ? item->GetSceneItem() : nullptr;
    m_Trail = cl_TravelTrail(m_Distance);

    // Without any of these the trail has nowhere to go: the game runs on without marks until the
    // story stops it.
    if (!m_Backdrop) {
        LOG_ERROR("The travel map '%s' finds no backdrop in the current scene; it draws no trail.", name.c_str());
        return;
    }
    if (!m_Icon) {
        LOG_ERROR("The travel map '%s' finds no scene item of '%s' in the current scene; it draws no trail.",
                  name.c_str(), kIconItem);
        return;
    }
    cl_Puppet* puppet = m_Icon->GetPuppet();
    if (!puppet || !puppet->GetSkeleton() || !puppet->GetSkeleton()->hasBone(kIconBone)) {
        LOG_ERROR("The travel map '%s': the puppet of '%s' has no bone '%s'; it draws no trail.", name.c_str(),
                  kIconItem, kIconBone);
        return;
    }
    if (!m_Trail.IsUsable()) {
        LOG_ERROR("The travel map '%s' has no distance between marks above 0 (%g); it draws no trail.", name.c_str(),
                  m_Distance);
        return;
    }
    m_Tracing = true;
    const Ogre::Vector2 p = GetPosition();
    m_Trail.Start({p.x, p.y});
    DrawPosition(p);
}

bool cl_MGTravelMap::Update(float seconds)
{
    if (!m_Tracing)
        return true;
    // A scene change unloads the backdrop and the icon under the game.
    if (PuzzleSupport::CurrentScene() != m_Scene) {
        LOG_WARNING("The travel map's scene was left while it ran; its trail ends.");
        // Ends the trail for good, so the warning comes once and later updates never touch the
        // kept pointers.
        m_Tracing = false;
        return true;
    }
    const Ogre::Vector2 p = GetPosition();
    if (m_Trail.Advance({p.x, p.y}))
        DrawPosition(p);
    return true;
}

// Takes the bone from world to screen space, sends a ray through that screen point and turns its
// hit on the backdrop into backdrop pixels, the unit AddPatch is given. Without a puppet, scene or
// backdrop the result is zero.
Ogre::Vector2 cl_MGTravelMap::GetPosition() const
{
    cl_Puppet* puppet = m_Icon ? m_Icon->GetPuppet() : nullptr;
    if (!puppet || !m_Scene || !m_Backdrop)
        return Ogre::Vector2::ZERO;
    Ogre::Vector2 screen;
    m_Scene->GetScreenspaceCoords(puppet->GetBoneWorldPosition(kIconBone), screen, true);
    const Ogre::Ray ray = m_Scene->GetSceneRay(screen.x, screen.y);
    return m_Backdrop->GetPixelCoords(m_Backdrop->GetBackdropIntersection(ray));
}

cl_Patch* cl_MGTravelMap::DrawPosition(const Ogre::Vector2& p)
{
    if (!m_Backdrop)
        return nullptr;
    // The position is the middle of the mark, so half the size is taken off: a 20 x 10 patch at
    // (100, 50) starts at (90, 45).
    cl_Patch* patch = m_Backdrop->AddPatch(m_PatchTexture,
                                           Ogre::Vector2(p.x - m_PatchWidth / 2.0f, p.y - m_PatchHeight / 2.0f),
                                           Ogre::Vector2::ZERO, Ogre::Vector2(m_PatchWidth, m_PatchHeight), -1.0f, 0, 0);
    ++m_Marks;
    PuzzleSupport::LogMove(string_format("Travel map mark %i at (%.0f, %.0f)", m_Marks, p.x, p.y));
    return patch;
}
