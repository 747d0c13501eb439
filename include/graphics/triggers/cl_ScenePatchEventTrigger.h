#pragma once
#include <string>
#include <vector>
#include "graphics/triggers/cl_ScriptTrigger.h"

// Pulses whenever a visible animated patch of the current scene runs over one of the given
// times, forward or backward. Nothing fires on the first update the patch is seen, nor when a
// looping animation wraps.
class cl_ScenePatchEventTrigger : public cl_ScriptTrigger {
public:
    void Update(float dt) override;
    // "patch" (text: the patch id), "time" children (text: seconds), then the script
    // trigger's parts.
    bool LoadFromXml(TiXmlElement* element) override;

    const std::string& GetPatchName() const { return m_Patch; }
    const std::vector<float>& GetEventTimes() const { return m_Times; }

private:
    std::string m_Patch;
    std::vector<float> m_Times;
    float m_LastTime = -1.0f;  // below 0: the patch was not seen last update
};
