// Cost of one tick of the sequence player: every channel checked, its head updated, checked again.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>
#include <tinyxml.h>
#include "assets/cl_SequenceAsset.h"
#include "assets/cl_SequencePool.h"
#include "common/XmlParse.h"
#include "gamecomponents/sequenceplayer/cl_SequencePlayer.h"

namespace {

// Two waits that start together and outlast any run of the benchmark.
std::unique_ptr<cl_SequenceAsset> WaitingSequence(cl_SequencePool& pool, const std::string& id)
{
    const std::string xml = "<asset id=\"" + id + R"(">
  <action type="WaitAction" id="first" duration="1e9"/>
  <action type="WaitAction" id="second" duration="1e9"/>
  <ruvostructure start="first">
    <trigger type="OnStart"><input actionid="first"/><output listenerid="second"/></trigger>
  </ruvostructure></asset>)";
    TiXmlDocument document;
    ParseXml(document, xml, "bench_SequencePlayer.cpp");
    return std::unique_ptr<cl_SequenceAsset>(static_cast<cl_SequenceAsset*>(pool.CreateAsset(document.RootElement())));
}

// Four channels (the foreground and three background ones) with eight sequences queued on each,
// each head running with its two waits active. Goal: under 2 us per tick.
void BM_SequencePlayerTick(benchmark::State& state)
{
    cl_SequencePool pool;
    std::vector<std::unique_ptr<cl_SequenceAsset>> sequences;
    cl_SequencePlayer player;
    for (int channel = -1; channel < 3; ++channel) {
        for (int i = 0; i < 8; ++i) {
            sequences.push_back(WaitingSequence(pool, "seq_" + std::to_string(channel) + "_" + std::to_string(i)));
            player.EnqueueSequence(sequences.back().get(), channel, false);
        }
    }
    for (auto _ : state)
        player.Update(0.016f);
    for (int channel = -1; channel < 3; ++channel) {
        const std::deque<cl_SequenceAsset*>* queue = player.GetQueue(channel);
        if (!queue || queue->size() != 8 || queue->front()->GetActiveActions().size() != 2)
            state.SkipWithError("the heads did not keep running");
    }
}
BENCHMARK(BM_SequencePlayerTick)->Unit(benchmark::kMicrosecond);

}  // namespace
