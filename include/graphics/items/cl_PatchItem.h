#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include "common/Interfaces/IActionInitiator.h"
#include "common/Interfaces/IGameTimeListener.h"
#include "common/cl_ListenerList.h"
#include "graphics/scene/IRemovalListener.h"
#include "graphics/visualstates/cl_VisualStateHolder.h"

class TiXmlElement;
class cl_AnimatedPatch;
class cl_Patch;
class cl_PatchEventTrigger;
class IPatchAnimationEventListener;

// One named animation of a patch item.
struct st_PatchAnimationProperties {
    std::string patch;
    std::string followup;
    int start = 0;
    int end = 1;
    float speed = 1.0f;
    float duration = 0.0f;
    std::map<std::string, std::set<IPatchAnimationEventListener*>> listeners;
    std::multimap<std::string, float> events;
    std::vector<int> frameSequence;
    bool sequence = false;
};

// An item that is part of the pre-rendered picture: it plays named animations on animated
// patches of the current scene and fires timed events while they play; its visual states
// switch patches, lights, effects and triggers.
class cl_PatchItem : public IGameTimeListener, public cl_VisualStateHolder {
public:
    cl_PatchItem();
    ~cl_PatchItem() override;
    cl_PatchItem(const cl_PatchItem&) = delete;
    cl_PatchItem& operator=(const cl_PatchItem&) = delete;

    void PlayAnimation(const std::string& name, IActionInitiator* initiator);
    // An initiator about to be deleted: it gets no report; the animation goes on.
    void ForgetInitiator(IActionInitiator* initiator);
    void StopAnimation();
    void Update(float dt) override;
    void AddEvent(const std::string& animation, const std::string& event, float time);
    void RemoveEvent(const std::string& animation, const std::string& event);
    // "animation#event"
    void AddEventListener(IPatchAnimationEventListener* listener, const std::string& animationAndEvent);
    void RemoveEventListener(IPatchAnimationEventListener* listener, const std::string& animationAndEvent);
    void RemoveEventListener(IPatchAnimationEventListener* listener);
    void AddAnimationsToList(TiXmlElement* element) const;
    // Told at the start of the destructor.
    void AddRemovalListener(IRemovalListener<cl_PatchItem>* listener) { m_RemovalListeners.AddOnce(listener); }
    void RemoveRemovalListener(IRemovalListener<cl_PatchItem>* listener) { m_RemovalListeners.Remove(listener); }

    // For the loader.
    void SetAnimation(const std::string& name, const st_PatchAnimationProperties& animation);
    void ClearAnimations();
    const st_PatchAnimationProperties* GetAnimation(const std::string& name) const;
    cl_PatchEventTrigger* GetEventTrigger() const { return m_EventTrigger.get(); }
    bool IsPlaying() const { return m_ActiveAnimation != nullptr; }
    cl_AnimatedPatch* GetActivePatch() const { return m_ActivePatch; }

private:
    bool ActivateAnimation(st_PatchAnimationProperties* animation);
    void ReleasePatch();
    void FireEvents(float t0, float t1);
    void Finish();
    void Watch(bool on);
    void WatchPatch(cl_Patch* patch);

    // Forgets the seized patch when it is deleted under the animation (a scene reload): a waiting
    // initiator hears of it at the next update, outside the scene's unloading.
    struct st_PatchWatch : IRemovalListener<cl_Patch> {
        explicit st_PatchWatch(cl_PatchItem& item) : item(item) {}
        void NotifyRemoved(cl_Patch* removed) override;
        cl_PatchItem& item;
        cl_Patch* patch = nullptr;
    };

    std::map<std::string, st_PatchAnimationProperties> m_Animations;
    st_PatchAnimationProperties* m_ActiveAnimation = nullptr;
    cl_AnimatedPatch* m_ActivePatch = nullptr;
    float m_Elapsed = 0.0f;
    bool m_PatchWasVisible = false;
    IActionInitiator* m_Initiator = nullptr;
    std::unique_ptr<cl_PatchEventTrigger> m_EventTrigger;
    bool m_Watching = false;
    cl_ListenerList<IRemovalListener<cl_PatchItem>> m_RemovalListeners;
    st_PatchWatch m_PatchWatch{*this};
};

// Plays a patch item's animation for code without an initiator of its own.
class cl_PatchAnimationInitiator : public ISyncedActionInitiator {
public:
    ~cl_PatchAnimationInitiator() override;
    void PlayPatchAnimation(const std::string& itemId, const std::string& animation);
    void OnDone(en_ActionResult) override
    {
        m_Done = true;
        m_ItemId.clear();
    }
    void OnStart() override {}
    void TimeOut(float) override {}
    bool IsDone() const { return m_Done; }

private:
    bool m_Done = false;
    std::string m_ItemId;
};
