// Cost of running a sequence: activation queue, trigger firing and finish detection.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <tinyxml.h>
#include "common/XmlParse.h"
#include "assets/cl_SequenceAsset.h"
#include "assets/cl_SequencePool.h"

namespace {

// A sequence of N actions chained in document order, read once.
std::unique_ptr<cl_SequenceAsset> ChainedSequence(int count)
{
    std::string xml = "<asset id=\"chain\">";
    for (int i = 0; i < count; ++i)
        xml += "<action type=\"" + std::string(i % 2 ? "MarkerAction" : "WaitAction") + "\" id=\"a" +
               std::to_string(i) + "\"/>";
    xml += "</asset>";
    TiXmlDocument document;
    ParseXml(document, xml, "bench_sequences.cpp");
    cl_SequencePool pool;
    return std::unique_ptr<cl_SequenceAsset>(static_cast<cl_SequenceAsset*>(pool.CreateAsset(document.RootElement())));
}

// Start, one update and the finish of 1,000 chained actions. Goal: under 2 ms, linear in N.
void BM_ChainedSequenceToCompletion(benchmark::State& state)
{
    auto sequence = ChainedSequence(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        sequence->Start();
        sequence->Update(0.016f);
        if (!sequence->IsDone())
            state.SkipWithError("sequence did not finish");
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ChainedSequenceToCompletion)->RangeMultiplier(4)->Range(250, 16000)->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
