/*
 * Times single frames of the cauldron's liquid without a window or render system. A world object
 * brings up just enough of OGRE to read the particle script, and the mixture is then created on a
 * node in its scene. Emission is raised on four emitters and 600 untimed frames fill the system,
 * after which the timed loop runs the same frame function. The mixture must be taken down while
 * the world's scene still exists.
 */
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <benchmark/benchmark.h>
#include <Ogre.h>
#include <OgreDefaultHardwareBufferManager.h>
#include <OgreParticleSystemManager.h>
#include <OgreScriptCompiler.h>
#include "graphics/particlekit/ParticleKit.h"
#include "minigames/cl_Mixture.h"

namespace {

// An OGRE root without a render system, ParticleFX loaded and the demo's liquid template read.
class cl_CauldronBenchWorld {
public:
    cl_CauldronBenchWorld()
    {
        // The log manager has to exist before the root, which otherwise creates its own and writes
        // a log file.
        m_Logs.reset(new Ogre::LogManager());
        m_Logs->createLog("bench_cauldron.log", true, false, true);
        m_Root.reset(new Ogre::Root("", "", ""));
        m_Root->loadPlugin(std::string(RUVO_OGRE_PLUGIN_DIR) + "/Plugin_ParticleFX");
        // A render system would normally supply the buffer manager; without one, this software
        // version stands in for whatever creates vertex or index buffers.
        m_Buffers.reset(new Ogre::DefaultHardwareBufferManager());
        // The root normally makes these two calls when the first render window is created, which
        // never happens here.
        Ogre::MaterialManager::getSingleton().initialise();
        Ogre::ParticleSystemManager::getSingleton()._initialise();
        std::ifstream file(std::string(RUVO_SOURCE_DIR) + "/data/gamedata/common/effects/alchemy.particle");
        std::stringstream text;
        text << file.rdbuf();
        const std::string script = text.str();
        // The stream reads the string's memory without copying it, so script must live until
        // parsing is done.
        Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream("alchemy.particle", (void*)script.data(), script.size()));
        Ogre::ScriptCompilerManager::getSingleton().parseScript(stream, Ogre::RGN_DEFAULT);
        m_Scene = m_Root->createSceneManager();
    }
    ~cl_CauldronBenchWorld()
    {
        // Teardown runs against the order of creation: the scene manager goes while its root still
        // lives, and the log manager goes last because the root still logs while shutting down.
        m_Root->destroySceneManager(m_Scene);
        m_Buffers.reset();
        m_Root.reset();
        m_Logs.reset();
    }
    Ogre::SceneManager* Scene() const { return m_Scene; }

private:
    std::unique_ptr<Ogre::LogManager> m_Logs;
    std::unique_ptr<Ogre::Root> m_Root;
    std::unique_ptr<Ogre::DefaultHardwareBufferManager> m_Buffers;
    // Owned by the root, so it is released through destroySceneManager rather than deleted.
    Ogre::SceneManager* m_Scene = nullptr;
};

// One frame of the cauldron's liquid at 60 frames per second with every technique at its
// quota: boiling, pouring, and a stirrer moving over the liquid. Goal: under 2 ms.
void BM_CauldronFrameAtFullQuota(benchmark::State& state)
{
    cl_CauldronBenchWorld world;
    Ogre::SceneNode* node = world.Scene()->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(348, 100, -274));
    cl_Mixture mixture;
    if (!mixture.Init(world.Scene(), node)) {
        state.SkipWithError("the liquid's template did not load");
        return;
    }
    ParticleKit::TechniqueSystem* system = mixture.GetSystem();
    // Rates far above what the quotas hold, so every technique stays full.
    for (ParticleKit::TechniqueEmitter* emitter : {mixture.GetParticleEmitter(), mixture.GetBubbleEmitter(),
                                                   mixture.GetWaveEmitter(), mixture.GetSmokeEmitter()})
        emitter->setDynEmissionRate(new ParticleKit::DynamicAttributeFixed(5000));
    mixture.SetMainRadius(0.5f);
    mixture.AddVortexSpeed(2.0f);
    mixture.StirrerEntered();
    mixture.PourColor(Ogre::ColourValue::White, 1e9f, Ogre::Vector3(348, -10, -274));
    float angle = 0.0f;
    auto frame = [&]() {
        // At 0.2 radians per frame the stirrer completes its circle of radius 30 in about 31
        // frames, around the same x and z as the node.
        angle += 0.2f;
        mixture.SetStirrerPosition(Ogre::Vector3(348 + 30 * std::cos(angle), -10, -274 + 30 * std::sin(angle)));
        mixture.AddVortexSpeed(0.02f);
        mixture.Update(1.0f / 60.0f);
    };
    for (int i = 0; i < 600; ++i)  // ten seconds to fill every quota
        frame();
    size_t quota = 0;
    // Reported beside the live particle count, so a reader can see how full the system was during
    // the timing.
    for (size_t i = 0; i < system->getNumTechniques(); ++i)
        quota += system->getTechnique(i)->getVisualParticleQuota();
    for (auto _ : state)
        frame();
    state.counters["particles"] = double(system->getNumberOfParticles());
    state.counters["quota"] = double(quota);
    mixture.DeInit(world.Scene());
}
BENCHMARK(BM_CauldronFrameAtFullQuota)->Unit(benchmark::kMicrosecond);

} // namespace
