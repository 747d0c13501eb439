/*
 * Distributes the frame step to registered listeners, scaled and limited by the time group each
 * belongs to. Group names are interned into slots, and listener entries keep the slot number, so a
 * dispatch needs no text lookup. A group without its own record follows "default". TriggerUpdates
 * walks the priority-sorted list with m_Cursor, which registering and unregistering adjust so that
 * listeners may change the list while it runs. Script commands reach the same group setters
 * through ExecuteCmd.
 */
#include "common/GameTime.h"
#include <algorithm>
#include <ctime>
#include "common/Command.h"
#include "common/Logger.h"
#include "common/cl_CommandTable.h"
#include "common/ScriptSystem.h"

namespace {
const char* const kDefaultGroup = "default";
const char* const kReceiverId = "gametime";

// Every command reads the group and the value before its id is looked at.
struct st_ClockCommand {
    cl_GameTime& clock;
    std::string group;
    float value;
};

bool SetTimeFlow(st_ClockCommand& c, cl_CommandArgs&)
{
    c.clock.SetTimeFlow(c.group, c.value);
    return true;
}

bool SetMinCap(st_ClockCommand& c, cl_CommandArgs&)
{
    c.clock.SetTimeMinCap(c.group, c.value);
    return true;
}

bool SetMaxCap(st_ClockCommand& c, cl_CommandArgs&)
{
    c.clock.SetTimeMaxCap(c.group, c.value);
    return true;
}

const st_CommandRow<st_ClockCommand> s_Rows[] = {
    {"SETTIMEFLOW", SetTimeFlow},
    {"SETMINCAP", SetMinCap},
    {"SETMAXCAP", SetMaxCap},
};

// Ids are case-insensitive.
const cl_CommandTable<st_ClockCommand> s_Commands(kReceiverId, s_Rows, OTHERCMD_UNKNOWN_ERROR, CMDID_UPPER_CASED);
}  // namespace

cl_GameTime::cl_GameTime()
{
    // Must come before any group lookup, since LookupGroup falls back to this slot.
    m_DefaultSlot = InternGroup(kDefaultGroup);
    if (cl_ScriptSystem* scripts = cl_ScriptSystem::GetSingleton())
        m_ReceiverRegistered = scripts->RegisterCmdReceiver(this, kReceiverId);
}

cl_GameTime::~cl_GameTime()
{
    // If registration failed, the id may belong to another receiver, which must not be removed
    // here.
    if (m_ReceiverRegistered) {
        if (cl_ScriptSystem* scripts = cl_ScriptSystem::GetSingleton())
            scripts->UnRegisterCmdReceiver(kReceiverId);
    }
    m_CriticalListeners.clear();
    m_Listeners.clear();
    m_GroupSlots.clear();
    m_GroupIndex.clear();
}

bool cl_GameTime::ExecuteCmd(cl_Command* command)
{
    if (!command)
        return false;
    cl_CommandArgs args(command);
    // These defaults stay in force when an argument is missing or has the wrong type: the command
    // still runs after the warning, on group "default" or with value 1.
    st_ClockCommand clock{*this, kDefaultGroup, 1.0f};
    if (args.Type(0) == cl_Argument::TYPE_STRING)
        clock.group = args.Str(0);
    else
        LOG_WARNING("A group name is expected as first argument but couldn't be found!");

    if (!args.Has(1))
        LOG_WARNING("A value type is expected as second argument!");
    else if (args.Type(1) == cl_Argument::TYPE_INT)
        clock.value = static_cast<float>(args.Int(1));
    else if (args.Type(1) == cl_Argument::TYPE_DOUBLE)
        clock.value = static_cast<float>(args.Double(1));
    else
        LOG_WARNING("The second argument has to be an int or double value!");

    return s_Commands.Execute(clock, command);
}

// Slots are added but not removed while the clock lives, so a number handed out here stays valid
// for the listener entries that store it. Interning alone creates no record; the group follows
// "default" until a value is set.
int cl_GameTime::InternGroup(const std::string& group)
{
    auto it = m_GroupIndex.find(group);
    if (it != m_GroupIndex.end())
        return it->second;
    const int slot = static_cast<int>(m_GroupSlots.size());
    m_GroupSlots.emplace_back();
    m_GroupSlots.back().name = group;
    m_GroupIndex.emplace(group, slot);
    return slot;
}

cl_GameTime::st_TimeListenerGroupEntry& cl_GameTime::GetOrCreateGroup(const std::string& group)
{
    st_GroupSlot& slot = m_GroupSlots[InternGroup(group)];
    if (!slot.exists) {
        // A new record has flow 1 and no limits.
        slot.values = st_TimeListenerGroupEntry();
        slot.exists = true;
    }
    return slot.values;
}

const cl_GameTime::st_TimeListenerGroupEntry& cl_GameTime::LookupGroup(int slot)
{
    const st_GroupSlot& own = m_GroupSlots[slot];
    if (own.exists)
        return own.values;
    st_GroupSlot& fallback = m_GroupSlots[m_DefaultSlot];
    // Recreates the default record after it was cleared, so a lookup finds valid values in any
    // case. This is why the getters are not const.
    if (!fallback.exists) {
        fallback.values = st_TimeListenerGroupEntry();
        fallback.exists = true;
    }
    return fallback.values;
}

const cl_GameTime::st_TimeListenerGroupEntry& cl_GameTime::LookupGroup(const std::string& group)
{
    // Looking a name up must not intern it: unknown names simply follow "default".
    auto it = m_GroupIndex.find(group);
    return LookupGroup(it == m_GroupIndex.end() ? m_DefaultSlot : it->second);
}

size_t cl_GameTime::FindListener(IGameTimeListener* listener) const
{
    for (size_t i = 0; i < m_Listeners.size(); ++i)
        if (m_Listeners[i].listener == listener)
            return i;
    return m_Listeners.size();
}

// With A, B, C and B running, m_Cursor is 2. If B removes itself, the cursor drops to 1, which is
// now C, so C is not skipped.
void cl_GameTime::EraseEntry(size_t index)
{
    // Keep a running dispatch on the entry due next: removing one before it shifts it down;
    // removing the entry due next makes the one after it due.
    if (m_Dispatching && index < m_Cursor)
        --m_Cursor;
    m_Listeners.erase(m_Listeners.begin() + static_cast<std::ptrdiff_t>(index));
}

void cl_GameTime::RegisterListener(IGameTimeListener* listener, const std::string& group, int priority)
{
    if (!listener)
        return;
    // A listener has one entry at most: registering it again moves it to the new group and
    // priority.
    const size_t existing = FindListener(listener);
    if (existing != m_Listeners.size())
        EraseEntry(existing);
    st_TimeListenerEntry entry;
    entry.listener = listener;
    entry.group = InternGroup(group);
    entry.priority = priority;
    // Behind every entry of equal priority, so they keep registration order.
    auto at = std::upper_bound(m_Listeners.begin(), m_Listeners.end(), priority,
                               [](int p, const st_TimeListenerEntry& e) { return p < e.priority; });
    const size_t index = static_cast<size_t>(at - m_Listeners.begin());
    // During a dispatch an entry placed at or before the one due next waits for the next frame;
    // one placed behind it runs in this frame.
    if (m_Dispatching && index <= m_Cursor)
        ++m_Cursor;
    m_Listeners.insert(at, entry);
}

bool cl_GameTime::UnregisterListener(IGameTimeListener* listener)
{
    if (!listener)
        return false;
    const size_t index = FindListener(listener);
    if (index == m_Listeners.size())
        return false;
    EraseEntry(index);
    return true;
}

bool cl_GameTime::IsRegistered(IGameTimeListener* listener) const
{
    return FindListener(listener) != m_Listeners.size();
}

void cl_GameTime::RegisterCriticalListener(IGameTimeListener* listener)
{
    if (!listener)
        return;
    // Removing first keeps a listener from being called twice; registering again moves it to the
    // end.
    m_CriticalListeners.remove(listener);
    m_CriticalListeners.push_back(listener);
}

bool cl_GameTime::UnregisterCricitalListener(IGameTimeListener* listener)
{
    auto it = std::find(m_CriticalListeners.begin(), m_CriticalListeners.end(), listener);
    if (it == m_CriticalListeners.end())
        return false;
    m_CriticalListeners.erase(it);
    return true;
}

// Setting one value gives the group a full record of its own, which cuts it off from "default"
// entirely. If "default" has flow 0.5 and "menu" just gets a maximum, "menu" then runs at flow 1.
void cl_GameTime::SetTimeFlow(const std::string& group, float flow) { GetOrCreateGroup(group).flow = flow; }
void cl_GameTime::SetTimeMaxCap(const std::string& group, float maxStep) { GetOrCreateGroup(group).maxStep = maxStep; }
void cl_GameTime::SetTimeMinCap(const std::string& group, float minStep) { GetOrCreateGroup(group).minStep = minStep; }

float cl_GameTime::GetTimeFlow(const std::string& group) { return LookupGroup(group).flow; }
float cl_GameTime::GetTimeMaxCap(const std::string& group) { return LookupGroup(group).maxStep; }
float cl_GameTime::GetTimeMinCap(const std::string& group) { return LookupGroup(group).minStep; }

// Limits a step without applying the flow. A negative limit is switched off. The minimum is
// applied last and wins in a conflict: with maximum 0.1 and minimum 0.2, any step becomes 0.2.
float cl_GameTime::ApplyCap(const std::string& group, float step)
{
    const st_TimeListenerGroupEntry& g = LookupGroup(group);
    if (g.maxStep >= 0.0f)
        step = std::min(step, g.maxStep);
    if (g.minStep >= 0.0f)
        step = std::max(step, g.minStep);
    return step;
}

void cl_GameTime::Clear(const std::string& group)
{
    auto it = m_GroupIndex.find(group);
    // The slot itself stays, because listener entries may still refer to its number; they follow
    // "default" from now on.
    if (it != m_GroupIndex.end())
        m_GroupSlots[it->second].exists = false;
}

void cl_GameTime::TriggerUpdates(float dt)
{
    // Played time runs on the raw step, also while "default" is frozen.
    m_PlayedTime += dt;

    m_Dispatching = true;
    m_Cursor = 0;
    // The size is read again on each pass, since an update may have changed the list.
    while (m_Cursor < m_Listeners.size()) {
        const st_TimeListenerEntry& entry = m_Listeners[m_Cursor];
        IGameTimeListener* listener = entry.listener;
        // Move on before calling: the listener may register or unregister itself or others.
        const st_TimeListenerGroupEntry& group = LookupGroup(entry.group);
        ++m_Cursor;

        // The step is complete before Update runs, so changes the listener makes to its group
        // count from the next lookup. With dt 0.02, flow 0.5 and maximum 0.005, the scaled 0.01 is
        // cut to 0.005. A minimum above zero also lifts the step of a group with flow 0.
        float step = dt * group.flow;
        if (group.maxStep >= 0.0f)
            step = std::min(step, group.maxStep);
        if (group.minStep >= 0.0f)
            step = std::max(step, group.minStep);
        listener->Update(step);
    }
    m_Dispatching = false;
}

void cl_GameTime::TriggerCriticalUpdates()
{
    // These listeners get a step of 0, whatever the flows and limits are. There is no cursor here
    // as in TriggerUpdates, so a listener must not remove or re-register itself during this call.
    for (IGameTimeListener* listener : m_CriticalListeners)
        listener->Update(0.0f);
}

void cl_GameTime::SetPlayedTime(float seconds) { m_PlayedTime = seconds; }
float cl_GameTime::GetPlayedTime() { return m_PlayedTime; }

void cl_GameTime::GetDateTime(st_DateTime& dateTime)
{
    DateTimeFromStamp(static_cast<long>(std::time(nullptr)), dateTime);
}

void cl_GameTime::DateTimeFromStamp(long stamp, st_DateTime& dateTime)
{
    std::time_t t = static_cast<std::time_t>(stamp);
    std::tm local {};
    if (!localtime_r(&t, &local)) {
        LOG_WARNING("Time stamp %ld cannot be converted to a local date.", stamp);
        // Resets all fields so that no earlier date remains, and keeps the stamp.
        dateTime = st_DateTime();
        dateTime.m_TimeStamp = static_cast<int>(stamp);
        return;
    }
    // tm counts years from 1900 and months from 0, so 124 and 0 mean January 2024. The weekday is
    // passed on unchanged, with 0 for Sunday.
    dateTime.m_Year = local.tm_year + 1900;
    dateTime.m_Month = local.tm_mon + 1;
    dateTime.m_Day = local.tm_mday;
    dateTime.m_WeekDay = local.tm_wday;
    dateTime.m_Hour = local.tm_hour;
    dateTime.m_Minute = local.tm_min;
    dateTime.m_Second = local.tm_sec;
    dateTime.m_TimeStamp = static_cast<int>(stamp);
}
