#pragma once
#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>
#include "common/Logger.h"

// The logger of every test program: takes every message type and keeps each line (text, type)
// so tests can check what was reported. A line counts for a type when it carries that type's bit.
// Logging is locked so a line from a worker thread is kept safely; tests read `lines` on their
// own thread.
class cl_CapturingLogger : public cl_Logger {
public:
    cl_CapturingLogger() { EnableLog(~0); }

    bool Log(const std::string& message, en_LogTypeFlag type) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        lines.emplace_back(message, static_cast<int>(type));
        return true;
    }
    void ClearLogCache() override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        lines.clear();
    }
    void LogCacheToXml(TiXmlElement*, en_LogTypeFlag) override {}

    // Lines of the type that contain text.
    int Count(int type, const std::string& text) const { return CountIf(type, text); }
    int Count(const std::string& text, int type = LOGTYPE_ERROR) const { return CountIf(type, text); }
    int Count(en_LogTypeFlag type) const { return CountIf(type, ""); }
    int CountType(int type) const { return CountIf(type, ""); }
    int Errors() const { return CountIf(LOGTYPE_ERROR, ""); }

    bool Contains(en_LogTypeFlag type, const std::string& text) const { return CountIf(type, text) > 0; }
    bool Contains(const std::string& text) const { return CountIf(~0, text) > 0; }

    // Every line as (type, text), in order.
    std::vector<std::pair<int, std::string>> Messages() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::vector<std::pair<int, std::string>> messages;
        for (const auto& line : lines)
            messages.emplace_back(line.second, line.first);
        return messages;
    }
    // Every line as "type: text", for failure messages.
    std::string All() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::string all;
        for (const auto& line : lines)
            all += std::to_string(line.second) + ": " + line.first + "\n";
        return all;
    }

    std::vector<std::pair<std::string, int>> lines;

private:
    int CountIf(int type, const std::string& text) const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
            return (line.second & type) && line.first.find(text) != std::string::npos;
        }));
    }

    mutable std::mutex m_Mutex;
};
