// Feeds arbitrary bytes through the sound loader's Ogg Vorbis reader over an OGRE memory stream.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>
#include <OgreDataStream.h>
#include "sound/SoundLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Ogre::DataStreamPtr stream(
        new Ogre::MemoryDataStream(const_cast<uint8_t*>(data), size, false, true));
    OggVorbis_File vorbisFile;
    if (cl_SoundLoader::OggOpen(&stream, &vorbisFile) != 0)
        return 0;
    vorbis_info* info = ov_info(&vorbisFile, -1);
    // The whole-file decode of the cache (sized by the length the file states), then a
    // looping read that must come back.
    std::unique_ptr<char[]> decoded;
    const int frameBytes = info && info->channels > 0 ? info->channels * 2 : 2;
    const int bytes = cl_SoundLoader::DecodeAll(&vorbisFile, frameBytes, decoded, "fuzz.ogg");
    std::vector<char> buffer(64 * 1024);
    cl_SoundLoader::OggRead(&vorbisFile, buffer.data(), static_cast<int>(buffer.size()), true);
    if (info && info->rate > 0 && bytes > 0) {
        std::vector<float> envelope;
        cl_SoundLoader::BuildEnvelope(info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, decoded.get(),
                                      bytes, static_cast<int>(info->rate), envelope);
    }
    ov_clear(&vorbisFile);
    return 0;
}
