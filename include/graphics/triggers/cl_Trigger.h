#pragma once
#include <string>

class TiXmlElement;

// Watches one condition and reacts on its edges: becoming triggered runs OnActivate,
// ceasing to be triggered runs OnDeactivate. Enabled and triggered are independent flags;
// while disabled the triggered flag stays as it is.
class cl_Trigger {
public:
    cl_Trigger() = default;
    virtual ~cl_Trigger() = default;
    cl_Trigger(const cl_Trigger&) = delete;
    cl_Trigger& operator=(const cl_Trigger&) = delete;

    virtual void Update(float dt) {}
    // "triggered" = "true" starts triggered (running OnActivate now), "enabled" = "false"
    // disables. A null element is fine.
    virtual bool LoadFromXml(TiXmlElement* element);
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}
    // Its owner let it go: it reacts to nothing from now on and lets go of what it watches.
    // It may still be on the call stack, so it is deleted later.
    virtual void Retire();

    // Nothing else happens: no script runs and the triggered flag stays.
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    bool IsEnabled() const { return m_Enabled; }
    bool IsTriggered() const { return m_Triggered; }
    bool IsRetired() const { return m_Retired; }
    // Does nothing while disabled; otherwise runs the matching reaction on an edge only.
    void SetTriggered(bool triggered);
    // The same edges, enabled or not.
    void Activate();
    void Deactivate();
    void Toggle() { SetTriggered(!m_Triggered); }

    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }

    // True while some trigger is running its reaction: whatever removes triggers then must
    // not delete them yet.
    static bool IsAnyReacting() { return s_Reacting > 0; }

protected:
    // Triggered and at once untriggered again: for conditions that are moments, not states.
    void Pulse();

private:
    void RunActivate();
    void RunDeactivate();

    bool m_Triggered = false;
    bool m_Enabled = true;
    bool m_Retired = false;
    std::string m_Name;

    static inline int s_Reacting = 0;
};
