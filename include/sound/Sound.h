#pragma once
#include <array>
#include <string>
#include <vector>
#include <AL/al.h>
#include <AL/alc.h>
#include "common/Interfaces/ISingleton.h"
#include "common/Interfaces/ICommandReceiver.h"
#include "common/GameTime.h"
#include "common/cl_Config.h"
#include "sound/SoundTypes.h"

class cl_SoundChannel;
class cl_SoundLoader;
class cl_SoundMixer;
class cl_SoundPool;
class cl_Command;

// The sound singleton: the OpenAL device and context, the four channels, the
// loader, the pool and the mixer; receiver "sound" for scripts.
class cl_Sound : public ISingleton<cl_Sound>,
                 public IGameTimeListener,
                 public ICommandReceiver,
                 public IPreferenceListener {
public:
    // What moves a playing sound on. The device's own clock is the sound card's; on the game's
    // clock a loopback device mixes exactly the time each Update advances, so a sound ends after
    // its length in game time however long the frames take (tests, recordings).
    enum en_SoundClock { SOUNDCLOCK_DEVICE, SOUNDCLOCK_GAME };

    cl_Sound();
    virtual ~cl_Sound();

    // Opens the device, makes the channels and registers with clock, preferences and scripts.
    void Init(en_SoundClock clock = SOUNDCLOCK_DEVICE);

    void Update(float dt) override;
    void OnPreferenceChanged(const std::string& key, const std::string& value, bool immediate) override;
    bool ExecuteCmd(cl_Command* command) override;

    cl_SoundChannel* GetChannel(en_Channel channel);
    cl_SoundMixer* GetSoundMixer() { return m_Mixer; }
    cl_SoundPool* GetSoundPool() { return m_Pool; }
    cl_SoundLoader* GetSoundLoader() { return m_Loader; }
    bool HasDevice() const { return m_Device != nullptr; }
    bool IsOnGameClock() const { return m_RenderDevice != nullptr; }

    // True (and logged as an error) when OpenAL or freealut has an error pending. The log
    // line names the caller's file, line and function (filled in at the call site), so an
    // error points at the group of calls that raised it rather than at this check.
    static bool CheckForError(const std::string& prefix, const char* file = __builtin_FILE(),
                              int line = __builtin_LINE(), const char* function = __builtin_FUNCTION());
    static std::string GetALErrorString(int error);
    static std::string GetALUTErrorString(int error);

    void SetListenerPosition(float x, float y, float z);

    void MuteAllChannels();
    void UnmuteAllChannels();
    void PauseAllChannels();
    void ResumeAllChannels();
    void StopAllChannels();

    void UpdatePreferences();

    // Names of the devices that can be opened and given a context.
    void GetDeviceList(std::vector<std::string>& devices);

    // Channel counts from a "maxsoundchannels" preference and a probed source count.
    static int RequestedSourceCount(const std::string& preference);
    static std::array<int, 4> SplitSources(int available);

private:
    void InitAl();
    bool OpenGameClockDevice();
    void SetUpListener();
    void InitAlut();
    void MixGameTime(float dt);
    void ApplyVolume(const std::string& key, float volume);

    ALCdevice* m_Device = nullptr;
    ALCcontext* m_Context = nullptr;
    std::vector<cl_SoundChannel*> m_Channels;
    cl_SoundPool* m_Pool = nullptr;
    cl_SoundMixer* m_Mixer = nullptr;
    cl_SoundLoader* m_Loader = nullptr;
    bool m_Initialised = false;
    bool m_AlutInitialised = false;
    // The loopback device's mixing call while the sound runs on the game clock, else null.
    void (*m_RenderDevice)(ALCdevice*, ALCvoid*, ALCsizei) = nullptr;
    // Sample frames of game time not mixed yet (fractions of a frame carry over).
    double m_UnmixedFrames = 0.0;
    // Where the loopback device mixes to; nobody listens.
    std::vector<ALshort> m_MixedSamples;
};
