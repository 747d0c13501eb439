/*
 * Keeps a puppet moving through a graph of animation groups, where each animation names the group
 * that follows it and visual states mark which groups support, enter or exit them. XML fills the
 * groups, and IndexGraph then flattens them for the route search, with pointers into the groups,
 * so the two must be rebuilt together. While inactive, updates look for an entry and ask for
 * activation, which starts one. While active, a finished or no longer fitting animation gives way
 * to a random suitable successor or, failing that, to the first step of the quickest route.
 */
#include "graphics/puppet/cl_AutoAnimationControl.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <queue>
#include <tinyxml.h>
#include "common/CommonIncludes.h"
#include "common/Logger.h"
#include "graphics/puppet/cl_PuppetMainAnimation.h"

namespace {

// A present attribute is true just for the exact text "true", so "1" or "True" count as false. The
// fallback applies when the attribute is missing.
bool IsTrue(const TiXmlElement* element, const char* name, bool fallback)
{
    const char* value = element->Attribute(name);
    return value ? std::string(value) == "true" : fallback;
}

}  // namespace

cl_AutoAnimationControl::cl_AutoAnimationControl() : m_Random([] { return std::rand(); }) {}

void cl_AutoAnimationControl::SetRandomSource(RandomSource source)
{
    if (source)
        m_Random = std::move(source);
    else
        m_Random = [] { return std::rand(); };
}

bool cl_AutoAnimationControl::FromXml(TiXmlElement* element)
{
    m_Groups.clear();
    // The graph points into m_Groups, so it must be emptied along with them. For a null or foreign
    // element both stay empty and the load still succeeds.
    m_Graph = st_Graph();
    if (!element || element->ValueStr() != "autoanimctrl")
        return true;
    for (TiXmlElement* child = element->FirstChildElement("group"); child;
         child = child->NextSiblingElement("group")) {
        const char* name = child->Attribute("name");
        if (!name) {
            LOG_WARNING("Skipping group missing mandatory argument!");
            continue;
        }
        // A second group element with the same name lands in the same entry. Both loaders clear
        // their part first, so the later element replaces the earlier one instead of adding to it.
        st_AnimationGroup& group = m_Groups[name];
        LoadVisualStatesFromXml(group, child);
        LoadAnimationsFromXml(group, child);
    }
    IndexGraph();
    return true;
}

void cl_AutoAnimationControl::LoadVisualStatesFromXml(st_AnimationGroup& group, TiXmlElement* element)
{
    group.visualStates.clear();
    for (TiXmlElement* child = element->FirstChildElement("visualstate"); child;
         child = child->NextSiblingElement("visualstate")) {
        const char* name = child->Attribute("name");
        if (!name) {
            LOG_WARNING("Skipping visualstate missing mandatory argument!");
            continue;
        }
        st_VisualState state;
        state.enter = IsTrue(child, "enter", state.enter);
        state.exit = IsTrue(child, "exit", state.exit);
        state.supported = IsTrue(child, "supported", state.supported);
        group.visualStates[name] = state;
    }
}

void cl_AutoAnimationControl::LoadAnimationsFromXml(st_AnimationGroup& group, TiXmlElement* element)
{
    group.animations.clear();
    for (TiXmlElement* child = element->FirstChildElement("animation"); child;
         child = child->NextSiblingElement("animation")) {
        const char* path = child->Attribute("path");
        const char* next = child->Attribute("nextgroup");
        if (!path || !next) {
            LOG_WARNING("Skipping animation missing mandatory argument!");
            continue;
        }
        st_Animation animation;
        animation.path = path;
        animation.nextGroup = next;
        int value = 0;
        if (child->QueryIntAttribute("frequency", &value) == TIXML_SUCCESS)
            animation.frequency = value;
        if (child->QueryIntAttribute("minrepeat", &value) == TIXML_SUCCESS)
            animation.minRepeat = value;
        if (child->QueryIntAttribute("maxrepeat", &value) == TIXML_SUCCESS)
            animation.maxRepeat = value;
        animation.abortable = IsTrue(child, "abortable", false);
        animation.optional = IsTrue(child, "optional", false);
        if (const char* fixed = child->Attribute("fixedtime")) {
            const std::string text(fixed);
            float seconds = 0.0f;
            // fixedTime uses negative numbers as marks: -2 holds the animation at its end, and -1
            // is what StartAnimation tests for to play it normally. Values from 0 up are the
            // second at which it stands still.
            if (text == "end" || text == "max")
                animation.fixedTime = -2.0f;
            else if (ReadFiniteAttribute(child, "fixedtime", seconds) && seconds >= 0.0f)
                animation.fixedTime = seconds;
            else if (std::isfinite(seconds) && seconds < 0.0f)
                LOG_WARNING("The fixed time %g is not a finite number of seconds from 0 up; the animation plays.",
                            double(seconds));
        }
        group.animations.push_back(animation);
    }
}

bool cl_AutoAnimationControl::IsGroupValid(const std::string& group, const std::string& visualState, bool needExit,
                                           bool needEnter, bool needSupported) const
{
    // An unknown group, or a visual state the group does not list, is invalid whatever the flags
    // ask for. A nextgroup that names no group therefore needs no check by the callers.
    const auto found = m_Groups.find(group);
    if (found == m_Groups.end())
        return false;
    const auto state = found->second.visualStates.find(visualState);
    if (state == found->second.visualStates.end())
        return false;
    if ((needExit && !state->second.exit) || (needEnter && !state->second.enter))
        return false;
    return needSupported ? state->second.supported : true;
}

bool cl_AutoAnimationControl::Supports(const std::string& group, const std::string& visualState) const
{
    return IsGroupValid(group, visualState, false, false, true);
}

bool cl_AutoAnimationControl::IsExit(const std::string& group, const std::string& visualState) const
{
    return IsGroupValid(group, visualState, true, false, false);
}

// Asks about the group the current animation leads to, not the one it was taken from.
bool cl_AutoAnimationControl::IsGroupValid() const { return Supports(m_Current.nextGroup, GetVisualState()); }

bool cl_AutoAnimationControl::IsExitPossible() const
{
    // A missing animation counts as finished. An abortable one may be left early, but in either
    // case the next group must be an exit for the present visual state.
    const bool finished = !m_CurrentAnimation || m_CurrentAnimation->HasEnded();
    return (finished || m_Current.abortable) && IsExit(m_Current.nextGroup, GetVisualState());
}

void cl_AutoAnimationControl::GetIdleModes(std::set<std::string>& modes) const
{
    for (const auto& group : m_Groups)
        for (const auto& state : group.second.visualStates)
            modes.insert(state.first);
}

cl_AutoAnimationControl::AnimationList cl_AutoAnimationControl::ExtractAnimPtrs(const std::string& group) const
{
    AnimationList list;
    const auto found = m_Groups.find(group);
    if (found != m_Groups.end())
        for (const st_Animation& animation : found->second.animations)
            list.push_back(&animation);
    return list;
}

cl_AutoAnimationControl::AnimationList
cl_AutoAnimationControl::AnimationsLeadingTo(const std::function<bool(const std::string&)>& test) const
{
    AnimationList list;
    for (const auto& group : m_Groups)
        for (const st_Animation& animation : group.second.animations)
            if (test(animation.nextGroup))
                list.push_back(&animation);
    return list;
}

void cl_AutoAnimationControl::ApplyRepeatConstraint(AnimationList& candidates) const
{
    // The counters belong to m_Current, a copy that StartAnimation lowers. With minRepeat 2 and
    // maxRepeat 2, the first start leaves 1 and 1, the forced repeat leaves 0 and 0, and the path
    // is then barred from the next choice. A negative maxRepeat is neither lowered nor matched
    // here, so it sets no limit.
    if (m_Current.minRepeat > 0)
        candidates.assign(1, &m_Current);
    if (m_Current.maxRepeat == 0)
        candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                        [this](const st_Animation* a) { return a->path == m_Current.path; }),
                         candidates.end());
}

// Numbers the entries group by group, so group g owns those from groupFirst[g] up to but not
// including groupFirst[g + 1]. Groups with 2, 0 and 3 animations give 0, 2, 2, 5; the last value
// is the end mark added after the loop, without which the last group would have no upper bound.
void cl_AutoAnimationControl::IndexGraph()
{
    m_Graph = st_Graph();
    std::map<std::string, int> groupIndex;
    std::map<std::string, int> pathIndex;
    for (const auto& group : m_Groups) {
        groupIndex.emplace(group.first, static_cast<int>(groupIndex.size()));
        m_Graph.groupFirst.push_back(static_cast<int>(m_Graph.entries.size()));
        for (const st_Animation& animation : group.second.animations) {
            m_Graph.index.emplace(&animation, static_cast<int>(m_Graph.entries.size()));
            m_Graph.entries.push_back(&animation);
            // For a path seen before, emplace changes nothing and returns the number already
            // given. The path list thus grows just at first sight, and pathId stays a valid index
            // into it.
            const auto path = pathIndex.emplace(animation.path, static_cast<int>(pathIndex.size()));
            if (path.second)
                m_Graph.paths.push_back(&animation.path);
            m_Graph.pathId.push_back(path.first->second);
        }
    }
    m_Graph.groupFirst.push_back(static_cast<int>(m_Graph.entries.size()));
    // This needs a second pass, because an animation may lead to a group that comes later in the
    // map. -1 marks a group that does not exist, which the search treats as a dead end.
    for (const st_Animation* entry : m_Graph.entries) {
        const auto next = groupIndex.find(entry->nextGroup);
        m_Graph.nextGroup.push_back(next == groupIndex.end() ? -1 : next->second);
    }
}

void cl_AutoAnimationControl::PlanRoutes(const AnimationList& starts, st_Routes& routes) const
{
    // A shortest-path search: every entry is settled once, in order of its time, so cycles
    // and steps of no length end the search like any other graph. Costs never go below 0.
    const size_t count = m_Graph.entries.size();
    // -1 means not reached. Real times start at 0, so the sign alone tells the two apart.
    routes.seconds.assign(count, -1.0f);
    routes.predecessor.assign(count, -1);

    // The time one step onto an entry costs; false for an entry that names no animation.
    // Each distinct path is resolved once per search.
    enum : char { UNKNOWN, RESOLVED, UNRESOLVED };
    std::vector<char> pathState(m_Graph.paths.size(), UNKNOWN);
    std::vector<float> pathLength(m_Graph.paths.size(), 0.0f);
    std::vector<char> reported(count, 0);
    auto stepCost = [&](int entry, float& cost) {
        const int path = m_Graph.pathId[entry];
        if (pathState[path] == UNKNOWN) {
            cl_PuppetAnimation* animation = GetAnimation(*m_Graph.paths[path]);
            pathState[path] = animation ? RESOLVED : UNRESOLVED;
            const float length = animation ? animation->GetDuration() : 0.0f;
            // A length that is negative or not a number fails this comparison and counts as 0. The
            // search depends on costs that never lower a time.
            pathLength[path] = length > 0.0f ? length : 0.0f;
        }
        const st_Animation* animation = m_Graph.entries[entry];
        if (pathState[path] == UNRESOLVED) {
            // Reported per entry, not per path: two entries that share a missing path each get
            // their message, once in a search. Optional ones are passed over silently.
            if (!animation->optional && !reported[entry])
                LOG_ERROR("AnimationPath '%s' could not not be resolved to an animation!", animation->path.c_str());
            reported[entry] = 1;
            return false;
        }
        // An abortable animation can be cut short, so it is charged a fixed cost instead of its
        // length.
        cost = animation->abortable ? ABORTABLE_COST : pathLength[path];
        return true;
    };
    struct st_Open {
        float seconds;
        unsigned order;  // equal times: the earlier reached first
        int entry;
        bool operator>(const st_Open& other) const
        {
            return seconds != other.seconds ? seconds > other.seconds : order > other.order;
        }
    };
    std::vector<st_Open> heap;
    heap.reserve(count);
    // std::greater turns the queue round, so top() is the smallest time instead of the largest.
    // Handing over the reserved vector spares the first pushes from reallocating.
    std::priority_queue<st_Open, std::vector<st_Open>, std::greater<st_Open>> open(std::greater<st_Open>(),
                                                                                  std::move(heap));
    unsigned order = 0;
    // Accepts a route when the entry is new or the route is strictly faster, so on equal times the
    // first predecessor stays. The record of the slower route remains in the queue and is
    // recognised later, because its time no longer matches the stored one.
    auto reach = [&](int entry, float seconds, int predecessor) {
        const float known = routes.seconds[entry];
        if (known >= 0.0f && !(known > seconds))
            return;
        routes.seconds[entry] = seconds;
        routes.predecessor[entry] = predecessor;
        open.push({seconds, order++, entry});
    };
    float cost = 0.0f;
    for (const st_Animation* start : starts) {
        const auto found = m_Graph.index.find(start);
        // A start is charged for its own length too. A start of 2 seconds followed by one of 3
        // puts the successor at 5, if neither is abortable. Starts that are not in the graph or
        // cannot be resolved are left out.
        if (found != m_Graph.index.end() && stepCost(found->second, cost))
            reach(found->second, cost, -1);
    }
    while (!open.empty()) {
        const st_Open next = open.top();
        open.pop();
        if (routes.seconds[next.entry] < next.seconds)
            continue;  // reached faster since
        const int group = m_Graph.nextGroup[next.entry];
        if (group < 0)
            continue;
        for (int successor = m_Graph.groupFirst[group]; successor < m_Graph.groupFirst[group + 1]; ++successor)
            if (stepCost(successor, cost))
                reach(successor, next.seconds + cost, next.entry);
    }
}

// Gives the routes keyed by entry instead of by number. Entries that cannot be reached are absent
// from the map, and a start has a null predecessor.
void cl_AutoAnimationControl::BuildDistanceMap(const AnimationList& starts, DistanceMap& distances) const
{
    distances.clear();
    st_Routes routes;
    PlanRoutes(starts, routes);
    for (size_t i = 0; i < routes.seconds.size(); ++i)
        if (routes.seconds[i] >= 0.0f) {
            const int before = routes.predecessor[i];
            distances[m_Graph.entries[i]] = {routes.seconds[i], before < 0 ? nullptr : m_Graph.entries[before]};
        }
}

const cl_AutoAnimationControl::st_Animation*
cl_AutoAnimationControl::GetExpedientAnimation(const AnimationList& targets, const AnimationList& starts) const
{
    if (targets.empty() || starts.empty())
        return nullptr;
    st_Routes routes;
    PlanRoutes(starts, routes);
    int best = -1;
    for (const st_Animation* target : targets) {
        const auto found = m_Graph.index.find(target);
        if (found == m_Graph.index.end())
            continue;
        const float seconds = routes.seconds[found->second];
        // Targets that were not reached are passed over, and of two equal times the one listed
        // earlier wins.
        if (seconds >= 0.0f && (best < 0 || seconds < routes.seconds[best]))
            best = found->second;
    }
    if (best < 0)
        return nullptr;
    // Predecessors form a tree rooted in the starts, so this walk ends.
    while (routes.predecessor[best] >= 0)
        best = routes.predecessor[best];
    const st_Animation* first = m_Graph.entries[best];
    return std::find(starts.begin(), starts.end(), first) != starts.end() ? first : nullptr;
}

bool cl_AutoAnimationControl::StartExpedientAnimation(const AnimationList& targets, const AnimationList& starts)
{
    const st_Animation* entry = GetExpedientAnimation(targets, starts);
    return entry && StartAnimation(*entry);
}

bool cl_AutoAnimationControl::FindEnterAnimations(AnimationList& out) const
{
    out.clear();
    const std::string vs = GetVisualState();
    AnimationList entries;
    for (const auto& group : m_Groups) {
        if (!IsGroupValid(group.first, vs, false, true, false))
            continue;
        for (const st_Animation& animation : group.second.animations) {
            entries.push_back(&animation);
            if (Supports(animation.nextGroup, vs))
                out.push_back(&animation);
        }
    }
    // Entries that lead straight to a supporting group are all offered for a random choice. If
    // there are none, the list gets at most one entry: the first step of the quickest route that
    // begins in an enter group.
    if (out.empty()) {
        const AnimationList targets = AnimationsLeadingTo([&](const std::string& g) { return Supports(g, vs); });
        if (const st_Animation* entry = GetExpedientAnimation(targets, entries))
            out.push_back(entry);
    }
    return !out.empty();
}

const cl_AutoAnimationControl::st_Animation* cl_AutoAnimationControl::GetRandomAnimation(const AnimationList& list) const
{
    if (list.empty())
        return nullptr;
    long long sum = 0;
    for (const st_Animation* entry : list)
        sum += entry->frequency;
    // Entries with frequency 0 are never picked at random, and a list made up of them gives null.
    // ChooseFollowUp then goes on to the route search, which ignores frequencies.
    if (sum <= 0) {
        LOG_ERROR("Chosing a random animation failed - sum of probabilities is zero!");
        return nullptr;
    }
    long long r = static_cast<long long>(m_Random()) % sum;
    if (r < 0)
        r += sum;
    for (const st_Animation* entry : list) {
        // With frequencies 1 and 4 the sum is 5: an r of 0 takes the first entry, while an r of 3
        // passes it, drops to 2 and takes the second.
        if (entry->frequency > r)
            return entry;
        r -= entry->frequency;
    }
    return nullptr;
}

bool cl_AutoAnimationControl::StartRandomAnimation(const AnimationList& list)
{
    const st_Animation* entry = GetRandomAnimation(list);
    return entry && StartAnimation(*entry);
}

bool cl_AutoAnimationControl::StartAnimation(const st_Animation& entry)
{
    cl_PuppetAnimation* animation = GetAnimation(entry.path);
    // The animation that plays on is not faded out first: its weight stays where it is.
    if (!animation || animation != m_CurrentAnimation)
        ResetChanges();
    // The repeat rule passes m_Current itself, and then the lowered counters must live on. An
    // entry from the groups brings its full counters instead.
    if (&entry != &m_Current)
        m_Current = entry;
    // Stored before the null check, so a failed start leaves no current animation while m_Current
    // already describes the new entry.
    m_CurrentAnimation = animation;
    if (!animation) {
        LOG_ERROR("Starting the chosen animation '%s' failed!", entry.path.c_str());
        return false;
    }
    if (m_Current.minRepeat > 0)
        --m_Current.minRepeat;
    if (m_Current.maxRepeat > 0)
        --m_Current.maxRepeat;
    SetWeight(animation, 1.0f, -1.0f);
    if (m_Current.fixedTime == -1.0f) {
        SetTime(animation, 0.0f);
        SetSpeed(animation, 1.0f);
    } else {
        const float length = std::max(0.0f, animation->GetDuration());
        // Kept within the animation: with a length of 4, a fixedTime of 6 stands at 4. Speed 0
        // then holds that pose.
        const float time = m_Current.fixedTime == -2.0f ? length : std::min(std::max(m_Current.fixedTime, 0.0f), length);
        SetTime(animation, time);
        SetSpeed(animation, 0.0f);
    }
    return true;
}

bool cl_AutoAnimationControl::ChooseStart()
{
    AnimationList entries;
    FindEnterAnimations(entries);
    return StartRandomAnimation(entries);
}

bool cl_AutoAnimationControl::ChooseFollowUp()
{
    const std::string vs = GetVisualState();
    // Starting an entry replaces the current one; the step works from the one that ended.
    const std::string currentNext = m_Current.nextGroup;
    // The attempts run from best to last resort: a random successor that keeps the state
    // supported, a route to a supporting group, a random successor that leads out, a route out. A
    // requested deactivation skips the first two.
    const AnimationList successors = ExtractAnimPtrs(currentNext);
    AnimationList candidates;
    if (!IsDeactivationRequested()) {
        for (const st_Animation* successor : successors)
            if (Supports(successor->nextGroup, vs))
                candidates.push_back(successor);
        // Applied after the support filter, so an outstanding minimum repeat wins even if the
        // visual state has changed meanwhile.
        ApplyRepeatConstraint(candidates);
        if (StartRandomAnimation(candidates))
            return true;
        const AnimationList targets = AnimationsLeadingTo([&](const std::string& g) { return Supports(g, vs); });
        if (StartExpedientAnimation(targets, successors))
            return true;
    }
    // Excluding currentNext keeps an animation that loops back into the same group from counting
    // as a way out.
    auto leadsOut = [&](const std::string& g) { return g != currentNext && IsExit(g, vs); };
    candidates.clear();
    for (const st_Animation* successor : successors)
        if (leadsOut(successor->nextGroup))
            candidates.push_back(successor);
    if (StartRandomAnimation(candidates))
        return true;
    return StartExpedientAnimation(AnimationsLeadingTo(leadsOut), successors);
}

void cl_AutoAnimationControl::ExitLog() const
{
    const std::string vs = GetVisualState();
    if (IsDeactivationRequested())
        RUVO_LOG(128 | LOGTYPE_WARNING,
                 "Deactivation requested but no follow up to '%s' found that leads to an exit supporting '%s'!",
                 m_Current.path.c_str(), vs.c_str());
    else
        RUVO_LOG(128 | LOGTYPE_WARNING, "No follow up to '%s' found that leads to an exit or a group supporting '%s'!",
                 m_Current.path.c_str(), vs.c_str());
}

bool cl_AutoAnimationControl::TakeFollowUpStep()
{
    if (ChooseFollowUp())
        return true;
    // Finding no follow-up is normal when the control may leave from here, so the warning is kept
    // for the case where it may not. The result is false either way.
    if (!IsExitPossible())
        ExitLog();
    return false;
}

bool cl_AutoAnimationControl::OnUpdate(float)
{
    if (!IsActive()) {
        // A disabled control would not be heard; spare it the search.
        AnimationList entries;
        // The list is just tested for being empty. ChooseStart searches again on activation, since
        // the visual state may be another one by then.
        if (IsEnabled() && FindEnterAnimations(entries))
            TryToActivate(PRIORITY, CHANNELS);
        return true;
    }
    if (!IsEnabled())
        return false;
    if (!m_CurrentAnimation) {
        LOG_ERROR("The automatic animation control '%s' holds the puppet without an animation!", GetName().c_str());
        return false;
    }
    // Tested before the follow-up, so that a control asked to end at an exit does not start
    // another animation first.
    if (IsDeactivationRequested() && IsExitPossible())
        return false;
    if (m_CurrentAnimation->HasEnded())
        return TakeFollowUpStep();
    // An abortable animation need not play out once the visual state has changed to one that its
    // next group does not support.
    if (m_Current.abortable && !IsGroupValid())
        return TakeFollowUpStep();
    return true;
}

// If nothing can be started, m_CurrentAnimation stays null, and the next OnUpdate of the enabled
// control logs that and returns false.
void cl_AutoAnimationControl::OnActivated(const ActivationRequest&) { ChooseStart(); }

void cl_AutoAnimationControl::OnDeactivated() { m_CurrentAnimation = nullptr; }

void cl_AutoAnimationControl::SetEnabled(bool enabled)
{
    // Read before the base call, which would otherwise hide whether anything changed.
    const bool changed = enabled != IsEnabled();
    cl_PuppetControl::SetEnabled(enabled);
    if (!changed || !IsActive())
        return;
    if (m_CurrentAnimation)
        SetWeight(m_CurrentAnimation, 0.0f, -1.0f);
    m_CurrentAnimation = nullptr;
    // Enabling during activity begins again from an entry animation. After disabling there is
    // none, and OnUpdate returns false at its enabled check, before the missing animation could be
    // logged as an error.
    if (enabled)
        ChooseStart();
}

void cl_AutoAnimationControl::Reset()
{
    // The weight must be taken back while the pointer is still set; afterwards nothing here names
    // the animation.
    if (IsActive() && m_CurrentAnimation)
        SetWeight(m_CurrentAnimation, 0.0f, 0.0f);
    m_CurrentAnimation = nullptr;
    cl_PuppetControl::Reset();
}
