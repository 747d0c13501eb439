#pragma once
// What the minigame tests share: a clock moved by hand, a caller whose events are read back
// from the log, and a game that writes down what the framework calls.
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <tinyxml.h>
#include "assets/cl_AssetLogic.h"
#include "common/GameTime.h"
#include "support/CapturingLogger.h"
#include "minigames/cl_Minigame.h"

class cl_HandClock : public cl_GameTime {
public:
    float GetTimeSinceLastUpdate() override { return 0.0f; }
    int GetTimeNow() override { return 0; }
};

// A logic without a chart hears nothing itself; the framework logs every event it sends.
struct st_EventCaller {
    cl_CapturingLogger& log;
    cl_AssetLogic logic{nullptr, "mg_caller"};

    // The events sent to this caller so far, in order.
    std::vector<std::string> Events() const
    {
        const std::string head = "Minigame event '";
        const std::string tail = "' to 'mg_caller'";
        std::vector<std::string> events;
        for (const auto& line : log.Messages()) {
            const size_t start = line.second.find(head);
            const size_t end = line.second.find(tail);
            if (start != std::string::npos && end != std::string::npos && end > start)
                events.push_back(line.second.substr(start + head.size(), end - start - head.size()));
        }
        return events;
    }
    int Count(const std::string& event) const
    {
        int count = 0;
        for (const std::string& seen : Events())
            count += seen == event;
        return count;
    }
};

// Writes every call of the framework into a shared list, with what the game saw then.
class cl_RecordingGame : public cl_Minigame {
public:
    explicit cl_RecordingGame(std::vector<std::string>& calls, const std::string& tag = "game")
        : m_Calls(calls), m_Tag(tag)
    {
    }
    void OnStart(const std::string& name) override
    {
        m_Calls.push_back(m_Tag + " start " + name + (GetCaller() ? " with caller" : ""));
        if (auto hook = onStart)  // a copy: the hook may replace itself
            hook();
    }
    void OnAbort() override
    {
        m_Calls.push_back(m_Tag + " abort" + (GetCaller() ? " with caller" : ""));
        if (auto hook = onAbort)
            hook();
    }
    bool Update(float seconds) override
    {
        m_Calls.push_back(m_Tag + " update");
        if (auto hook = onUpdate)
            return hook();
        return cl_Minigame::Update(seconds);
    }
    void Hide() override { m_Calls.push_back(m_Tag + " hide"); }
    void Show() override { m_Calls.push_back(m_Tag + " show"); }
    void FromXml(TiXmlElement* element) override
    {
        m_Calls.push_back(m_Tag + " fromxml " + (element && element->Attribute("v") ? element->Attribute("v") : ""));
    }
    void Unload() override { m_Calls.push_back(m_Tag + " unload"); }
    void MouseMoved(float, float) override { m_Calls.push_back(m_Tag + " moved"); }
    void MouseDown(float, float, int button) override { m_Calls.push_back(m_Tag + " down " + std::to_string(button)); }

    std::function<void()> onStart;
    std::function<void()> onAbort;
    std::function<bool()> onUpdate;

private:
    std::vector<std::string>& m_Calls;
    std::string m_Tag;
};

inline std::unique_ptr<TiXmlElement> ParseElement(const std::string& xml)
{
    TiXmlDocument document;
    document.Parse(xml.c_str());
    return std::unique_ptr<TiXmlElement>(document.RootElement() ? static_cast<TiXmlElement*>(document.RootElement()->Clone())
                                                                : nullptr);
}
