#pragma once
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include <tinyxml.h>
#include "common/XmlParse.h"
#include "common/Argument.h"
#include "common/Logger.h"
#include "statechart/BasicState.h"
#include "statechart/IDataBinding.h"
#include "statechart/IStateChartListener.h"
#include "statechart/StateChartInterpreter.h"
#include "statechart/StateChartTemplate.h"
#include "statechart/Transition.h"
#include "statechart/cl_SCXMLImporter.h"
#include "statechart/cl_ScriptAction.h"
#include "support/CapturingLogger.h"

inline std::vector<std::string> SplitWords(const std::string& text, char separator = ' ')
{
    std::vector<std::string> words;
    std::stringstream stream(text);
    std::string word;
    while (std::getline(stream, word, separator)) {
        if (!word.empty())
            words.push_back(word);
    }
    return words;
}

// Parses a chart held in a string.
inline std::unique_ptr<StateChartTemplate> ParseChart(const std::string& scxml)
{
    TiXmlDocument doc;
    ParseXml(doc, scxml, "test chart");
    TiXmlElement* root = doc.FirstChildElement("scxml");
    if (!root)
        return nullptr;
    return std::unique_ptr<StateChartTemplate>(cl_SCXMLImporter::ParseStateChart(root, "test"));
}

// A data binding for the interpreter alone. Conditions are names of flags
// (an unknown name is false); scripts are ';'-separated commands:
//   "log:X"          append X to the trace (with the event data, if any)
//   "send:I:E[:D]"   send event E to instance I, with the string D as data
//   "set:F" "clear:F" set or clear a flag
//   "stop:I" "remove:I" "start:I"
class ScriptedBinding : public IDataBinding {
public:
    bool EvaluateCondition(const std::string& condition, void* data, std::string instanceId) override
    {
        ++conditionCalls;
        auto it = flags.find(condition);
        return it != flags.end() && it->second;
    }
    void ExecuteAction(IAction* action, void* data, std::string instanceId) override
    {
        auto* script = dynamic_cast<cl_ScriptAction*>(action);
        if (!script)
            return;
        for (const std::string& command : SplitWords(script->GetScript(), ';')) {
            std::vector<std::string> parts = SplitWords(command, ':');
            if (parts.empty())
                continue;
            if (parts[0] == "log" && parts.size() > 1) {
                std::string entry = instanceId + "/" + parts[1];
                if (data)
                    entry += "(" + static_cast<cl_Argument*>(data)->GetString() + ")";
                trace.push_back(entry);
            } else if (parts[0] == "send" && parts.size() > 3) {
                // The argument dies right after the call, as a script's would.
                auto argument = std::make_unique<cl_Argument>();
                argument->SetString(parts[3]);
                interpreter->SendEvent(parts[2], argument.get(), parts[1]);
            } else if (parts[0] == "send" && parts.size() > 2) {
                interpreter->SendEvent(parts[2], nullptr, parts[1]);
            } else if (parts[0] == "set" && parts.size() > 1) {
                flags[parts[1]] = true;
            } else if (parts[0] == "clear" && parts.size() > 1) {
                flags[parts[1]] = false;
            } else if (parts[0] == "stop" && parts.size() > 1) {
                interpreter->StopInstance(parts[1]);
            } else if (parts[0] == "remove" && parts.size() > 1) {
                interpreter->StopInstance(parts[1]);
                interpreter->RemoveInstance(parts[1]);
            } else if (parts[0] == "start" && parts.size() > 1) {
                interpreter->AddInstance(parts[1]);
                interpreter->StartInstance(parts[1]);
            }
        }
    }
    void InvokeActivity(const std::string& activity, const std::list<Parameter>&, const std::string& stateId,
                        std::string instanceId) override
    {
        trace.push_back(instanceId + "/invoke:" + activity + "@" + stateId);
    }
    void CancelInvokedActivity(const std::string& stateId, std::string instanceId) override { ++cancelCalls; }

    StateChartInterpreter* interpreter = nullptr;
    std::map<std::string, bool> flags;
    std::vector<std::string> trace;
    int conditionCalls = 0;
    int cancelCalls = 0;
};

// Records activations as "+id@instance" and deactivations as "-id@instance".
class RecordingListener : public IStateChartListener {
public:
    void StateActivated(const std::string& stateId, std::string instanceId) override
    {
        events.push_back("+" + stateId + "@" + instanceId);
    }
    void StateDeactivated(const std::string& stateId, std::string instanceId) override
    {
        events.push_back("-" + stateId + "@" + instanceId);
    }
    std::vector<std::string> events;
};

// Every active state id of an instance, sorted and joined by spaces.
inline std::string Configuration(StateChartInterpreter& interpreter, const std::string& instance)
{
    std::vector<BasicState*> states;
    interpreter.GetTemplate()->CollectAllState(states);
    std::vector<std::string> ids;
    for (BasicState* state : states) {
        if (!state->GetId().empty() && interpreter.IsActive(state->GetId(), instance))
            ids.push_back(state->GetId());
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::string joined;
    for (const std::string& id : ids)
        joined += (joined.empty() ? "" : " ") + id;
    return joined;
}

inline std::string Join(const std::vector<std::string>& words)
{
    std::string joined;
    for (const std::string& word : words)
        joined += (joined.empty() ? "" : " ") + word;
    return joined;
}

// What the state-chart fuzz target does with a chart: import and start it, send three fixed events
// and then those of its transitions (16 in all at most), save it, restore the saved configuration
// into a second interpreter and send the same events again. The listener (may be null) hears both.
inline void StartStepSaveRestore(TiXmlElement* scxml, IStateChartListener* listener)
{
    std::vector<std::string> events = {"", "x", "a.Done"};
    StateChartInterpreter::StateIdList ids;
    StateChartInterpreter::HistoryIdMap history;
    {
        StateChartInterpreter interpreter(nullptr, cl_SCXMLImporter::ParseStateChart(scxml, "chart"));
        interpreter.AddListener(listener);
        std::vector<Transition*> transitions;
        interpreter.GetTemplate()->CollectAllTransitions(transitions);
        for (size_t i = 0; i < transitions.size() && events.size() < 16; ++i)
            events.push_back(transitions[i]->GetEvent());
        interpreter.AddInstance("i");
        interpreter.StartInstance("i");
        for (const std::string& event : events)
            interpreter.SendEvent(event, nullptr, "i");
        interpreter.SnapStateIds("i", ids);
        interpreter.SnapHistoryIds("i", history);
        interpreter.Stop();
    }
    StateChartInterpreter restored(nullptr, cl_SCXMLImporter::ParseStateChart(scxml, "chart"));
    restored.AddListener(listener);
    restored.StartInstance("i", ids, history);
    for (const std::string& event : events)
        restored.SendEvent(event, nullptr, "i");
}
