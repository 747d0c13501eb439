#pragma once
#include <map>
#include <mutex>
#include <string>
#include <OgreVector3.h>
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

// Front door of the sound system: sound effects by id, music, speech and audio streams.
class cl_SoundMixer : public ISoundPlaybackCallback {
public:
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

    void SetPlaybackAlias(const std::string& name, int id);
    int ResolvePlaybackAlias(const std::string& name);
    bool HasPlaybackAlias(const std::string& name);

    // Music.
    void PlayMusic(const std::string& soundId, float fadeTime, bool duckMusic, bool loopMusic);
    std::string GetCurrentMusicName();
    void SetBaseMusicVolume(float volume);
    void ClearMusic();

    // Speech.
    bool PlaySpokenText(cl_SpokentextAsset* spokenText, IMixerCallback* callback);
    void StopSpokenText(const std::string& speakerId);
    void SetSpeachMuted(bool muted);
    float GetCurrentSpeachDampFactor();

    // Audio streams fed with samples by the caller (movie sound); may be called from another thread.
    int PlayAudioStream(int channels, int rate, en_Channel channel, float volume);
    void FillAudioStream(int id, float** channelData, int frames);
    bool StopAudioStream(int id);

    void Update(float dt);

    // Serialises the stream calls of the movie thread with the main thread's sound work.
    std::recursive_mutex& GetLock() { return m_Lock; }

private:
    cl_Sound* m_Sound;
    float m_BaseMusicVolume = 1.0f;
    float m_DuckTarget = 1.0f;
    float m_DuckFactor = 1.0f;
    bool m_Destroying = false;
    std::string m_CurrentMusicName;
    bool m_SpeechMuted = false;
    std::map<std::string, int> m_Aliases;
    int m_LastPlaybackId = 0;
    std::map<int, st_SoundPlayback> m_Playbacks;
    // Serialises the stream calls of the movie thread with the main thread.
    std::recursive_mutex m_Lock;
};
