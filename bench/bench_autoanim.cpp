// Route planning of the automatic animation control: the fastest way from the follow-ups of the
// current animation to an animation that leads into a group fitting the visual state, on a
// generated graph of 200 groups of 3 animations each, every group reachable from every other.
// Goal: under 100 µs.
#include <memory>
#include <string>
#include <benchmark/benchmark.h>
#include <Ogre.h>
#include <tinyxml.h>
#include "common/CommonIncludes.h"
#include "common/XmlParse.h"
#include "graphics/puppet/cl_AutoAnimationControl.h"
#include "graphics/puppet/cl_ControlledPuppet.h"
#include "support/cl_BenchOgre.h"

namespace {

const int kGroups = 200;

// Groups g000..g199 over the innkeeper's chores. Each group leads to the next one and to two
// further ones; only two groups fit the visual state "default", so the search covers the graph.
std::string GraphXml()
{
    const char* chores[] = {"stand", "look", "to_work", "wipe", "polish", "from_work", "to_serve", "pour", "from_serve"};
    std::string xml = "<autoanimctrl>";
    for (int g = 0; g < kGroups; ++g) {
        const bool fits = g == 150 || g == 170;
        xml += string_format("<group name='g%03d'><visualstate name='default' supported='%s'/>", g,
                             fits ? "true" : "false");
        const int next[3] = {(g + 1) % kGroups, (g * 7 + 3) % kGroups, (g * 13 + 11) % kGroups};
        for (int a = 0; a < 3; ++a)
            xml += string_format("<animation path='skeletal/chores/%s' nextgroup='g%03d'%s/>", chores[(g + a) % 9],
                                 next[a], (g + a) % 5 == 0 ? " abortable='true'" : "");
        xml += "</group>";
    }
    return xml + "</autoanimctrl>";
}

void BM_AutoAnimRoutePlanning(benchmark::State& state)
{
    cl_BenchOgre ogre("bench_autoanim_ogre.log", "PuppetBench");
    TiXmlDocument puppetDoc;
    cl_ControlledPuppet puppet(ogre.Scene());
    if (!ParseXmlFile(puppetDoc, std::string(RUVO_BUNDLE_DIR) + "/gamedata/common/puppets/innkeeper.puppet.xml") ||
        !puppet.FromXml(puppetDoc.RootElement()) || !puppet.GetSkeleton()) {
        state.SkipWithError("the innkeeper is missing from the bundle");
        return;
    }
    auto owned = std::make_unique<cl_AutoAnimationControl>();
    cl_AutoAnimationControl* control = owned.get();
    puppet.AddControl("autoanimctrl", std::move(owned));
    TiXmlDocument graphDoc;
    ParseXml(graphDoc, GraphXml(), "bench graph");
    control->FromXml(graphDoc.RootElement());

    // What the follow-up step plans with: the successors of the current animation (those of
    // group 0) and every animation leading into a group that fits the visual state.
    const cl_AutoAnimationControl::AnimationList starts = control->ExtractAnimPtrs("g000");
    cl_AutoAnimationControl::AnimationList targets;
    for (const auto& group : control->GetGroups())
        for (const auto& animation : group.second.animations)
            if (control->IsGroupValid(animation.nextGroup, "default", false, false, true))
                targets.push_back(&animation);
    const cl_AutoAnimationControl::st_Animation* first = nullptr;
    for (auto _ : state) {
        first = control->GetExpedientAnimation(targets, starts);
        benchmark::DoNotOptimize(first);
    }
    if (!first)
        state.SkipWithError("no route found");
    state.counters["entries"] = 3 * kGroups;
    state.counters["targets"] = static_cast<double>(targets.size());
    puppet.RemoveAllControls();
}
BENCHMARK(BM_AutoAnimRoutePlanning)->Unit(benchmark::kMicrosecond);

}  // namespace
