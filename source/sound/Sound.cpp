/*
 * Owns the OpenAL device and context, the loader, the mixer, the pool and four channels of
 * sources. Init opens a device, either a real one or a loopback one that moves with game time,
 * counts the sources it yields, shares them out over the channels and registers for the clock, the
 * volume settings and the commands. Update first mixes loopback time, then ticks the channels and
 * the mixer. Volume settings arrive as percentages in OnPreferenceChanged and end in ApplyVolume.
 * If no device opens, m_Context stays null and the game runs on with channels that have no
 * sources.
 */
#include "sound/Sound.h"
#include <array>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cmath>
#include <AL/alext.h>
#include <AL/alut.h>
#include <OgreLogManager.h>
#include <OgreStringConverter.h>
#include "common/Command.h"
#include "common/Logger.h"
#include "common/cl_CommandTable.h"
#include "common/Registration.h"
#include "sound/SoundChannel.h"
#include "sound/SoundLoader.h"
#include "sound/SoundMixer.h"
#include "sound/SoundPool.h"

namespace {

// Setting names in the configuration; ApplyVolume compares against the same spellings, so a change
// here must be made there too.
const char* const VOLUME_KEYS[] = {"music", "sound", "speach"};

// The game-clock device mixes 16-bit stereo at this rate into a buffer nobody listens to.
const ALCint GAME_CLOCK_RATE = 22050;
const ALCsizei GAME_CLOCK_CHUNK = 2048;

void OgreLog(const std::string& message)
{
    if (Ogre::LogManager* logs = Ogre::LogManager::getSingletonPtr())
        logs->logMessage(message);
}

// The argument count picks the form: 1 is the id alone, 2 adds a volume, 4 or 5 give x, y and z
// after the id. Other counts return before anything is played or a result is added.
bool PlaySound(cl_Sound& sound, cl_CommandArgs& args)
{
    const int count = args.Count();
    if (count < 1 || count == 3 || count > 5)
        return true;
    if (args.Type(0) != cl_Argument::TYPE_STRING) {
        LOG_WARNING("PlaySound needs a sound id as its first argument.");
        args.AddResult()->SetInt(0);
        return true;
    }
    cl_SoundMixer* mixer = sound.GetSoundMixer();
    const std::string& soundId = args.Str(0);
    int playbackId = 0;
    if (count == 1) {
        playbackId = mixer->PlaySoundEffect(soundId, nullptr, CHANNEL_EFFECTS, 1.0f);
    } else if (count == 2) {
        playbackId = mixer->PlaySoundEffect(soundId, nullptr, CHANNEL_EFFECTS, static_cast<float>(args.Double(1)));
    } else {
        const float x = static_cast<float>(args.Double(1));
        const float y = static_cast<float>(args.Double(2));
        const float z = static_cast<float>(args.Double(3));
        playbackId = mixer->PlaySoundEffect(soundId, x, y, z, nullptr, CHANNEL_EFFECTS, 1.0f);
    }
    args.AddResult()->SetInt(playbackId);
    return true;
}

bool PlayMusic(cl_Sound& sound, cl_CommandArgs& args)
{
    if (args.Count() < 4) {
        LOG_WARNING("PlayMusic needs a music id, a fade time and two flags.");
        return false;
    }
    const float fade = args.Type(1) == cl_Argument::TYPE_INT ? static_cast<float>(args.Int(1))
                                                             : static_cast<float>(args.Double(1));
    sound.GetSoundMixer()->PlayMusic(args.Str(0), fade, args.Bool(2), args.Bool(3));
    return false;
}

const st_CommandRow<cl_Sound> s_Rows[] = {
    {"PlaySound", PlaySound},
    {"PlayMusic", PlayMusic},
};

const cl_CommandTable<cl_Sound> s_Commands("sound", s_Rows, OTHERCMD_IGNORED);

} // namespace

// The mixer gets this object while it is still being built: the loader exists by then, the pool
// does not. No device is opened before Init.
cl_Sound::cl_Sound()
{
    m_Loader = new cl_SoundLoader();
    m_Mixer = new cl_SoundMixer(this);
    m_Pool = new cl_SoundPool();
}

cl_Sound::~cl_Sound()
{
    // Only Init registers these listeners, so without it there is nothing to take back. The config
    // and the clock may be gone already at shutdown, hence the null checks.
    if (m_Initialised) {
        UnRegisterCmdReceiverIfAny("sound");
        if (cl_Config* config = cl_Config::GetSingleton()) {
            for (const char* key : VOLUME_KEYS)
                config->RemoveListener(key, this);
        }
        if (cl_GameTime* clock = cl_GameTime::GetSingleton())
            clock->UnregisterCricitalListener(this);
        UnregisterClockListenerIfAny(this);
    }
    delete m_Mixer;
    m_Mixer = nullptr;
    delete m_Pool;
    m_Pool = nullptr;
    // Sources go before the buffers they may hold, and both before the context.
    for (cl_SoundChannel* channel : m_Channels)
        delete channel;
    m_Channels.clear();
    delete m_Loader;
    m_Loader = nullptr;
    if (m_Device) {
        alcMakeContextCurrent(nullptr);
        if (m_Context)
            alcDestroyContext(m_Context);
        alcCloseDevice(m_Device);
        m_Context = nullptr;
        m_Device = nullptr;
    }
    if (m_AlutInitialised)
        alutExit();
}

// Turns the setting into the number of sources to probe for: "20" gives 20, "5" is raised to 10,
// and "40", "0" or text that is no number give 32.
int cl_Sound::RequestedSourceCount(const std::string& preference)
{
    int count = Ogre::StringConverter::parseInt(preference, 0);
    if (count <= 0 || count > 31)
        return 32;
    if (count < 10)
        return 10;
    return count;
}

// Shares the sources over the four channels in the order of their indices. 32 available give 1, 5,
// 21 and 4, which sum to 31; 10 give 1, 5, 2 and 1. With 4 the budget is 3, so the result is 1, 2,
// 0 and 0.
std::array<int, 4> cl_Sound::SplitSources(int available)
{
    std::array<int, 4> counts = {};
    const int interfaceSources = available >= 16 ? 4 : 1;
    const std::array<int, 4> wanted = {1, 5, available - 7 - interfaceSources, interfaceSources};
    // One probed source stays outside the channels; a device with very few sources
    // fills the channels in order with what it has.
    int budget = available > 1 ? available - 1 : std::max(available, 0);
    for (int i = 0; i < 4; ++i) {
        // wanted[2] turns negative below 8 sources; the lower bound of 0 keeps the count valid and
        // the budget from growing.
        counts[i] = std::max(0, std::min(wanted[i], budget));
        budget -= counts[i];
    }
    return counts;
}

// Order matters: the device comes first, since probing needs a context, and the channels come
// before UpdatePreferences, which sets their volumes. A second call changes nothing.
void cl_Sound::Init(en_SoundClock clock)
{
    if (m_Initialised) {
        LOG_WARNING("The sound system is initialised already.");
        return;
    }
    if (clock != SOUNDCLOCK_GAME || !OpenGameClockDevice())
        InitAl();

    cl_Config* config = cl_Config::GetSingleton();
    int requested = RequestedSourceCount(config ? config->GetValue("maxsoundchannels") : "");
    CheckForError("");

    int available = 0;
    if (m_Context) {
        // Devices differ in how many sources they grant, so sources are generated one by one until
        // OpenAL refuses or the requested number is reached. They are deleted again before the
        // channels generate their own.
        std::vector<ALuint> probe;
        for (int i = 0; i < requested; ++i) {
            alGetError();
            ALuint source = 0;
            alGenSources(1, &source);
            if (alGetError() != AL_NO_ERROR)
                break;
            probe.push_back(source);
        }
        if (!probe.empty())
            alDeleteSources(static_cast<ALsizei>(probe.size()), probe.data());
        CheckForError("");
        available = static_cast<int>(probe.size());
    }
    OgreLog(string_format("AL Source test successfully found %i possible sources", available));

    const std::array<int, 4> counts = SplitSources(available);
    // GetChannel uses the enum value as an index, so the position in this list decides which
    // channel is which. Without a context the channels are still created, with no sources, and
    // callers need no special case.
    for (int i = 0; i < 4; ++i)
        m_Channels.push_back(new cl_SoundChannel(counts[i]));
    CheckForError("");

    RegisterClockListenerIfAny(this, "sound", 0);
    if (cl_GameTime* clock = cl_GameTime::GetSingleton()) {
        clock->SetTimeMaxCap("sound", 0.1f);
        clock->RegisterCriticalListener(this);
    }
    if (config) {
        for (const char* key : VOLUME_KEYS)
            config->AddListener(key, this);
    }
    RegisterCmdReceiverIfAny(this, "sound");
    m_Initialised = true;
    UpdatePreferences();
}

// Lists the devices that open and accept a context, under the name the open device reports. The
// trial contexts leave none current, so this must run before the real context is made current.
void cl_Sound::GetDeviceList(std::vector<std::string>& devices)
{
    OgreLog("load device list");
    const ALCchar* names = alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
    if (!names)
        return;
    // The names lie back to back, each ended by a zero, with an empty name closing the list: for
    // "AB" and "C" the steps land on offsets 0, 3 and 5, and 5 holds the final zero.
    for (const ALCchar* name = names; *name; name += std::strlen(name) + 1) {
        try {
            ALCdevice* device = alcOpenDevice(name);
            CheckForError("");
            if (!device)
                continue;
            OgreLog(" * found some");
            ALCcontext* context = alcCreateContext(device, nullptr);
            if (!CheckForError("Unable to create context") && context) {
                alcMakeContextCurrent(context);
                CheckForError("Unable to make context current");
                const ALCchar* specifier = alcGetString(device, ALC_DEVICE_SPECIFIER);
                devices.push_back(specifier ? specifier : name);
                alcMakeContextCurrent(nullptr);
                CheckForError("Unable to clear current context");
                alcDestroyContext(context);
                CheckForError("Unable to destroy context");
            }
            alcCloseDevice(device);
        } catch (...) {
            // One device that misbehaves must not hide the others.
        }
    }
}

// Opens the configured device if the probe listed it, and the system's default if it was not
// listed or does not open. On return m_Device and m_Context are either both set or both null.
void cl_Sound::InitAl()
{
    cl_Config* config = cl_Config::GetSingleton();
    std::string preferred = config ? config->GetValue("sounddevice") : "";

    std::vector<std::string> devices;
    GetDeviceList(devices);
    bool found = false;
    for (const std::string& device : devices) {
        OgreLog(string_format("Possible sounddevice found: %s", device.c_str()));
        if (!preferred.empty() && device == preferred)
            found = true;
    }

    OgreLog("alcOpenDevice ...");
    if (found)
        m_Device = alcOpenDevice(preferred.c_str());
    if (!m_Device)
        m_Device = alcOpenDevice(nullptr);

    if (m_Device) {
        OgreLog("... complete!");
        const ALCchar* specifier = alcGetString(m_Device, ALC_DEVICE_SPECIFIER);
        OgreLog(string_format("Choosen Sounddevice is: %s", specifier ? specifier : ""));
        m_Context = alcCreateContext(m_Device, nullptr);
        if (!m_Context || !alcMakeContextCurrent(m_Context)) {
            // A device without a usable context is no device: the game goes on silent.
            if (m_Context)
                alcDestroyContext(m_Context);
            m_Context = nullptr;
            alcCloseDevice(m_Device);
            m_Device = nullptr;
        }
    }
    if (!m_Device)
        LOG_ERROR("Couldn't initialize OpenAL Device.");
    CheckForError("");

    if (m_Context)
        SetUpListener();
    InitAlut();
}

void cl_Sound::SetUpListener()
{
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    alListener3f(AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    const ALfloat orientation[6] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f};
    alListenerfv(AL_ORIENTATION, orientation);
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
}

// ALUT must not create a context, because this class has its own. m_AlutInitialised is set only on
// success, so that the destructor calls alutExit for its own start alone. On failure, reading the
// error also clears it, or the next CheckForError would report it.
void cl_Sound::InitAlut()
{
    if (alutInitWithoutContext(nullptr, nullptr))
        m_AlutInitialised = true;
    else
        alutGetError();  // already initialised elsewhere: WAV loading works all the same
}

// A loopback device plays to no speaker and advances only when samples are rendered from it, so
// MixGameTime can tie playback to game time. Members are set only after everything has worked; a
// failure closes what was opened and lets Init fall back to InitAl.
bool cl_Sound::OpenGameClockDevice()
{
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        LOG_ERROR("OpenAL has no loopback device; the sound keeps the device's clock.");
        return false;
    }
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    ALCdevice* device = open && render ? open(nullptr) : nullptr;
    // Pairs of key and value closed by a 0. The format must match the buffer MixGameTime passes:
    // two 16-bit samples per frame.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                 ALC_FREQUENCY, GAME_CLOCK_RATE, 0};
    ALCcontext* context = device ? alcCreateContext(device, attributes) : nullptr;
    if (!context || !alcMakeContextCurrent(context)) {
        LOG_ERROR("The loopback device could not be opened; the sound keeps the device's clock.");
        if (context)
            alcDestroyContext(context);
        if (device)
            alcCloseDevice(device);
        return false;
    }
    OgreLog("Sound runs on the game clock (loopback device)");
    m_Device = device;
    m_Context = context;
    // Being set also marks the game-clock mode for MixGameTime.
    m_RenderDevice = render;
    SetUpListener();
    InitAlut();
    return true;
}

// Renders as many frames as dt covers. 0.1 s is 2205 frames, taken as 2048 and 157; 0.016 s is
// 352.8, of which 352 are rendered and 0.8 waits for the next call, so rounding does not make the
// sound lag behind. Without a loopback device, or for a zero, negative or non-finite dt, nothing
// happens.
void cl_Sound::MixGameTime(float dt)
{
    if (!m_RenderDevice || !std::isfinite(dt) || dt <= 0.0f)
        return;
    m_UnmixedFrames += static_cast<double>(dt) * GAME_CLOCK_RATE;
    m_MixedSamples.resize(2 * GAME_CLOCK_CHUNK);
    while (m_UnmixedFrames >= 1.0) {
        const ALCsizei frames = static_cast<ALCsizei>(std::min<double>(m_UnmixedFrames, GAME_CLOCK_CHUNK));
        m_RenderDevice(m_Device, m_MixedSamples.data(), frames);
        m_UnmixedFrames -= frames;
    }
}

void cl_Sound::Update(float dt)
{
    // The sources move on first, so the channels below see the ends of this frame.
    MixGameTime(dt);
    for (cl_SoundChannel* channel : m_Channels)
        channel->Update(dt);
    m_Mixer->Update(dt);
}

// Null before Init has made the channels and for a value outside them; a negative one turns into a
// huge index and fails the same test.
cl_SoundChannel* cl_Sound::GetChannel(en_Channel channel)
{
    size_t index = static_cast<size_t>(channel);
    return index < m_Channels.size() ? m_Channels[index] : nullptr;
}

// Logs and clears one pending error and tells whether there was one. OpenAL is asked first, and an
// ALUT error behind it stays for the next call. A non-empty prefix replaces the standard text.
bool cl_Sound::CheckForError(const std::string& prefix, const char* file, int line, const char* function)
{
    const std::string text = prefix.empty() ? "OpenAL error was raised: " : prefix;
    // Without a current context OpenAL reports an error for every query; that state is
    // the silent mode after a failed device start and was logged once then.
    if (alcGetCurrentContext()) {
        ALenum error = alGetError();
        if (error != AL_NO_ERROR) {
            RuvoLogMessage(LOGTYPE_ERROR, file, line, function, text + GetALErrorString(error));
            return true;
        }
    }
    ALenum alutError = alutGetError();
    if (alutError != ALUT_ERROR_NO_ERROR) {
        RuvoLogMessage(LOGTYPE_ERROR, file, line, function, text + GetALUTErrorString(alutError));
        return true;
    }
    return false;
}

std::string cl_Sound::GetALErrorString(int error)
{
    switch (error) {
    case AL_NO_ERROR: return "AL_NO_ERROR";
    case AL_INVALID_NAME: return "AL_INVALID_NAME";
    case AL_INVALID_ENUM: return "AL_INVALID_ENUM";
    case AL_INVALID_VALUE: return "AL_INVALID_VALUE";
    case AL_INVALID_OPERATION: return "AL_INVALID_OPERATION";
    case AL_OUT_OF_MEMORY: return "AL_OUT_OF_MEMORY";
    default: return "";
    }
}

std::string cl_Sound::GetALUTErrorString(int error)
{
    switch (error) {
    case ALUT_ERROR_NO_ERROR: return "ALUT_ERROR_NO_ERROR";
    case ALUT_ERROR_OUT_OF_MEMORY: return "ALUT_ERROR_OUT_OF_MEMORY";
    case ALUT_ERROR_INVALID_OPERATION: return "ALUT_ERROR_INVALID_OPERATION";
    case ALUT_ERROR_NO_CURRENT_CONTEXT: return "ALUT_ERROR_NO_CURRENT_CONTEXT";
    case ALUT_ERROR_AL_ERROR_ON_ENTRY: return "ALUT_ERROR_AL_ERROR_ON_ENTRY";
    case ALUT_ERROR_ALC_ERROR_ON_ENTRY: return "ALUT_ERROR_ALC_ERROR_ON_ENTRY";
    case ALUT_ERROR_UNSUPPORTED_FILE_TYPE: return "ALUT_ERROR_UNSUPPORTED_FILE_TYPE";
    case ALUT_ERROR_UNSUPPORTED_FILE_SUBTYPE: return "ALUT_ERROR_UNSUPPORTED_FILE_SUBTYPE";
    case ALUT_ERROR_CORRUPT_OR_TRUNCATED_DATA: return "ALUT_ERROR_CORRUPT_OR_TRUNCATED_DATA";
    default: return "";
    }
}

void cl_Sound::SetListenerPosition(float x, float y, float z)
{
    if (m_Context)
        alListener3f(AL_POSITION, x, y, z);
}

void cl_Sound::MuteAllChannels()
{
    for (cl_SoundChannel* channel : m_Channels)
        channel->Mute();
}

void cl_Sound::UnmuteAllChannels()
{
    for (cl_SoundChannel* channel : m_Channels)
        channel->Unmute();
}

void cl_Sound::PauseAllChannels()
{
    for (cl_SoundChannel* channel : m_Channels)
        channel->Pause();
}

void cl_Sound::ResumeAllChannels()
{
    for (cl_SoundChannel* channel : m_Channels)
        channel->Resume();
}

void cl_Sound::StopAllChannels()
{
    for (cl_SoundChannel* channel : m_Channels)
        channel->Stop();
}

// Music volume goes through the mixer, the others straight to their channels; "sound" drives
// effects and menu together. GetChannel may answer null, so each channel is checked.
void cl_Sound::ApplyVolume(const std::string& key, float volume)
{
    // Percentages outside 0..100 are held to 0..1: OpenAL refuses a negative gain (the
    // sources would keep their old, audible one), and a channel above 1 would lift every
    // sound in it past the volume it was asked to play at.
    volume = std::max(0.0f, std::min(volume, 1.0f));
    if (key == "music") {
        m_Mixer->SetBaseMusicVolume(volume);
    } else if (key == "sound") {
        if (cl_SoundChannel* effects = GetChannel(CHANNEL_EFFECTS))
            effects->SetVolume(volume);
        if (cl_SoundChannel* menu = GetChannel(CHANNEL_MENU))
            menu->SetVolume(volume);
    } else if (key == "speach") {
        if (cl_SoundChannel* speech = GetChannel(CHANNEL_SPEECH))
            speech->SetVolume(volume);
        m_Mixer->SetSpeachMuted(volume == 0.0f);
    }
}

void cl_Sound::UpdatePreferences()
{
    cl_Config* config = cl_Config::GetSingleton();
    if (!config)
        return;
    for (const char* key : VOLUME_KEYS)
        OnPreferenceChanged(key, config->GetValue(key), false);
}

// "75" gives 0.75. atoi also gives 0 for plain text, so only the literal "0" is taken as silence.
void cl_Sound::OnPreferenceChanged(const std::string& key, const std::string& value, bool)
{
    float volume = std::atoi(value.c_str()) / 100.0f;
    // Text that is no number (or a missing key) leaves the volume as it is.
    if (volume == 0.0f && value != "0")
        return;
    ApplyVolume(key, volume);
}

bool cl_Sound::ExecuteCmd(cl_Command* command)
{
    return s_Commands.Execute(*this, command);
}
