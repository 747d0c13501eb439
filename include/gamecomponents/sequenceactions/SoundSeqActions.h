#pragma once
#include <string>
#include "assets/cl_SeqAction.h"
#include "sound/IMixerCallback.h"
#include "sound/SoundTypes.h"

class TiXmlElement;

// Plays a sound effect and completes when it ends. An endless sound never completes: it
// plays until the action is deleted. A virtual channel name lets a stop-sound action find it.
class cl_PlaySoundAction : public cl_SeqAction, public IMixerCallback {
public:
    explicit cl_PlaySoundAction(TiXmlElement* element);
    // Stops the sound it still holds.
    ~cl_PlaySoundAction() override;
    static std::string GetStaticType() { return "PlaySoundAction"; }
    std::string GetType() override { return GetStaticType(); }
    void Start() override;
    // A skipped sequence waits for the sound.
    void Skip() override {}
    // A stop action takes the end report of the sound it stops; this one completes once the
    // sound is gone, so its sequence can end.
    void Update(float seconds) override;
    void ToXml(TiXmlElement* element) override;
    void PlaybackFinished(int playbackId, en_PlaybackResult result) override;

    int GetPlaybackId() const { return m_PlaybackId; }
    float GetVolume() const { return m_Volume; }

private:
    std::string m_SoundId;
    int m_PlaybackId = -1;
    std::string m_VirtualChannel;
    float m_Volume = 1.0f;
};

// Fades out the sound playing under a virtual channel name and completes when it has ended;
// at once when nothing plays under that name.
class cl_StopSoundAction : public cl_SeqAction, public IMixerCallback {
public:
    explicit cl_StopSoundAction(TiXmlElement* element);
    ~cl_StopSoundAction() override;
    static std::string GetStaticType() { return "StopSoundAction"; }
    std::string GetType() override { return GetStaticType(); }
    void Start() override;
    // A skipped sequence waits for the fade.
    void Skip() override {}
    void ToXml(TiXmlElement* element) override;
    void PlaybackFinished(int playbackId, en_PlaybackResult result) override;

    en_FadeType GetFadeType() const { return m_FadeType; }

private:
    std::string m_VirtualChannel;
    float m_FadeTime = 0.0f;
    en_FadeType m_FadeType = FADE_NONE;
    bool m_PreserveCurrent = false;
    // The playback being faded while this action waits for its end, else -1.
    int m_Waiting = -1;
};
