#pragma once
#include <set>
#include <string>
#include "common/Interfaces/ISingleton.h"
#include "common/CommonIncludes.h"

enum en_LogTypeFlag {
    LOGTYPE_ERROR = 1,
    LOGTYPE_WARNING = 2,
    LOGTYPE_INFO = 4,
    LOGTYPE_DISABLED16 = 16,
    LOGTYPE_EVENT = 32,
    LOGTYPE_CHARACTER = 64,
};

class TiXmlElement;

class ILogListener {
public:
    virtual ~ILogListener() = default;
    virtual bool Log(const std::string& message, en_LogTypeFlag type) = 0;
};

// The engine's one logger; cl_RuvoLog is the implementation the application makes.
class cl_Logger : public ISingleton<cl_Logger> {
public:
    cl_Logger() = default;
    virtual ~cl_Logger() = default;

    virtual bool Log(const std::string& message, en_LogTypeFlag type) = 0;
    virtual void ClearLogCache() = 0;
    virtual void LogCacheToXml(TiXmlElement* element, en_LogTypeFlag mask) = 0;

    void EnableLog(en_LogTypeFlag bits) { m_Mask |= bits; }
    void DisableLog(en_LogTypeFlag bits) { m_Mask &= ~bits; }
    bool IsEnabled(en_LogTypeFlag bits) const { return (m_Mask & bits) == bits; }
    void AddLogListener(ILogListener* listener) { m_Listeners.insert(listener); }
    void RemoveLogListener(ILogListener* listener) { m_Listeners.erase(listener); }

protected:
    std::set<ILogListener*> m_Listeners;
    int m_Mask = 0;
};

// Composes "message -> file(line) <function>" and hands it to the logger, if any.
void RuvoLogMessage(int type, const char* file, int line, const char* function, const std::string& message);

#define RUVO_LOG(type, ...) RuvoLogMessage((type), __FILE__, __LINE__, __FUNCTION__, string_format(__VA_ARGS__))
#define LOG_ERROR(...) RUVO_LOG(LOGTYPE_ERROR, __VA_ARGS__)
#define LOG_WARNING(...) RUVO_LOG(LOGTYPE_WARNING, __VA_ARGS__)
#define LOG_INFO(...) RUVO_LOG(LOGTYPE_INFO, __VA_ARGS__)
