// One frame of scene animation: 100 value sources and 50 animated patches advance.
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <OgreDefaultHardwareBufferManager.h>
#include <OgreLogManager.h>
#include <OgreMaterialManager.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreTextureManager.h>
#include "common/ValueSourceManager.h"
#include "graphics/scene/cl_AnimatedPatch.h"
#include "graphics/scene/cl_Backdrop.h"
#include "../tests/graphics/scene/backdrops/HeadlessScene.h"

namespace {

// Quiet OGRE logging, then a root without a render system (textures keep their given size).
struct QuietLog {
    // The last argument suppresses the file output and the third the debugger output, so no log
    // writing distorts the timing.
    QuietLog() : logs(new Ogre::LogManager()) { logs->createLog("bench_backdrops.log", true, false, true); }
    ~QuietLog() { delete logs; }
    Ogre::LogManager* logs;
};

// 100 sources of every kind, some feeding others, as a scene's valuesources element would make.
void FillSources(cl_ValueSourceManager& sources)
{
    // The groups build on each other, so their order matters: "op" looks up "sine" and "noise" by
    // name, and "mod" looks up "op". The counts add up to 30 + 20 + 10 + 10 + 20 + 10 = 100.
    for (int i = 0; i < 30; ++i)
        sources.AddFloatSource("sine" + std::to_string(i),
                               std::make_unique<cl_FloatSine>(0.5f, 1.0f + i * 0.1f, i * 0.3f, 0.5f));
    for (int i = 0; i < 20; ++i)
        sources.AddFloatSource("noise" + std::to_string(i), std::make_unique<cl_FloatNoise>(0.2f, 1.0f, 3.0f + i));
    for (int i = 0; i < 10; ++i)
        sources.AddFloatSource("flicker" + std::to_string(i),
                               std::make_unique<cl_UnstableFloatNoise>(0.0f, 1.0f, 8.0f, 0.05f, 0.3f, 1.0f, true, 0.0f));
    for (int i = 0; i < 10; ++i)
        sources.AddFloatSource("time" + std::to_string(i), std::make_unique<cl_FloatTime>());
    for (int i = 0; i < 20; ++i)
        sources.AddFloatSource("op" + std::to_string(i),
                               std::make_unique<cl_FloatOperator>(sources.GetFloatSource("sine" + std::to_string(i)),
                                                                  sources.GetFloatSource("noise" + std::to_string(i)),
                                                                  cl_FloatOperator::OP_MUL));
    // End of the longest chain: mod3 takes op3, which multiplies sine3 by noise3.
    for (int i = 0; i < 10; ++i)
        sources.AddFloatSource("mod" + std::to_string(i),
                               std::make_unique<cl_FloatModifier>(sources.GetFloatSource("op" + std::to_string(i)),
                                                                  0.1f, 0.8f, 0.0f, 0.0f));
}

void BM_UpdateSourcesAndAnimatedPatches(benchmark::State& state)
{
    // Declared before the scene so that OGRE finds this log manager when its root starts, and so
    // that the log manager is destroyed last.
    QuietLog quiet;
    HeadlessScene ogre;
    HeadlessScene::MakeTexture("sheet.png", 256, 128);
    {
        // The inner block destroys the sources and the backdrop while OGRE still exists. The
        // backdrop is declared after the sources and so goes first, before the sources its patches
        // fade with.
        cl_ValueSourceManager sources;
        FillSources(sources);
        cl_Backdrop backdrop(Ogre::Vector2(1024.0f, 768.0f), "bench");
        backdrop.Init(ogre.scene, ogre.gameRoot, "cam", true);
        backdrop.SetBackgroundCam(ogre.camera, Ogre::Vector3(0, 0, 100), Ogre::Vector3(0, 0, 90),
                                  Ogre::Quaternion(Ogre::Degree(90.0f), Ogre::Vector3::UNIT_X),
                                  Ogre::Quaternion(Ogre::Degree(180.0f), Ogre::Vector3::UNIT_Y), 1.0f);
        backdrop.Activate();
        for (int i = 0; i < 50; ++i) {
            cl_AnimatedPatch* patch = backdrop.AddAnimatedPatch("sheet.png", Ogre::Vector2(i * 10.0f, i * 5.0f),
                                                                Ogre::Vector2::ZERO, Ogre::Vector2(64.0f, 64.0f), 0, 1);
            // Durations run from 0.5 for patch 0 to 2.95 for patch 49, so the patches do not all
            // change frames in step.
            patch->SetDuration(0.5f + 0.05f * i);
            patch->SetFrameLayout(4, 8);
            // Alternates between the enum values 1 and 2, so both loop types take part with 25
            // patches each.
            patch->SetLoop(static_cast<cl_AnimatedPatch::en_LoopType>(1 + i % 2));
            patch->SetEnabled(true);
            // Ten patches get a source: patch 0 takes sine0, patch 15 takes sine3 and patch 45
            // takes sine9.
            if (i % 5 == 0)  // every fifth patch fades with a source
                patch->SetAlphaSource(sources.GetFloatSource("sine" + std::to_string(i / 5)));
        }
        const float dt = 1.0f / 60.0f;
        for (auto _ : state) {
            // The sources advance first so that the patches fading with one see this frame's
            // value, not the last one's.
            sources.Update(dt);
            backdrop.Update(dt);
        }
        // Reads the end of a source chain so that the result of the updates counts as used.
        benchmark::DoNotOptimize(sources.GetFloat("mod3"));
    }
}
BENCHMARK(BM_UpdateSourcesAndAnimatedPatches)->Unit(benchmark::kMicrosecond);

} // namespace
