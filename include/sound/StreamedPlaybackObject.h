#pragma once
#include <array>
#include <string>
#include <vector>
#include <OgreDataStream.h>
#include <vorbis/vorbisfile.h>
#include "sound/SingleFilePlaybackObject.h"

// Plays a long Ogg Vorbis file without decoding it whole: a few buffers stay queued
// on the source and each one the source has finished is refilled once per frame.
// Looping rewinds the decoder; the source itself never loops.
class cl_StreamedPlaybackObject : public cl_SingleFilePlaybackObject {
public:
    static constexpr int BUFFER_COUNT = 8;
    static constexpr int BUFFER_BYTES = 0x20000;

    explicit cl_StreamedPlaybackObject(const std::string& file);
    ~cl_StreamedPlaybackObject() override;

    void Play(ALuint source, cl_SoundChannel* channel, ISoundPlaybackCallback* callback) override;
    void Stop() override;
    void SetLooping(bool looping) override;
    void Update(float dt) override;
    // Every release of a stream frees its queue, buffers and decoder.
    void ReleaseChannel(bool detach) override;
    virtual void ReleaseChannel();

    bool InitStream();
    bool StreamToBuffer(ALuint buffer);
    bool UpdateQueue();
    void ClearQueue();
    bool HasStopped();

    bool IsInitialised() const { return m_Initialised; }
    bool HasDecoder() const { return m_DecoderOpen; }
    const ALuint* GetBuffers() const { return m_Buffers.data(); }

private:
    // Opens the file and its decoder; throws the decoder's error text as a std::string.
    void OpenDecoder();

    Ogre::DataStreamPtr m_DataStream;
    OggVorbis_File m_Decoder;
    vorbis_info* m_Info = nullptr;
    vorbis_comment* m_Comment = nullptr;
    std::array<ALuint, BUFFER_COUNT> m_Buffers = {};
    ALenum m_Format = 0;
    bool m_Initialised = false;
    bool m_DecoderOpen = false;
    bool m_BuffersMade = false;
    std::vector<char> m_Block;  // one fill's worth of decoded PCM
};
