// Start-up and shutdown of the real program on the demo data: process start to the
// first rendered frame, and to a clean exit after the window is closed. Needs an X
// display (run under xvfb-run); skipped without one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Reads the whole file anew on each call, so a caller can poll a log that is still growing. A file
// that does not exist yet gives empty content and therefore false.
bool FileHas(const fs::path& file, const std::string& text)
{
    std::ifstream in(file);
    std::stringstream content;
    content << in.rdbuf();
    return content.str().find(text) != std::string::npos;
}

// The child never returns from here: it either becomes the game or leaves with 127. The parent
// gets the pid it must later reap with waitpid.
pid_t StartGame(const fs::path& home)
{
    pid_t pid = fork();
    if (pid == 0) {
        // Set after the fork, so the benchmark's own environment stays as it was.
        setenv("HOME", home.c_str(), 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        // The relative path given to execl depends on this directory.
        if (chdir(RUVO_BUNDLE_DIR) != 0)
            _exit(127);
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execl("./drelmo_demo", "drelmo_demo", static_cast<char*>(nullptr));
        // Reached only if execl fails; _exit skips the exit handlers and stdio buffers inherited
        // from the benchmark.
        _exit(127);
    }
    return pid;
}

void BM_StartToFirstFrameAndExit(benchmark::State& state)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X display");
        return;
    }
    const std::string closer = std::string(RUVO_BUNDLE_DIR) + "/../ruvo_xclose Quenfold >/dev/null 2>&1";
    // Every run is reported on its own: the first start (cold caches) differs from later ones.
    int run = 0;
    double firstFrameTotal = 0.0;
    double exitTotal = 0.0;
    for (auto _ : state) {
        ++run;
        fs::path home = fs::temp_directory_path() / ("ruvo_bench_home_" + std::to_string(getpid()));
        // The path is the same for every run of this process, and a log left in it would count as
        // a first frame at once.
        fs::remove_all(home);
        fs::create_directories(home);
        fs::path log = home / "Library/Application Support/Quenfold Demo/yorv.log";

        auto start = Clock::now();
        pid_t pid = StartGame(home);
        bool rendered = false;
        while (Clock::now() - start < std::chrono::seconds(60)) {
            if (FileHas(log, "First frame rendered")) {
                rendered = true;
                break;
            }
            // The polling step limits precision: the frame may be noticed about 5 ms late.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        auto firstFrame = Clock::now();
        if (!rendered) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            state.SkipWithError("no frame was rendered");
            break;
        }
        int status = -1;
        // WNOHANG gives 0 while the game runs. The sleeps add up to 200 x 25 ms = 5 s, with a
        // close request at i = 0, 20, ... 180, ten at most.
        for (int i = 0; i < 200 && waitpid(pid, &status, WNOHANG) == 0; ++i) {
            if (i % 20 == 0) {
                int closed = std::system(closer.c_str()); // retried until the window is up
                (void)closed;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        // If the loop has already reaped the child, this returns -1 rather than 0, so only a game
        // still running is killed.
        if (waitpid(pid, &status, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        auto end = Clock::now();
        // Manual timing reports this value: the whole span, first frame plus exit.
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        const double firstFrameMs = std::chrono::duration<double, std::milli>(firstFrame - start).count();
        const double exitMs = std::chrono::duration<double, std::milli>(end - firstFrame).count();
        state.counters["first_frame_ms_run" + std::to_string(run)] = firstFrameMs;
        state.counters["exit_ms_run" + std::to_string(run)] = exitMs;
        firstFrameTotal += firstFrameMs;
        exitTotal += exitMs;
        fs::remove_all(home);
    }
    if (run > 0) {
        state.counters["first_frame_ms_mean"] = firstFrameTotal / run;
        state.counters["exit_ms_mean"] = exitTotal / run;
    }
}

} // namespace

BENCHMARK(BM_StartToFirstFrameAndExit)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
