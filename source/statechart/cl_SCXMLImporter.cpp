/*
 * Builds a StateChartTemplate from an SCXML file in two passes. The first creates states and
 * transitions recursively, noting states by id and keeping target names as text; the second turns
 * those names into states, because a transition may name a state further down the file. Both
 * tables are static and shared between imports, so one chart must be finished before the next is
 * begun. A file that cannot be parsed or has no scxml element gives null, whereas unknown state
 * names are logged and the chart is still returned.
 */
#include "statechart/cl_SCXMLImporter.h"
#include <algorithm>
#include <tinyxml.h>
#include "common/Logger.h"
#include "common/XmlParse.h"
#include "statechart/BasicState.h"
#include "statechart/StateChartTemplate.h"
#include "statechart/Transition.h"
#include "statechart/cl_ScriptAction.h"

std::map<std::string, BasicState*> cl_SCXMLImporter::ms_States;
// Pairs a transition with its target text until the whole tree has been read and the names can be
// resolved.
std::vector<cl_SCXMLImporter::TempTransition> cl_SCXMLImporter::ms_TempTransitions;

std::unique_ptr<StateChartTemplate> cl_SCXMLImporter::FromFile(const std::string& path)
{
    // Paths with backslashes are accepted too: charts\door.xml is opened as charts/door.xml.
    std::string fileName = path;
    std::replace(fileName.begin(), fileName.end(), '\\', '/');

    // A damaged file is refused as a whole: a half-read chart would run with
    // states and transitions silently missing.
    TiXmlDocument doc;
    if (!ParseXmlFile(doc, fileName, TIXML_ENCODING_UNKNOWN)) {
        if (doc.ErrorId() == TiXmlBase::TIXML_ERROR_OPENING_FILE)
            LOG_ERROR("Could not open the state chart '%s'.", fileName.c_str());
        return nullptr;
    }
    TiXmlElement* scxml = doc.FirstChildElement("scxml");
    if (!scxml) {
        LOG_ERROR("The state chart '%s' has no 'scxml' element.", fileName.c_str());
        return nullptr;
    }
    return ParseStateChart(scxml, fileName);
}

std::unique_ptr<StateChartTemplate> cl_SCXMLImporter::ParseStateChart(TiXmlElement* scxml,
                                                                      const std::string& fileName)
{
    // Empty tables keep the ids of an earlier chart from matching targets in this one.
    ms_TempTransitions.clear();
    ms_States.clear();

    auto chart = std::make_unique<StateChartTemplate>();
    for (TiXmlElement* child = scxml->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (BasicState* state = ParseSubtree(child))
            chart->AddSubtree(state, nullptr);
    }

    // Must come after the loop above, when ms_States knows the states from the whole file.
    for (const TempTransition& temp : ms_TempTransitions)
        temp.transition->SetTargets(GetStateListByString(temp.target, fileName));

    if (const char* initialState = scxml->Attribute("initialstate")) {
        // The whole value names one state, spaces included.
        BasicState* target = GetStateByName(initialState);
        if (target) {
            // The attribute is turned into an extra initial state at the top level with a single
            // transition to the target. It has no id and is not in ms_States, so no transition in
            // the file can lead to it. Its target is already known, so it needs no entry in
            // ms_TempTransitions.
            BasicState* initial = new BasicState(STATE_INITIAL);
            Transition* transition = new Transition();
            transition->AddTarget(target);
            initial->AddTransition(transition);
            chart->AddSubtree(initial, nullptr);
        } else {
            LOG_ERROR("The state chart '%s' names the unknown initial state '%s'.", fileName.c_str(), initialState);
        }
    }

    // The tables hold plain pointers into the chart, which the caller may destroy at will, so none
    // are kept past this point.
    ms_TempTransitions.clear();
    ms_States.clear();
    return chart;
}

// An element with an id becomes a state whatever its name, a normal one if the name is not among
// those tested. Without an id the result is null and everything nested in the element is skipped,
// including states that do have ids.
BasicState* cl_SCXMLImporter::ParseSubtree(TiXmlElement* element)
{
    const std::string& name = element->ValueStr();
    StateType type = STATE_NORMAL;
    if (name == "parallel") {
        type = STATE_PARALLEL;
    } else if (name == "final") {
        type = STATE_FINAL;
    } else if (name == "history") {
        const char* historyType = element->Attribute("type");
        // A history without a type, or with one other than exactly "deep", is shallow.
        type = (historyType && std::string(historyType) == "deep") ? STATE_DEEP_HISTORY : STATE_SHALLOW_HISTORY;
    } else if (name == "initial") {
        type = STATE_INITIAL;
    }

    const char* id = element->Attribute("id");
    if (!id)
        return nullptr;

    BasicState* state = new BasicState(type);
    state->SetId(id);
    // With a repeated id the later state replaces the earlier one here, so targets lead to the
    // last one read. Both states stay in the tree.
    ms_States[id] = state;

    for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const std::string& childName = child->ValueStr();
        if (childName == "transition") {
            state->AddTransition(ParseTransition(child));
        } else if (childName == "onentry") {
            state->SetEntryAction(ParseAction(child));
        } else if (childName == "onexit") {
            state->SetExitAction(ParseAction(child));
        } else if (BasicState* childState = ParseSubtree(child)) {
            // Children other than transitions and entry or exit actions are tried as nested
            // states; those without an id are passed over.
            state->AddSubtree(childState);
        }
    }
    return state;
}

Transition* cl_SCXMLImporter::ParseTransition(TiXmlElement* element)
{
    Transition* transition = new Transition();
    if (const char* cond = element->Attribute("cond"))
        transition->SetCondition(cond);
    if (const char* event = element->Attribute("event"))
        transition->SetEvent(event);
    // The target stays text for now, as its state may not have been read yet. A transition without
    // this attribute gets no entry and keeps an empty target list.
    if (const char* target = element->Attribute("target"))
        ms_TempTransitions.push_back({transition, target});
    if (element->FirstChildElement())
        transition->SetAction(ParseAction(element));
    return transition;
}

// Only the first child element counts, and it must be a script whose first node is text. A comment
// ahead of the text, or another element ahead of the script, gives null and so no action.
IAction* cl_SCXMLImporter::ParseAction(TiXmlElement* element)
{
    TiXmlElement* script = element->FirstChildElement();
    if (!script || script->ValueStr() != "script")
        return nullptr;
    TiXmlNode* first = script->FirstChild();
    TiXmlText* text = first ? first->ToText() : nullptr;
    if (!text)
        return nullptr;
    return new cl_ScriptAction(text->ValueStr());
}

// Splits at single spaces and skips empty pieces. For "a  b" with two spaces the pieces are 0 to
// 1, an empty one at 2, and 3 to 4, which gives a and b; start then becomes 5, past the size of 4,
// and the loop ends. The order of the names is kept.
std::vector<BasicState*> cl_SCXMLImporter::GetStateListByString(const std::string& text, const std::string& fileName)
{
    std::vector<BasicState*> states;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start) {
            const std::string id = text.substr(start, end - start);
            // An unknown id is dropped: the interpreter may only enter real states.
            BasicState* state = GetStateByName(id);
            if (state && std::find(states.begin(), states.end(), state) != states.end())
                // Entering it twice would double every eventless step from there on.
                LOG_WARNING("The state chart '%s' names the target state '%s' twice in one transition; it is "
                            "entered once.",
                            fileName.c_str(), id.c_str());
            else if (state)
                states.push_back(state);
            else
                LOG_ERROR("The state chart '%s' names the unknown target state '%s'.", fileName.c_str(), id.c_str());
        }
        start = end + 1;
    }
    return states;
}

// Uses find rather than the index operator, which would add a null entry for an unknown id.
BasicState* cl_SCXMLImporter::GetStateByName(const std::string& id)
{
    auto it = ms_States.find(id);
    return it == ms_States.end() ? nullptr : it->second;
}
