#pragma once
#include <cstdint>
#include <string>

// What the exported layout makes of a name: its first characters decide.

enum en_LayoutEntityKind {
    LAYOUT_EXAMINE_MESH,          // "em_": tags navmesh triangles, no entity
    LAYOUT_NAVMESH,               // "nm_": becomes a navmesh, no entity
    LAYOUT_CLICK_OBJECT,          // "co_"
    LAYOUT_CLICK_MESH,            // "cm_"
    LAYOUT_VISIBLE_ENTITY,        // "ao_", "Box"
    LAYOUT_SHADOW_RECEIVER,       // "sm_": depth-map technique
    LAYOUT_SHADOW_RECEIVER_EX,    // "smx_": extended depth-map technique
    LAYOUT_PLAIN_NODE             // anything else: a node only
};

enum en_LayoutLightKind {
    LAYOUT_ORDINARY_LIGHT,
    LAYOUT_SHADOW_LIGHT,     // "shadowlight_": depth-map technique
    LAYOUT_SHADOW_LIGHT_EX   // "slx_": extended depth-map technique
};

// Masks the layout hands out. Ordinary lights take one bit each below the shadow bit.
constexpr uint32_t kShadowLightMask = 0x80000000u;
constexpr uint32_t kVisibleEntityLightMask = 0x7fffffffu;
constexpr uint32_t kLastOrdinaryLightBit = 0x40000000u;

en_LayoutEntityKind GetLayoutEntityKind(const std::string& name);
en_LayoutLightKind GetLayoutLightKind(const std::string& name);

// Helpers that characters stand at or look from ("ap_", "sp_", "positions_characters_", "op_")
// are exported facing a quarter turn off.
bool IsTurnedLayoutHelper(const std::string& name);

// The light mask of the next light of this kind; moves nextBit on (every light but "slx_" ones
// uses up a bit). Once 31 ordinary lights have taken the bits below the shadow bit, nextBit stays
// at the shadow bit and later ordinary lights share the last bit: `shared` tells the caller.
// Ordinary lights never get the shadow bit, and the mask never wraps to 0.
uint32_t TakeLayoutLightMask(en_LayoutLightKind kind, uint32_t& nextBit, bool& shared);
