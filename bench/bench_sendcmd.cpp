// The script side of a command: Lua calling sendcmd on a receiver of the engine.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iterator>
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

// The same command read the older way, straight from the command's argument lists.
class ListMixReceiver : public ICommandReceiver {
public:
    bool ExecuteCmd(cl_Command* command) override
    {
        if (command->GetId() != "Mix" || command->GetInArgs().GetCount() < 3)
            return false;
        const int length = static_cast<int>(command->GetInArg(0)->GetString().size());
        const int sum = length + command->GetInArg(1)->GetInt() + static_cast<int>(command->GetInArg(2)->GetDouble());
        command->GetOutArg(-1)->SetInt(sum);
        return true;
    }
};

// Receivers that stand in for the rest of a running game: seventeen registered in all.
class IdleReceiver : public ICommandReceiver {
public:
    bool ExecuteCmd(cl_Command*) override { return false; }
};
const char* const kGameReceivers[] = {"camera",     "charactermanager", "effectmanager", "game",
                                      "gametime",   "gui",              "inventory",     "itemmanager",
                                      "poolmanager", "root",            "ruvo",          "scenemanager",
                                      "sound",      "triggermanager",   "valuemanager",  "video"};

const int kCallsPerRun = 1000;

// Runs mix_loop once: kCallsPerRun calls of the script's loop body.
lua_Number RunLoop(lua_State* L)
{
    lua_getfield(L, LUA_GLOBALSINDEX, "mix_loop");
    lua_pushinteger(L, kCallsPerRun);
    lua_pcall(L, 1, 1, 0);
    const lua_Number sum = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return sum;
}

// Times mix_loop (whose body the caller defined) and reports the time and C++ allocations per call.
void TimeLoop(benchmark::State& state, lua_State* L)
{
    if (RunLoop(L) != 10.0 * kCallsPerRun)
        state.SkipWithError("the receiver did not answer");

    g_Allocations = 0;
    g_CountAllocations = true;
    for (auto _ : state)
        benchmark::DoNotOptimize(RunLoop(L));
    g_CountAllocations = false;

    state.counters["per_sendcmd"] = benchmark::Counter(
        kCallsPerRun, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_sendcmd"] =
        static_cast<double>(g_Allocations) / (static_cast<double>(state.iterations()) * kCallsPerRun);
}

const char* const kSendCmdLoop = "function mix_loop(n)\n"
                                 "  local sum = 0\n"
                                 "  for i = 1, n do sum = sum + sendcmd('mixer', 'Mix', 'lantern', 3, 0.5) end\n"
                                 "  return sum\n"
                                 "end";

// One sendcmd round trip from Lua: three in-arguments (a string id, an int, a number) and one
// result. Goal: at most 150 ns per call, no C++ allocation, whatever the number of receivers
// (range 0: 1 alone, or 17 as in a running game) and however the receiver reads its arguments
// (range 1: 0 through cl_CommandArgs, 1 through cl_Command's argument lists).
void BM_SendCmdFromLua(benchmark::State& state)
{
    cl_LuaScriptSystem scripts;
    MixReceiver mixer;
    ListMixReceiver listMixer;
    ICommandReceiver* receiver = state.range(1) == 0 ? static_cast<ICommandReceiver*>(&mixer) : &listMixer;
    IdleReceiver others[std::size(kGameReceivers)];
    const int otherCount = static_cast<int>(state.range(0)) - 1;
    for (int i = 0; i < otherCount && i < static_cast<int>(std::size(kGameReceivers)); ++i)
        scripts.RegisterCmdReceiver(&others[i], kGameReceivers[i]);
    scripts.RegisterCmdReceiver(receiver, "mixer");
    scripts.ExecuteString(kSendCmdLoop);
    TimeLoop(state, scripts.GetLuaVM());
}
BENCHMARK(BM_SendCmdFromLua)->ArgNames({"receivers", "lists"})->Args({1, 0})->Args({17, 0})->Args({17, 1});

// The reference: a bare Lua-to-C call with the same arguments and result, nothing in between.
int BareMix(lua_State* L)
{
    size_t length = 0;
    lua_tolstring(L, 1, &length);
    lua_pushnumber(L, static_cast<lua_Number>(length) + lua_tonumber(L, 2) + static_cast<int>(lua_tonumber(L, 3)));
    return 1;
}

void BM_SendCmdBareLuaToC(benchmark::State& state)
{
    cl_LuaScriptSystem scripts;
    lua_State* L = scripts.GetLuaVM();
    lua_register(L, "baremix", BareMix);
    scripts.ExecuteString("function mix_loop(n)\n"
                          "  local sum = 0\n"
                          "  for i = 1, n do sum = sum + baremix('lantern', 3, 0.5) end\n"
                          "  return sum\n"
                          "end");
    TimeLoop(state, L);
}
BENCHMARK(BM_SendCmdBareLuaToC);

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
