#pragma once

// The timing and layout of the splash screen's pictures, apart from OGRE.

// How one picture runs: fade in, hold, fade out; input may cut the hold short once the
// fade-in and the minimum time are over.
struct st_SplashTiming {
    float fadeIn = 1.0f;
    float maxDuration = 5.0f;
    float fadeOut = 1.0f;
    float minDuration = 0.0f;
    bool skipOnInput = false;
};

// The picture's opacity at that time since it began; false once the picture is over
// (alpha is then left as it was).
bool SplashAlpha(const st_SplashTiming& timing, float elapsed, float& alpha);
// The time since the picture began after a key or button press: the fade-out starts when
// input may skip and the hold is not over yet.
float SplashSkip(const st_SplashTiming& timing, float elapsed);

// The used part of a square texture and the picture's shape. A texture size of 0 or less
// counts as 1024.
struct st_SplashPicture {
    float u = 1.0f;
    float v = 1.0f;
    float aspect = 1.0f;
};
st_SplashPicture SplashPicture(float texSize, float width, float height);

// Where the picture goes, in fractions of the screen, centred: it keeps its shape and fills
// the height on screens of 4:3 and wider; on narrower ones it is sized as on a 4:3 screen
// and cut at top and bottom.
struct st_SplashPlacement {
    float left = 0.0f;
    float top = 0.0f;
    float width = 1.0f;
    float height = 1.0f;
};
st_SplashPlacement SplashPlacement(float pictureAspect, float viewportWidth, float viewportHeight);
