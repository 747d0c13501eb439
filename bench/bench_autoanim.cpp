// Route planning of the automatic animation control: the fastest way from the follow-ups of the
// current animation to an animation that leads into a group fitting the visual state, on a
// generated graph of 200 groups of 3 animations each, every group reachable from every other.
// Goal: under 100 µs.
#include <memory>
#include <string>
#include <benchmark/benchmark.h>
#include <Ogre.h>
#include <OgreDefaultHardwareBufferManager.h>
#include <tinyxml.h>
#include "common/CommonIncludes.h"
#include "common/XmlParse.h"
#include "graphics/puppet/cl_AutoAnimationControl.h"
#include "graphics/puppet/cl_ControlledPuppet.h"

namespace {

// An OGRE root without render system for the length of one benchmark (others may make their own).
class cl_AutoAnimBenchOgre {
public:
    cl_AutoAnimBenchOgre()
    {
        if (!Ogre::Root::getSingletonPtr()) {
            m_Logs.reset(new Ogre::LogManager());
            m_Logs->createLog("bench_autoanim_ogre.log", true, false, true);
            m_Root.reset(new Ogre::Root("", "", ""));
        }
        if (!Ogre::HardwareBufferManager::getSingletonPtr())
            m_Buffers.reset(new Ogre::DefaultHardwareBufferManager());
        if (m_Root)
            Ogre::MaterialManager::getSingleton().initialise();
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        if (!groups.resourceGroupExists("PuppetBench")) {
            const std::string common = std::string(RUVO_BUNDLE_DIR) + "/gamedata/common/";
            groups.addResourceLocation(common + "meshes", "FileSystem", "PuppetBench");
            groups.addResourceLocation(common + "materials", "FileSystem", "PuppetBench");
            groups.initialiseResourceGroup("PuppetBench");
        }
        m_Scene = Ogre::Root::getSingleton().createSceneManager();
    }
    ~cl_AutoAnimBenchOgre()
    {
        Ogre::Root::getSingleton().destroySceneManager(m_Scene);
        if (m_Root) {
            Ogre::MeshManager::getSingleton().removeAll();
            Ogre::SkeletonManager::getSingleton().removeAll();
            m_Root.reset();
            m_Buffers.reset();
            m_Logs.reset();
        }
    }
    Ogre::SceneManager* Scene() const { return m_Scene; }

private:
    std::unique_ptr<Ogre::LogManager> m_Logs;
    std::unique_ptr<Ogre::Root> m_Root;
    std::unique_ptr<Ogre::DefaultHardwareBufferManager> m_Buffers;
    Ogre::SceneManager* m_Scene = nullptr;
};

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
    cl_AutoAnimBenchOgre ogre;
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
