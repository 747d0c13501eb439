#pragma once
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alut.h>
#include <Ogre.h>
#include <gtest/gtest.h>
#include "support/CapturingLogger.h"
#include "support/HeadlessOgre.h"
#include "common/GameTime.h"
#include "common/cl_Config.h"
#include "sound/Sound.h"
#include "sound/ISoundPlaybackCallback.h"
#include "sound/IMixerCallback.h"
#include "sound/SoundChannel.h"
#include <functional>
#include <unistd.h>

namespace soundtest {

// Little-endian PCM WAV file.
inline void WriteWav(const std::string& path, int channels, int rate, int bits, const std::vector<int>& samples)
{
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * bits / 8);
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * channels * bits / 8));
    u16(static_cast<uint16_t>(channels * bits / 8));
    u16(static_cast<uint16_t>(bits));
    out.write("data", 4);
    u32(dataBytes);
    for (int s : samples) {
        if (bits == 8) {
            uint8_t b = static_cast<uint8_t>(s);
            out.write(reinterpret_cast<const char*>(&b), 1);
        } else {
            u16(static_cast<uint16_t>(static_cast<int16_t>(s)));
        }
    }
}

// A mono 16-bit sine of the given length and amplitude.
inline void WriteSineWav(const std::string& path, float seconds, int amplitude = 16000, int rate = 22050)
{
    std::vector<int> samples(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int>(amplitude * std::sin(i * 2.0 * M_PI * 440.0 / rate));
    WriteWav(path, 1, rate, 16, samples);
}

inline bool HaveSox()
{
    return std::system("command -v sox >/dev/null 2>&1") == 0;
}

// An Ogg Vorbis file made by sox; false when sox cannot make it.
inline bool WriteSineOgg(const std::string& path, float seconds, int channels = 2)
{
    std::string command = "sox -q -n -r 44100 -c " + std::to_string(channels) + " '" + path +
                          "' synth " + std::to_string(seconds) + " sine 440 >/dev/null 2>&1";
    return std::system(command.c_str()) == 0 && std::filesystem::exists(path);
}

inline std::vector<char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::vector<char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A folder of sound files registered as resource group GAMEDATA (or another group).
// Files must be written before Register, which indexes the folder.
// What OpenAL reports of a source.
inline ALint State(ALuint source)
{
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

inline ALint Queued(ALuint source)
{
    ALint queued = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    return queued;
}

inline float Gain(ALuint source)
{
    ALfloat gain = -1.0f;
    alGetSourcef(source, AL_GAIN, &gain);
    return gain;
}

class cl_SoundFolder {
public:
    explicit cl_SoundFolder(const std::string& group = "GAMEDATA") : m_Group(group)
    {
        cl_HeadlessOgre::Shared();  // the resource groups the loader reads from
        char pattern[] = "/tmp/ruvo_sound_XXXXXX";
        m_Path = mkdtemp(pattern);
    }
    ~cl_SoundFolder()
    {
        if (m_Registered) {
            Ogre::ResourceGroupManager::getSingleton().removeResourceLocation(m_Path, m_Group);
        }
        std::error_code ignored;
        std::filesystem::remove_all(m_Path, ignored);
    }
    std::string File(const std::string& name) const { return m_Path + "/" + name; }
    void Register()
    {
        Ogre::ResourceGroupManager::getSingleton().addResourceLocation(m_Path, "FileSystem", m_Group);
        m_Registered = true;
    }

private:
    std::string m_Group;
    std::string m_Path;
    bool m_Registered = false;
};

// A game clock driven by hand.
class cl_TestClock : public cl_GameTime {
public:
    float GetTimeSinceLastUpdate() override { return 0.0f; }
    int GetTimeNow() override { return m_Now; }
    int m_Now = 0;
};

// An OpenAL context of its own, for tests of the loader without the sound singleton.
class cl_AlContext {
public:
    cl_AlContext()
    {
        m_Device = alcOpenDevice(nullptr);
        if (m_Device) {
            m_Context = alcCreateContext(m_Device, nullptr);
            alcMakeContextCurrent(m_Context);
        }
        m_Alut = alutInitWithoutContext(nullptr, nullptr);
    }
    ~cl_AlContext()
    {
        if (m_Alut)
            alutExit();
        alcMakeContextCurrent(nullptr);
        if (m_Context)
            alcDestroyContext(m_Context);
        if (m_Device)
            alcCloseDevice(m_Device);
    }
    bool Ok() const { return m_Context != nullptr; }

private:
    ALCdevice* m_Device = nullptr;
    ALCcontext* m_Context = nullptr;
    bool m_Alut = false;
};

// Records the ends a playback reports.
class cl_RecordingCallback : public ISoundPlaybackCallback {
public:
    void PlaybackFinished(cl_SoundChannel* channel, cl_PlaybackObject* playback, en_PlaybackResult result) override
    {
        m_Results.push_back(result);
        m_Channels.push_back(channel);
        if (m_OnFinished)
            m_OnFinished(playback);
    }
    std::vector<en_PlaybackResult> m_Results;
    std::vector<cl_SoundChannel*> m_Channels;
    std::function<void(cl_PlaybackObject*)> m_OnFinished;
};

// Records the ends the mixer reports, with their ids.
class cl_RecordingMixerCallback : public IMixerCallback {
public:
    void PlaybackFinished(int playbackId, en_PlaybackResult result) override
    {
        m_Ends.emplace_back(playbackId, result);
        if (m_OnFinished)
            m_OnFinished(playbackId, result);
    }
    std::vector<std::pair<int, en_PlaybackResult>> m_Ends;
    std::function<void(int, en_PlaybackResult)> m_OnFinished;
};

// Logger, clock, preferences, a GAMEDATA folder for the test's files and the sound singleton
// on the null device, or on the game clock for tests that wait for sounds to end: there a sound
// plays exactly as far as the test's updates go, however fast the machine is. Write the files,
// then call StartSound.
class cl_SoundSystemFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/ruvo_sound_cfg_XXXXXX";
        m_ConfigDir = mkdtemp(pattern);
        m_Config = new cl_Config(m_ConfigDir, m_ConfigDir, m_ConfigDir);
    }
    void StartSound(cl_Sound::en_SoundClock clock = cl_Sound::SOUNDCLOCK_DEVICE)
    {
        m_Folder.Register();
        m_Sound = new cl_Sound();
        m_Sound->Init(clock);
        ASSERT_TRUE(m_Sound->HasDevice());
    }
    void TearDown() override
    {
        delete m_Sound;
        delete m_Config;
        std::error_code ignored;
        std::filesystem::remove_all(m_ConfigDir, ignored);
    }
    cl_SoundChannel* Channel(en_Channel channel) { return m_Sound->GetChannel(channel); }
    // Ticks the sound system on the game clock until done() holds or that much game time has passed.
    bool RunUntil(const std::function<bool()>& done, float seconds = 5.0f)
    {
        EXPECT_TRUE(m_Sound->IsOnGameClock());
        for (int i = 0; i < static_cast<int>(seconds * 200) && !done(); ++i)
            m_Sound->Update(0.005f);
        return done();
    }

    cl_CapturingLogger m_Log;
    cl_TestClock m_Clock;
    cl_SoundFolder m_Folder;
    std::string m_ConfigDir;
    cl_Config* m_Config = nullptr;
    cl_Sound* m_Sound = nullptr;
};

} // namespace soundtest
