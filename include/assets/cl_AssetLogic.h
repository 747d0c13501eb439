#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "statechart/IStateChartListener.h"
#include "statechart/StateChartInterpreter.h"

class cl_Argument;
class cl_Asset;
class cl_GameState;
class TiXmlElement;

// A trigger of an asset logic: after an event that activated a state, the
// script runs when the condition holds.
struct st_AssetLogicTrigger {
    std::string name;
    std::string condition;  // Lua expression; empty always holds
    std::string script;     // Lua code
};

// An asset's behaviour: its own state-chart instance (named by the asset id),
// named parameters that map keys to asset ids, triggers and the interaction
// list kept in the game state.
class cl_AssetLogic : public IStateChartListener {
public:
    typedef std::map<std::string, std::string> ParameterMap;
    typedef std::vector<st_AssetLogicTrigger> TriggerList;

    // The template may be null: a logic without a chart.
    cl_AssetLogic(std::unique_ptr<StateChartTemplate> chart, const std::string& assetId);

    void StateActivated(const std::string& stateId, std::string instanceId) override;
    void StateDeactivated(const std::string& stateId, std::string instanceId) override;
    virtual ~cl_AssetLogic();
    // Writes the state chart's configuration into the state element.
    virtual void NotifyGameStateSaving(cl_GameState* state);
    // Binds the logic's "logic" element of the new game state.
    virtual void NotifyNewGamestate(cl_GameState* state);

    cl_AssetLogic(const cl_AssetLogic&) = delete;
    cl_AssetLogic& operator=(const cl_AssetLogic&) = delete;

    // Reads the parameters and triggers of an asset's "logic" element.
    void FromXml(TiXmlElement* logic);

    void Start();
    void Stop();
    // Processes the event at once, then runs the triggers if a state was
    // activated since they last ran. The argument may be null.
    void Send(const std::string& event, cl_Argument* argument);
    bool InState(const std::string& stateId);
    // The asset id stored under the key; "" when the key is unknown.
    std::string ResolveParameter(const std::string& key) const;
    void CheckTrigger();

    // Whether the item may be used on this asset, by the interaction list.
    bool CanInteractWith(cl_Asset* item);
    void AddItemToInteractionList(const std::string& itemId, const std::string& condition);
    void RemoveItemFromInteractionList(const std::string& itemId, const std::string& condition);
    void ClearInteractionList();

    void SaveStateChartState();
    // The configuration saved in the state element.
    void QueryStateChartState(StateChartInterpreter::StateIdList& stateIds,
                              StateChartInterpreter::HistoryIdMap& historyIds);

    const std::string& GetId() const { return m_Id; }
    bool IsRunning() const { return m_Running; }
    StateChartInterpreter* GetInterpreter() const { return m_Interpreter.get(); }
    TiXmlElement* GetStateElement() const { return m_StateElement; }
    const ParameterMap& GetParameters() const { return m_Parameters; }
    const TriggerList& GetTriggers() const { return m_Triggers; }

private:
    TiXmlElement* FindInteractionEntry(const std::string& itemId, const std::string& condition) const;

    std::unique_ptr<StateChartInterpreter> m_Interpreter;
    ParameterMap m_Parameters;
    std::string m_Id;
    TiXmlElement* m_StateElement = nullptr;
    TriggerList m_Triggers;
    bool m_Running = false;
    bool m_StateActivated = false;
};
