/*
 * Runs the state chart of one asset and keeps its interaction list and chart state as XML in the
 * game state. FromXml loads parameters and triggers, and NotifyNewGamestate supplies the XML
 * element, which must happen before Start if a saved chart is to be resumed. Send passes events to
 * the chart and then runs the triggers if a state was activated. Saving writes the active states
 * and the history back into the element.
 */
#include "assets/cl_AssetLogic.h"
#include <tinyxml.h>
#include "assets/cl_Asset.h"
#include "assets/cl_GameState.h"
#include "common/Argument.h"
#include "common/Logger.h"
#include "common/ScriptSystem.h"
#include "statechart/IDataBinding.h"
#include "statechart/cl_SCLuaDataBinding.h"
#include "statechart/cl_ScriptAction.h"
#include "statechart/cl_StateChartSystem.h"

namespace {

const char* const kInteractionItem = "interactionitem";

// Removes every child element of that name.
void RemoveChildren(TiXmlElement* parent, const char* name)
{
    TiXmlElement* child = parent->FirstChildElement(name);
    while (child) {
        // The next element is fetched first because RemoveChild deletes the node it is given.
        TiXmlElement* next = child->NextSiblingElement(name);
        parent->RemoveChild(child);
        child = next;
    }
}

IDataBinding* SystemBinding()
{
    cl_StateChartSystem* system = cl_StateChartSystem::GetSingleton();
    return system ? system->GetDataBinding() : nullptr;
}

}  // namespace

// Without a chart there is no interpreter, and the other methods treat that as a valid asset that
// has only parameters and an interaction list.
cl_AssetLogic::cl_AssetLogic(std::unique_ptr<StateChartTemplate> chart, const std::string& assetId) : m_Id(assetId)
{
    if (chart) {
        m_Interpreter = std::make_unique<StateChartInterpreter>(SystemBinding(), std::move(chart));
        m_Interpreter->AddListener(this);
    }
}

void cl_AssetLogic::StateActivated(const std::string& stateId, std::string instanceId)
{
    // Only noted here, so that Send runs the triggers after the interpreter has finished with the
    // event and not in the middle of a transition.
    m_StateActivated = true;
}

void cl_AssetLogic::StateDeactivated(const std::string& stateId, std::string instanceId) {}

cl_AssetLogic::~cl_AssetLogic()
{
    // Stopping needs the interpreter, so it comes before the interpreter is released.
    if (m_Running)
        Stop();
    if (m_Interpreter) {
        m_Interpreter->RemoveListener(this);
        m_Interpreter.reset();
    }
}

void cl_AssetLogic::NotifyGameStateSaving(cl_GameState* state)
{
    SaveStateChartState();
}

void cl_AssetLogic::NotifyNewGamestate(cl_GameState* state)
{
    // The element belongs to the game state and is only borrowed. A null state clears the pointer,
    // so no element of an earlier state is used.
    m_StateElement = state ? state->GetLogicState(m_Id) : nullptr;
}

void cl_AssetLogic::FromXml(TiXmlElement* logic)
{
    // Clearing comes before the null check, so a null element leaves both lists empty and reading
    // again replaces the old content.
    m_Parameters.clear();
    m_Triggers.clear();
    if (!logic)
        return;
    for (TiXmlElement* parameter = logic->FirstChildElement("parameter"); parameter;
         parameter = parameter->NextSiblingElement("parameter")) {
        const char* key = parameter->Attribute("key");
        const char* assetId = parameter->Attribute("assetid");
        // If a key occurs twice, the last one wins.
        if (key && assetId)
            m_Parameters[key] = assetId;
    }
    for (TiXmlElement* trigger = logic->FirstChildElement("trigger"); trigger;
         trigger = trigger->NextSiblingElement("trigger")) {
        const char* name = trigger->Attribute("name");
        if (!name)
            continue;
        st_AssetLogicTrigger entry;
        entry.name = name;
        // A missing condition stays empty and means that the trigger always holds.
        if (const char* condition = trigger->Attribute("condition"))
            entry.condition = condition;
        if (const char* script = trigger->GetText())
            entry.script = script;
        m_Triggers.push_back(entry);
    }
}

void cl_AssetLogic::Start()
{
    if (m_Running)
        Stop();
    m_Running = true;
    if (!m_Interpreter)
        return;

    // Scripts of this logic see "this" = the asset id through this global.
    if (cl_ScriptSystem* scripts = cl_ScriptSystem::GetSingleton()) {
        cl_Argument id;
        id.SetString(m_Id);
        scripts->SetGlobal(m_Id, id);
    }

    // The instance must exist before it can be started, and it carries the asset id as its name.
    m_Interpreter->AddInstance(m_Id);
    StateChartInterpreter::StateIdList stateIds;
    StateChartInterpreter::HistoryIdMap historyIds;
    QueryStateChartState(stateIds, historyIds);
    // Without saved active states the chart begins afresh, even if history was found.
    if (stateIds.empty())
        m_Interpreter->StartInstance(m_Id);
    else
        m_Interpreter->StartInstance(m_Id, stateIds, historyIds);
}

void cl_AssetLogic::Stop()
{
    if (!m_Running)
        return;
    m_Running = false;
    if (!m_Interpreter)
        return;
    m_Interpreter->StopInstance(m_Id);
    m_Interpreter->RemoveInstance(m_Id);
}

void cl_AssetLogic::Send(const std::string& event, cl_Argument* argument)
{
    if (!m_Interpreter)
        return;
    m_Interpreter->SendEvent(event, argument, m_Id);
    // Start does not clear the flag, so an activation reported there makes the first event check
    // the triggers too.
    if (m_StateActivated)
        CheckTrigger();
}

bool cl_AssetLogic::InState(const std::string& stateId)
{
    return m_Interpreter && m_Interpreter->IsActive(stateId, m_Id);
}

std::string cl_AssetLogic::ResolveParameter(const std::string& key) const
{
    ParameterMap::const_iterator it = m_Parameters.find(key);
    return it == m_Parameters.end() ? std::string() : it->second;
}

void cl_AssetLogic::CheckTrigger()
{
    // Cleared before scripts run, so that an event sent by a script starts another check only if
    // it activates a state itself.
    m_StateActivated = false;
    if (!m_Interpreter)
        return;
    IDataBinding* binding = m_Interpreter->GetDataBinding();
    if (!binding)
        return;
    // Copies: a trigger's script may send events that re-read the logic, and
    // the loop touches no member once the scripts have begun.
    const TriggerList triggers = m_Triggers;
    const std::string id = m_Id;
    for (const st_AssetLogicTrigger& trigger : triggers) {
        // An empty condition holds without asking Lua (which would call it an error).
        if (!trigger.condition.empty() && !binding->EvaluateCondition(trigger.condition, nullptr, id))
            continue;
        if (trigger.script.empty())
            continue;
        cl_ScriptAction action(trigger.script);
        binding->ExecuteAction(&action, nullptr, id);
    }
}

TiXmlElement* cl_AssetLogic::FindInteractionEntry(const std::string& itemId, const std::string& condition) const
{
    if (!m_StateElement)
        return nullptr;
    for (TiXmlElement* entry = m_StateElement->FirstChildElement(kInteractionItem); entry;
         entry = entry->NextSiblingElement(kInteractionItem)) {
        const char* item = entry->Attribute("item");
        if (!item || itemId != item)
            continue;
        const char* entryCondition = entry->Attribute("condition");
        // An empty condition matches only entries without the attribute, not every entry of the
        // item. "key" with "open" and "key" without a condition are thus two separate entries.
        if (condition.empty() ? !entryCondition : (entryCondition && condition == entryCondition))
            return entry;
    }
    return nullptr;
}

// One fulfilled entry is enough. With entries for "open" and "lit", the item may be in either
// state. The condition names a state in the item's chart, not in this one, so an item without
// logic passes only through an entry that has no condition.
bool cl_AssetLogic::CanInteractWith(cl_Asset* item)
{
    if (!item || !m_StateElement)
        return false;
    for (TiXmlElement* entry = m_StateElement->FirstChildElement(kInteractionItem); entry;
         entry = entry->NextSiblingElement(kInteractionItem)) {
        const char* itemId = entry->Attribute("item");
        if (!itemId || item->GetId() != itemId)
            continue;
        const char* condition = entry->Attribute("condition");
        if (!condition)
            return true;
        if (item->GetLogic() && item->GetLogic()->InState(condition))
            return true;
    }
    return false;
}

void cl_AssetLogic::AddItemToInteractionList(const std::string& itemId, const std::string& condition)
{
    if (itemId.empty())
        return;
    if (!m_StateElement) {
        LOG_WARNING("'%s' has no game state; item '%s' is not added to its interaction list.", m_Id.c_str(),
                    itemId.c_str());
        return;
    }
    // Item and condition together are unique in the list, which is why a removal can stop after
    // one entry.
    if (FindInteractionEntry(itemId, condition))
        return;
    TiXmlElement entry(kInteractionItem);
    entry.SetAttribute("item", itemId);
    // The attribute is left out when empty, because the lookup recognises an unconditional entry
    // by its absence.
    if (!condition.empty())
        entry.SetAttribute("condition", condition);
    // TinyXML inserts a copy, so the local element may go out of scope.
    m_StateElement->InsertEndChild(entry);
}

void cl_AssetLogic::RemoveItemFromInteractionList(const std::string& itemId, const std::string& condition)
{
    if (itemId.empty())
        return;
    if (TiXmlElement* entry = FindInteractionEntry(itemId, condition))
        m_StateElement->RemoveChild(entry);
}

void cl_AssetLogic::ClearInteractionList()
{
    if (m_StateElement)
        RemoveChildren(m_StateElement, kInteractionItem);
}

void cl_AssetLogic::SaveStateChartState()
{
    if (!m_Interpreter)
        return;
    if (!m_StateElement) {
        LOG_WARNING("'%s' has no game state; its state chart is not saved.", m_Id.c_str());
        return;
    }
    StateChartInterpreter::StateIdList stateIds;
    m_Interpreter->SnapStateIds(m_Id, stateIds);
    // Old entries are removed first, or repeated saves would pile up states that are no longer
    // active. This touches direct children only, not the "state" elements nested in "history".
    RemoveChildren(m_StateElement, "state");
    for (const std::string& id : stateIds) {
        TiXmlElement state("state");
        state.SetAttribute("stateid", id);
        m_StateElement->InsertEndChild(state);
    }

    StateChartInterpreter::HistoryIdMap historyIds;
    m_Interpreter->SnapHistoryIds(m_Id, historyIds);
    RemoveChildren(m_StateElement, "history");
    // Each history state becomes one element with its remembered states nested inside. If "h1"
    // remembers "a" and "b", its "history" element holds two "state" children.
    for (const auto& entry : historyIds) {
        TiXmlElement history("history");
        history.SetAttribute("stateid", entry.first);
        for (const std::string& id : entry.second) {
            TiXmlElement state("state");
            state.SetAttribute("stateid", id);
            history.InsertEndChild(state);
        }
        m_StateElement->InsertEndChild(history);
    }
}

// Reads back the layout that SaveStateChartState writes. Without an element both outputs stay as
// they were, which Start treats as a fresh beginning.
void cl_AssetLogic::QueryStateChartState(StateChartInterpreter::StateIdList& stateIds,
                                         StateChartInterpreter::HistoryIdMap& historyIds)
{
    if (!m_StateElement)
        return;
    for (TiXmlElement* state = m_StateElement->FirstChildElement("state"); state;
         state = state->NextSiblingElement("state"))
        if (const char* id = state->Attribute("stateid"))
            stateIds.push_back(id);
    for (TiXmlElement* history = m_StateElement->FirstChildElement("history"); history;
         history = history->NextSiblingElement("history")) {
        const char* historyId = history->Attribute("stateid");
        if (!historyId)
            continue;
        // The entry is created even if no states are nested in it, so an empty history is restored
        // as empty and not dropped.
        StateChartInterpreter::StateIdList& remembered = historyIds[historyId];
        for (TiXmlElement* state = history->FirstChildElement("state"); state;
             state = state->NextSiblingElement("state"))
            if (const char* id = state->Attribute("stateid"))
                remembered.push_back(id);
    }
}
