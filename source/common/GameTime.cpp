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
    m_Cursor = m_Listeners.end();
    if (cl_ScriptSystem* scripts = cl_ScriptSystem::GetSingleton())
        m_ReceiverRegistered = scripts->RegisterCmdReceiver(this, kReceiverId);
}

cl_GameTime::~cl_GameTime()
{
    if (m_ReceiverRegistered) {
        if (cl_ScriptSystem* scripts = cl_ScriptSystem::GetSingleton())
            scripts->UnRegisterCmdReceiver(kReceiverId);
    }
    m_CriticalListeners.clear();
    m_Listeners.clear();
    m_Groups.clear();
}

bool cl_GameTime::ExecuteCmd(cl_Command* command)
{
    if (!command)
        return false;
    cl_CommandArgs args(command);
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

cl_GameTime::st_TimeListenerGroupEntry& cl_GameTime::GetOrCreateGroup(const std::string& group)
{
    // operator[] creates a record with flow 1 and no limits.
    return m_Groups[group];
}

const cl_GameTime::st_TimeListenerGroupEntry& cl_GameTime::LookupGroup(const std::string& group)
{
    auto it = m_Groups.find(group);
    if (it != m_Groups.end())
        return it->second;
    return m_Groups[kDefaultGroup];
}

cl_GameTime::ListenerMap::iterator cl_GameTime::FindListener(IGameTimeListener* listener)
{
    for (auto it = m_Listeners.begin(); it != m_Listeners.end(); ++it)
        if (it->second.listener == listener)
            return it;
    return m_Listeners.end();
}

void cl_GameTime::EraseEntry(ListenerMap::iterator it)
{
    // Keep a running dispatch valid: if the entry due next goes away, the one after it is due.
    if (m_Dispatching && it == m_Cursor)
        ++m_Cursor;
    m_Listeners.erase(it);
}

void cl_GameTime::RegisterListener(IGameTimeListener* listener, const std::string& group, int priority)
{
    if (!listener)
        return;
    auto existing = FindListener(listener);
    if (existing != m_Listeners.end())
        EraseEntry(existing);
    st_TimeListenerEntry entry;
    entry.listener = listener;
    entry.group = group;
    // multimap inserts behind equal keys, so equal priorities keep registration order. During a
    // dispatch the new entry is reached only when it lies behind the entry due next.
    m_Listeners.insert(std::make_pair(priority, entry));
}

bool cl_GameTime::UnregisterListener(IGameTimeListener* listener)
{
    if (!listener)
        return false;
    auto it = FindListener(listener);
    if (it == m_Listeners.end())
        return false;
    EraseEntry(it);
    return true;
}

bool cl_GameTime::IsRegistered(IGameTimeListener* listener) const
{
    for (const auto& entry : m_Listeners)
        if (entry.second.listener == listener)
            return true;
    return false;
}

void cl_GameTime::RegisterCriticalListener(IGameTimeListener* listener)
{
    if (!listener)
        return;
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

void cl_GameTime::SetTimeFlow(const std::string& group, float flow) { GetOrCreateGroup(group).flow = flow; }
void cl_GameTime::SetTimeMaxCap(const std::string& group, float maxStep) { GetOrCreateGroup(group).maxStep = maxStep; }
void cl_GameTime::SetTimeMinCap(const std::string& group, float minStep) { GetOrCreateGroup(group).minStep = minStep; }

float cl_GameTime::GetTimeFlow(const std::string& group) { return LookupGroup(group).flow; }
float cl_GameTime::GetTimeMaxCap(const std::string& group) { return LookupGroup(group).maxStep; }
float cl_GameTime::GetTimeMinCap(const std::string& group) { return LookupGroup(group).minStep; }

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
    m_Groups.erase(group);
}

void cl_GameTime::TriggerUpdates(float dt)
{
    // Played time runs on the raw step, also while "default" is frozen.
    m_PlayedTime += dt;

    m_Dispatching = true;
    m_Cursor = m_Listeners.begin();
    while (m_Cursor != m_Listeners.end()) {
        IGameTimeListener* listener = m_Cursor->second.listener;
        const std::string group = m_Cursor->second.group;
        // Move on before calling: the listener may unregister itself or others.
        ++m_Cursor;

        float step = dt * LookupGroup(group).flow;
        step = ApplyCap(group, step);
        listener->Update(step);
    }
    m_Dispatching = false;
}

void cl_GameTime::TriggerCriticalUpdates()
{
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
        dateTime = st_DateTime();
        dateTime.m_TimeStamp = static_cast<int>(stamp);
        return;
    }
    dateTime.m_Year = local.tm_year + 1900;
    dateTime.m_Month = local.tm_mon + 1;
    dateTime.m_Day = local.tm_mday;
    dateTime.m_WeekDay = local.tm_wday;
    dateTime.m_Hour = local.tm_hour;
    dateTime.m_Minute = local.tm_min;
    dateTime.m_Second = local.tm_sec;
    dateTime.m_TimeStamp = static_cast<int>(stamp);
}
