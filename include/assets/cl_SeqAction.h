#pragma once
#include <string>
#include "assets/IActionListener.h"
#include "common/Interfaces/IActionInitiator.h"
#include "common/SyncToken.h"

class TiXmlElement;
class cl_Character;
class cl_SequenceAsset;

// One step of a sequence. Within a run an action waits, is activated once at
// most, and ends done (completed or skipped). Completion goes through SetDone
// or SetSkipped only: the sequence watches the done flag, the triggers hear
// OnDone and OnAborted.
class cl_SeqAction : public IActionTriggerListener {
public:
    // The element may be null: then everything keeps its default.
    explicit cl_SeqAction(TiXmlElement* element);

    // A trigger fired: ask the owner to activate this action.
    void OnActivated(IActionListener* trigger) override;
    void OnDeactivated(IActionListener* trigger) override {}
    std::string GetListenerId() override { return m_Id; }
    virtual ~cl_SeqAction();
    virtual void Update(float dt) {}
    virtual void Reset();
    // Activation by the owner's queue: false when the start condition fails,
    // the action already ran in this run, or the sequence is done.
    virtual bool Activate();
    // Ends the action as skipped.
    virtual void Skip();
    virtual std::string GetType() = 0;
    virtual void OnSequenceStart() {}
    // Must let go of any engine action or resource still held.
    virtual void OnSequenceStop(bool aborted) {}
    virtual void ToXml(TiXmlElement* element);
    // Debug listing of things the action refers to.
    virtual void AddThings(TiXmlElement* element) {}
    virtual void Start();

    cl_SeqAction(const cl_SeqAction&) = delete;
    cl_SeqAction& operator=(const cl_SeqAction&) = delete;

    const std::string& GetId() const { return m_Id; }
    void SetId(const std::string& id) { m_Id = id; }
    const std::string& GetStartCondition() const { return m_StartCondition; }
    void SetStartCondition(const std::string& condition) { m_StartCondition = condition; }

    void AddListener(IActionListener* listener) { m_Listeners.AddListener(listener); }
    void RemoveListener(IActionListener* listener) { m_Listeners.RemoveListener(listener); }
    bool HasListener(IActionListener* listener) const { return m_Listeners.HasListener(listener); }

    cl_SequenceAsset* GetOwner() const { return m_Owner; }
    void SetOwner(cl_SequenceAsset* owner) { m_Owner = owner; }

    bool IsDone() const { return m_Done; }
    bool IsActivated() const { return m_Activated; }
    bool KeepsInteractive() const { return m_KeepsInteractive; }

    // A Lua expression that holds only when its first result is the boolean
    // true; "" always holds. "return " is put in front unless the text begins with it.
    static bool IsConditionMet(const std::string& condition);
    bool IsStartConditionMet() const { return IsConditionMet(m_StartCondition); }

    // "" and "avatar" give the avatar; any other id the character of that id (may be null).
    static cl_Character* GetCharacter(const std::string& id);

protected:
    void NotifyOnStart() { m_Listeners.NotifyListenersOnStart(this); }
    void NotifyOnActivated() { m_Listeners.NotifyListenersOnActivated(this); }
    void SetDone(bool success);
    void SetSkipped(bool skipped);
    // Marks the action activated and tells the listeners, without starting it.
    void SetActive();
    // The common checks of an activation.
    bool MayActivate() const;
    void MarkActivated(bool clearDone);

    bool m_KeepsInteractive = false;

private:
    std::string m_Id;
    std::string m_StartCondition;
    cl_SequenceAsset* m_Owner = nullptr;
    cl_ActionListenerList m_Listeners;
    bool m_Done = false;
    bool m_Activated = false;
};

// Base of the actions an engine component carries out and reports back on
// (walks, turns, animations ...). Such an action may join a sync group: it
// then holds a token of that group from the sequence start to its end.
class cl_NonInstantSeqAction : public cl_SeqAction, public ISyncedActionInitiator {
public:
    explicit cl_NonInstantSeqAction(TiXmlElement* element);

    st_SyncToken GetSyncToken() const override { return m_SyncToken; }
    // The engine gave up on the action: log, then finish it as interrupted.
    void TimeOut(float seconds) override;
    std::string GetName() override { return GetId(); }
    void OnSequenceStart() override;
    void OnSequenceStop(bool aborted) override;
    void ToXml(TiXmlElement* element) override;

    const std::string& GetSyncGroup() const { return m_SyncGroup; }

private:
    std::string m_SyncGroup;
    st_SyncToken m_SyncToken;
};
