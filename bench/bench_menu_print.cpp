// Reprinting one page of the main menu into its 1024 x 1024 render texture with the texture
// printer, as the menu does on a page turn or a hover change: Start, every entry, Finish.
// Rendered with the GL render system (software GL under xvfb-run; skipped without an X
// display) with the bundle's "Dauphin" font and the game's text element.
// Times: the manual time is the wall time of a run until GL has finished it (glFinish, or
// reading a pixel of the texture back where GL's own entry is not found), so the GL work is counted; the CPU column is the process's (GL's worker threads
// included). The counter "cpu_main_ms" is the printing thread's own CPU time per run.
// Shapes: 0 a short page (6 texts, 1 image), 1 a long page (15 texts, 2 images, as the demo's
// save and settings pages), 2 an image-heavy page (5 texts, 12 images, 2 of them with two passes).
// The first run of the process (font glyphs, shaders and buffers made) is a benchmark of its
// own; run it in a process apart: --benchmark_filter=BM_MenuPrintFirstInProcess
#include <chrono>
#include <ctime>
#include <dlfcn.h>
#include <list>
#include <memory>
#include <string>
#include <benchmark/benchmark.h>
#include <Overlay/OgreOverlayManager.h>
#include "GUI/text/cl_RuvoTextAreaOverlayElement.h"
#include "graphics/sceneloading/cl_TexturePrinter.h"
#include "support/GLTestWorld.h"

namespace {

using Clock = std::chrono::steady_clock;
const char* const kTexture = "_MenuBenchPageTexture";

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// The GL world with the bundle's fonts, the game's text element, a page texture and two
// image materials, made once per process.
struct st_MenuPrintBench {
    st_MenuPrintBench() : gl(true)
    {
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        groups.createResourceGroup("MENUBENCH", true);
        groups.addResourceLocation(std::string(RUVO_BUNDLE_DIR) + "/gamedata/interface/fonts", "FileSystem",
                                   "MENUBENCH");
        groups.initialiseResourceGroup("MENUBENCH");
        Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
        if (!overlays.getOverlayElementFactoryMap().count("RuvoTextArea"))
            overlays.addOverlayElementFactory(new cl_RuvoTextAreaOverlayElementFactory);
        scene = gl.CreateScene("menubench");
        texture = Ogre::TextureManager::getSingleton().createManual(
            kTexture, "INTERFACEDATA", Ogre::TEX_TYPE_2D, 1024, 1024, 0, Ogre::PF_A8R8G8B8, Ogre::TU_RENDERTARGET);

        // An arrow-like picture with alpha, once with one pass and once with a glow pass.
        Ogre::Image picture;
        picture.create(Ogre::PF_BYTE_RGBA, 128, 128);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                picture.setColourAt(Ogre::ColourValue(0.4f, 0.25f, 0.1f, (x + y) % 128 < 64 ? 1.0f : 0.0f), x, y, 0);
        Ogre::TextureManager::getSingleton().loadImage("menubench_arrow", "INTERFACEDATA", picture);
        for (int passes = 1; passes <= 2; ++passes) {
            Ogre::MaterialPtr m = Ogre::MaterialManager::getSingleton().create(
                "menubench/image" + std::to_string(passes), "INTERFACEDATA");
            for (int p = 0; p < passes; ++p) {
                Ogre::Pass* pass = p == 0 ? m->getTechnique(0)->getPass(0) : m->getTechnique(0)->createPass();
                pass->setLightingEnabled(false);
                pass->setDepthCheckEnabled(false);
                pass->setSceneBlending(p == 0 ? Ogre::SBT_TRANSPARENT_ALPHA : Ogre::SBT_ADD);
                pass->createTextureUnitState("menubench_arrow");
            }
        }
        gl.root->renderOneFrame();
        finish = GlFinish();
    }
    ~st_MenuPrintBench()
    {
        Ogre::TextureManager::getSingleton().remove(texture);
        gl.DestroyScene(scene);
    }

    static std::list<st_Printable> Page(int shape)
    {
        const int texts = shape == 0 ? 6 : shape == 1 ? 15 : 5;
        const int images = shape == 0 ? 1 : shape == 1 ? 2 : 12;
        std::list<st_Printable> page;
        for (int i = 0; i < texts; ++i) {
            st_Printable t;
            t.text = i == 0 ? "Spiel laden" : "Spielstand " + std::to_string(i) + " - Kapitel 1, die Taverne";
            t.left = i == 0 ? 0.5f : 0.1f;
            t.align = i == 0 ? 1 : 0;
            t.top = 0.05f + 0.06f * float(i);
            t.charHeight = i == 0 ? 0.08f : 0.045f;
            t.colour = Ogre::ColourValue(0.3f, 0.2f, 0.1f);
            page.push_back(t);
        }
        for (int i = 0; i < images; ++i) {
            st_Printable image;
            image.isImage = true;
            image.text = i % 6 == 5 ? "menubench/image2" : "menubench/image1";
            image.left = 0.05f + 0.15f * float(i % 6);
            image.top = 0.7f + 0.12f * float(i / 6);
            image.width = 0.1f;
            image.height = 0.1f;
            page.push_back(image);
        }
        return page;
    }

    // One reprint of the page, until GL has done it.
    void Print(std::list<st_Printable>& page)
    {
        cl_TexturePrinter::BatchPrint(scene, kTexture, page);
        if (finish) {
            finish();
            return;
        }
        Ogre::uint32 pixel = 0;
        Ogre::PixelBox box(1, 1, 1, Ogre::PF_A8R8G8B8, &pixel);
        texture->getBuffer()->blitToMemory(Ogre::Box(0, 0, 1, 1), box);
        benchmark::DoNotOptimize(pixel);
    }

    // GL's own glFinish, from the library the GL render system loaded; its context is current here.
    static void (*GlFinish())()
    {
        void* gl = dlopen("libGL.so.1", RTLD_LAZY | RTLD_NOLOAD);
        return gl ? reinterpret_cast<void (*)()>(dlsym(gl, "glFinish")) : nullptr;
    }

    GLTestWorld gl;
    Ogre::SceneManager* scene = nullptr;
    Ogre::TexturePtr texture;
    void (*finish)() = nullptr;
};

st_MenuPrintBench* World()
{
    if (!GLTestWorld::HasDisplay())
        return nullptr;
    static st_MenuPrintBench world;
    return &world;
}

void Run(benchmark::State& state, std::list<st_Printable> page)
{
    st_MenuPrintBench* world = World();
    if (!world) {
        state.SkipWithError("no X display");
        return;
    }
    double mainCpu = 0.0;
    for (auto _ : state) {
        const double cpu = ThreadCpuSeconds();
        const Clock::time_point start = Clock::now();
        world->Print(page);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        mainCpu += ThreadCpuSeconds() - cpu;
    }
    state.counters["cpu_main_ms"] = benchmark::Counter(mainCpu * 1000.0 / double(state.iterations()));
    state.counters["entries"] = double(page.size());
    state.counters["gl_finish"] = world->finish ? 1.0 : 0.0;
}

void BM_MenuPrintFirstInProcess(benchmark::State& state)
{
    Run(state, st_MenuPrintBench::Page(1));
}
BENCHMARK(BM_MenuPrintFirstInProcess)
    ->UseManualTime()
    ->MeasureProcessCPUTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_MenuPrint(benchmark::State& state)
{
    Run(state, st_MenuPrintBench::Page(int(state.range(0))));
}
// An empty run: the texture cleared, nothing drawn; what every reprint costs at least.
void BM_MenuPrintEmpty(benchmark::State& state)
{
    Run(state, {});
}
BENCHMARK(BM_MenuPrintEmpty)->UseManualTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

BENCHMARK(BM_MenuPrint)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace
