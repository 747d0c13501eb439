// One hover over the main menu's open book, as each mouse move over the menu runs it: the ray
// from the menu camera, software skinning of the four page entities, the per-triangle test with
// the texture coordinate of the hit, and the entry under it. The book's real meshes and the
// demo's pages; the page textures are printed once, so no hover here changes a highlight.
// Shapes: over a page entry, over an empty part of a page, off the book, and during a page turn
// (the sheet's pose changes between moves). The first hover of the process is reported on its
// own (run it alone: --benchmark_filter=BM_MenuHoverFirstInProcess). Goal: under 0.5 ms.
#include <chrono>
#include <memory>
#include <benchmark/benchmark.h>
#include "GUI/menu/BookLayout.h"
#include "graphics/scene/MeshPicking.h"
#include "support/MenuBookWorld.h"

namespace {

using Clock = std::chrono::steady_clock;

int g_Hovers = 0;  // hovers made in this process so far

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The open book at its main page, and a point over one of its entries and one over a page
// with no entry (found by moving the mouse across the view once).
struct st_OpenBook {
    st_OpenBook()
    {
        world.reset(new MenuBookWorld());
        cl_MainMenu& menu = world->Menu();
        menu.Show("MainPage");
        world->Settle();
        for (int j = 1; j < 80 && (!overEntry || !overPage); ++j)
            for (int i = 1; i < 80; ++i) {
                const float x = i / 80.0f, y = j / 80.0f;
                menu.MouseMoved(x, y, 0.0f);
                if (HighlightedEntry(menu)) {
                    if (!overEntry)
                        entry = Ogre::Vector2(x, y), overEntry = true;
                } else if (!overPage && OverAPage(x, y)) {
                    page = Ogre::Vector2(x, y), overPage = true;
                }
            }
        menu.MouseMoved(0.0f, 0.0f, 0.0f);
    }
    // True when the ray through the point meets one of the page faces.
    bool OverAPage(float x, float y)
    {
        Ogre::RaySceneQuery* query = world->scene->createRayQuery(world->Menu().GetCamera()->getCameraToViewportRay(x, y));
        query->setSortByDistance(true);
        Ogre::Vector2 coord;
        const st_HitResult hit = PerTriangleHitTestWithCoords(query, coord, true);
        world->scene->destroyQuery(query);
        return hit.entity && BookFaceOf(hit.entity->getName()) >= 0;
    }
    std::unique_ptr<MenuBookWorld> world;
    Ogre::Vector2 entry, page;
    bool overEntry = false, overPage = false;
};

void Hover(benchmark::State& state, cl_MainMenu& menu, const Ogre::Vector2& at)
{
    const Clock::time_point start = Clock::now();
    menu.MouseMoved(at.x, at.y, 0.0f);
    state.SetIterationTime(Seconds(start));
    ++g_Hovers;
}

// The very first hover of the process: the page meshes' triangles are read for picking.
void BM_MenuHoverFirstInProcess(benchmark::State& state)
{
    if (g_Hovers != 0) {
        state.SkipWithError("not the first hover of the process; run this benchmark alone");
        return;
    }
    MenuBookWorld world;
    world.Menu().Show("MainPage");
    world.Settle();
    for (auto _ : state)
        Hover(state, world.Menu(), Ogre::Vector2(0.5f, 0.5f));
}
BENCHMARK(BM_MenuHoverFirstInProcess)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

// shape 0: over an entry, 1: over a page where no entry is, 2: off the book.
void BM_MenuHover(benchmark::State& state)
{
    st_OpenBook book;
    if (!book.overEntry || !book.overPage) {
        state.SkipWithError("no entry or no empty page area was found on the open book");
        return;
    }
    const Ogre::Vector2 points[] = {book.entry, book.page, Ogre::Vector2(0.02f, 0.02f)};
    const Ogre::Vector2 at = points[state.range(0)];
    cl_MainMenu& menu = book.world->Menu();
    menu.MouseMoved(at.x, at.y, 0.0f);  // a highlight that changes is printed once, not measured
    for (auto _ : state)
        Hover(state, menu, at);
    if ((state.range(0) == 0) != (HighlightedEntry(menu) != nullptr))
        state.SkipWithError("the hover did not find what the shape is about");
}
BENCHMARK(BM_MenuHover)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMicrosecond);

// While a sheet turns: each move sees a new pose (a frame passes and the turn goes on).
void BM_MenuHoverDuringATurn(benchmark::State& state)
{
    st_OpenBook book;
    cl_MainMenu& menu = book.world->Menu();
    Ogre::Root& root = *book.world->gl.root;
    int turns = 0;
    for (auto _ : state) {
        if (turns % 40 == 0)
            menu.ShowPage(turns % 80 == 0 ? "NewGame" : "last", true);
        ++turns;
        menu.Update(0.025f);
        root._fireFrameStarted();
        root._fireFrameEnded();
        Hover(state, menu, Ogre::Vector2(0.5f, 0.45f));
    }
}
BENCHMARK(BM_MenuHoverDuringATurn)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
