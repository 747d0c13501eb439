#pragma once
// Overlay element chores that the HUD and its panels share.
#include <string>

namespace Ogre {
class OverlayContainer;
class OverlayElement;
}

// A Panel with relative metrics; an element of that name left behind is destroyed first.
Ogre::OverlayContainer* CreateHudPanel(const std::string& name);
// Detaches the element from its parent, destroys it and nulls the pointer; null is ignored.
void DestroyHudElement(Ogre::OverlayElement*& element);
// Gives the element the material; a material the data lacks is logged once per name and
// plain white is drawn instead (OGRE would throw).
void SetHudPanelMaterial(Ogre::OverlayElement* element, const std::string& material);
