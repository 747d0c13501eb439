#pragma once
#include <string>
#include "graphics/triggers/cl_Trigger.h"

// A trigger whose reactions are Lua texts run by the script system.
class cl_ScriptTrigger : public cl_Trigger {
public:
    // Children "script" with "event" = "activate" or "deactivate" (a later one wins), then the
    // trigger's own attributes.
    bool LoadFromXml(TiXmlElement* element) override;
    // Run also when empty.
    void OnActivate() override;
    void OnDeactivate() override;

    void SetOnActivateScript(const std::string& script) { m_ActivateScript = script; }
    void SetOnDeactivateScript(const std::string& script) { m_DeactivateScript = script; }
    const std::string& GetOnActivateScript() const { return m_ActivateScript; }
    const std::string& GetOnDeactivateScript() const { return m_DeactivateScript; }

private:
    std::string m_ActivateScript;
    std::string m_DeactivateScript;
};
