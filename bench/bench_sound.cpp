// Sound runs every frame on the main thread (music stream, effects, a speech line), and
// movie sound arrives from the decoder's thread through the mixer's stream queue.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <benchmark/benchmark.h>
#include <Ogre.h>
#include <tinyxml.h>
#include "assets/cl_SpokentextAsset.h"
#include "sound/PlaybackObject.h"
#include "sound/Sound.h"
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
        if (doc.LoadFile(std::string(RUVO_SOURCE_DIR) + "/data/gamedata/sounds.xml"))
            m_Sound->GetSoundPool()->LoadFromXml(doc.RootElement());
    }
    bool Ready() const
    {
        return m_Sound->HasDevice() && std::filesystem::exists(m_SoundDir + "/artefaktthema.ogg");
    }
    cl_Sound* Sound() { return m_Sound.get(); }
    cl_SoundMixer* Mixer() { return m_Sound->GetSoundMixer(); }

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
        std::thread worker([&] {
            float* data[2] = {left.data(), right.data()};
            for (int frames = 0; frames < 48000; frames += 1024)
                mixer->FillAudioStream(stream, data, 1024);
        });
        worker.join();
        bench.Sound()->Update(0.0f);
    }
    mixer->StopAudioStream(stream);
}
BENCHMARK(BM_MovieSoundOneSecond)->Unit(benchmark::kMicrosecond);
