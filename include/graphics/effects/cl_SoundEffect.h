#pragma once
#include <functional>
#include <string>
#include <OgreVector.h>
#include "graphics/effects/SoundEffectDescription.h"
#include "graphics/effects/cl_BaseEffect.h"
#include "sound/IMixerCallback.h"

class cl_SoundMixer;

// A scene's ambient sound (effect type "sound"): series of a random number of runs of one sound
// id on the effects channel, with random breaks between them, fades, a gain falling with a
// scene node's distance from the view axis, ducking under speech and a soft stop before the
// scene is left. Without a break the run loops. Reaches the mixer through the sound singleton
// each time, so it never holds a mixer that has gone.
class cl_SoundEffect : public cl_BaseEffect, public IMixerCallback {
public:
    // A random number in [0, 1]; Ogre::Math::UnitRandom unless replaced.
    using RandomSource = std::function<float()>;

    cl_SoundEffect(const std::string& id, const std::string& type);
    ~cl_SoundEffect() override;
    cl_SoundEffect(const cl_SoundEffect&) = delete;
    cl_SoundEffect& operator=(const cl_SoundEffect&) = delete;

    void Update(float dt) override;
    void NotifyLeavingSceneSoon(float seconds) override;
    void LoadFromXml(TiXmlElement* element, Ogre::SceneManager* sceneManager) override;
    void Unload() override;
    void OnSetActive(bool active) override;

    void PlaybackFinished(int playbackId, en_PlaybackResult result) override;
    // Fades the sound to silence over time seconds; 0 or less deactivates the effect.
    virtual void SoftStop(float time);
    virtual int GetNewPlaycount();
    virtual float GetNewBreakTime();

    // Set before LoadFromXml, which draws the first break and series.
    void SetRandomSource(RandomSource source);

    // Distance of the position from the view axis at its own depth; -1 (near) when the view
    // axis does not reach the position's depth or there is no view.
    float GetDistanceToReceiver(const Ogre::Vector3& position) const;
    // A point one unit from the listener in a random direction of the configured range.
    Ogre::Vector3 GetRandomPosition();

    const st_SoundEffectDescription& GetDescription() const { return m_Description; }
    int GetPlaybackId() const { return m_PlaybackId; }
    bool IsWaiting() const { return m_Waiting; }
    int GetPlaysLeft() const { return m_PlaysLeft; }
    float GetBreakTimer() const { return m_BreakTimer; }
    float GetFadeFactor() const { return m_FadeFactor; }
    float GetDistanceGain() const { return m_DistanceGain; }
    float GetVolume() const { return m_Volume; }
    bool IsSoftStopping() const { return m_SoftStop; }
    // True once the effect found it cannot sound (unknown sound id, missing node, no sound system).
    bool IsSilenced() const { return m_Silenced; }
    // The gain a run gets now: distance gain x volume x fade factor x duck factor, never below 0.
    float GetGain() const;

private:
    void StartPlaying();
    void StopPlaying();
    void UpdatePosition();
    void UpdateVolume();
    void StartSeries();
    // Logs once why the effect stays silent and keeps it so until it is loaded again.
    void Silence(const std::string& why);
    float UnitRandom();
    static cl_SoundMixer* Mixer();

    st_SoundEffectDescription m_Description;
    float m_BreakTimer = 5.0f;
    int m_PlaysLeft = 1;
    int m_PlaybackId = -1;
    bool m_Waiting = true;
    Ogre::SceneManager* m_SceneManager = nullptr;
    float m_DistanceGain = 1.0f;
    float m_Volume = 1.0f;
    bool m_FadingIn = false;
    bool m_EndFade = false;
    float m_FadeElapsed = 0.0f;
    float m_FadeFactor = 1.0f;
    bool m_SoftStop = false;
    float m_SoftStopTime = 1.0f;

    bool m_Loaded = false;
    bool m_Silenced = false;
    bool m_Starting = false;
    RandomSource m_Random;
};
