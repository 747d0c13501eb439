#pragma once
#include <deque>
#include <memory>
#include <string>
#include <vector>
#include "assets/IActionListener.h"
#include "assets/cl_Asset.h"

class TiXmlElement;
class cl_AssetLogic;
class cl_BaseActionTrigger;
class cl_ItemAsset;
class cl_SeqAction;
class IActionTriggerListener;

// A sequence: actions joined by triggers. A run starts with the start action
// and ends when nothing is active, queued or pending any more; the logic that
// started it then hears "sequence.Done" (or "sequence.Abort" on an abort).
// The sequence player sets the run context before it starts a sequence.
class cl_SequenceAsset : public cl_Asset, public IActionListener {
public:
    typedef std::vector<cl_SeqAction*> ActionList;
    typedef std::vector<cl_BaseActionTrigger*> TriggerList;

    cl_SequenceAsset();
    virtual ~cl_SequenceAsset();

    std::string GetAssetType() const override { return "sequence"; }
    std::string GetThingType() const override { return "sequence"; }

    // The sequence is the first listener of each of its actions.
    void OnActivated(cl_SeqAction* action) override;
    void OnStarted(cl_SeqAction* action) override {}
    virtual void OnUpdate(cl_SeqAction* action, float dt) {}
    void OnDone(cl_SeqAction* action, bool success) override {}
    void OnAborted(cl_SeqAction* action, bool skipped) override {}

    // Building. The sequence owns its actions and triggers; adding gives back the
    // added one (null is ignored and gives null), removing hands the action back.
    cl_SeqAction* AddAction(std::unique_ptr<cl_SeqAction> action);
    std::unique_ptr<cl_SeqAction> RemoveAction(cl_SeqAction* action);
    cl_BaseActionTrigger* AddTrigger(std::unique_ptr<cl_BaseActionTrigger> trigger);
    void SetStartAction(const std::string& id) { m_StartActionId = id; }
    const std::string& GetStartActionId() const { return m_StartActionId; }
    void Clear();
    cl_SeqAction* GetActionById(const std::string& id) const;
    IActionTriggerListener* GetActionTriggerListenerById(const std::string& id) const;
    cl_BaseActionTrigger* GetTriggerById(const std::string& id) const;
    // The start action, else the first action; null without actions.
    cl_SeqAction* GetStartAction() const;
    const ActionList& GetActions() const { return m_Actions; }
    const TriggerList& GetTriggers() const { return m_Triggers; }
    const ActionList& GetActiveActions() const { return m_ActiveActions; }

    // Running.
    void Start();
    void Update(float dt);
    void Skip();
    void SkipAll() { m_SkipAll = true; }
    void Abort();
    void Reset();
    void CheckActions();
    // The activation queue: activations asked for while one is processed run after it.
    void Activate(cl_SeqAction* action);
    void JumpToMarker(const std::string& name);

    // Debug views.
    void CurrentStateToXml(TiXmlElement* element);
    void AddThings(TiXmlElement* element);

    bool IsDone() const { return m_Done; }
    bool IsRunning() const { return m_Running; }

    // Run context.
    cl_AssetLogic* GetCaller() const { return m_Caller; }
    void SetCaller(cl_AssetLogic* caller) { m_Caller = caller; }
    const std::string& GetInteractionEvent() const { return m_InteractionEvent; }
    void SetInteractionEvent(const std::string& event) { m_InteractionEvent = event; }
    cl_ItemAsset* GetInteractionTarget() const { return m_InteractionTarget; }
    void SetInteractionTarget(cl_ItemAsset* target) { m_InteractionTarget = target; }
    cl_ItemAsset* GetHandItem() const { return m_HandItem; }
    void SetHandItem(cl_ItemAsset* item) { m_HandItem = item; }
    bool IsInteractive() const { return m_Interactive; }
    void SetInteractive(bool interactive) { m_Interactive = interactive; }
    bool IsAbortRequested() const { return m_AbortRequested; }
    void SetAbortRequested(bool requested) { m_AbortRequested = requested; }
    bool IsBlockIdle() const { return m_BlockIdle; }
    void SetBlockIdle(bool block) { m_BlockIdle = block; }
    bool IsIdleBlocked() const { return m_IdleBlocked; }
    bool IsSkipAll() const { return m_SkipAll; }

private:
    void ReleaseIdleBlock();

    // The actions and triggers in order, and their owners.
    TriggerList m_Triggers;
    ActionList m_Actions;
    std::vector<std::unique_ptr<cl_BaseActionTrigger>> m_OwnedTriggers;
    std::vector<std::unique_ptr<cl_SeqAction>> m_OwnedActions;
    ActionList m_ActiveActions;
    std::deque<cl_SeqAction*> m_ActivationQueue;
    cl_AssetLogic* m_Caller = nullptr;
    std::string m_InteractionEvent;
    cl_ItemAsset* m_InteractionTarget = nullptr;
    cl_ItemAsset* m_HandItem = nullptr;
    bool m_Done = false;
    bool m_Running = false;
    bool m_Interactive = false;
    bool m_AbortRequested = false;
    std::string m_StartActionId;
    bool m_SkipAll = false;
    bool m_BlockIdle = false;
    bool m_IdleBlocked = false;
};
