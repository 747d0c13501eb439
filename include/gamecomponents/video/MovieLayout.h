#pragma once

// Where a movie picture goes: the texture it is copied into and the screen quad that shows it.
// Plain numbers only, so the maths is tested without OGRE.

struct st_MovieScale {
    float x;
    float y;
};

struct st_MovieTextureSize {
    int width;
    int height;
};

// The smallest power of two not below value; 1 for values of 0 or less.
int NextPowerOfTwo(int value);

// The texture a movie of width x height pixels is copied into: both sides raised to a power of two.
st_MovieTextureSize MovieTextureSize(int width, int height);

// The texture-coordinate scale that shows only the filled width x height corner of the texture.
st_MovieScale MovieTextureTransform(int width, int height);

// Half extents of the quad in device coordinates (-1..1) that keep the movie's aspect in the
// viewport: a wider movie fills the width with bars above and below, a narrower one fills the
// height with bars at the sides. Sizes that are not positive numbers give the full window.
st_MovieScale MovieHalfExtents(float movieWidth, float movieHeight, float viewportWidth, float viewportHeight);
