// State-chart hot paths: active-state queries (asked many times per step), one event step
// through a nested chart without a script binding, and one event step whose transition has a
// Lua condition (goal: at most 0.5 us per event). A chart that loops without an event costs
// one logged error per event and stops (goal: well under a millisecond per event).
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <tinyxml.h>
#include "common/XmlParse.h"
#include "statechart/StateChartInterpreter.h"
#include "statechart/StateChartTemplate.h"
#include "common/Argument.h"
#include "common/ScriptSystem.h"
#include "statechart/cl_SCLuaDataBinding.h"
#include "statechart/cl_SCXMLImporter.h"
#include "statechart/cl_StateChartSystem.h"
#include "statechart/StateChartTestUtil.h"
#include "support/CapturingLogger.h"

namespace {

const char* kChart = R"(<scxml initialstate="S">
  <state id="S">
    <initial id="Si"><transition target="A"/></initial>
    <history id="H" type="deep"/>
    <state id="A">
      <initial id="Ai"><transition target="A1"/></initial>
      <state id="A1"><transition event="character.Interact" target="A2"/></state>
      <state id="A2"><transition event="character.*" target="A1"/></state>
    </state>
    <parallel id="P">
      <state id="R1"><state id="R1a"/></state>
      <state id="R2"><state id="R2a"/></state>
    </parallel>
    <transition event="scene.Leave" target="P"/>
  </state>
</scxml>)";

// Every event takes one transition guarded by one Lua condition on the event's data.
const char* kConditionChart = R"(<scxml initialstate="A1">
  <state id="A1"><transition event="character.Interact" cond="eventdata == 'key'" target="A2"/></state>
  <state id="A2"><transition event="character.*" cond="eventdata == 'key'" target="A1"/></state>
</scxml>)";

std::unique_ptr<StateChartInterpreter> MakeInterpreter(const char* chart = kChart, IDataBinding* binding = nullptr)
{
    TiXmlDocument doc;
    ParseXml(doc, chart, "StateChartBench.cpp");
    auto interpreter = std::make_unique<StateChartInterpreter>(
        binding, cl_SCXMLImporter::ParseStateChart(doc.FirstChildElement("scxml")));
    interpreter->AddInstance("logic");
    interpreter->StartInstance("logic");
    return interpreter;
}

void BM_IsActive(benchmark::State& state)
{
    auto interpreter = MakeInterpreter();
    const std::string id = "A1";
    const std::string instance = "logic";
    for (auto _ : state)
        benchmark::DoNotOptimize(interpreter->IsActive(id, instance));
}
BENCHMARK(BM_IsActive);

void BM_EventStep(benchmark::State& state)
{
    auto interpreter = MakeInterpreter();
    const std::string event = "character.Interact";
    const std::string instance = "logic";
    for (auto _ : state)
        interpreter->SendEvent(event, nullptr, instance);
}
BENCHMARK(BM_EventStep);

void BM_EventStepWithLuaCondition(benchmark::State& state)
{
    cl_LuaScriptSystem lua;
    cl_StateChartSystem charts;
    // The asset logic names its instance after the asset and sets that global to the asset id.
    lua.ExecuteString("logic = 'logic'");
    auto interpreter = MakeInterpreter(kConditionChart, charts.GetDataBinding());
    const std::string event = "character.Interact";
    const std::string instance = "logic";
    cl_Argument data;
    data.SetString("key");
    for (auto _ : state)
        interpreter->SendEvent(event, &data, instance);
    if (!interpreter->IsActive("A1", instance) && !interpreter->IsActive("A2", instance))
        state.SkipWithError("the chart stopped");
}
BENCHMARK(BM_EventStepWithLuaCondition);

// The same chart without a binding: what the interpreter itself costs per event.
void BM_EventStepConditionChartWithoutBinding(benchmark::State& state)
{
    auto interpreter = MakeInterpreter(kConditionChart, nullptr);
    const std::string event = "character.Interact";
    const std::string instance = "logic";
    cl_Argument data;
    data.SetString("key");
    for (auto _ : state)
        interpreter->SendEvent(event, &data, instance);
}
BENCHMARK(BM_EventStepConditionChartWithoutBinding);

void BM_EvaluateLuaCondition(benchmark::State& state)
{
    cl_LuaScriptSystem lua;
    cl_StateChartSystem charts;
    lua.ExecuteString("logic = 'logic'");
    cl_SCLuaDataBinding* binding = charts.GetDataBinding();
    const std::string condition = "eventdata == 'key' and this == 'logic'";
    cl_Argument data;
    data.SetString("key");
    for (auto _ : state)
        benchmark::DoNotOptimize(binding->EvaluateCondition(condition, &data, "logic"));
}
BENCHMARK(BM_EvaluateLuaCondition);

// The state-chart fuzz target's run over its seed chart whose state X steps into itself without
// an event, beside a parallel state and a deep history: import and start, 16 events, save,
// restore, the 16 events again; every event after the first few runs into the loop.
void BM_EventlessLoopChart(benchmark::State& state)
{
    TiXmlDocument doc;
    if (!ParseXmlFile(doc, std::string(RUVO_SOURCE_DIR) + "/fuzz/corpus/scxml_import/eventless_self_loop.scxml")) {
        state.SkipWithError("the chart is missing");
        return;
    }
    cl_CapturingLogger log;  // the loop errors are part of the cost
    for (auto _ : state) {
        StartStepSaveRestore(doc.FirstChildElement("scxml"), nullptr);
        log.lines.clear();
    }
}
BENCHMARK(BM_EventlessLoopChart)->Unit(benchmark::kMicrosecond);

void BM_MatchEventStrings(benchmark::State& state)
{
    const std::string pattern = "character.*";
    const std::string event = "Character.Interact";
    for (auto _ : state)
        benchmark::DoNotOptimize(StateChartInterpreter::MatchEventStrings(pattern, event));
}
BENCHMARK(BM_MatchEventStrings);

} // namespace
