#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>
#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <vorbis/codec.h>

class TheoraDataSource;
class TheoraAudioInterface;

// Demultiplexes an Ogg file and decodes its first Theora stream and, when
// there is one, its first Vorbis stream. Not thread-safe: a clip uses it from
// one thread at a time. It does not own the source.
class TheoraStreamDecoder {
public:
    // Largest picture side accepted; larger headers are refused.
    static const int MAX_PICTURE_SIDE = 4096;

    explicit TheoraStreamDecoder(TheoraDataSource* source);
    ~TheoraStreamDecoder();
    TheoraStreamDecoder(const TheoraStreamDecoder&) = delete;
    TheoraStreamDecoder& operator=(const TheoraStreamDecoder&) = delete;

    // Reads the stream headers from the start of the source. False with the
    // reason in error when there is no usable video stream. A broken sound
    // stream only drops the sound (see takeProblems).
    bool open(std::string& error);

    int getWidth() const { return m_Width; }
    int getHeight() const { return m_Height; }
    th_pixel_fmt getPixelFormat() const { return m_PixelFormat; }
    double getFPS() const { return m_FPS; }
    bool hasAudio() const { return m_HasVorbis; }
    int getAudioChannels() const { return m_HasVorbis ? m_VorbisInfo.channels : 0; }
    int getAudioRate() const { return m_HasVorbis ? static_cast<int>(m_VorbisInfo.rate) : 0; }

    // Length of the video in seconds from the last granule position in the
    // file, or -1 when none is found. Moves the read position: call reset next.
    double scanDuration();

    // Back to the first picture.
    void reset();

    // Decodes the next picture into dst (rows of dstStride pixels) and hands
    // sound decoded on the way to audio (may be null). False at the end of the
    // stream or when cancel becomes true.
    bool decodeFrame(uint32_t* dst, int dstStride, long& frameNumber, TheoraAudioInterface* audio,
                     const std::atomic<bool>& cancel);

    // Number of the last picture decoded (dropped duplicates count), -1 before the first.
    long getLastFrameNumber() const { return m_LastFrame; }

    // Messages about damaged data met since the last call.
    std::vector<std::string> takeProblems();

private:
    bool readChunk();
    void feedPage(ogg_page& page);
    void drainAudio(TheoraAudioInterface* audio);
    void dropAudio(const std::string& reason);
    void problem(const std::string& message);

    TheoraDataSource* m_Source;
    ogg_sync_state m_Sync;
    ogg_stream_state m_TheoraStream;
    ogg_stream_state m_VorbisStream;
    bool m_HasTheora = false;       // m_TheoraStream is initialised
    bool m_VorbisStreamInit = false; // m_VorbisStream is initialised
    bool m_HasVorbis = false;       // sound is decoded
    th_info m_TheoraInfo;
    th_comment m_TheoraComment;
    th_setup_info* m_Setup = nullptr;
    th_dec_ctx* m_Decoder = nullptr;
    vorbis_info m_VorbisInfo;
    vorbis_comment m_VorbisComment;
    vorbis_dsp_state m_VorbisDsp;
    vorbis_block m_VorbisBlock;
    bool m_VorbisDecoding = false;

    int m_Width = 0;
    int m_Height = 0;
    th_pixel_fmt m_PixelFormat = TH_PF_420;
    double m_FPS = 0.0;

    int m_TheoraHeadersToSkip = 0;
    int m_VorbisHeadersToSkip = 0;
    long m_LastFrame = -1;
    bool m_EndOfFile = false;
    int m_BadPackets = 0;
    std::vector<std::string> m_Problems;
};
