#pragma once
#include <string>
#include <vector>
#include "assets/IActionListener.h"

class TiXmlElement;

// An edge of a sequence's action graph: listens to input actions and, once its
// moment has come, activates its outputs. It fires at most once per run; only
// Reset (at the next start of the sequence) arms it again.
class cl_BaseActionTrigger : public IActionListener {
public:
    cl_BaseActionTrigger() = default;

    void OnActivated(cl_SeqAction* action) override {}
    void OnStarted(cl_SeqAction* action) override {}
    void OnDone(cl_SeqAction* action, bool success) override {}
    void OnAborted(cl_SeqAction* action, bool skipped) override {}
    // Does not detach from the inputs: the sequence deletes actions and triggers together.
    virtual ~cl_BaseActionTrigger() = default;
    virtual void Update(float dt) {}
    // Disarms without telling the outputs.
    virtual void Reset() { m_Active = false; }
    // True while the trigger is bound to fire later; the sequence waits for it.
    virtual bool IsPending() const { return false; }
    virtual void ToXml(TiXmlElement* element);

    cl_BaseActionTrigger(const cl_BaseActionTrigger&) = delete;
    cl_BaseActionTrigger& operator=(const cl_BaseActionTrigger&) = delete;

    const std::string& GetId() const { return m_Id; }
    void SetId(const std::string& id) { m_Id = id; }

    // Firing: a change to true activates the outputs, a change to false deactivates them.
    void SetActive(bool active);
    bool IsActive() const { return m_Active; }

    void AddInput(cl_SeqAction* action);
    void RemoveInput(cl_SeqAction* action);
    bool HasInput(cl_SeqAction* action) const;
    const std::vector<cl_SeqAction*>& GetInputs() const { return m_Inputs; }

    void AddOutput(IActionTriggerListener* listener) { m_Outputs.push_back(listener); }
    void RemoveOutput(IActionTriggerListener* listener);
    bool HasOutput(IActionTriggerListener* listener) const;
    void AddListener(IActionTriggerListener* listener) { AddOutput(listener); }
    void RemoveListener(IActionTriggerListener* listener) { RemoveOutput(listener); }
    bool HasListener(IActionTriggerListener* listener) const { return HasOutput(listener); }
    const std::vector<IActionTriggerListener*>& GetOutputs() const { return m_Outputs; }

private:
    std::string m_Id;
    bool m_Active = false;
    std::vector<IActionTriggerListener*> m_Outputs;
    std::vector<cl_SeqAction*> m_Inputs;
};

// Fires on the timeline of its inputs: when one starts, a delay after it
// started, when one is done or when one is aborted (bits, combinable).
class cl_TimelineActionTrigger : public cl_BaseActionTrigger {
public:
    enum {
        TYPE_ONSTART = 1,
        TYPE_DELAYED = 2,
        TYPE_ONDONE = 4,
        TYPE_ONABORTED = 8,
        // "OnDone" in the sequence XML: completed or skipped.
        TYPE_ONFINISHED = TYPE_ONDONE | TYPE_ONABORTED,
    };

    explicit cl_TimelineActionTrigger(int type) : m_Type(type) {}

    void OnStarted(cl_SeqAction* action) override;
    void OnDone(cl_SeqAction* action, bool success) override;
    void OnAborted(cl_SeqAction* action, bool skipped) override;
    void Update(float dt) override;
    void Reset() override;
    bool IsPending() const override { return m_Started && !IsActive(); }
    void ToXml(TiXmlElement* element) override;

    void SetType(int type) { m_Type = type; }
    int GetType() const { return m_Type; }
    void SetDelay(float seconds) { m_Delay = seconds; }
    float GetDelay() const { return m_Delay; }

private:
    // A completion heard before any start counts as the start first.
    void StartedLate(const char* what);

    int m_Type;
    float m_Delay = 0.0f;
    float m_Elapsed = 0.0f;
    bool m_Started = false;
};

// Branches on how an input ended: "OnSuccess" fires on success (or a skip),
// "OnFailed" on failure.
class cl_SuccessActionTrigger : public cl_BaseActionTrigger {
public:
    explicit cl_SuccessActionTrigger(bool onSuccess) : m_OnSuccess(onSuccess) {}

    void OnDone(cl_SeqAction* action, bool success) override;
    void OnAborted(cl_SeqAction* action, bool skipped) override;
    void ToXml(TiXmlElement* element) override;

    bool IsOnSuccess() const { return m_OnSuccess; }

private:
    bool m_OnSuccess;
};
