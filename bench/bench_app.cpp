// Game-side cost of the frame loop and of the command machinery scripts use.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include "RuvoApp.h"
#include "common/Argument.h"
#include "common/Command.h"
#include "common/CommandDistributor.h"
#include "common/Interfaces/ICommandReceiver.h"

namespace fs = std::filesystem;

namespace {

class BenchApp : public RuvoApp {
public:
    using RuvoApp::RuvoApp;
    using RuvoApp::gameLoop;
};

// One frame of the game step with no scene loaded (rendering excluded). Goal: under 50 us.
void BM_GameLoopWithoutScene(benchmark::State& state)
{
    // The process id in the folder name keeps two runs at the same time from sharing or deleting
    // each other's files.
    fs::path root = fs::temp_directory_path() / ("ruvo_bench_app_" + std::to_string(getpid()));
    fs::create_directories(root / "app");
    std::ofstream(root / "app/config.xml") << "<config/>";
    st_RuvoPaths paths;
    paths.home = (root / "home").string();
    paths.applicationDirectory = (root / "app").string();
    paths.preferredLanguage = std::string();
    {
        // The inner block ends the app's life before remove_all deletes the home and application
        // folders it was given. Construction and the switch to the main menu happen before the
        // loop, so neither is timed.
        BenchApp app(paths);
        app.GoToState(RUVOSTATE_MAINMENU);
        for (auto _ : state)
            benchmark::DoNotOptimize(app.gameLoop(0.016f));
    }
    fs::remove_all(root);
}
BENCHMARK(BM_GameLoopWithoutScene);

// The value type rotates with i % 3: entry 0 is the int 0, entry 1 the double 0.5, entry 2 the
// string "entry2". With a count of 1000 that makes 334 ints, 333 doubles and 333 strings, so
// copying the list covers plain numbers as well as text.
void FillList(cl_ArgList& list, int count)
{
    for (int i = 0; i < count; ++i) {
        cl_Argument* arg = list.Get(-1);
        if (i % 3 == 0)
            arg->SetInt(i);
        else if (i % 3 == 1)
            arg->SetDouble(i * 0.5);
        else
            arg->SetString("entry" + std::to_string(i));
    }
}

void BM_CopyListOf1000(benchmark::State& state)
{
    cl_ArgList list;
    FillList(list, 1000);
    for (auto _ : state) {
        // The copy dies at the end of each round, so the measured time includes its destruction.
        cl_ArgList copy(list);
        benchmark::DoNotOptimize(copy.GetCount());
    }
}
BENCHMARK(BM_CopyListOf1000);

void BM_CopyTableOf1000(benchmark::State& state)
{
    cl_Argument table;
    table.SetTable();
    for (int i = 0; i < 1000; ++i)
        table.GetTable()->GetValue("key" + std::to_string(i))->SetInt(i);
    for (auto _ : state) {
        cl_Argument copy(table);
        benchmark::DoNotOptimize(copy.GetType());
    }
}
BENCHMARK(BM_CopyTableOf1000);

class CountingReceiver final : public ICommandReceiver {
public:
    bool ExecuteCmd(cl_Command* command) override
    {
        ++count;
        return true;
    }
    int count = 0;
};

// Dispatch through a distributor holding 16 receivers. Goal: under 200 ns per command.
void BM_DispatchWith16Receivers(benchmark::State& state)
{
    cl_CommandDistributor distributor;
    std::vector<std::unique_ptr<CountingReceiver>> receivers;
    for (int i = 0; i < 16; ++i) {
        // Growing the vector moves only the unique_ptrs, not the receivers, so the raw pointers
        // already registered stay valid.
        receivers.emplace_back(new CountingReceiver);
        distributor.RegisterCmdReceiver(receivers.back().get(), "receiver" + std::to_string(i));
    }
    cl_Command command("ping");
    // Built once outside the loop, so constructing the target string is not part of the time per
    // command.
    const std::string target = "receiver11";
    for (auto _ : state)
        benchmark::DoNotOptimize(distributor.SendCmd(target, &command));
}
BENCHMARK(BM_DispatchWith16Receivers);

} // namespace
