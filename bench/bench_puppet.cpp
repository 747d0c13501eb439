// One frame of a puppet's blend tree, the per-frame cost of every character on screen.
// Goal: under 20 µs for a puppet with 20 animations and 6 poses; and its growth with 10 puppets.
#include <memory>
#include <string>
#include <vector>
#include <benchmark/benchmark.h>
#include <Ogre.h>
#include <tinyxml.h>
#include "common/CommonIncludes.h"
#include "common/XmlParse.h"
#include "graphics/puppet/cl_Puppet.h"
#include "graphics/puppet/cl_PuppetPose.h"
#include "support/cl_BenchOgre.h"

namespace {

// The hero with 18 main animations, 2 slave animations and 6 poses, every one playing.
std::string BenchPuppetXml()
{
    const char* mains[] = {"walk", "walk_left", "walk_right", "run", "walk_turn_90", "turn_0", "turn_90", "turn_180",
                           "turn_270", "turn_360", "idle_look", "idle_breathe", "wave", "nod", "scratch_head", "bow",
                           "jump", "blink"};
    std::string xml =
        "<puppet><submeshes><submesh name='head' meshfile='hero_head.mesh'/>"
        "<submesh name='torso' meshfile='hero_body.mesh'/></submeshes>"
        "<slaveobjects><slave id='hat' meshfile='hero_hat.mesh' position=''/>"
        "<slave id='cap' meshfile='hero_hat.mesh' position=''/></slaveobjects>"
        "<vtxanimsrc srcfile='hero_head_anims.mesh' targetmesh='hero_head.mesh'/>"
        "<animations><weight name='all' value='1'>";
    int n = 0;
    for (const char* name : mains) {
        const bool walk = std::string(name).compare(0, 4, "walk") == 0;
        xml += string_format("<weight name='n%02d' value='1' %s><animation name='%s' %s loop='true'>"
                             "<event time='0.5'>step</event></animation></weight>",
                             n++, walk ? "normalization='walk'" : "", name,
                             std::string(name) == "bow" ? "skeletonfile='hero_extra.skeleton'" : "");
    }
    xml += "<weight name='slaves' value='1'><animation name='hat_tip' slave='hat' loop='true' show='0.2'/>"
           "<animation name='hat_tip' slave='cap' loop='true'/></weight>"
           "</weight></animations><poses>";
    for (const char* pose : {"eyelid_l", "eyelid_r", "mouth_a", "mouth_o", "mouth_m", "emo_smile"})
        xml += string_format("<pose name='%s' posename='%s'/>", pose, pose);
    xml += "</poses></puppet>";
    return xml;
}

std::unique_ptr<cl_Puppet> MakeBenchPuppet(Ogre::SceneManager* scene)
{
    auto puppet = std::make_unique<cl_Puppet>(scene);
    TiXmlDocument doc;
    ParseXml(doc, BenchPuppetXml(), "bench puppet");
    puppet->FromXml(doc.RootElement());
    scene->getRootSceneNode()->addChild(puppet->GetSceneNode());
    float w = 0.2f;
    for (const char* pose : {"eyelid_l", "eyelid_r", "mouth_a", "mouth_o", "mouth_m", "emo_smile"})
        if (cl_PuppetPose* p = puppet->GetPose(pose))
            p->SetWeight(w += 0.1f, 0.0f);
    // Settle: every animation active, every fade done.
    puppet->Update(0.016f);
    return puppet;
}

void RunFrames(benchmark::State& state, int puppets)
{
    cl_BenchOgre ogre("bench_puppet_ogre.log", "PuppetBench");
    std::vector<std::unique_ptr<cl_Puppet>> crowd;
    for (int i = 0; i < puppets; ++i)
        crowd.push_back(MakeBenchPuppet(ogre.Scene()));
    if (crowd.empty() || !crowd[0]->GetSkeleton()) {
        state.SkipWithError("the demo hero is missing from the bundle");
        return;
    }
    // Main animations playing on the first entity (the pose state aside) plus the two slaves.
    const auto& enabled = crowd[0]->GetFirstSubMeshEntity()->getAllAnimationStates()->getEnabledAnimationStates();
    state.counters["playing"] = static_cast<double>(enabled.size()) - 1 + 2;
    for (auto _ : state)
        for (auto& p : crowd)
            p->Update(0.016f);
    // Seconds per puppet and frame.
    state.counters["per_puppet"] = benchmark::Counter(
        puppets, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    crowd.clear();
}

}  // namespace

// Goal: under 20 µs per frame for one puppet with 20 animations and 6 poses.
static void BM_PuppetFrame(benchmark::State& state)
{
    RunFrames(state, 1);
}
BENCHMARK(BM_PuppetFrame)->Unit(benchmark::kMicrosecond);

// The same frame for 10 puppets of the same files: the growth should stay linear.
static void BM_PuppetFrameTenPuppets(benchmark::State& state)
{
    RunFrames(state, 10);
}
BENCHMARK(BM_PuppetFrameTenPuppets)->Unit(benchmark::kMicrosecond);
