/*
 * Sorts the objects of a scene layout by the prefix of their names and hands out light masks. The
 * functions keep no state; the caller owns the running light bit and passes it to
 * TakeLayoutLightMask once for each light.
 */
#include "graphics/sceneloading/SceneLayoutNames.h"

namespace {

bool StartsWith(const std::string& text, const char* prefix)
{
    // A text shorter than the prefix compares unequal, so short and empty names need no check of
    // their own.
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

}  // namespace

en_LayoutEntityKind GetLayoutEntityKind(const std::string& name)
{
    if (StartsWith(name, "em_"))
        return LAYOUT_EXAMINE_MESH;
    if (StartsWith(name, "nm_"))
        return LAYOUT_NAVMESH;
    if (StartsWith(name, "co_"))
        return LAYOUT_CLICK_OBJECT;
    if (StartsWith(name, "cm_"))
        return LAYOUT_CLICK_MESH;
    if (StartsWith(name, "ao_") || StartsWith(name, "Box"))
        return LAYOUT_VISIBLE_ENTITY;
    // "smx_" does not begin with "sm_", so the order of these two tests does not matter.
    if (StartsWith(name, "sm_"))
        return LAYOUT_SHADOW_RECEIVER;
    if (StartsWith(name, "smx_"))
        return LAYOUT_SHADOW_RECEIVER_EX;
    return LAYOUT_PLAIN_NODE;
}

en_LayoutLightKind GetLayoutLightKind(const std::string& name)
{
    if (StartsWith(name, "shadowlight_"))
        return LAYOUT_SHADOW_LIGHT;
    if (StartsWith(name, "slx_"))
        return LAYOUT_SHADOW_LIGHT_EX;
    return LAYOUT_ORDINARY_LIGHT;
}

bool IsTurnedLayoutHelper(const std::string& name)
{
    return StartsWith(name, "ap_") || StartsWith(name, "sp_") || StartsWith(name, "positions_characters_") ||
           StartsWith(name, "op_");
}

uint32_t TakeLayoutLightMask(en_LayoutLightKind kind, uint32_t& nextBit, bool& shared)
{
    shared = false;
    // Starting from bit 1, an ordinary light gets 1, a "shadowlight_" one then gets
    // kShadowLightMask, and the next ordinary one gets 4, as long as that is below
    // kShadowLightMask.
    uint32_t mask = nextBit;
    if (kind != LAYOUT_ORDINARY_LIGHT)
        mask = kShadowLightMask;
    else if (nextBit >= kShadowLightMask) {
        // The bits below the shadow mask have run out: ordinary lights from here on share the last
        // one, and the caller learns it through shared.
        mask = kLastOrdinaryLightBit;
        shared = true;
    }
    // "shadowlight_" lights use up a bit too, "slx_" ones do not.
    if (kind != LAYOUT_SHADOW_LIGHT_EX && nextBit < kShadowLightMask)
        nextBit <<= 1;
    return mask;
}
