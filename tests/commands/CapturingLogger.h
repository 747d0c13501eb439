/*
 * Keeps log messages in memory as pairs of type number and text, in order of arrival; the counting
 * methods scan that list, and clearing it lets a test look at one step alone.
 */
#pragma once
#include <string>
#include <utility>
#include <vector>
#include "common/Logger.h"

// Collects every log message so tests can check what was reported.
class CapturingLogger : public cl_Logger {
public:
    bool Log(const std::string& message, en_LogTypeFlag type) override
    {
        // Reports success for every message, whatever its type.
        m_Messages.emplace_back(static_cast<int>(type), message);
        return true;
    }
    void ClearLogCache() override { m_Messages.clear(); }
    void LogCacheToXml(TiXmlElement*, en_LogTypeFlag) override {}

    // Number of messages of the type that contain text.
    int Count(int type, const std::string& text) const
    {
        int n = 0;
        for (const auto& m : m_Messages) {
            // The type must be equal and the text is a case-sensitive substring, so a test may
            // give just part of a message.
            if (m.first == type && m.second.find(text) != std::string::npos)
                ++n;
        }
        return n;
    }
    int CountType(int type) const
    {
        int n = 0;
        for (const auto& m : m_Messages)
            n += (m.first == type);
        return n;
    }
    const std::vector<std::pair<int, std::string>>& Messages() const { return m_Messages; }

private:
    std::vector<std::pair<int, std::string>> m_Messages;
};
