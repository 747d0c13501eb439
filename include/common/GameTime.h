#pragma once
#include <list>
#include <string>
#include <unordered_map>
#include <vector>
#include "common/Interfaces/ISingleton.h"
#include "common/Interfaces/IGameTimeListener.h"
#include "common/Interfaces/ICommandReceiver.h"

// Local date and time, as localtime gives it, plus the time stamp it was made from.
struct st_DateTime {
    int m_Year = 0;       // four digits
    int m_Month = 0;      // 1..12
    int m_Day = 0;        // 1..31
    int m_WeekDay = 0;    // 0 = Sunday
    int m_Hour = 0;       // 0..23
    int m_Minute = 0;
    int m_Second = 0;
    int m_TimeStamp = 0;  // seconds since 1970-01-01 UTC
};

// The engine's only scheduler. Listeners register under a time group and a priority; each frame
// the step is scaled by the group's flow, clamped by its largest and smallest step, and handed
// to the listeners in ascending priority order. Also the command receiver "gametime".
class cl_GameTime : public ISingleton<cl_GameTime>, public ICommandReceiver {
public:
    struct st_TimeListenerGroupEntry {
        float flow = 1.0f;
        float maxStep = -1.0f;  // negative: no upper limit
        float minStep = -1.0f;  // negative: no lower limit
    };
    // One registration. The group is an index into the interned group names, so a frame
    // compares and copies no strings.
    struct st_TimeListenerEntry {
        IGameTimeListener* listener = nullptr;
        int group = 0;
        int priority = 0;
    };

    cl_GameTime();
    virtual ~cl_GameTime();

    // Receiver "gametime": SETTIMEFLOW / SETMINCAP / SETMAXCAP (group, value).
    bool ExecuteCmd(cl_Command* command) override;
    virtual void TriggerUpdates(float dt);
    virtual void TriggerCriticalUpdates();
    virtual float GetTimeSinceLastUpdate() = 0;  // milliseconds
    virtual int GetTimeNow() = 0;                // milliseconds
    virtual void SetPlayedTime(float seconds);
    virtual float GetPlayedTime();
    virtual void GetDateTime(st_DateTime& dateTime);
    virtual void DateTimeFromStamp(long stamp, st_DateTime& dateTime);

    // A listener has at most one entry; registering again moves it behind its new priority's entries.
    void RegisterListener(IGameTimeListener* listener, const std::string& group = "default", int priority = 0);
    // Safe from inside Update, also for the listener itself or any other one.
    bool UnregisterListener(IGameTimeListener* listener);
    void RegisterCriticalListener(IGameTimeListener* listener);
    bool UnregisterCricitalListener(IGameTimeListener* listener);
    bool UnregisterCriticalListener(IGameTimeListener* listener) { return UnregisterCricitalListener(listener); }

    void SetTimeFlow(const std::string& group, float flow);
    void SetTimeMaxCap(const std::string& group, float maxStep);
    void SetTimeMinCap(const std::string& group, float minStep);
    float GetTimeFlow(const std::string& group);
    float GetTimeMaxCap(const std::string& group);
    float GetTimeMinCap(const std::string& group);
    float ApplyCap(const std::string& group, float step);
    void Clear(const std::string& group);

    bool IsRegistered(IGameTimeListener* listener) const;

protected:
    // An interned group name; the record exists only while "exists" is set (Clear removes it,
    // and its listeners then follow "default"). Slots are never removed.
    struct st_GroupSlot {
        std::string name;
        bool exists = false;
        st_TimeListenerGroupEntry values;
    };
    // Listeners sorted by priority, equal priorities in registration order.
    typedef std::vector<st_TimeListenerEntry> ListenerList;

    int InternGroup(const std::string& group);
    st_TimeListenerGroupEntry& GetOrCreateGroup(const std::string& group);
    // The record of the group, else that of "default" (created when even that is missing).
    const st_TimeListenerGroupEntry& LookupGroup(const std::string& group);
    const st_TimeListenerGroupEntry& LookupGroup(int slot);
    size_t FindListener(IGameTimeListener* listener) const;
    void EraseEntry(size_t index);

    std::vector<st_GroupSlot> m_GroupSlots;
    std::unordered_map<std::string, int> m_GroupIndex;
    int m_DefaultSlot = 0;
    ListenerList m_Listeners;
    bool m_Dispatching = false;
    size_t m_Cursor = 0;  // index of the next entry due in the running dispatch
    std::list<IGameTimeListener*> m_CriticalListeners;
    float m_PlayedTime = 0.0f;
    bool m_ReceiverRegistered = false;
};
