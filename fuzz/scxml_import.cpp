// State charts come from data files: any XML must import without crashing,
// and whatever imported must start, take events, save and restore without
// crashing or hanging.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include <tinyxml.h>
#include "common/XmlParse.h"
#include "statechart/BasicState.h"
#include "statechart/StateChartInterpreter.h"
#include "statechart/StateChartTemplate.h"
#include "statechart/Transition.h"
#include "statechart/cl_SCXMLImporter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    TiXmlDocument doc;
    if (!ParseXml(doc, text, "fuzz"))
        return 0;
    TiXmlElement* scxml = doc.FirstChildElement("scxml");
    if (!scxml)
        return 0;

    std::vector<std::string> events = {"", "x", "a.Done"};
    StateChartInterpreter::StateIdList ids;
    StateChartInterpreter::HistoryIdMap history;
    {
        StateChartInterpreter interpreter(nullptr, cl_SCXMLImporter::ParseStateChart(scxml, "fuzz"));
        std::vector<Transition*> transitions;
        interpreter.GetTemplate()->CollectAllTransitions(transitions);
        for (Transition* transition : transitions) {
            if (events.size() < 16)
                events.push_back(transition->GetEvent());
        }
        interpreter.AddInstance("i");
        interpreter.StartInstance("i");
        for (const std::string& event : events)
            interpreter.SendEvent(event, nullptr, "i");
        interpreter.SnapStateIds("i", ids);
        interpreter.SnapHistoryIds("i", history);
        interpreter.Stop();
    }
    StateChartInterpreter restored(nullptr, cl_SCXMLImporter::ParseStateChart(scxml, "fuzz"));
    restored.StartInstance("i", ids, history);
    for (const std::string& event : events)
        restored.SendEvent(event, nullptr, "i");
    return 0;
}
