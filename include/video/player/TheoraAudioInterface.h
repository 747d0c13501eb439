#pragma once

class TheoraVideoClip;

// Receives a clip's decoded sound. insertData runs on the manager's worker
// thread as sound is decoded; destroy runs once on the thread that destroys the
// clip, after the worker has let go of it, and the clip deletes the interface
// right after.
class TheoraAudioInterface {
public:
    TheoraAudioInterface(TheoraVideoClip* owner, int nChannels, int freq)
        : m_Clip(owner), m_NumChannels(nChannels), m_Freq(freq)
    {
    }
    virtual ~TheoraAudioInterface() = default;

    // One array of nSamples floats (-1..1) per channel.
    virtual void insertData(float** data, int nSamples) = 0;
    virtual void destroy() {}

    TheoraVideoClip* getClip() const { return m_Clip; }
    int getNumChannels() const { return m_NumChannels; }
    int getFrequency() const { return m_Freq; }

protected:
    TheoraVideoClip* m_Clip;
    int m_NumChannels;
    int m_Freq;
};

// Makes one audio interface per clip that has sound; called on the thread that
// creates the clip. The manager does not own its factory.
class TheoraAudioInterfaceFactory {
public:
    virtual ~TheoraAudioInterfaceFactory() = default;
    virtual TheoraAudioInterface* createInstance(TheoraVideoClip* owner, int nChannels, int freq) = 0;
};
