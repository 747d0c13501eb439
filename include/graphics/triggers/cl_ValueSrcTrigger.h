#pragma once
#include <string>
#include "graphics/triggers/cl_ScriptTrigger.h"

// Triggered while a float value source lies within minimum .. maximum, bounds included;
// untriggered while the source does not exist.
class cl_ValueSrcTrigger : public cl_ScriptTrigger {
public:
    void Update(float dt) override;
    // "valuesrc" (text: the source's name), "activerange" (min, max), then the script
    // trigger's parts. A minimum above the maximum is an error; no value lies in such a
    // range, so the trigger never fires.
    bool LoadFromXml(TiXmlElement* element) override;

    const std::string& GetValueSourceName() const { return m_ValueSource; }
    float GetMinimum() const { return m_Minimum; }
    float GetMaximum() const { return m_Maximum; }

private:
    std::string m_ValueSource;
    float m_Minimum = 0.0f;
    float m_Maximum = 0.0f;
};
