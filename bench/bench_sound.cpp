// Sound runs every frame on the main thread (music stream, effects, a speech line), and
// movie sound arrives from the decoder's thread through the mixer's stream queue. Whole
// Ogg files are decoded by the loader when first played.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>
#include <benchmark/benchmark.h>
#include <Ogre.h>
#include <tinyxml.h>
#include "common/XmlParse.h"
#include <vorbis/vorbisfile.h>
#include "assets/cl_SpokentextAsset.h"
#include "sound/PlaybackObject.h"
#include "sound/Sound.h"
#include "sound/SoundChannel.h"
#include "sound/SoundLoader.h"
#include "sound/SoundMixer.h"
#include "sound/SoundPool.h"

namespace {

// The sound singleton on the null device with the demo's catalogue and sound files.
class cl_BenchSound {
public:
    cl_BenchSound()
    {
        setenv("ALSOFT_DRIVERS", "null", 1);
        Ogre::LogManager* logs = new Ogre::LogManager();
        logs->createLog("bench_sound_ogre.log", true, false, true);
        m_Root = std::make_unique<Ogre::Root>("", "", "");
        m_SoundDir = std::string(RUVO_BUNDLE_DIR) + "/gamedata/sound";
        Ogre::ResourceGroupManager::getSingleton().addResourceLocation(m_SoundDir, "FileSystem", "GAMEDATA");
        m_Sound = std::make_unique<cl_Sound>();
        m_Sound->Init();
        TiXmlDocument doc;
        if (ParseXmlFile(doc, std::string(RUVO_SOURCE_DIR) + "/data/gamedata/sounds.xml"))
            m_Sound->GetSoundPool()->LoadFromXml(doc.RootElement());
    }
    bool Ready() const
    {
        return m_Sound->HasDevice() && std::filesystem::exists(m_SoundDir + "/artefaktthema.ogg");
    }
    cl_Sound* Sound() { return m_Sound.get(); }
    cl_SoundMixer* Mixer() { return m_Sound->GetSoundMixer(); }
    // Makes a folder's files loadable from GAMEDATA.
    void AddFolder(const std::string& folder)
    {
        Ogre::ResourceGroupManager::getSingleton().addResourceLocation(folder, "FileSystem", "GAMEDATA");
    }

private:
    std::unique_ptr<Ogre::Root> m_Root;
    std::string m_SoundDir;
    std::unique_ptr<cl_Sound> m_Sound;
};

cl_BenchSound& BenchSound()
{
    static cl_BenchSound sound;
    return sound;
}

} // namespace

// Goal: under 30 µs per frame with the streamed music, 8 effects and one speech line.
static void BM_SoundFrameUpdate(benchmark::State& state)
{
    cl_BenchSound& bench = BenchSound();
    if (!bench.Ready()) {
        state.SkipWithError("no sound device or no demo sounds");
        return;
    }
    cl_SoundMixer* mixer = bench.Mixer();
    mixer->PlayMusic("artefaktthema", 0.0f, true, true);
    std::vector<int> effects;
    for (int i = 0; i < 8; ++i) {
        int id = mixer->PlaySoundEffect(i % 2 ? "effects\\candle" : "effects\\tavern", nullptr, CHANNEL_EFFECTS, 0.5f);
        if (cl_PlaybackObject* playback = mixer->GetPlaybackObject(id))
            playback->SetLooping(true);
        effects.push_back(id);
    }
    cl_SpokentextAsset line("spokentexts_innkeeper_rumours");
    line.SetSpeaker("characters_innkeeper");
    for (auto _ : state) {
        if (mixer->GetActiveSpeechLines() == 0) {
            state.PauseTiming();
            mixer->PlaySpokenText(&line, nullptr);
            state.ResumeTiming();
        }
        bench.Sound()->Update(0.01f);
    }
    mixer->StopSpokenText("characters_innkeeper");
    for (int id : effects)
        mixer->StopSoundEffect(id);
    mixer->PlayMusic("", 0.0f, true, false);
}
BENCHMARK(BM_SoundFrameUpdate)->Unit(benchmark::kMicrosecond);

// The frame update with all 32 sources of the device at work: the streamed music, and
// looping effects (single files and the four-part ambience) on every source of the
// speech, effects and interface channels (31 sources in channels, one probe left over).
static void BM_SoundUpdate32Sources(benchmark::State& state)
{
    cl_BenchSound& bench = BenchSound();
    if (!bench.Ready()) {
        state.SkipWithError("no sound device or no demo sounds");
        return;
    }
    cl_SoundMixer* mixer = bench.Mixer();
    mixer->PlayMusic("artefaktthema", 0.0f, true, true);
    std::vector<int> effects;
    int busy = 1;
    const en_Channel channels[] = {CHANNEL_SPEECH, CHANNEL_EFFECTS, CHANNEL_MENU};
    for (en_Channel channel : channels) {
        const size_t sources = bench.Sound()->GetChannel(channel)->GetSources().size();
        for (size_t i = 0; i < sources; ++i) {
            const char* id = i % 3 == 0 ? "effects\\tavern" : (i % 3 == 1 ? "effects\\candle" : "effects\\door_open");
            int playback = mixer->PlaySoundEffect(id, nullptr, channel, 0.3f);
            if (cl_PlaybackObject* object = mixer->GetPlaybackObject(playback))
                object->SetLooping(true);
            effects.push_back(playback);
            ++busy;
        }
    }
    state.counters["sources"] = busy;
    for (auto _ : state)
        bench.Sound()->Update(0.01f);
    for (int id : effects)
        mixer->StopSoundEffect(id);
    mixer->PlayMusic("", 0.0f, true, false);
}
BENCHMARK(BM_SoundUpdate32Sources)->Unit(benchmark::kMicrosecond);

namespace {

// Runs one job at a time on a thread of its own, as the movie decoder's worker does;
// the thread lives as long as the benchmark, so starting it is no part of what is timed.
class cl_FeedingThread {
public:
    explicit cl_FeedingThread(std::function<void()> job) : m_Job(std::move(job)), m_Thread([this] { Run(); }) {}
    ~cl_FeedingThread()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Quit = true;
        }
        m_Wake.notify_all();
        m_Thread.join();
    }
    // Hands the job over and waits until it is done.
    void RunOnce()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        const long target = ++m_Requested;
        m_Wake.notify_all();
        m_Finished.wait(lock, [&] { return m_Done >= target; });
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;) {
            m_Wake.wait(lock, [&] { return m_Quit || m_Done < m_Requested; });
            if (m_Quit)
                return;
            lock.unlock();
            m_Job();
            lock.lock();
            ++m_Done;
            m_Finished.notify_all();
        }
    }

    std::function<void()> m_Job;
    std::mutex m_Mutex;
    std::condition_variable m_Wake, m_Finished;
    long m_Requested = 0, m_Done = 0;
    bool m_Quit = false;
    std::thread m_Thread;
};

} // namespace

// Goal: under 1 ms for one second of 48 kHz stereo, handed over by another thread in the
// decoder's blocks of 1024 frames and played out by the main thread's next frame.
static void BM_MovieSoundOneSecond(benchmark::State& state)
{
    cl_BenchSound& bench = BenchSound();
    if (!bench.Ready()) {
        state.SkipWithError("no sound device or no demo sounds");
        return;
    }
    cl_SoundMixer* mixer = bench.Mixer();
    std::vector<float> left(1024, 0.25f), right(1024, -0.25f);
    int stream = 0;
    cl_FeedingThread worker([&] {
        float* data[2] = {left.data(), right.data()};
        for (int frames = 0; frames < 48000; frames += 1024)
            mixer->FillAudioStream(stream, data, 1024);
    });
    int round = 0;
    for (auto _ : state) {
        if (round++ % 20 == 0) {
            // Played in real time, queued sound piles up; a fresh stream keeps memory flat.
            state.PauseTiming();
            if (stream)
                mixer->StopAudioStream(stream);
            stream = mixer->PlayAudioStream(2, 48000, CHANNEL_SPEECH, 1.0f);
            state.ResumeTiming();
        }
        worker.RunOnce();
        bench.Sound()->Update(0.0f);
    }
    mixer->StopAudioStream(stream);
}
BENCHMARK(BM_MovieSoundOneSecond)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------------------
// Decoding a whole Ogg file: 60 s of 44.1 kHz stereo, made by sox. Three ways side by
// side: the loader as it is, the loader's decoding as it was before (a vector grown and
// zero-filled in chunks), and a bare vorbisfile loop into one block of the stated length.

namespace {

const char* const FIRST_LOAD_WAY = "RUVO_BENCH_FIRST_OGG_LOAD";
const char* const FIRST_LOAD_FILE = "RUVO_BENCH_OGG_FILE";

// The test file in a folder of its own, removed at exit; empty when sox cannot make it.
class cl_OggFile {
public:
    cl_OggFile()
    {
        char pattern[] = "/tmp/ruvo_bench_ogg_XXXXXX";
        if (!mkdtemp(pattern))
            return;
        m_Folder = pattern;
        const std::string path = m_Folder + "/" + Name();
        // A plucked tune over noise, so that every band carries sound to decode.
        const std::string command = "sox -q -n -r 44100 -c 2 '" + path +
                                    "' synth 60 pluck 220 pinknoise tremolo 4 40 gain -10 >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0 && std::filesystem::exists(path))
            m_Path = path;
    }
    ~cl_OggFile()
    {
        std::error_code ignored;
        if (!m_Folder.empty())
            std::filesystem::remove_all(m_Folder, ignored);
    }
    static std::string Name() { return "music60.ogg"; }
    const std::string& Path() const { return m_Path; }
    const std::string& Folder() const { return m_Folder; }

private:
    std::string m_Folder;
    std::string m_Path;
};

cl_OggFile& OggFile()
{
    static cl_OggFile file;
    return file;
}

// A bare vorbisfile loop: open, one block of the stated length, read to the end.
size_t DecodeBare(const std::string& path)
{
    OggVorbis_File vorbisFile;
    if (ov_fopen(path.c_str(), &vorbisFile) != 0)
        return 0;
    const vorbis_info* info = ov_info(&vorbisFile, -1);
    const size_t size = static_cast<size_t>(ov_pcm_total(&vorbisFile, -1)) * info->channels * 2;
    std::unique_ptr<char[]> pcm(new char[size]);
    size_t at = 0;
    int section = 0;
    long got;
    while (at < size && (got = ov_read(&vorbisFile, pcm.get() + at, static_cast<int>(size - at), 0, 2, 1, &section)) > 0)
        at += static_cast<size_t>(got);
    ov_clear(&vorbisFile);
    benchmark::DoNotOptimize(pcm.get());
    return at;
}

// The loader's decoding before it read into one block: a reserved vector grown (and
// zero-filled) 64 KiB at a time, then handed to OpenAL.
size_t DecodeAsBefore(const std::string& file)
{
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    Ogre::DataStreamPtr stream = groups.openResource(file, groups.findGroupContainingResource(file), nullptr, true);
    OggVorbis_File vorbisFile;
    if (cl_SoundLoader::OggOpen(&stream, &vorbisFile) < 0)
        return 0;
    const vorbis_info* info = ov_info(&vorbisFile, -1);
    const int channels = info->channels;
    const int rate = static_cast<int>(info->rate);
    const int chunk = 64 * 1024;
    std::vector<char> data;
    data.reserve(static_cast<size_t>(ov_pcm_total(&vorbisFile, -1) * channels * 2));
    int bytesRead = 0;
    for (;;) {
        data.resize(static_cast<size_t>(bytesRead) + chunk);
        int n = cl_SoundLoader::OggRead(&vorbisFile, data.data() + bytesRead, chunk, false);
        bytesRead += n;
        if (n < chunk)
            break;
    }
    ov_clear(&vorbisFile);
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, data.data(), bytesRead, rate);
    alDeleteBuffers(1, &buffer);
    return static_cast<size_t>(bytesRead);
}

// The loader itself: decode, hand to OpenAL, cache; the cache entry is dropped again.
size_t DecodeWithLoader(const std::string& file)
{
    cl_SoundLoader* loader = BenchSound().Sound()->GetSoundLoader();
    const int buffer = loader->GetBufferIdForSound(file, false);
    return buffer > 0 ? static_cast<size_t>(loader->GetSoundLength(file) * 44100 * 4) : 0;
}

size_t DecodeOnce(const std::string& way, const std::string& path)
{
    if (way == "vorbisfile")
        return DecodeBare(path);
    if (way == "before")
        return DecodeAsBefore(cl_OggFile::Name());
    return DecodeWithLoader(cl_OggFile::Name());
}

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

// A first load in a process of its own: BM_OggDecode60s_FirstLoad runs this program
// again with the way and the file in the environment; the child sets up, loads once,
// prints the seconds the load took and leaves before any benchmark runs.
[[maybe_unused]] const bool s_FirstLoadChild = [] {
    const char* way = std::getenv(FIRST_LOAD_WAY);
    const char* path = std::getenv(FIRST_LOAD_FILE);
    if (!way || !path)
        return false;
    if (std::string(way) != "vorbisfile")
        BenchSound().AddFolder(std::filesystem::path(path).parent_path().string());
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadCpuSeconds();
    const size_t bytes = DecodeOnce(way, path);
    const double cpu = ThreadCpuSeconds() - cpuStart;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.9f %.9f %zu\n", bytes > 0 ? seconds : -1.0, cpu, bytes);
    std::fflush(stdout);
    std::_Exit(0);
}();

const char* const WAYS[] = {"loader", "before", "vorbisfile"};

} // namespace

namespace {

// One first load in a child process: wall and processor seconds, bytes; false on failure.
bool RunFirstLoadChild(const std::string& way, double& seconds, double& cpu, size_t& bytes)
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0)
        return false;
    self[length] = 0;
    const std::string command = std::string(FIRST_LOAD_WAY) + "=" + way + " " + FIRST_LOAD_FILE + "='" +
                                OggFile().Path() + "' '" + self + "' 2>/dev/null";
    seconds = -1.0;
    if (FILE* child = popen(command.c_str(), "r")) {
        if (std::fscanf(child, "%lf %lf %zu", &seconds, &cpu, &bytes) != 3)
            seconds = -1.0;
        pclose(child);
    }
    return seconds >= 0.0;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0.0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0);
}

} // namespace

// Goal: the loader's first load in a process at most 1.1 times the bare vorbisfile loop's
// (it was about 2.3 times). Each load is a fresh process that loads the file once. The
// three ways take turns within every iteration (in a rotating order), so that all see the
// same load on the machine; the time is the loader's, the counters give every way's
// median wall and processor milliseconds and the loader's ratios to the bare loop.
static void BM_OggDecode60s_FirstLoad(benchmark::State& state)
{
    if (OggFile().Path().empty()) {
        state.SkipWithError("sox cannot make the Ogg file");
        return;
    }
    const size_t wayCount = sizeof(WAYS) / sizeof(WAYS[0]);
    std::vector<std::vector<double>> walls(wayCount), cpus(wayCount);
    size_t bytes = 0;
    size_t round = 0;
    for (auto _ : state) {
        double loaderSeconds = 0.0;
        for (size_t k = 0; k < wayCount; ++k) {
            const size_t way = (round + k) % wayCount;
            double seconds = 0.0, cpu = 0.0;
            if (!RunFirstLoadChild(WAYS[way], seconds, cpu, bytes)) {
                state.SkipWithError("the child process failed");
                return;
            }
            walls[way].push_back(seconds * 1000.0);
            cpus[way].push_back(cpu * 1000.0);
            if (way == 0)
                loaderSeconds = seconds;
        }
        ++round;
        state.SetIterationTime(loaderSeconds);
    }
    for (size_t way = 0; way < wayCount; ++way) {
        state.counters[std::string(WAYS[way]) + "_ms"] = Median(walls[way]);
        state.counters[std::string(WAYS[way]) + "_cpu_ms"] = Median(cpus[way]);
    }
    // WAYS: 0 the loader, 2 the bare loop.
    state.counters["wall_ratio"] = Median(walls[0]) / Median(walls[2]);
    state.counters["cpu_ratio"] = Median(cpus[0]) / Median(cpus[2]);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.SetLabel("loader; medians of all three ways");
}
BENCHMARK(BM_OggDecode60s_FirstLoad)->UseManualTime()->Iterations(21)->Unit(benchmark::kMillisecond);

// The same loads repeated in one process (memory, code and file already warm).
static void BM_OggDecode60s_LaterLoads(benchmark::State& state)
{
    const std::string way = WAYS[state.range(0)];
    cl_BenchSound& bench = BenchSound();
    if (OggFile().Path().empty() || !bench.Sound()->HasDevice()) {
        state.SkipWithError("sox cannot make the Ogg file, or no sound device");
        return;
    }
    static bool added = false;
    if (!added)
        bench.AddFolder(OggFile().Folder());
    added = true;
    cl_SoundLoader* loader = bench.Sound()->GetSoundLoader();
    DecodeOnce(way, OggFile().Path());  // the first load belongs to the benchmark above
    size_t bytes = 0;
    for (auto _ : state) {
        if (way == "loader") {
            state.PauseTiming();
            loader->UnbufferSound(cl_OggFile::Name());
            state.ResumeTiming();
        }
        bytes = DecodeOnce(way, OggFile().Path());
    }
    loader->UnbufferSound(cl_OggFile::Name());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.SetLabel(way);
}
BENCHMARK(BM_OggDecode60s_LaterLoads)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
