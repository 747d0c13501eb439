// One frame of control arbitration for a puppet with eight controls: the control passes and
// request handling of the controlled puppet's frame, without the blend tree's own update.
// Goal: under 5 µs.
#include <memory>
#include <string>
#include <benchmark/benchmark.h>
#include <Ogre.h>
#include <tinyxml.h>
#include "common/XmlParse.h"
#include "graphics/puppet/cl_ControlledPuppet.h"
#include "support/cl_BenchOgre.h"

namespace {

// Wants the puppet in some frames and not in others, so that every frame has requests,
// grants, denials, displacements and deactivations.
class cl_BenchControl : public cl_PuppetControl {
public:
    cl_BenchControl(int priority, int mask, int period, int phase)
        : m_Priority(priority), m_Mask(mask), m_Period(period), m_Phase(phase)
    {
    }
    bool OnUpdate(float dt) override
    {
        if (dt > 0.0f)
            ++m_Frame;
        const bool want = ((m_Frame + m_Phase) % m_Period) != 0;
        if (!IsActive()) {
            if (want)
                TryToActivate(m_Priority, m_Mask);
            return true;
        }
        return want && cl_PuppetControl::OnUpdate(dt);
    }

private:
    int m_Priority, m_Mask, m_Period, m_Phase;
    int m_Frame = 0;
};

void BM_ArbitrationFrame(benchmark::State& state)
{
    cl_BenchOgre ogre("bench_controls_ogre.log", "");
    cl_ControlledPuppet puppet(ogre.Scene());
    TiXmlDocument doc;
    ParseXml(doc, "<puppet/>", "bench puppet");
    puppet.FromXml(doc.RootElement());
    // The priorities and masks of the engine's controls.
    const struct {
        const char* name;
        int priority, mask, period, phase;
    } controls[] = {{"auto", 3, 500, 5, 0},    {"autoanim", 3, 100, 4, 1}, {"face", 0, 50, 3, 2},
                    {"focus", 8, 50, 6, 3},   {"idle", 3, 0, 7, 4},       {"move", 3, 500, 3, 0},
                    {"special", 3, 500, 4, 2}, {"turn", 3, 500, 5, 3}};
    for (const auto& c : controls)
        puppet.AddControl(c.name, std::make_unique<cl_BenchControl>(c.priority, c.mask, c.period, c.phase));
    puppet.SetActive(true);
    for (auto _ : state) {
        puppet.UpdateControls(0.0f);
        puppet.UpdateControls(0.0f);
        puppet.UpdateActivationRequests();
        puppet.UpdateControls(0.0f);
        puppet.UpdateActivationRequests();
        puppet.UpdateControls(0.04f);
    }
    puppet.SetActive(false);
    puppet.RemoveAllControls();
}
BENCHMARK(BM_ArbitrationFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
