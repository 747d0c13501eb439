/*
 * Plays named animations on patches of the current scene and reports the outcome to at most one
 * waiting initiator. PlayAnimation stops whatever runs and activates the new entry. Update then
 * fires the events passed in each step and calls Finish at the end, which either chains to a
 * followup or releases the patch. The active patch and active animation are raw pointers, so a
 * removal watch clears them when the patch goes, and changes to the stored animations stop
 * playback first. Initiators and event listeners may call back into the item, so state is cleared
 * before an end is reported and checked again after events.
 */
#include "graphics/items/cl_PatchItem.h"
#include <cmath>
#include <tinyxml.h>
#include "common/Registration.h"
#include "common/Seam.h"
#include "graphics/scene/ISceneNeighbours.h"
#include "graphics/scene/cl_AnimatedPatch.h"
#include "graphics/scene/cl_EventTrigger.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/sceneloading/cl_SceneManager.h"

namespace {

// Gives null when there is no scene manager, no current scene, no such patch, or when the patch is
// not an animated one.
cl_AnimatedPatch* CurrentScenePatch(const std::string& id)
{
    cl_SceneManager* manager = cl_SceneManager::GetSingleton();
    cl_Scene* scene = manager ? manager->GetCurrentScene() : nullptr;
    return scene ? dynamic_cast<cl_AnimatedPatch*>(scene->GetPatchByName(id)) : nullptr;
}

// Splits at the first '#', so "open#creak#2" gives "open" and "creak#2". Without a '#' it returns
// false and leaves both outputs untouched.
bool SplitAtHash(const std::string& text, std::string& animation, std::string& event)
{
    const std::string::size_type at = text.find('#');
    if (at == std::string::npos)
        return false;
    animation = text.substr(0, at);
    event = text.substr(at + 1);
    return true;
}

}  // namespace

cl_PatchItem::cl_PatchItem() : m_EventTrigger(new cl_PatchEventTrigger(this)) {}

// Removal listeners are told first, while the item is still whole. The clock and the patch must
// then let go, because both were given pointers into this object.
cl_PatchItem::~cl_PatchItem()
{
    m_RemovalListeners.Notify([this](IRemovalListener<cl_PatchItem>* listener) { listener->NotifyRemoved(this); });
    Watch(false);
    WatchPatch(nullptr);
}

// Keeps the watch on at most one patch by leaving the old one before joining the new one. Null
// just leaves.
void cl_PatchItem::WatchPatch(cl_Patch* patch)
{
    if (m_PatchWatch.patch)
        m_PatchWatch.patch->RemoveRemovalListener(&m_PatchWatch);
    m_PatchWatch.patch = patch;
    if (patch)
        patch->AddRemovalListener(&m_PatchWatch);
}

// The patch is going away, so its pointer is dropped without restoring visibility or unregistering
// from it.
void cl_PatchItem::st_PatchWatch::NotifyRemoved(cl_Patch* removed)
{
    if (removed != patch)
        return;
    patch = nullptr;
    item.m_ActivePatch = nullptr;
    item.m_ActiveAnimation = nullptr;
    // With an initiator waiting, the clock stays on: the next Update finds no patch and reports
    // the interruption through StopAnimation.
    if (!item.m_Initiator)
        item.Watch(false);
}

// The flag pairs each registration with one removal, so repeated calls with the same value do
// nothing.
void cl_PatchItem::Watch(bool on)
{
    if (on == m_Watching)
        return;
    m_Watching = on;
    if (on)
        RegisterClockListenerIfAny(this, "default", 0);
    else
        UnregisterClockListenerIfAny(this);
}

// The active animation is a pointer to the stored entry. If that very entry is about to be
// overwritten, playback is stopped first and a waiting initiator hears of an interruption.
void cl_PatchItem::SetAnimation(const std::string& name, const st_PatchAnimationProperties& animation)
{
    st_PatchAnimationProperties& stored = m_Animations[name];
    if (&stored == m_ActiveAnimation)
        StopAnimation();
    stored = animation;
}

void cl_PatchItem::ClearAnimations()
{
    // Must come before the clear, or the active animation would point at a destroyed entry.
    StopAnimation();
    m_Animations.clear();
}

const st_PatchAnimationProperties* cl_PatchItem::GetAnimation(const std::string& name) const
{
    const auto it = m_Animations.find(name);
    return it == m_Animations.end() ? nullptr : &it->second;
}

// Gives the patch back with the visibility it had before activation and forgets both active
// pointers. It does not touch the initiator or the clock, so callers settle those themselves.
// Calling it with no patch held is harmless.
void cl_PatchItem::ReleasePatch()
{
    if (m_ActivePatch) {
        if (m_PatchWasVisible)
            m_ActivePatch->Show();
        else
            m_ActivePatch->Hide();
    }
    WatchPatch(nullptr);
    m_ActivePatch = nullptr;
    m_ActiveAnimation = nullptr;
}

// Takes over the patch and sets it to the start of the animation. When the patch is not found it
// returns false but has already set the active animation, so the caller has to call ReleasePatch,
// as PlayAnimation and Finish do.
bool cl_PatchItem::ActivateAnimation(st_PatchAnimationProperties* animation)
{
    ReleasePatch();
    cl_AnimatedPatch* patch = CurrentScenePatch(animation->patch);
    if (patch) {
        m_ActivePatch = patch;
        // Has to be read before Show below, since ReleasePatch restores this value.
        m_PatchWasVisible = patch->IsVisible();
        WatchPatch(patch);
    }
    m_ActiveAnimation = animation;
    if (!patch)
        return false;
    patch->Show();
    // The start is a frame number and is turned into a time: frame 12 at 0.04 per frame gives
    // 0.48.
    patch->SetTimePosition(animation->start * patch->GetFrameDuration());
    patch->SetAnimationSpeed(animation->speed);
    patch->SetLoop(cl_AnimatedPatch::LOOP_NONE);
    m_Elapsed = 0.0f;
    // Frames of a sequence are chosen by Update, so the patch is enabled only for plain
    // animations.
    patch->SetEnabled(!animation->sequence);
    if (animation->sequence && !animation->frameSequence.empty())
        patch->SetCurrentFrame(animation->frameSequence.front());
    return true;
}

// The running animation is stopped before the name is looked up, so an unknown name also ends it.
// An initiator gets OnStart on success, or OnDone with a failure from inside this call.
void cl_PatchItem::PlayAnimation(const std::string& name, IActionInitiator* initiator)
{
    StopAnimation();
    const auto it = m_Animations.find(name);
    if (it != m_Animations.end() && ActivateAnimation(&it->second)) {
        if (initiator) {
            initiator->OnStart();
            m_Initiator = initiator;
            // Only a waiting initiator makes the item watch the clock.
            Watch(true);
        }
        return;
    }
    // A failed start holds no patch.
    ReleasePatch();
    if (initiator)
        initiator->OnDone(ACTIONRESULT_FAILED);
}

// Drops the initiator without calling it and lets the animation go on. The comparison keeps one
// initiator from removing another.
void cl_PatchItem::ForgetInitiator(IActionInitiator* initiator)
{
    if (initiator && m_Initiator == initiator)
        m_Initiator = nullptr;
}

void cl_PatchItem::StopAnimation()
{
    ReleasePatch();
    Watch(false);
    // The member is cleared before OnDone, because the initiator may start a new animation from
    // there and its registration must survive.
    IActionInitiator* initiator = m_Initiator;
    m_Initiator = nullptr;
    if (initiator)
        initiator->OnDone(ACTIONRESULT_INTERRUPTED);
}

// Fires the events between two times. The interval is half open, so an event at 0.5 is passed over
// in the step 0.4 to 0.5 and fires in the step 0.5 to 0.6, not in both. With negative speed the
// bounds are mirrored, and with speed zero nothing fires.
void cl_PatchItem::FireEvents(float t0, float t1)
{
    st_PatchAnimationProperties* animation = m_ActiveAnimation;
    if (!animation)
        return;
    // Names are collected before any listener runs, so a listener may change the events without
    // upsetting the loop over them.
    std::vector<std::string> fired;
    for (const auto& event : animation->events) {
        const float t = event.second;
        if ((animation->speed > 0.0f && t0 <= t && t < t1) || (animation->speed < 0.0f && t1 < t && t <= t0))
            fired.push_back(event.first);
    }
    for (const std::string& name : fired) {
        // A listener may stop or replace the animation.
        if (m_ActiveAnimation != animation)
            return;
        const auto listeners = animation->listeners.find(name);
        if (listeners == animation->listeners.end())
            continue;
        const std::set<IPatchAnimationEventListener*> copy = listeners->second;
        for (IPatchAnimationEventListener* listener : copy) {
            // A listener may stop the animation or remove others (which may be gone by now).
            if (m_ActiveAnimation != animation)
                return;
            const auto live = animation->listeners.find(name);
            if (live == animation->listeners.end() || live->second.count(listener) == 0)
                continue;
            listener->NotifyPatchAnimationEvent(name);
        }
    }
}

void cl_PatchItem::Update(float dt)
{
    st_PatchAnimationProperties* animation = m_ActiveAnimation;
    cl_AnimatedPatch* patch = m_ActivePatch;
    if (!animation || !patch) {
        // The patch went with its scene while somebody waited.
        StopAnimation();
        return;
    }
    bool done = false;
    if (animation->sequence) {
        const float t0 = m_Elapsed * animation->speed;
        m_Elapsed += dt;
        const float t1 = m_Elapsed * animation->speed;
        FireEvents(t0, t1);
        // A listener may have stopped or replaced the animation, in which case the local pointers
        // are out of date.
        if (m_ActiveAnimation != animation)
            return;
        const int n = int(animation->frameSequence.size());
        // Spreads the frames evenly over the duration. With 4 frames over 2.0, an elapsed time of
        // 1.2 gives 2.4 and so index 2, while 2.0 gives 4 and ends the animation. A duration of
        // zero or less ends it at the first update.
        const int index = animation->duration > 0.0f ? int(std::floor(m_Elapsed / animation->duration * n)) : n;
        if (index >= n)
            done = true;
        else
            patch->SetCurrentFrame(animation->frameSequence[size_t(index)]);
    } else {
        // The step is computed ahead from the patch's present position; this branch does not set
        // the position itself.
        const float t0 = patch->GetTimePosition();
        const float t1 = t0 + dt * animation->speed;
        FireEvents(t0, t1);
        if (m_ActiveAnimation != animation)
            return;
        const int frame = patch->GetFrameByTime(t1);
        // The end is tested in the direction of play: from frame 10 to 4 at negative speed it is
        // reached at frame 4 or below. Speed zero never gets there.
        done = (animation->speed > 0.0f && frame >= animation->end) ||
               (animation->speed < 0.0f && frame <= animation->end);
    }
    if (done)
        Finish();
}

// Shows the end frame, then tries the followup. An animation that names itself as followup repeats
// until it is stopped. If the followup is unknown or its patch is missing, the initiator is still
// told that the animation completed.
void cl_PatchItem::Finish()
{
    st_PatchAnimationProperties* animation = m_ActiveAnimation;
    m_ActivePatch->SetCurrentFrame(animation->end);
    m_ActivePatch->SetEnabled(false);
    const auto followup = m_Animations.find(animation->followup);
    if (!animation->followup.empty() && followup != m_Animations.end() && ActivateAnimation(&followup->second))
        return;  // the initiator keeps waiting
    ReleasePatch();
    Watch(false);
    IActionInitiator* initiator = m_Initiator;
    m_Initiator = nullptr;
    if (initiator)
        initiator->OnDone(ACTIONRESULT_COMPLETED);
}

void cl_PatchItem::AddEvent(const std::string& animation, const std::string& event, float time)
{
    const auto it = m_Animations.find(animation);
    if (it != m_Animations.end())
        it->second.events.insert({event, time});
}

void cl_PatchItem::RemoveEvent(const std::string& animation, const std::string& event)
{
    const auto it = m_Animations.find(animation);
    if (it != m_Animations.end())
        it->second.events.erase(event);
}

// The key has the form "animation#event", for example "open#creak". Listeners are stored inside
// the animation's entry, so the call is ignored while that animation is not defined.
void cl_PatchItem::AddEventListener(IPatchAnimationEventListener* listener, const std::string& animationAndEvent)
{
    std::string animation, event;
    if (!listener || !SplitAtHash(animationAndEvent, animation, event))
        return;
    const auto it = m_Animations.find(animation);
    if (it != m_Animations.end())
        it->second.listeners[event].insert(listener);
}

void cl_PatchItem::RemoveEventListener(IPatchAnimationEventListener* listener, const std::string& animationAndEvent)
{
    std::string animation, event;
    if (!SplitAtHash(animationAndEvent, animation, event))
        return;
    const auto it = m_Animations.find(animation);
    if (it == m_Animations.end())
        return;
    const auto listeners = it->second.listeners.find(event);
    if (listeners != it->second.listeners.end())
        listeners->second.erase(listener);
}

// Takes the listener out of every event of every animation, for callers that no longer know which
// keys they used.
void cl_PatchItem::RemoveEventListener(IPatchAnimationEventListener* listener)
{
    for (auto& animation : m_Animations)
        for (auto& event : animation.second.listeners)
            event.second.erase(listener);
}

void cl_PatchItem::AddAnimationsToList(TiXmlElement* element) const
{
    if (!element)
        return;
    for (const auto& animation : m_Animations) {
        TiXmlElement anim("anim");
        anim.SetAttribute("name", animation.first);
        // TinyXML inserts a copy, so the local element may go out of scope.
        element->InsertEndChild(anim);
    }
}

// The item may still hold a pointer to this object, so playback is stopped unless it is already
// done. The item is looked up again by id because it may have gone in the meantime.
cl_PatchAnimationInitiator::~cl_PatchAnimationInitiator()
{
    if (m_Done || m_ItemId.empty())
        return;
    ISceneNeighbours* neighbours = cl_Seam<ISceneNeighbours>::Get();
    if (cl_PatchItem* item = neighbours ? neighbours->GetPatchItem(m_ItemId) : nullptr)
        item->StopAnimation();
}

void cl_PatchAnimationInitiator::PlayPatchAnimation(const std::string& itemId, const std::string& animation)
{
    // Both fields are set before the call, because PlayAnimation can report a failure from inside
    // it.
    m_Done = false;
    m_ItemId = itemId;
    ISceneNeighbours* neighbours = cl_Seam<ISceneNeighbours>::Get();
    if (cl_PatchItem* item = neighbours ? neighbours->GetPatchItem(itemId) : nullptr)
        item->PlayAnimation(animation, this);
}
