#pragma once
#include "graphics/scene/cl_Patch.h"

// A frame sheet (frames in rows on one texture, each with a 2-pixel border) played by time.
class cl_AnimatedPatch : public cl_Patch {
public:
    enum en_LoopType { LOOP_NONE = 0, LOOP_LOOP = 1, LOOP_BOUNCE = 2 };

    // The time state that Update advances; kept apart so that its arithmetic stands alone.
    struct st_Playback {
        float time = 0.0f;
        float duration = 10.0f;
        float speed = 1.0f;
        bool enabled = true;
        int loop = LOOP_LOOP;
        float loopDelay = 0.0f;
        float remainingDelay = 0.0f;
    };

    cl_AnimatedPatch(cl_Backdrop* owner, float width, float height);

    void Update(float dt) override;
    // Moved by the frame border.
    void SetPosition(const Ogre::Vector2& position) override;
    // The size loses the frame border.
    void SetUV(const Ogre::Vector2& offset, const Ogre::Vector2& size) override;
    using cl_Patch::SetUV;
    virtual void UpdateFrame();

    // At least one frame per line and one frame; otherwise an error and a still patch.
    void SetFrameLayout(int framesPerLine, int frameCount);
    // Length of one run in seconds; not above 0 is an error and a still patch.
    void SetDuration(float seconds);
    float GetDuration() const { return m_Play.duration; }
    void SetEnabled(bool enabled) { m_Play.enabled = enabled; }
    bool GetEnabled() const { return m_Play.enabled; }
    void SetAnimationSpeed(float speed) { m_Play.speed = speed; }
    float GetAnimationSpeed() const { return m_Play.speed; }
    void SetLoop(en_LoopType loop);
    en_LoopType GetLoop() const { return static_cast<en_LoopType>(m_Play.loop); }
    void SetLoopDelay(float seconds);
    void SetTimePosition(float seconds);
    float GetTimePosition() const { return m_Play.time; }
    void SetCurrentFrame(int frame);
    int GetCurrentFrame() const { return m_CurrentFrame; }
    int GetFrameCount() const { return m_FrameCount; }
    int GetFramesPerLine() const { return m_FramesPerLine; }
    float GetFrameDuration() const;
    int GetFrameByTime(float) const { return FrameAt(m_Play.time, m_Play.duration, m_FrameCount); }
    // True when the frame changed; the texture is not touched.
    bool RecalcCurrentFrame();
    // The texture translation that shows the current frame, in texture coordinates.
    Ogre::Vector2 GetFrameTranslation() const { return m_FrameTranslation; }

    // trunc(count * time / duration) clamped to 0 .. count - 1; 0 without frames or duration.
    static int FrameAt(float time, float duration, int frameCount);
    // One step of the animation clock: delay, advance, loop, bounce or stop.
    static void Advance(st_Playback& play, float dt);
    // Where frame n starts: its cell plus the 2-pixel border.
    static Ogre::Vector2 FrameOrigin(int frame, int framesPerLine, const Ogre::Vector2& frameSize,
                                     const Ogre::Vector2& texScale, const Ogre::Vector2& textureDims);

protected:
    void ApplyFrameTransform(const Ogre::MaterialPtr& material, int frameIndex);
    bool IsStill() const { return m_Still; }

    st_Playback m_Play;
    int m_CurrentFrame = -1;
    int m_FrameCount = 1;
    int m_FramesPerLine = 1;
    float m_FrameWidth = 0.0f;
    float m_FrameHeight = 0.0f;
    bool m_Still = false;
    Ogre::Vector2 m_FrameTranslation = Ogre::Vector2::ZERO;
};
