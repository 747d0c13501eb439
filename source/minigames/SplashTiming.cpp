/*
 * Works out the timing and layout of splash pictures. SplashAlpha turns elapsed time into opacity
 * through fade-in, hold and fade-out, and returns false once the picture is over. SplashSkip moves
 * the elapsed time ahead on input, and its result is meant for that same timeline. The other two
 * functions give the used part of the texture and the centred place on screen.
 */
#include "minigames/SplashTiming.h"

#include <algorithm>

namespace {

float Clamp01(float value)
{
    return std::min(1.0f, std::max(0.0f, value));
}

}  // namespace

bool SplashAlpha(const st_SplashTiming& timing, float elapsed, float& alpha)
{
    const float f = timing.fadeIn;
    const float h = timing.maxDuration;
    const float o = timing.fadeOut;
    // With fade-in 1, hold 3 and fade-out 2, a time of 0.5 gives 0.5, 2 gives 1, 5 gives 0.5 and 6
    // ends the picture. From time 0 on, a fade of zero length is never entered, so nothing is
    // divided by zero.
    if (elapsed < f)
        alpha = Clamp01(elapsed / f);
    else if (elapsed < f + h)
        alpha = 1.0f;
    else if (elapsed < f + h + o)
        alpha = Clamp01(1.0f - (elapsed - f - h) / o);
    else
        return false;
    return true;
}

float SplashSkip(const st_SplashTiming& timing, float elapsed)
{
    if (!timing.skipOnInput || !(elapsed > timing.fadeIn + timing.minDuration))
        return elapsed;
    // Jumps to the start of the fade-out, so a skipped picture still fades. The maximum keeps a
    // fade-out already running from being set back.
    return std::max(elapsed, timing.fadeIn + timing.maxDuration);
}

st_SplashPicture SplashPicture(float texSize, float width, float height)
{
    if (texSize <= 0.0f)
        texSize = 1024.0f;
    st_SplashPicture picture;
    // The picture fills only part of a square texture: 800 pixels of 1024 give u = 0.78125.
    picture.u = width / texSize;
    picture.v = height / texSize;
    // A picture without height would give no shape at all; it is drawn square.
    picture.aspect = height > 0.0f ? width / height : 1.0f;
    return picture;
}

st_SplashPlacement SplashPlacement(float pictureAspect, float viewportWidth, float viewportHeight)
{
    const float classic = 4.0f / 3.0f;
    // A viewport without a usable size is treated as 4:3, which avoids dividing by zero.
    const float screen = viewportHeight > 0.0f && viewportWidth > 0.0f ? viewportWidth / viewportHeight : classic;
    st_SplashPlacement placement;
    if (screen < classic) {
        placement.height = classic / screen;
        placement.width = pictureAspect / classic;
    } else {
        // Sizes are fractions of the screen: a 4:3 picture on 1920 x 1080 gets width 0.75 at full
        // height, and so a left edge of 0.125.
        placement.width = pictureAspect / screen;
        placement.height = 1.0f;
    }
    placement.left = (1.0f - placement.width) / 2.0f;
    placement.top = (1.0f - placement.height) / 2.0f;
    return placement;
}
