#pragma once
#include <algorithm>
#include <functional>
#include <cstdint>
#include <vector>

// Listeners (not owned) in registration order. Notify walks a copy taken when it starts,
// so a listener may add or remove listeners, or notify again, while it is being told:
// one added meanwhile waits for the next notification, and one removed meanwhile (and
// perhaps deleted) is not called any more. Each registration has its own number, so a
// listener removed and added again, or a new one at a freed address, is not mistaken
// for an entry of the copy.
template <class T>
class cl_ListenerList {
public:
    // Appends; the same listener may be registered more than once. Null is ignored.
    void Add(T* listener)
    {
        if (listener)
            m_Entries.push_back({listener, ++m_LastSerial});
    }

    // Appends unless already registered; false when it was.
    bool AddOnce(T* listener)
    {
        if (!listener || Contains(listener))
            return false;
        Add(listener);
        return true;
    }

    // Keeps the list ordered by address, without duplicates; false when already registered.
    bool AddByAddress(T* listener)
    {
        if (!listener || Contains(listener))
            return false;
        const auto at = std::find_if(m_Entries.begin(), m_Entries.end(),
                                     [listener](const st_Entry& e) { return std::less<T*>()(listener, e.listener); });
        m_Entries.insert(at, {listener, ++m_LastSerial});
        return true;
    }

    // Removes every registration of the listener; false when there was none.
    bool Remove(T* listener)
    {
        const auto end = std::remove_if(m_Entries.begin(), m_Entries.end(),
                                        [listener](const st_Entry& e) { return e.listener == listener; });
        const bool found = end != m_Entries.end();
        m_Entries.erase(end, m_Entries.end());
        return found;
    }

    // Removes the earliest registration of the listener only.
    bool RemoveFirst(T* listener)
    {
        const auto it = std::find_if(m_Entries.begin(), m_Entries.end(),
                                     [listener](const st_Entry& e) { return e.listener == listener; });
        if (it == m_Entries.end())
            return false;
        m_Entries.erase(it);
        return true;
    }

    void Clear() { m_Entries.clear(); }

    bool Contains(const T* listener) const
    {
        return std::any_of(m_Entries.begin(), m_Entries.end(),
                           [listener](const st_Entry& e) { return e.listener == listener; });
    }
    bool IsEmpty() const { return m_Entries.empty(); }
    size_t GetSize() const { return m_Entries.size(); }

    // The listeners in order, duplicates included.
    std::vector<T*> GetListeners() const
    {
        std::vector<T*> listeners;
        listeners.reserve(m_Entries.size());
        for (const st_Entry& e : m_Entries)
            listeners.push_back(e.listener);
        return listeners;
    }

    // Calls call(listener) for every registration present when Notify started and still present
    // when its turn comes. The list itself must outlive the call.
    template <class F>
    void Notify(F&& call) const
    {
        const std::vector<st_Entry> snapshot = m_Entries;
        for (const st_Entry& entry : snapshot)
            if (IsRegistered(entry.serial))
                call(entry.listener);
    }

private:
    struct st_Entry {
        T* listener;
        uint64_t serial;
    };

    bool IsRegistered(uint64_t serial) const
    {
        return std::any_of(m_Entries.begin(), m_Entries.end(),
                           [serial](const st_Entry& e) { return e.serial == serial; });
    }

    std::vector<st_Entry> m_Entries;
    uint64_t m_LastSerial = 0;
};
