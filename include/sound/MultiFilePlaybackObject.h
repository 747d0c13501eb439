#pragma once
#include <string>
#include "sound/PlaybackObject.h"
#include "sound/SoundPool.h"

// Plays a sound definition of several files, or one that repeats, as a gapless chain
// of cached buffers on one source: an optional intro, loop files chosen at random or
// in order, and an optional outro. A soft stop goes to the outro at once, fades the
// loop out and the outro in, or cross-fades to the outro on a second source.
class cl_MultiFilePlaybackObject : public cl_PlaybackObject {
public:
    explicit cl_MultiFilePlaybackObject(const SoundDefinition& definition);
    ~cl_MultiFilePlaybackObject() override;

    void Play(ALuint source, cl_SoundChannel* channel, ISoundPlaybackCallback* callback) override;
    void SoftStop(float time, en_FadeType type, bool keepQueued) override;
    void Update(float dt) override;
    void ReleaseChannel(bool detach) override;
    virtual void SetSoundId(const std::string& id);
    // Full release: the extra source, the queue and the source.
    virtual void ReleaseChannel();

    int ChooseNextSound();
    void QueueSound(int index);
    void QueueNextSound();
    void ClearQueue();
    void UpdateQueue();
    void PlayEnd();
    void UpdateFading(float dt);

    int GetLoopFileCount() const;
    int GetCurrentIndex() const { return m_CurrentIndex; }
    int GetRemaining() const { return m_Remaining; }
    float GetFadeFactor() const { return m_FadeFactor; }
    float GetFadeTime() const { return m_FadeTime; }
    ALuint GetExtraSource() const { return m_ExtraSource; }
    en_FadeType GetFadeType() const { return m_FadeType; }
    bool IsRandom() const { return m_ChooseMode == 0; }

private:
    void ReleaseExtraSource();

    int m_ChooseMode = 1;  // 0 random, 1 sequential
    SoundDefinition m_Definition;
    int m_CurrentIndex = -1;
    int m_Remaining = 0;
    bool m_Intro = false;
    bool m_Outro = false;
    float m_FadeTime = 0.0f;
    float m_FadeElapsed = 0.0f;
    ALuint m_ExtraSource = 0;
    en_FadeType m_FadeType = FADE_NONE;
};
