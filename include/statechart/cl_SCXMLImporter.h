#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "statechart/StateChartTemplate.h"

class BasicState;
class IAction;
class TiXmlElement;
class Transition;

// Reads the SCXML subset of the engine's state charts into a template.
class cl_SCXMLImporter {
public:
    // A new template owned by the caller, or null (logged) when the file
    // cannot be read or holds no "scxml" element.
    static std::unique_ptr<StateChartTemplate> FromFile(const std::string& path);
    // The template of one "scxml" element; fileName only names the source in messages.
    static std::unique_ptr<StateChartTemplate> ParseStateChart(TiXmlElement* scxml, const std::string& fileName = "");

private:
    struct TempTransition {
        Transition* transition;
        std::string target;
    };

    static BasicState* ParseSubtree(TiXmlElement* element);
    static Transition* ParseTransition(TiXmlElement* element);
    static IAction* ParseAction(TiXmlElement* element);
    static std::vector<BasicState*> GetStateListByString(const std::string& text, const std::string& fileName);
    static BasicState* GetStateByName(const std::string& id);

    static std::map<std::string, BasicState*> ms_States;
    static std::vector<TempTransition> ms_TempTransitions;
};
