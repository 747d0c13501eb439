/*
 * Loads WAV and Ogg Vorbis files into OpenAL buffers and caches them by file name.
 * GetBufferIdForSound is the way in: it marks the name as most recently used, then answers from
 * the cache or makes room and decodes the file. m_Cache holds buffer, length and loudness
 * envelope, while m_Usage orders the names from oldest to newest and decides what is dropped
 * first. GetSoundLength and GetSoundLevel only read the cache, so they need an earlier load. A
 * failed load gives -1 and caches nothing.
 */
#include "sound/SoundLoader.h"
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <AL/alut.h>
#include <OgreResourceGroupManager.h>
#include <OgreStringConverter.h>
#include <OgreStringInterface.h>
#include "common/Logger.h"
#include "sound/OggStream.h"
#include "sound/Sound.h"

namespace {

// Decoding a damaged file stops after this many errors in a row.
const int MAX_FRUITLESS_OGG_READS = 64;
// Cached sounds are effects and speech; anything longer belongs to a stream.
const int MAX_DECODED_BYTES = 256 * 1024 * 1024;
const int OGG_READ_CHUNK = 64 * 1024;
// Read past a full block to find out whether a file holds more than it states.
const int OGG_PROBE_BYTES = 4096;

int NowMs()
{
    if (cl_GameTime* clock = cl_GameTime::GetSingleton())
        return clock->GetTimeNow();
    using namespace std::chrono;
    return static_cast<int>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void FormatLayout(ALenum format, int& channels, int& bytesPerSample)
{
    channels = (format == AL_FORMAT_STEREO8 || format == AL_FORMAT_STEREO16) ? 2 : 1;
    bytesPerSample = (format == AL_FORMAT_MONO8 || format == AL_FORMAT_STEREO8) ? 1 : 2;
}

// Bytes of the length the file states; 0 when it states none.
size_t StatedBytes(OggVorbis_File* vorbisFile, int frameBytes)
{
    if (frameBytes <= 0)
        return 0;
    // The stated length comes from the file: a huge one must not overflow the sum.
    const ogg_int64_t total = ov_pcm_total(vorbisFile, -1);
    if (total <= 0)
        return 0;
    // Comparing by division avoids multiplying a huge total. For stereo frames of 4 bytes the cap
    // sets in at 67108864 frames; 44100 frames give 176400 bytes.
    return total >= MAX_DECODED_BYTES / frameBytes ? MAX_DECODED_BYTES : static_cast<size_t>(total * frameBytes);
}

// The storage of a fresh OpenAL buffer, mapped for the sound to be decoded straight into
// it (OpenAL Soft's map_buffer extension). Without it alBufferData copies the whole sound
// into memory of its own, which on a first load costs as much again as the decoding's
// own first touch of its block. Data() is null when the context cannot map buffers.
class cl_MappedBufferStorage {
public:
    // Each early return leaves m_Data null, which tells the caller to decode into memory of its
    // own.
    cl_MappedBufferStorage(ALuint buffer, ALenum format, size_t bytes, int rate)
    {
        if (bytes == 0 || bytes > static_cast<size_t>(MAX_DECODED_BYTES))
            return;
        // Either name of the extension will do; its functions and flags are looked up at run time,
        // and a missing one counts as no support.
        if (!alIsExtensionPresent("AL_SOFT_map_buffer") && !alIsExtensionPresent("AL_SOFTX_map_buffer"))
            return;
        auto storage = reinterpret_cast<StorageFunction>(alGetProcAddress("alBufferStorageSOFT"));
        auto map = reinterpret_cast<MapFunction>(alGetProcAddress("alMapBufferSOFT"));
        m_Unmap = reinterpret_cast<UnmapFunction>(alGetProcAddress("alUnmapBufferSOFT"));
        const ALenum read = alGetEnumValue("AL_MAP_READ_BIT_SOFT");
        const ALenum write = alGetEnumValue("AL_MAP_WRITE_BIT_SOFT");
        if (!storage || !map || !m_Unmap || read <= 0 || write <= 0)
            return;
        // Read too: the loudness envelope is built from the mapped sound.
        const unsigned int access = static_cast<unsigned int>(read) | static_cast<unsigned int>(write);
        // Clears older errors, so that the checks below speak of these two calls alone.
        alGetError();
        storage(buffer, format, nullptr, static_cast<ALsizei>(bytes), rate, access);
        if (alGetError() != AL_NO_ERROR)
            return;
        void* data = map(buffer, 0, static_cast<ALsizei>(bytes), access);
        if (alGetError() != AL_NO_ERROR || !data)
            return;
        m_Buffer = buffer;
        m_Data = static_cast<char*>(data);
    }
    ~cl_MappedBufferStorage() { Unmap(); }
    cl_MappedBufferStorage(const cl_MappedBufferStorage&) = delete;
    cl_MappedBufferStorage& operator=(const cl_MappedBufferStorage&) = delete;

    char* Data() const { return m_Data; }
    // OpenAL neither plays nor deletes a mapped buffer.
    void Unmap()
    {
        // Callers unmap early and the destructor does it again, so a second call must do nothing.
        if (!m_Data)
            return;
        m_Unmap(m_Buffer);
        m_Data = nullptr;
    }

private:
    using StorageFunction = void(AL_APIENTRY*)(ALuint, ALenum, const ALvoid*, ALsizei, ALsizei, unsigned int);
    using MapFunction = void*(AL_APIENTRY*)(ALuint, ALsizei, ALsizei, unsigned int);
    using UnmapFunction = void(AL_APIENTRY*)(ALuint);

    UnmapFunction m_Unmap = nullptr;
    ALuint m_Buffer = 0;
    char* m_Data = nullptr;
};

} // namespace

cl_SoundLoader::cl_SoundLoader() = default;

cl_SoundLoader::~cl_SoundLoader()
{
    for (auto& entry : m_Cache) {
        if (entry.second.buffer != 0)
            alDeleteBuffers(1, &entry.second.buffer);
    }
    if (alcGetCurrentContext())
        cl_Sound::CheckForError("");
    m_Cache.clear();
    m_Usage.clear();
}

void cl_SoundLoader::TouchName(const std::string& fileName)
{
    const std::string file = fileName;
    m_Usage.remove(file);
    m_Usage.push_back(file);
}

// The name is touched before room is made, so it stands last in m_Usage and cannot be evicted by
// its own request. buildEnvelope counts only when the file is loaded; a cached entry is returned
// as it is.
int cl_SoundLoader::GetBufferIdForSound(const std::string& file, bool buildEnvelope)
{
    TouchName(file);
    auto it = m_Cache.find(file);
    if (it != m_Cache.end())
        return static_cast<int>(it->second.buffer);
    CheckBufferCount();
    return BufferSound(file, buildEnvelope);
}

void cl_SoundLoader::CheckBufferCount()
{
    // Names whose buffers are still playing go back to the end of the list; one pass
    // over the older names is enough, so the cache may stay above its limit for a while.
    // The most recent name (the one being requested) is never a candidate.
    size_t candidates = m_Usage.empty() ? 0 : m_Usage.size() - 1;
    // Take a limit of 1 and the names a, b and c, with c requested and a still playing: candidates
    // is 2, a moves behind c, b is deleted, and the count reaches 0 with c untouched although it
    // now stands at the front.
    while (m_Usage.size() > MAX_CACHED_SOUNDS && candidates > 0) {
        --candidates;
        UnbufferSound(m_Usage.front());
    }
}

void cl_SoundLoader::UnbufferSound(const std::string& fileName)
{
    // The name may live in the usage list itself, which the next line changes.
    const std::string file = fileName;
    m_Usage.remove(file);
    auto it = m_Cache.find(file);
    if (it == m_Cache.end()) {
        LOG_ERROR("The sound '%s' couldn't be unbuffered b/c it was not found anomg buffered sounds", file.c_str());
        return;
    }
    alGetError();
    alDeleteBuffers(1, &it->second.buffer);
    ALenum error = alGetError();
    // OpenAL refuses to delete a buffer that is attached to a source. The name becomes the newest,
    // and the cache entry stays valid.
    if (error == AL_INVALID_OPERATION) {
        m_Usage.push_back(file);
    } else if (error != AL_NO_ERROR) {
        LOG_ERROR("OpenAL error was raised: %s", cl_Sound::GetALErrorString(error).c_str());
    } else {
        m_Cache.erase(it);
    }
}

// Picks the decoder by the lower-cased extension. BufferOV reports a stream that does not open by
// throwing a string, which is caught here, so callers see that failure as -1 like the others.
int cl_SoundLoader::BufferSound(const std::string& file, bool buildEnvelope)
{
    if (!FileExists(file)) {
        LOG_ERROR("Unable to buffer sound '%s'. File not found.", file.c_str());
        return -1;
    }
    Ogre::String base, extension;
    Ogre::StringUtil::splitBaseFilename(file, base, extension);
    Ogre::StringUtil::toLowerCase(extension);
    if (extension == "wav")
        return BufferWAV(file, buildEnvelope);
    if (extension == "ogg") {
        try {
            return BufferOV(file, buildEnvelope);
        } catch (const std::string& error) {
            LOG_ERROR("Unable to buffer sound '%s'. %s", file.c_str(), error.c_str());
            return -1;
        }
    }
    LOG_ERROR("Unable to buffer sound '%s'. Unknown file format.", file.c_str());
    return -1;
}

// A null stream stands for failure: either there is no resource manager, or Ogre threw an
// exception, which is caught here so that callers only have to test the pointer.
Ogre::DataStreamPtr cl_SoundLoader::OpenFile(const std::string& file)
{
    Ogre::ResourceGroupManager* groups = Ogre::ResourceGroupManager::getSingletonPtr();
    if (!groups)
        return Ogre::DataStreamPtr();
    try {
        Ogre::String group = groups->findGroupContainingResource(file);
        return groups->openResource(file, group, nullptr, true);
    } catch (const Ogre::Exception& e) {
        LOG_ERROR("Unable to open sound '%s': %s", file.c_str(), e.getDescription().c_str());
        return Ogre::DataStreamPtr();
    }
}

int cl_SoundLoader::BufferWAV(const std::string& file, bool buildEnvelope)
{
    int start = NowMs();
    Ogre::DataStreamPtr stream = OpenFile(file);
    if (!stream) {
        LOG_ERROR("Unable to buffer sound '%s'. File not found.", file.c_str());
        return -1;
    }
    std::vector<unsigned char> bytes(stream->size());
    size_t got = bytes.empty() ? 0 : stream->read(bytes.data(), bytes.size());
    stream->close();

    ALenum format = 0;
    ALsizei size = 0;
    ALfloat frequency = 0;
    // freealut refuses to load while an OpenAL or ALC error is pending.
    if (ALCcontext* context = alcGetCurrentContext()) {
        alGetError();
        alcGetError(alcGetContextsDevice(context));
    }
    // ALUT returns a malloc block that belongs to this method from here on; the exits below free
    // it.
    ALvoid* pcm = got ? alutLoadMemoryFromFileImage(bytes.data(), static_cast<ALsizei>(got), &format, &size, &frequency)
                      : nullptr;
    if (!pcm) {
        int alutError = alutGetError();
        LOG_ERROR("Unable to buffer sound '%s'. Not a readable WAV file (%s).", file.c_str(),
                  cl_Sound::GetALUTErrorString(alutError).c_str());
        return -1;
    }
    int channels, bytesPerSample;
    FormatLayout(format, channels, bytesPerSample);
    // The length below is divided by the rate, so it must not be 0.
    if (frequency < 1.0f) {
        LOG_ERROR("Unable to buffer sound '%s'. Invalid sample rate.", file.c_str());
        free(pcm);
        return -1;
    }

    st_BufferedSound entry;
    if (buildEnvelope)
        BuildEnvelope(format, pcm, size, static_cast<int>(frequency), entry.envelope);

    cl_Sound::CheckForError("");
    alGetError();
    alGenBuffers(1, &entry.buffer);
    if (cl_Sound::CheckForError("")) {
        free(pcm);
        return -1;
    }
    alBufferData(entry.buffer, format, pcm, size, static_cast<ALsizei>(frequency));
    cl_Sound::CheckForError("");
    free(pcm);  // what alutUnloadWAV does; freealut allocates with malloc
    cl_Sound::CheckForError("");

    // 88200 bytes at 44100 Hz in 16-bit mono are 1 s, the same bytes in stereo 0.5 s.
    entry.length = static_cast<float>(size) / (frequency * channels * bytesPerSample);
    ALuint buffer = entry.buffer;
    m_Cache[file] = std::move(entry);
    LOG_INFO("Loading in %i ms sound '%s'", NowMs() - start, file.c_str());
    return static_cast<int>(buffer);
}

// Decodes into mapped OpenAL storage if possible, else into a block that alBufferData copies. The
// buffer is generated first, so the later failure exits have to delete it, and once the Ogg stream
// is open they have to call ov_clear as well.
int cl_SoundLoader::BufferOV(const std::string& file, bool buildEnvelope)
{
    alGetError();
    st_BufferedSound entry;
    alGenBuffers(1, &entry.buffer);
    if (cl_Sound::CheckForError(""))
        return -1;

    Ogre::DataStreamPtr stream = OpenFile(file);
    if (!stream) {
        alDeleteBuffers(1, &entry.buffer);
        LOG_ERROR("Unable to buffer sound '%s'. File not found.", file.c_str());
        return -1;
    }
    OggVorbis_File vorbisFile;
    int result = OggOpen(&stream, &vorbisFile);
    if (result < 0) {
        alDeleteBuffers(1, &entry.buffer);
        throw std::string("Could not open Ogg stream. ") + GetOggErrorString(result);
    }

    vorbis_info* info = ov_info(&vorbisFile, -1);
    if (!info || info->channels < 1 || info->channels > 2 || info->rate < 1) {
        LOG_ERROR("Unable to buffer sound '%s'. Only mono and stereo Ogg Vorbis can be played.", file.c_str());
        ov_clear(&vorbisFile);
        alDeleteBuffers(1, &entry.buffer);
        return -1;
    }
    // Copied out, because info belongs to vorbisFile and is gone after ov_clear.
    const int channels = info->channels;
    const int rate = static_cast<int>(info->rate);
    const int frameBytes = channels * 2;
    ALenum format = channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;

    // Straight into OpenAL's storage when it can be mapped; a file that holds more or less
    // than it states ends up in a block of ours, which is then handed over as usual.
    std::unique_ptr<char[]> data;
    // A size of 0 makes the mapping below decline, so switching m_MapsBuffers off leads to
    // DecodeAll.
    const size_t stated = m_MapsBuffers ? StatedBytes(&vorbisFile, frameBytes) : 0;
    cl_MappedBufferStorage mapped(entry.buffer, format, stated, rate);
    int bytesRead;
    if (mapped.Data()) {
        bytesRead = DecodeInto(&vorbisFile, mapped.Data(), stated, data, file);
        // The storage was made for the stated size, so a shorter sound would be followed by
        // leftover space. Its real bytes are copied out and given to alBufferData further down,
        // which sets the right size.
        if (!data && bytesRead > 0 && static_cast<size_t>(bytesRead) < stated) {
            data.reset(new char[bytesRead]);
            std::memcpy(data.get(), mapped.Data(), static_cast<size_t>(bytesRead));
        }
    } else {
        bytesRead = DecodeAll(&vorbisFile, frameBytes, data, file);
    }
    ov_clear(&vorbisFile);
    stream->close();

    if (bytesRead <= 0) {
        // Unmapped by hand, as the destructor would run only after the delete.
        mapped.Unmap();
        LOG_ERROR("Unable to buffer sound '%s'. The Ogg stream holds no sound.", file.c_str());
        alDeleteBuffers(1, &entry.buffer);
        return -1;
    }
    const char* pcm = data ? data.get() : mapped.Data();
    if (buildEnvelope)
        BuildEnvelope(format, pcm, bytesRead, rate, entry.envelope);
    entry.length = static_cast<float>(bytesRead) / rate / channels / 2.0f;
    // The envelope reads pcm, which may point into the mapping, so unmapping has to wait until it
    // is built.
    mapped.Unmap();

    if (data) {
        cl_Sound::CheckForError("");
        alBufferData(entry.buffer, format, data.get(), bytesRead, rate);
        cl_Sound::CheckForError("");
    }
    ALuint buffer = entry.buffer;
    m_Cache[file] = std::move(entry);
    return static_cast<int>(buffer);
}

// data ends up owning the sound in either case: the first block if it was large enough, otherwise
// the grown one from DecodeInto. Returns the bytes decoded.
int cl_SoundLoader::DecodeAll(OggVorbis_File* vorbisFile, int frameBytes, std::unique_ptr<char[]>& data,
                              const std::string& file)
{
    // One block of the stated length, which the caller hands to OpenAL as it is.
    data.reset();
    if (frameBytes <= 0)
        return 0;
    size_t capacity = StatedBytes(vorbisFile, frameBytes);
    if (capacity == 0)
        capacity = OGG_READ_CHUNK;
    std::unique_ptr<char[]> block(new char[capacity]);
    const int bytesRead = DecodeInto(vorbisFile, block.get(), capacity, data, file);
    if (!data)
        data = std::move(block);
    return bytesRead;
}

// Fills block and returns the byte count. If the stream goes on past capacity, the sound moves to
// a new block owned by grown, and the caller's block is left with only the first part; a null
// grown means that everything is in block.
int cl_SoundLoader::DecodeInto(OggVorbis_File* vorbisFile, char* block, size_t capacity,
                               std::unique_ptr<char[]>& grown, const std::string& file)
{
    // A file that states less than it holds (damaged or hand-made) grows into a block of ours.
    grown.reset();
    char* target = block;
    int bytesRead = 0;
    for (;;) {
        bytesRead += OggRead(vorbisFile, target + bytesRead, static_cast<int>(capacity) - bytesRead, false);
        if (static_cast<size_t>(bytesRead) < capacity)
            break;
        // Full: only a look past the stated end tells whether there is more.
        char probe[OGG_PROBE_BYTES];
        const int more = OggRead(vorbisFile, probe, OGG_PROBE_BYTES, false);
        if (more <= 0)
            break;
        if (capacity >= static_cast<size_t>(MAX_DECODED_BYTES)) {
            LOG_ERROR("The sound '%s' is too long to be cached; it is cut.", file.c_str());
            break;
        }
        // Doubling keeps the number of copies small. From 65536 with 4096 bytes probed the new
        // size is 131072; from 100 the probed bytes decide and give 4196. MAX_DECODED_BYTES limits
        // both.
        const size_t size = std::min<size_t>(std::max<size_t>(capacity * 2, capacity + more), MAX_DECODED_BYTES);
        std::unique_ptr<char[]> larger(new char[size]);
        // target may be the old grown block, which the next line frees, so the copy comes first.
        std::memcpy(larger.get(), target, static_cast<size_t>(bytesRead));
        grown = std::move(larger);
        target = grown.get();
        capacity = size;
        // At the limit the new block may not hold the whole probe, so only what fits is kept.
        const int kept = std::min(more, static_cast<int>(capacity) - bytesRead);
        std::memcpy(target + bytesRead, probe, static_cast<size_t>(kept));
        bytesRead += kept;
    }
    return bytesRead;
}

bool cl_SoundLoader::FileExists(const std::string& file)
{
    return GroupHolds("GAMEDATA", file) || GroupHolds("SPEACHDATA", file);
}

bool cl_SoundLoader::GroupHolds(const std::string& group, const std::string& file)
{
    Ogre::ResourceGroupManager* groups = Ogre::ResourceGroupManager::getSingletonPtr();
    if (!groups || file.empty())
        return false;
    try {
        return groups->resourceGroupExists(group) && groups->resourceExists(group, file);
    } catch (const Ogre::Exception&) {
        return false;
    }
}

float cl_SoundLoader::GetSoundLength(const std::string& file)
{
    auto it = m_Cache.find(file);
    return it == m_Cache.end() ? -1.0f : it->second.length;
}

float cl_SoundLoader::GetSoundLevel(const std::string& file, float time)
{
    auto it = m_Cache.find(file);
    // Written as a negation so that NaN is turned away along with negative times.
    if (it == m_Cache.end() || !(time >= 0.0f))
        return 0.0f;
    // The envelope has 100 entries per second: 0.257 s gives 25.7 and reads entry 25. Past the end
    // the level is 0.
    float position = 100.0f * time;
    const std::vector<float>& envelope = it->second.envelope;
    if (position >= static_cast<float>(envelope.size()))
        return 0.0f;
    return envelope[static_cast<size_t>(position)];
}

// The stream pointer is handed to the callbacks as their data source, so it must stay valid until
// ov_clear. A negative result is an error code.
int cl_SoundLoader::OggOpen(Ogre::DataStreamPtr* stream, OggVorbis_File* vorbisFile)
{
    ov_callbacks callbacks;
    callbacks.read_func = OgreALOggStreamRead;
    callbacks.seek_func = OgreALOggStreamSeek;
    callbacks.tell_func = OgreALOggStreamTell;
    callbacks.close_func = OgreALOggStreamClose;
    return ov_open_callbacks(stream, vorbisFile, nullptr, 0, callbacks);
}

// Returns the bytes read, which may be fewer than length at the end or after errors. ov_read
// delivers small pieces, hence the loop.
int cl_SoundLoader::OggRead(OggVorbis_File* vorbisFile, char* buffer, int length, bool loop)
{
    int read = 0;
    int fruitless = 0;
    bool dataSinceRewind = true;
    while (read < length) {
        int section = 0;
        // The numbers ask for little-endian, 2-byte, signed samples, the layout BuildEnvelope
        // reads.
        long result = ov_read(vorbisFile, buffer + read, length - read, 0, 2, 1, &section);
        if (result > 0) {
            read += static_cast<int>(result);
            fruitless = 0;
            dataSinceRewind = true;
        } else if (result < 0) {
            LOG_ERROR("%s", GetOggErrorString(static_cast<int>(result)).c_str());
            // Single errors, such as a gap in the data, are passed over, but a stream that gives
            // nothing else would keep the loop running forever.
            if (++fruitless >= MAX_FRUITLESS_OGG_READS) {
                LOG_ERROR("Reading the Ogg stream stopped after %i errors in a row.", fruitless);
                break;
            }
        } else {
            if (!loop)
                break;
            // A second end with no data since the rewind means that the stream is empty; going on
            // would never finish.
            if (!dataSinceRewind) {
                LOG_ERROR("The Ogg stream holds no sound to loop.");
                break;
            }
            dataSinceRewind = false;
            if (ov_raw_seek(vorbisFile, 0) != 0) {
                LOG_ERROR("The Ogg stream cannot be rewound.");
                break;
            }
        }
    }
    return read;
}

// Stores one loudness value per hundredth of a second, the mean absolute sample scaled to 0..1. At
// 44100 Hz a window is 441 frames, 1764 bytes in 16-bit stereo, of which only the first channel is
// read. A rate below 100 gives no window and so no envelope.
void cl_SoundLoader::BuildEnvelope(ALenum format, const void* data, int bytes, int rate, std::vector<float>& envelope)
{
    const int window = rate / 100;
    if (window < 1 || bytes <= 0 || !data)
        return;
    const bool eightBit = (format == AL_FORMAT_MONO8 || format == AL_FORMAT_STEREO8);
    int frameSize;
    switch (format) {
    case AL_FORMAT_MONO8: frameSize = 1; break;
    case AL_FORMAT_STEREO8:
    case AL_FORMAT_MONO16: frameSize = 2; break;
    default: frameSize = 4; break;
    }
    const unsigned char* bytePtr = static_cast<const unsigned char*>(data);
    const long windowBytes = static_cast<long>(window) * frameSize;
    long offset = 0;
    // Runs only while more than a window remains, so the reads stay inside the data and the last
    // part gets no entry.
    while (bytes - offset > windowBytes) {
        double sum = 0.0;
        for (int i = 0; i < window; ++i) {
            const unsigned char* frame = bytePtr + offset + static_cast<long>(i) * frameSize;
            if (eightBit) {
                // 8-bit samples are unsigned with silence at 128; 16-bit ones are signed around 0.
                sum += std::abs(static_cast<int>(frame[0]) - 128);
            } else {
                int16_t sample = static_cast<int16_t>(frame[0] | (frame[1] << 8));
                sum += std::abs(static_cast<int>(sample));
            }
        }
        // 0.0078125 is 1/128. A window full of -32768 would come out slightly above 1, hence the
        // limit in the next line.
        double value = eightBit ? (sum / window) * 0.0078125 : (sum / window) / 32767.0;
        envelope.push_back(static_cast<float>(std::min(1.0, value)));
        offset += windowBytes;
    }
}
