#pragma once
#include <vector>
#include <AL/al.h>
#include "sound/ISoundPlaybackCallback.h"
#include "sound/SoundTypes.h"

class cl_SoundChannel;

// One sound being played on a source (sub-channel) reserved in a channel. Its
// Update is called only by the channel holding its reservation; its end is
// reported once per start to its callback, as the last thing it does.
class cl_PlaybackObject {
public:
    cl_PlaybackObject();
    virtual ~cl_PlaybackObject();

    virtual void Play(ALuint source, cl_SoundChannel* channel, ISoundPlaybackCallback* callback);
    virtual void Stop();
    virtual void SoftStop(float time, en_FadeType type, bool keepQueued);
    virtual void SetLooping(bool looping);
    virtual void Update(float dt);
    virtual void SetPosition(float x, float y, float z);
    virtual void ReleaseChannel(bool detach);

    void SetVolume(float volume);
    void UpdateVolume();
    void PlaybackFinished(en_PlaybackResult result);
    void EnablePositioning();
    void DisablePositioning();
    void SetFalloff(float referenceDistance, float rolloffFactor);
    // A second source of the same channel for this object; 0 when none.
    ALuint RetrieveAdditionalChannel(bool steal);
    void ReleaseAdditionalChannel(ALuint source);

    float GetVolume() const { return m_Volume; }
    bool IsLooping() const { return m_Looping; }
    bool IsPositioned() const { return m_Positioned; }
    ALuint GetSource() const { return m_Source; }
    cl_SoundChannel* GetChannel() const { return m_Channel; }
    float GetElapsed() const { return m_Elapsed; }
    float GetLength() const { return m_Length; }

protected:
    // Releases the source without reporting: used when the object goes away.
    void ReleaseForDestruction();
    // Stops the source and unqueues every buffer queued on it, one at a time, until the
    // first OpenAL error; the names taken off are appended to `unqueued` when given.
    void StopAndUnqueueAll(std::vector<ALuint>* unqueued = nullptr);

    float m_Volume = 1.0f;
    float m_FadeFactor = 1.0f;
    bool m_Looping = false;
    bool m_VolumeDirty = false;
    bool m_Positioned = false;
    ALuint m_Source = 0;
    cl_SoundChannel* m_Channel = nullptr;
    ISoundPlaybackCallback* m_Callback = nullptr;
    float m_Elapsed = 0.0f;
    float m_Length = 0.0f;
};
