#pragma once
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <AL/al.h>
#include <OgreDataStream.h>
#include <vorbis/vorbisfile.h>

// One cached, fully decoded sound file.
struct st_BufferedSound {
    std::vector<float> envelope;  // loudness per 10 ms, 0..1; empty when not built
    ALuint buffer = 0;
    float length = 0.0f;          // seconds
};

// Turns sound files of the game data (WAV, Ogg Vorbis) into OpenAL buffers and keeps
// the most recently used ones in a cache.
class cl_SoundLoader {
public:
    static const size_t MAX_CACHED_SOUNDS = 30;

    cl_SoundLoader();
    virtual ~cl_SoundLoader();

    // Buffer name of the file, loading it on a miss; -1 on failure.
    int GetBufferIdForSound(const std::string& file, bool buildEnvelope);
    int BufferSound(const std::string& file, bool buildEnvelope);
    int BufferWAV(const std::string& file, bool buildEnvelope);
    // Throws std::string when the data is no Ogg Vorbis stream.
    int BufferOV(const std::string& file, bool buildEnvelope);
    void UnbufferSound(const std::string& file);
    void CheckBufferCount();

    // True if resource group "GAMEDATA" or "SPEACHDATA" holds the file.
    static bool FileExists(const std::string& file);
    // True when the resource group exists and holds the file.
    static bool GroupHolds(const std::string& group, const std::string& file);

    float GetSoundLength(const std::string& file);
    float GetSoundLevel(const std::string& file, float time);

    static int OggOpen(Ogre::DataStreamPtr* stream, OggVorbis_File* vorbisFile);
    // Fills the buffer with 16-bit signed little-endian PCM; returns the bytes read.
    static int OggRead(OggVorbis_File* vorbisFile, char* buffer, int length, bool loop);
    // Decodes the rest of the stream (16-bit PCM, frameBytes a frame) into data, sized by
    // the stated length and grown only when the stream holds more; the bytes decoded.
    static int DecodeAll(OggVorbis_File* vorbisFile, int frameBytes, std::unique_ptr<char[]>& data,
                         const std::string& file);
    // Decodes the rest of the stream into block (capacity bytes). When the stream holds
    // more, all of it moves into grown, which stays empty otherwise; the bytes decoded.
    static int DecodeInto(OggVorbis_File* vorbisFile, char* block, size_t capacity, std::unique_ptr<char[]>& grown,
                          const std::string& file);
    static void BuildEnvelope(ALenum format, const void* data, int bytes, int rate, std::vector<float>& envelope);

    // Whether Ogg files are decoded straight into mapped OpenAL buffers where the
    // context offers that (the default), or into a block of ours that OpenAL copies.
    void SetMapsBuffers(bool maps) { m_MapsBuffers = maps; }

    bool IsCached(const std::string& file) const { return m_Cache.count(file) != 0; }
    size_t GetCachedCount() const { return m_Cache.size(); }
    const std::list<std::string>& GetUsageList() const { return m_Usage; }

private:
    // Opens the file in the group that holds it; null when it cannot be opened.
    static Ogre::DataStreamPtr OpenFile(const std::string& file);
    void TouchName(const std::string& file);

    std::map<std::string, st_BufferedSound> m_Cache;
    std::list<std::string> m_Usage;  // front: least recently used
    bool m_MapsBuffers = true;
};
