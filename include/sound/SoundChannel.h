#pragma once
#include <map>
#include <string>
#include <vector>
#include <AL/al.h>

class cl_PlaybackObject;
class ISoundPlaybackCallback;

// A fixed group of OpenAL sources that playback objects reserve while they play.
// Busy channels steal their sources in a fixed rotation.
class cl_SoundChannel {
public:
    explicit cl_SoundChannel(int sourceCount);
    virtual ~cl_SoundChannel();

    virtual void Clear(const std::string& name);
    virtual void PlaySoundObject(cl_PlaybackObject* playback, bool steal, ISoundPlaybackCallback* callback);
    virtual void Unmute();
    virtual void Mute();
    virtual void Pause();
    virtual void Stop();
    virtual void Resume();
    virtual void Update(float dt);
    virtual void SetVolume(float volume);
    virtual float GetVolume();

    // A free source, else (with steal) the next one in rotation after stopping its playback; 0 when none.
    // Sources held by `spare` are never stolen (a playback asking for a second source of its own).
    ALuint GetFreeSubChannel(bool steal, const cl_PlaybackObject* spare = nullptr);
    void ReserveChannel(ALuint source, cl_PlaybackObject* playback);
    void ReleaseChannel(ALuint source, cl_PlaybackObject* playback);

    const std::vector<ALuint>& GetSources() const { return m_Sources; }
    cl_PlaybackObject* GetReservation(ALuint source) const;
    bool IsMuted() const { return m_Muted; }

    // Stops every playback and deletes the sources; the channel is empty afterwards.
    void ReleaseSources();

private:
    std::vector<ALuint> m_Sources;
    std::map<ALuint, cl_PlaybackObject*> m_Reservations;
    float m_Volume = 1.0f;
    bool m_Muted = false;
    int m_StealPosition = -1;
};
