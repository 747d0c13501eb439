#pragma once
#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include <OgreVector.h>
#include "sound/ISoundPlaybackCallback.h"
#include "sound/IMixerCallback.h"
#include "sound/SoundTypes.h"

class cl_Sound;
class cl_PlaybackObject;
class cl_SpokentextPlaybackObject;
class cl_SpokentextAsset;

struct st_SoundPlayback {
    cl_PlaybackObject* playback = nullptr;  // owned by the pool
    IMixerCallback* callback = nullptr;
};

// A speaker's end callback and whether its line is playing.
struct st_SpeechCallback {
    IMixerCallback* callback = nullptr;
    bool active = false;
};

// Front door of the sound system: sound effects by id, music, speech and audio streams.
class cl_SoundMixer : public ISoundPlaybackCallback {
public:
    static constexpr float MUSIC_IDLE_RESTART = 120.0f;  // seconds of silence before the music returns
    static constexpr float SPEECH_DUCK_LEVEL = 0.3f;
    static constexpr float DUCK_DOWN_SPEED = 0.6f;       // per second
    static constexpr float DUCK_UP_SPEED = 0.3f;         // per second
    static constexpr float MUSIC_FADE_IN = 2.0f;          // seconds, looping music only
    // Movie sound waiting for the main thread is dropped beyond this many samples (~30 s stereo).
    static constexpr size_t MAX_PENDING_STREAM_SAMPLES = 48000 * 2 * 30;

    explicit cl_SoundMixer(cl_Sound* sound);
    virtual ~cl_SoundMixer();

    void PlaybackFinished(cl_SoundChannel* channel, cl_PlaybackObject* playback,
                          en_PlaybackResult result) override;

    // Sound effects: a new playback id (1, 2, 3 ...), 0 when the id has no definition.
    int PlaySoundEffect(const std::string& soundId, IMixerCallback* callback, en_Channel channel, float volume);
    int PlaySoundEffect(const std::string& soundId, float x, float y, float z, IMixerCallback* callback,
                        en_Channel channel, float volume);
    int PlaySoundEffect(const std::string& soundId, const Ogre::Vector3& position, IMixerCallback* callback,
                        en_Channel channel, float volume);
    bool StopSoundEffect(int id);
    bool SoftStopSoundEffect(int id, float time, en_FadeType type, bool keepQueued);
    void SetSoundCallback(int id, IMixerCallback* callback);
    cl_PlaybackObject* GetPlaybackObject(int id);
    // Whether the playback still exists; unlike GetPlaybackObject, a gone one is no error.
    bool HasPlayback(int id) const { return m_Playbacks.count(id) != 0; }

    void SetPlaybackAlias(const std::string& name, int id);
    int ResolvePlaybackAlias(const std::string& name);
    bool HasPlaybackAlias(const std::string& name);

    // Music: one piece at a time; a positive fade time fades the current one out first.
    void PlayMusic(const std::string& soundId, float fadeTime, bool duckMusic, bool loopMusic);
    std::string GetCurrentMusicName();
    void SetBaseMusicVolume(float volume);
    void ClearMusic();
    cl_PlaybackObject* GetMusicPlayback() const { return m_Music; }
    float GetMusicFadeFactor() const { return m_MusicFadeFactor; }
    float GetMusicIdleTime() const { return m_IdleTime; }

    // Speech: one line per speaker; the music is ducked while any line plays.
    bool PlaySpokenText(cl_SpokentextAsset* spokenText, IMixerCallback* callback);
    void StopSpokenText(const std::string& speakerId);
    void SetSpeachMuted(bool muted);
    float GetCurrentSpeachDampFactor();
    int GetActiveSpeechLines() const { return m_ActiveSpeechLines; }
    cl_SpokentextPlaybackObject* GetSpeechPlayback(const std::string& speakerId) const;

    // Audio streams fed with samples by the caller (movie sound). These three may be called
    // from the movie decoder's thread: there they only queue a request, which the main
    // thread carries out in its next Update. On the main thread they act at once.
    int PlayAudioStream(int channels, int rate, en_Channel channel, float volume);
    void FillAudioStream(int id, float** channelData, int frames);
    bool StopAudioStream(int id);

    void Update(float dt);

    size_t GetPlaybackCount() const { return m_Playbacks.size(); }

private:
    struct st_StreamRequest {
        enum en_Kind { START, SAMPLES, STOP } kind = START;
        int id = 0;
        int channels = 1;
        int rate = 0;
        en_Channel channel = CHANNEL_SPEECH;
        float volume = 1.0f;
        int frames = 0;
        std::vector<float> samples;  // channel after channel, `frames` values each
    };

    bool OnMainThread() const { return std::this_thread::get_id() == m_MainThread; }
    // Carries out the stream requests of other threads, in order; main thread only.
    void HandleStreamRequests();
    void StartAudioStream(int id, int channels, int rate, en_Channel channel, float volume);
    void FeedAudioStream(int id, float** channelData, int frames);
    bool EndAudioStream(int id);
    void PlayNextMusic();
    void DestroyMusic();
    void SetMusicChannelVolume();
    int NextPlaybackId() { return ++m_LastPlaybackId; }
    // A playback that got no source can never end by itself; its end is reported in Update.
    void WatchStart(cl_PlaybackObject* playback);

    cl_Sound* m_Sound;
    float m_BaseMusicVolume = 1.0f;
    float m_DuckTarget = 1.0f;
    float m_DuckFactor = 1.0f;
    float m_IdleTime = 0.0f;
    bool m_Destroying = false;
    std::string m_CurrentMusicName;
    std::string m_PendingMusicName;
    float m_FadeOutTime = 0.0f;
    float m_FadeOutRemaining = 0.0f;
    float m_FadeInTime = 0.0f;
    float m_FadeInRemaining = 0.0f;
    float m_MusicFadeFactor = 1.0f;
    cl_PlaybackObject* m_Music = nullptr;
    bool m_DuckMusic = true;
    bool m_LoopMusic = false;
    bool m_SpeechMuted = false;
    std::map<std::string, cl_SpokentextPlaybackObject*> m_SpeechPlaybacks;
    std::map<std::string, st_SpeechCallback> m_SpeechCallbacks;
    int m_ActiveSpeechLines = 0;
    std::map<std::string, int> m_Aliases;
    std::atomic<int> m_LastPlaybackId{0};
    std::map<int, st_SoundPlayback> m_Playbacks;
    std::vector<cl_PlaybackObject*> m_Unstarted;
    // Music ids without a definition: logged once, never retried by the idle restart.
    std::set<std::string> m_MissingMusic;

    // Shared with the movie decoder's thread; everything else belongs to the main thread.
    std::thread::id m_MainThread;
    std::mutex m_StreamLock;
    std::deque<st_StreamRequest> m_StreamRequests;
    std::map<int, int> m_LiveStreams;  // stream id -> channel count
    size_t m_PendingSamples = 0;
    bool m_WarnedDroppedSamples = false;
};
