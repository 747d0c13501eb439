#pragma once
#include <string>
#include <vector>

class cl_SeqAction;

// Hears what happens to a sequence action: the owner sequence, the triggers
// that have the action as input, and debug observers.
class IActionListener {
public:
    virtual void OnActivated(cl_SeqAction* action) = 0;
    virtual void OnStarted(cl_SeqAction* action) = 0;
    virtual void OnDone(cl_SeqAction* action, bool success) = 0;
    virtual void OnAborted(cl_SeqAction* action, bool skipped) = 0;

protected:
    ~IActionListener() = default;
};

// Whatever a trigger activates; the trigger passes itself.
class IActionTriggerListener {
public:
    virtual void OnActivated(IActionListener* trigger) = 0;
    virtual void OnDeactivated(IActionListener* trigger) = 0;
    virtual std::string GetListenerId() = 0;

protected:
    ~IActionTriggerListener() = default;
};

// Listeners in order of addition (duplicates allowed), not owned.
class cl_ActionListenerList {
public:
    void AddListener(IActionListener* listener);
    // Removes every occurrence.
    void RemoveListener(IActionListener* listener);
    bool HasListener(IActionListener* listener) const;
    void Clear() { m_Listeners.clear(); }
    size_t GetCount() const { return m_Listeners.size(); }

    void NotifyListenersOnActivated(cl_SeqAction* action);
    void NotifyListenersOnStart(cl_SeqAction* action);
    void NotifyListenersOnDone(cl_SeqAction* action, bool success);
    void NotifyListenersOnAborted(cl_SeqAction* action, bool skipped);

private:
    std::vector<IActionListener*> m_Listeners;
};
