// Feeds arbitrary bytes through the sound loader's Ogg Vorbis reader over an OGRE memory stream.
#include <cstddef>
#include <cstdint>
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
    std::vector<char> buffer(64 * 1024);
    // A plain read to the end (bounded), then a looping read that must come back.
    for (int round = 0; round < 64; ++round) {
        int n = cl_SoundLoader::OggRead(&vorbisFile, buffer.data(), static_cast<int>(buffer.size()), false);
        if (n < static_cast<int>(buffer.size()))
            break;
    }
    cl_SoundLoader::OggRead(&vorbisFile, buffer.data(), static_cast<int>(buffer.size()), true);
    if (info && info->rate > 0) {
        std::vector<float> envelope;
        cl_SoundLoader::BuildEnvelope(info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, buffer.data(),
                                      static_cast<int>(buffer.size()), static_cast<int>(info->rate), envelope);
    }
    ov_clear(&vorbisFile);
    return 0;
}
