#pragma once
#include <string>
#include "common/Interfaces/ISingleton.h"
#include "common/Interfaces/ILogListener.h"
#include "common/cl_ListenerList.h"
#include "common/CommonIncludes.h"

class TiXmlElement;

// The engine's one logger: a message is accepted only when all its type bits are enabled.
// cl_RuvoLog is the implementation the application makes.
class cl_Logger : public ISingleton<cl_Logger> {
public:
    cl_Logger() = default;
    virtual ~cl_Logger() = default;

    virtual bool Log(const std::string& message, en_LogTypeFlag type) = 0;
    virtual void ClearLogCache() = 0;
    virtual void LogCacheToXml(TiXmlElement* element, en_LogTypeFlag mask) = 0;

    void EnableLog(en_LogTypeFlag bits) { m_Mask |= bits; }
    void EnableLog(int bits) { m_Mask |= bits; }
    void DisableLog(en_LogTypeFlag bits) { m_Mask &= ~bits; }
    void DisableLog(int bits) { m_Mask &= ~bits; }
    bool IsEnabled(en_LogTypeFlag bits) const { return (m_Mask & bits) == bits; }
    bool IsEnabled(int bits) const { return (m_Mask & bits) == bits; }
    int GetMask() const { return m_Mask; }

    // The listeners are ordered by address and hold no duplicates; they are not owned.
    void AddLogListener(ILogListener* listener) { m_Listeners.AddByAddress(listener); }
    void RemoveLogListener(ILogListener* listener) { m_Listeners.Remove(listener); }

protected:
    // A listener may remove itself or another one while it is told.
    void TellLogListeners(const std::string& message, en_LogTypeFlag type)
    {
        m_Listeners.Notify([&](ILogListener* listener) { listener->Log(message, type); });
    }

    cl_ListenerList<ILogListener> m_Listeners;
    int m_Mask = 0;
};

// Composes "message -> file(line) <function>" and hands it to the logger, if any.
void RuvoLogMessage(int type, const char* file, int line, const char* function, const std::string& message);

#define RUVO_LOG(type, ...) RuvoLogMessage((type), __FILE__, __LINE__, __FUNCTION__, string_format(__VA_ARGS__))
#define LOG_ERROR(...) RUVO_LOG(LOGTYPE_ERROR, __VA_ARGS__)
#define LOG_WARNING(...) RUVO_LOG(LOGTYPE_WARNING, __VA_ARGS__)
#define LOG_INFO(...) RUVO_LOG(LOGTYPE_INFO, __VA_ARGS__)
