#pragma once
#include <string>
#include <OgrePrerequisites.h>

namespace Ogre {
class Overlay;
class OverlayElement;
}

// What the full-screen overlay games (splash screen, screensaver, task sheet, asset viewer)
// share about a picture on an overlay panel: its material, the texture on it, its fade and how
// the overlay goes away again.
namespace OverlayPicture {
// The material of that name; the data may define it, else it is made plain (unlit, no depth,
// alpha-blended, one texture unit). Null without a material manager.
Ogre::MaterialPtr PlainMaterial(const std::string& name);
// Puts the texture on the first texture unit of the material (made plain when missing), from
// whichever group holds it (the data's own folder, usually). A missing or unreadable texture
// leaves the unit blank and logs "The <kind> picture ... is missing; <whenMissing>." or "...
// cannot be loaded"; false then.
bool ShowPicture(const std::string& material, const std::string& texture, const char* kind, const char* whenMissing);
// Fades the picture of the material's first texture unit to alpha; nothing for no material.
void SetAlpha(const Ogre::MaterialPtr& material, float alpha);
// Takes child off its parent panel and destroys it; child reads null afterwards.
void DestroyChild(Ogre::OverlayElement* parent, Ogre::OverlayElement*& child);
// Takes the panel off the overlay and destroys both (the panel's children are the caller's);
// both read null afterwards.
void DestroyOverlay(Ogre::Overlay*& overlay, Ogre::OverlayElement*& panel);
}  // namespace OverlayPicture
