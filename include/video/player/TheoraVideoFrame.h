#pragma once
#include <cstdint>
#include <vector>

// One decoded picture: rows of 32-bit pixels 0xXXRRGGBB in native byte order
// (the layout of an Ogre PF_X8R8G8B8 texture), getStride() pixels a row.
class TheoraVideoFrame {
public:
    TheoraVideoFrame(int width, int height, int stride)
        : m_Pixels(static_cast<size_t>(stride) * height), m_Width(width), m_Height(height), m_Stride(stride)
    {
    }

    unsigned char* getBuffer() { return reinterpret_cast<unsigned char*>(m_Pixels.data()); }
    const uint32_t* getPixels() const { return m_Pixels.data(); }
    int getWidth() const { return m_Width; }
    int getHeight() const { return m_Height; }
    int getStride() const { return m_Stride; }
    // Presentation time on the clip's clock, in seconds.
    float getTimeToDisplay() const { return m_TimeToDisplay; }
    long getFrameNumber() const { return m_FrameNumber; }

private:
    friend class TheoraVideoClip;
    std::vector<uint32_t> m_Pixels;
    int m_Width;
    int m_Height;
    int m_Stride;
    float m_TimeToDisplay = 0.0f;
    long m_FrameNumber = 0;
};
