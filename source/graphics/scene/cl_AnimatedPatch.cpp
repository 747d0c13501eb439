/*
 * Plays a flip-book animation on a patch by scrolling one texture, whose frames lie side by side
 * in rows, behind a window one frame in size. Each tick Advance moves the play time, FrameAt turns
 * that time into a frame index, and the texture scroll is changed only when the index does. The
 * patch covers a frame without its border, so size, position, UV size and scroll all have to allow
 * for the same border width.
 */
#include "graphics/scene/cl_AnimatedPatch.h"
#include <cmath>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>
#include "common/Logger.h"
#include "graphics/scene/cl_TexturePane.h"

namespace {
// A 104 x 54 frame is thus shown as a 100 x 50 patch, moved 2 pixels right and down.
const float kBorder = 2.0f;  // picture pixels around every frame
}

cl_AnimatedPatch::cl_AnimatedPatch(cl_Backdrop* owner, float width, float height)
    : cl_Patch(owner, width - 2.0f * kBorder, height - 2.0f * kBorder)
{
}

int cl_AnimatedPatch::FrameAt(float time, float duration, int frameCount)
{
    // Written as a negated test so that a NaN duration also gives frame 0.
    if (frameCount < 1 || !(duration > 0.0f))
        return 0;
    // The limits are checked while the value is still a double, since casting one outside int's
    // range is undefined. With 8 frames over 2 seconds, 0.5 s gives frame 2, and 2 s gives 8,
    // which is held at 7.
    const double exact = std::trunc(frameCount * (static_cast<double>(time) / duration));
    if (!(exact >= 0.0))
        return 0;
    if (exact > frameCount - 1)
        return frameCount - 1;
    return static_cast<int>(exact);
}

void cl_AnimatedPatch::Advance(st_Playback& p, float dt)
{
    if (!p.enabled || !(p.duration > 0.0f))
        return;
    if (p.remainingDelay > 0.0f) {
        p.remainingDelay -= dt * p.speed;
        if (p.remainingDelay < 0.0f) {
            // The part of the step left after the wait is played: 0.1 s of delay and a step of
            // 0.25 s at speed 1 start the run at 0.15 s.
            p.time = -p.remainingDelay;
            p.remainingDelay = 0.0f;
        }
    } else {
        p.time += dt * p.speed;
    }
    // A NaN fails every comparison below and would stay in the time through all later steps.
    if (!std::isfinite(p.time)) {
        p.time = 0.0f;
        return;
    }
    switch (p.loop) {
    case LOOP_LOOP:
        if (p.time > p.duration) {
            if (p.loopDelay > 0.0f) {
                // Parked at exactly the duration, the last frame stays in view during the wait and
                // this test doesn't fire again.
                p.time = p.duration;
                p.remainingDelay = p.loopDelay;
            } else {
                p.time = std::fmod(p.time, p.duration);
            }
        }
        break;
    case LOOP_BOUNCE:
        // A whole there-and-back is 2 x duration and flips the speed twice: drop whole ones first,
        // so that a long step after a short duration takes no long loop.
        if (p.time > 3.0f * p.duration || p.time < -2.0f * p.duration)
            p.time = std::fmod(p.time, 2.0f * p.duration);
        while (p.time > p.duration || p.time < 0.0f) {
            // Folds the overshoot back at either end: with a duration of 2, a time of 2.3 becomes
            // 1.7 and play runs backwards.
            if (p.time > p.duration)
                p.time = p.duration - (p.time - p.duration);
            else
                p.time = -p.time;
            p.speed = -p.speed;
        }
        break;
    default:
        if (p.time > p.duration) {
            p.time = p.duration;
            p.enabled = false;
        } else if (p.time < 0.0f) {
            p.time = 0.0f;
            p.enabled = false;
        }
        break;
    }
}

Ogre::Vector2 cl_AnimatedPatch::FrameOrigin(int frame, int framesPerLine, const Ogre::Vector2& frameSize,
                                            const Ogre::Vector2& texScale, const Ogre::Vector2& textureDims)
{
    // Keeps the division and remainder below from dividing by zero. With 4 frames per line, frame
    // 5 is column 1 of row 1.
    const int perLine = framesPerLine < 1 ? 1 : framesPerLine;
    return Ogre::Vector2((frame % perLine) * frameSize.x + kBorder * texScale.x / textureDims.x,
                         (frame / perLine) * frameSize.y + kBorder * texScale.y / textureDims.y);
}

void cl_AnimatedPatch::Update(float dt)
{
    if (m_AlphaSource) {
        m_Alpha = m_AlphaSource->GetValue();
        UpdateMaterial();
    }
    // A still patch keeps its time, but its alpha and frame are still refreshed.
    if (!m_Still)
        Advance(m_Play, dt);
    if (RecalcCurrentFrame())
        UpdateFrame();
}

void cl_AnimatedPatch::SetPosition(const Ogre::Vector2& position)
{
    cl_Patch::SetPosition(position + Ogre::Vector2(kBorder, kBorder));
}

void cl_AnimatedPatch::SetUV(const Ogre::Vector2& offset, const Ogre::Vector2& size)
{
    cl_Patch::SetUV(offset, size - m_TexScale * (2.0f * kBorder));
}

void cl_AnimatedPatch::SetFrameLayout(int framesPerLine, int frameCount)
{
    if (framesPerLine < 1 || frameCount < 1) {
        LOG_ERROR("Animated patch: %i frames per line and %i frames make no animation; it stays still.",
                  framesPerLine, frameCount);
        framesPerLine = 1;
        frameCount = 1;
        // Stops Advance in Update even if play is enabled afterwards.
        m_Still = true;
        m_Play.enabled = false;
    }
    m_FramesPerLine = framesPerLine;
    m_FrameCount = frameCount;
    // Texture and size are read here once, so set both before the layout. A 128 pixel frame in a
    // 512 pixel texture is 0.25 wide.
    const Ogre::Vector2 dims = GetTextureDimensionsOrSize();
    m_FrameWidth = m_TexSize.x / dims.x;
    m_FrameHeight = m_TexSize.y / dims.y;
    Ogre::MaterialPtr material = GetMaterial();
    if (material && material->getTechnique(0) && material->getTechnique(0)->getPass(0) &&
        material->getTechnique(0)->getPass(0)->getNumTextureUnitStates() > 0)
        material->getTechnique(0)->getPass(0)->getTextureUnitState(0)->setTextureAddressingMode(
            Ogre::TextureUnitState::TAM_CLAMP);
    // Called without asking whether the index changed, because the same frame may now lie
    // elsewhere in the texture.
    UpdateFrame();
}

void cl_AnimatedPatch::SetDuration(float seconds)
{
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) {
        LOG_ERROR("Animated patch: a duration of %g seconds makes no animation; it stays still.", seconds);
        m_Still = true;
        m_Play.enabled = false;
        return;
    }
    m_Play.duration = seconds;
}

void cl_AnimatedPatch::SetLoop(en_LoopType loop)
{
    m_Play.loop = loop;
    // A step of zero applies the new mode's limits to the present time at once.
    Update(0.0f);
}

void cl_AnimatedPatch::SetLoopDelay(float seconds)
{
    m_Play.loopDelay = seconds;
    m_Play.remainingDelay = 0.0f;
}

void cl_AnimatedPatch::SetTimePosition(float seconds)
{
    m_Play.time = seconds;
    if (RecalcCurrentFrame())
        UpdateFrame();
}

void cl_AnimatedPatch::SetCurrentFrame(int frame)
{
    // Uses the present duration and frame count, so set those first.
    SetTimePosition(GetFrameDuration() * frame);
}

float cl_AnimatedPatch::GetFrameDuration() const
{
    return m_FrameCount > 0 ? m_Play.duration / m_FrameCount : 0.0f;
}

bool cl_AnimatedPatch::RecalcCurrentFrame()
{
    const int frame = FrameAt(m_Play.time, m_Play.duration, m_FrameCount);
    if (frame == m_CurrentFrame)
        return false;
    m_CurrentFrame = frame;
    return true;
}

void cl_AnimatedPatch::ApplyFrameTransform(const Ogre::MaterialPtr& material, int frameIndex)
{
    m_FrameTranslation = FrameOrigin(frameIndex, m_FramesPerLine, Ogre::Vector2(m_FrameWidth, m_FrameHeight),
                                     m_TexScale, GetTextureDimensionsOrSize());
    if (!material || !material->getTechnique(0) || !material->getTechnique(0)->getPass(0))
        return;
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    if (pass->getNumTextureUnitStates() > 0)
        pass->getTextureUnitState(0)->setTextureScroll(m_FrameTranslation.x, m_FrameTranslation.y);
}

void cl_AnimatedPatch::UpdateFrame()
{
    if (m_CurrentFrame < 0)
        return;
    ApplyFrameTransform(GetMaterial(), m_CurrentFrame);
}
