// What actually leaves the device: OpenAL Soft's wave-file backend writes the mix to a
// file, which is read back. The backend is chosen when OpenAL starts, so each case runs
// in a process of its own (a death-test child) and reports its findings on stderr.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <gtest/gtest.h>
#include "SoundTestSupport.h"
#include "sound/SingleFilePlaybackObject.h"

using namespace soundtest;

namespace {

const int TONE_AMPLITUDE = 16000;
const int TONE_THRESHOLD = TONE_AMPLITUDE / 8;

struct st_WaveFile {
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::vector<int16_t> samples;  // first channel only
};

// A 16-bit PCM WAV file as the backend writes it (plain or extensible format chunk).
bool ReadWave(const std::string& path, st_WaveFile& wave)
{
    std::vector<char> bytes = ReadBytes(path);
    auto u16 = [&](size_t at) { return static_cast<int>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8)); };
    auto u32 = [&](size_t at) { return static_cast<uint32_t>(u16(at)) | (static_cast<uint32_t>(u16(at + 2)) << 16); };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return false;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::string id(bytes.data() + at, 4);
        size_t size = u32(at + 4);
        at += 8;
        if (id == "fmt " && at + 16 <= bytes.size()) {
            wave.channels = u16(at + 2);
            wave.rate = static_cast<int>(u32(at + 4));
            wave.bits = u16(at + 14);
        } else if (id == "data") {
            // The size is written when the device closes; trust the file's end over it.
            size = std::min(size, bytes.size() - at);
            if (wave.bits != 16 || wave.channels < 1)
                return false;
            for (size_t i = at; i + 2 * wave.channels <= at + size; i += 2 * wave.channels)
                wave.samples.push_back(static_cast<int16_t>(u16(i)));
            return true;
        }
        at += size + (size & 1);
    }
    return false;
}

// The tone is where the output is clearly above silence: first and last such sample, or -1.
void FindTone(const st_WaveFile& wave, int threshold, long& first, long& last)
{
    first = last = -1;
    for (size_t i = 0; i < wave.samples.size(); ++i) {
        if (std::abs(wave.samples[i]) > threshold) {
            if (first < 0)
                first = static_cast<long>(i);
            last = static_cast<long>(i);
        }
    }
}

// Polls the growing file until samples of silence follow its tone.
bool WaitForSilenceAfterTone(const std::string& path, long samples)
{
    for (int i = 0; i < 30000; ++i) {
        st_WaveFile wave;
        long first = -1, last = -1;
        if (ReadWave(path, wave))
            FindTone(wave, TONE_THRESHOLD, first, last);
        if (last >= 0 && static_cast<long>(wave.samples.size()) - last > samples)
            return true;
        usleep(2000);
    }
    return false;
}

// Plays the file through the sound singleton on the wave backend (mono, 16-bit, 22.05 kHz,
// no limiter or dither, so the samples come out as the source holds them) and reads the
// written file back. Runs in the death-test child only.
bool PlayToWaveFile(const std::string& soundFile, long silence, st_WaveFile& wave, std::string& problem)
{
    char pattern[] = "/tmp/ruvo_wave_XXXXXX";
    const std::string dir = mkdtemp(pattern);
    const std::string output = dir + "/out.wav";
    {
        std::ofstream conf(dir + "/alsoft.conf");
        conf << "[general]\nchannels = mono\nsample-type = int16\nfrequency = 22050\n"
                "output-limiter = false\ndither = false\nhrtf = false\n[wave]\nfile = "
             << output << "\n";
    }
    setenv("ALSOFT_CONF", (dir + "/alsoft.conf").c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);

    cl_CapturingLogger log;
    cl_TestClock clock;
    {
        cl_Sound sound;
        sound.Init();
        if (sound.HasDevice()) {
            cl_SingleFilePlaybackObject playback(soundFile);
            cl_RecordingCallback callback;
            cl_SoundChannel* effects = sound.GetChannel(CHANNEL_EFFECTS);
            effects->PlaySoundObject(&playback, true, &callback);
            // The backend plays and writes in real time: wait for the end of the sound, then for
            // the file to hold silence after the tone. The pauses only pace the polling; the
            // bounds are far beyond any machine's need and stop a hang, nothing more.
            for (int i = 0; i < 60000 && callback.m_Results.empty(); ++i) {
                effects->Update(0.001f);
                usleep(1000);
            }
            if (callback.m_Results.size() != 1 || callback.m_Results[0] != PLAYBACK_FINISHED)
                problem += "the sound did not finish\n";
            else if (!WaitForSilenceAfterTone(output, silence))
                problem += "the written file never held silence after the tone\n";
        } else {
            problem += "the wave backend did not open\n";
        }
    }
    for (const auto& m : log.Messages())
        if (m.first == LOGTYPE_ERROR)
            problem += m.second + "\n";
    if (problem.empty() && !ReadWave(output, wave))
        problem += "the written file is no 16-bit WAV file\n";
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return problem.empty();
}

// The child's whole run: plays a known tone and measures what was written; the number
// of findings is its exit code.
int ToneOutputFindings()
{
    cl_SoundFolder folder;
    const float seconds = 0.5f;
    const int amplitude = TONE_AMPLITUDE;
    WriteSineWav(folder.File("tone.wav"), seconds, amplitude, 22050);  // 440 Hz
    folder.Register();
    st_WaveFile wave;
    std::string problem;
    if (!PlayToWaveFile("tone.wav", 22050 / 10, wave, problem)) {
        fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    long first = -1, last = -1;
    FindTone(wave, TONE_THRESHOLD, first, last);
    int failures = 0;
    auto check = [&](bool ok, const std::string& what) {
        if (!ok) {
            fprintf(stderr, "%s\n", what.c_str());
            ++failures;
        }
    };
    check(wave.rate == 22050 && wave.channels == 1,
          "format " + std::to_string(wave.channels) + " ch " + std::to_string(wave.rate) + " Hz");
    check(first >= 0, "no tone in the output");
    if (first >= 0) {
        const double length = static_cast<double>(last - first) / wave.rate;
        check(std::fabs(length - seconds) < 0.01, "tone length " + std::to_string(length) + " s");
        // Level and pitch over the middle of the tone.
        const long from = first + (last - first) / 10, to = last - (last - first) / 10;
        double squares = 0.0;
        int peak = 0, crossings = 0;
        for (long i = from; i < to; ++i) {
            squares += static_cast<double>(wave.samples[i]) * wave.samples[i];
            peak = std::max(peak, std::abs(static_cast<int>(wave.samples[i])));
            crossings += (wave.samples[i] < 0) != (wave.samples[i + 1] < 0);
        }
        const double rms = std::sqrt(squares / (to - from));
        const double pitch = crossings / 2.0 / (static_cast<double>(to - from) / wave.rate);
        check(std::fabs(rms - amplitude / std::sqrt(2.0)) < 0.05 * amplitude,
              "tone level " + std::to_string(rms));
        check(std::abs(peak - amplitude) < 0.05 * amplitude, "tone peak " + std::to_string(peak));
        check(std::fabs(pitch - 440.0) < 5.0, "tone pitch " + std::to_string(pitch) + " Hz");
        // Silence before the tone.
        for (long i = 0; i + 10 < first; ++i)
            if (std::abs(wave.samples[i]) > 50) {
                check(false, "noise before the tone at " + std::to_string(i));
                break;
            }
    }
    return failures;
}

} // namespace

TEST(SoundOutput, ToneComesOutWithItsLengthPitchAndLevel)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(std::exit(ToneOutputFindings()), ::testing::ExitedWithCode(0), "");
}
