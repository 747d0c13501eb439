/*
 * Draws one frame, copies the window into packed RGB bytes, three per pixel, and picks single
 * pixels from them by column and row.
 */
#pragma once
// Reads back what a render window shows, for rendering tests under Xvfb.
#include <vector>
#include <Ogre.h>

struct st_Rgb {
    int r, g, b;
};

inline std::vector<unsigned char> ReadWindow(Ogre::RenderWindow* window)
{
    Ogre::Root::getSingleton().renderOneFrame();
    const unsigned w = window->getWidth(), h = window->getHeight();
    std::vector<unsigned char> pixels(size_t(w) * h * 3);
    Ogre::PixelBox box(w, h, 1, Ogre::PF_BYTE_RGB, pixels.data());
    window->copyContentsToMemory(box, box);
    return pixels;
}

inline st_Rgb PixelAt(const std::vector<unsigned char>& pixels, unsigned width, unsigned x, unsigned y)
{
    // At width 10, column 2 of row 1 starts at byte (10 + 2) * 3 = 36.
    const unsigned char* p = &pixels[(size_t(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
}
