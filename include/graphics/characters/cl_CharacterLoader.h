#pragma once

class TiXmlElement;
class cl_Character;

// Reads a "character" element into a character: controls, measures, visual states, the
// puppet event trigger and the focus target. Holds nothing between calls.
class cl_CharacterLoader {
public:
    // False only without a character or an element.
    bool Load(cl_Character* character, TiXmlElement* element);
    // An include file: more puppet parts, then Load, then the current look again.
    void Extend(cl_Character* character, TiXmlElement* element);
    // A changed definition, without touching the puppet.
    void Reload(cl_Character* character, TiXmlElement* element);
    void Unload(cl_Character* character);

private:
    void LoadControls(cl_Character* character, TiXmlElement* controls);
    void LoadStepSound(cl_Character* character, TiXmlElement* element);
    void LoadBlobShadow(cl_Character* character, TiXmlElement* element);
    void LoadVisualStates(cl_Character* character, TiXmlElement* visualStates);
    void LoadFocusTarget(cl_Character* character, TiXmlElement* element);
};
