// State-chart hot paths: active-state queries (asked many times per step) and
// one event step through a nested chart, without a script binding.
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <tinyxml.h>
#include "statechart/StateChartInterpreter.h"
#include "statechart/StateChartTemplate.h"
#include "statechart/cl_SCXMLImporter.h"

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

std::unique_ptr<StateChartInterpreter> MakeInterpreter()
{
    TiXmlDocument doc;
    doc.Parse(kChart);
    auto interpreter = std::make_unique<StateChartInterpreter>(
        nullptr, cl_SCXMLImporter::ParseStateChart(doc.FirstChildElement("scxml")));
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

void BM_MatchEventStrings(benchmark::State& state)
{
    const std::string pattern = "character.*";
    const std::string event = "Character.Interact";
    for (auto _ : state)
        benchmark::DoNotOptimize(StateChartInterpreter::MatchEventStrings(pattern, event));
}
BENCHMARK(BM_MatchEventStrings);

} // namespace
