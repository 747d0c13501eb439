// The script side of a command: Lua calling sendcmd on a receiver of the engine.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <lua.hpp>
#include "common/Command.h"
#include "common/Interfaces/ICommandReceiver.h"
#include "common/ScriptSystem.h"
#include "common/cl_CommandTable.h"

namespace {

// C++ allocations while counting is on (Lua allocates through its own allocator).
bool g_CountAllocations = false;
long g_Allocations = 0;

// A receiver written the way every engine receiver is: one row per command.
class MixReceiver : public ICommandReceiver {
public:
    bool ExecuteCmd(cl_Command* command) override { return s_Commands.Execute(*this, command); }

private:
    static bool Mix(MixReceiver&, cl_CommandArgs& args)
    {
        const int length = static_cast<int>(args.Str(0).size());
        args.AddResult()->SetInt(length + args.Int(1) + static_cast<int>(args.Double(2)));
        return true;
    }
    static inline const st_CommandRow<MixReceiver> s_Rows[] = {{"Mix", Mix}};
    static inline const cl_CommandTable<MixReceiver> s_Commands{"mixer", s_Rows, OTHERCMD_IGNORED};
};

const int kCallsPerRun = 1000;

// One sendcmd round trip from Lua: three in-arguments (a string id, an int, a
// number) and one result. Goal: at most 150 ns per call, no C++ allocation.
void BM_SendCmdFromLua(benchmark::State& state)
{
    cl_LuaScriptSystem scripts;
    MixReceiver mixer;
    scripts.RegisterCmdReceiver(&mixer, "mixer");
    scripts.ExecuteString("function mix_loop(n)\n"
                          "  local sum = 0\n"
                          "  for i = 1, n do sum = sum + sendcmd('mixer', 'Mix', 'lantern', 3, 0.5) end\n"
                          "  return sum\n"
                          "end");
    lua_State* L = scripts.GetLuaVM();
    auto run = [L] {
        lua_getfield(L, LUA_GLOBALSINDEX, "mix_loop");
        lua_pushinteger(L, kCallsPerRun);
        lua_pcall(L, 1, 1, 0);
        const lua_Number sum = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return sum;
    };
    if (run() != 10.0 * kCallsPerRun)
        state.SkipWithError("the receiver did not answer");

    g_Allocations = 0;
    g_CountAllocations = true;
    for (auto _ : state)
        benchmark::DoNotOptimize(run());
    g_CountAllocations = false;

    state.counters["per_sendcmd"] = benchmark::Counter(
        kCallsPerRun, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_sendcmd"] =
        static_cast<double>(g_Allocations) / (static_cast<double>(state.iterations()) * kCallsPerRun);
    scripts.UnRegisterCmdReceiver("mixer");
}
BENCHMARK(BM_SendCmdFromLua);

} // namespace

// Counting replacements of the global allocation functions for this program. They
// pair malloc with free themselves, which GCC cannot see.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size)
{
    if (g_CountAllocations)
        ++g_Allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
