#pragma once
#include <cstdint>
#include <list>
#include <string>
#include "common/Logger.h"

// The application's logger: hands accepted messages to the listeners, optionally keeps
// them in a cache and writes them to OGRE's log ("yorv.log"): errors and warnings always,
// everything else while that is switched on.
class cl_RuvoLog : public cl_Logger {
public:
    struct st_LogCacheEntry {
        uint32_t time = 0;  // game clock milliseconds when logged
        en_LogTypeFlag type = LOGTYPE_INFO;
        std::string message;
    };

    cl_RuvoLog();
    ~cl_RuvoLog() override;

    bool Log(const std::string& message, en_LogTypeFlag type) override;
    void ClearLogCache() override;
    void LogCacheToXml(TiXmlElement* element, en_LogTypeFlag mask) override;

    void SetOgreLogEnabled(bool enabled) { m_LogToOgre = enabled; }
    bool IsOgreLogEnabled() const { return m_LogToOgre; }
    void SetCacheEnabled(bool enabled) { m_UseCache = enabled; }
    bool IsCacheEnabled() const { return m_UseCache; }
    const std::list<st_LogCacheEntry>& GetLogCache() const { return m_Cache; }

    // Writes to OGRE's log what was logged before it existed (construction reads the
    // preferences before OGRE starts); later lines keep their order behind them.
    void WriteEarlyLines();

    // Lines kept for OGRE's log until it exists; the oldest beyond this are dropped.
    static constexpr size_t MAX_EARLY_LINES = 1000;

private:
    void WriteToOgre(const std::string& message, int bits);

    bool m_LogToOgre = true;
    bool m_UseCache = false;
    std::list<st_LogCacheEntry> m_Cache;
    std::list<std::pair<std::string, int>> m_EarlyLines;
};
