#pragma once
#include <string>

class TiXmlElement;

// The records one visual-state element reads from its child elements. LoadFromXml is false
// when a required attribute is missing.

struct st_SlaveState {
    std::string name;
    bool visible = false;
    bool LoadFromXml(TiXmlElement* e);
};

struct st_MeshState {
    std::string name;
    bool visible = false;
    bool LoadFromXml(TiXmlElement* e);
};

struct st_CtrlState {
    std::string name;
    bool enabled = false;
    bool LoadFromXml(TiXmlElement* e);
};

struct st_ScriptState {
    std::string script;
    bool LoadFromXml(TiXmlElement* e);
};

enum en_PatchLoopMode { PATCHLOOP_NONE = 0, PATCHLOOP_LOOP = 1, PATCHLOOP_BOUNCE = 2 };

struct st_PatchState {
    std::string name;
    bool visible = false;
    float time = -1.0f;  // start time; -1 leaves the patch's time alone
    bool animated = false;
    en_PatchLoopMode mode = PATCHLOOP_LOOP;
    float delay = 0.0f;  // seconds between loops
    bool LoadFromXml(TiXmlElement* e);
};

struct st_EffectState {
    std::string name;
    bool enabled = false;
    bool LoadFromXml(TiXmlElement* e);
};

struct st_TriggerState {
    std::string name;
    bool enabled = false;
    bool LoadFromXml(TiXmlElement* e);
};

struct st_LightState {
    std::string name;
    bool enabled = false;
    bool LoadFromXml(TiXmlElement* e);
};

struct st_EmoState {
    std::string name;
    float strength = 0.0f;
    float fade = 0.0f;
    bool LoadFromXml(TiXmlElement* e);
};
