// The item manager's share of a frame: validating and updating 200 loaded items.
// Goal: under 100 µs per frame, steady and when every item was moved since the last frame.
#include <memory>
#include <string>
#include <benchmark/benchmark.h>
#include <Ogre.h>
#include <tinyxml.h>
#include "common/CommonIncludes.h"
#include "graphics/items/cl_ItemManager.h"
#include "support/ItemWorld.h"
#include "support/cl_BenchOgre.h"

namespace {

// Nothing changed since the last frame.
void BM_ItemsUpdateSteady(benchmark::State& state)
{
    cl_BenchOgre ogre("bench_items_ogre.log", "ItemBench", true);
    cl_ItemWorld world(ogre.Scene());
    for (auto _ : state)
        world.Manager().Update(0.016f);
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_ItemsUpdateSteady)->Unit(benchmark::kMicrosecond);

// Every item moved (an alias body to its other id) since the last frame, then the update.
void BM_ItemsMoveAndUpdate(benchmark::State& state)
{
    cl_BenchOgre ogre("bench_items_ogre.log", "ItemBench", true);
    cl_ItemWorld world(ogre.Scene());
    cl_ItemManager& manager = world.Manager();
    std::string ids[kItems];
    std::string other[kItems];
    for (int i = 0; i < kItems; ++i) {
        ids[i] = string_format("item%03d", i);
        other[i] = i % 4 == 0 ? ids[i] + "_a" : ids[i];
        if (i % 4 == 0)
            ids[i] += "_b";
    }
    bool onTable = false;
    for (auto _ : state) {
        onTable = !onTable;
        const std::string where = onTable ? "table" : "shelf";
        for (int i = 0; i < kItems; ++i) {
            if (i % 4 == 0) {
                // The body changes hands between its two alias ids.
                manager.RemoveItem(onTable ? ids[i] : other[i]);
                manager.MoveItem(onTable ? other[i] : ids[i], where);
            } else {
                manager.MoveItem(ids[i], where);
            }
        }
        manager.Update(0.016f);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_ItemsMoveAndUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
