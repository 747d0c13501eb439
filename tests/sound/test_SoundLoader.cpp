#include <cstring>
#include <functional>
#include <list>
#include <memory>
#include <ogg/ogg.h>
#include <gtest/gtest.h>
#include "SoundTestSupport.h"
#include "sound/OggStream.h"
#include "sound/SoundLoader.h"

using namespace soundtest;

namespace {

class SoundLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Al.Ok()) << "no OpenAL device (ALSOFT_DRIVERS=null expected)";
    }
    cl_AlContext m_Al;
    cl_CapturingLogger m_Log;
};

std::string Name(int i)
{
    return "s" + std::to_string(i) + ".wav";
}

} // namespace

TEST(SoundEnvelope, OneValuePerTenMillisecondsWithoutTheLastFullWindow)
{
    // 44.1 kHz mono 16-bit: windows of 441 frames; exactly one second gives 99 values.
    std::vector<int16_t> oneSecond(44100, 16384);
    std::vector<float> envelope;
    cl_SoundLoader::BuildEnvelope(AL_FORMAT_MONO16, oneSecond.data(), 44100 * 2, 44100, envelope);
    EXPECT_EQ(envelope.size(), 99u);
    EXPECT_NEAR(envelope[0], 16384 / 32767.0, 1e-4);

    std::vector<int16_t> longer(44100 + 10, -16384);
    envelope.clear();
    cl_SoundLoader::BuildEnvelope(AL_FORMAT_MONO16, longer.data(), static_cast<int>(longer.size() * 2), 44100,
                                  envelope);
    EXPECT_EQ(envelope.size(), 100u);
    EXPECT_NEAR(envelope[99], 0.5, 1e-3);

    // Stereo 16-bit reads the first channel only.
    std::vector<int16_t> stereo;
    for (int i = 0; i < 4410; ++i) {
        stereo.push_back(32767);
        stereo.push_back(0);
    }
    envelope.clear();
    cl_SoundLoader::BuildEnvelope(AL_FORMAT_STEREO16, stereo.data(), static_cast<int>(stereo.size() * 2), 44100,
                                  envelope);
    ASSERT_EQ(envelope.size(), 9u);
    EXPECT_FLOAT_EQ(envelope[0], 1.0f);

    // 8-bit data is unsigned around 128.
    std::vector<uint8_t> eightBit(2205, 128 + 64);
    envelope.clear();
    cl_SoundLoader::BuildEnvelope(AL_FORMAT_MONO8, eightBit.data(), 2205, 22050, envelope);
    ASSERT_EQ(envelope.size(), 10u);
    EXPECT_FLOAT_EQ(envelope[0], 0.5f);

    // A rate below 100 Hz has no 10 ms window at all.
    envelope.clear();
    cl_SoundLoader::BuildEnvelope(AL_FORMAT_MONO16, oneSecond.data(), 1000, 50, envelope);
    EXPECT_TRUE(envelope.empty());
}

TEST(OggErrors, NamesTheVorbisfileCodes)
{
    EXPECT_EQ(GetOggErrorString(-128), "Read from media.");
    EXPECT_EQ(GetOggErrorString(-129), "Internal logic fault (bug or heap/stack corruption.");
    EXPECT_EQ(GetOggErrorString(-132), "Not Vorbis data.");
    EXPECT_EQ(GetOggErrorString(-133), "Invalid Vorbis header.");
    EXPECT_EQ(GetOggErrorString(-134), "Vorbis version mismatch.");
    EXPECT_EQ(GetOggErrorString(-3), "Unknown Ogg error.");
}

TEST_F(SoundLoaderTest, LeastRecentlyUsedFileIsEvictedAtThe31stFile)
{
    cl_SoundFolder folder;
    for (int i = 0; i < 31; ++i)
        WriteSineWav(folder.File(Name(i)), 0.01f);
    folder.Register();

    cl_SoundLoader loader;
    for (int i = 0; i < 30; ++i)
        ASSERT_GT(loader.GetBufferIdForSound(Name(i), false), 0) << Name(i);
    EXPECT_EQ(loader.GetCachedCount(), 30u);
    // Requesting s0 again makes s1 the least recently used one.
    int again = loader.GetBufferIdForSound(Name(0), false);
    EXPECT_GT(again, 0);
    EXPECT_GT(loader.GetBufferIdForSound(Name(30), false), 0);
    EXPECT_EQ(loader.GetCachedCount(), 30u);
    EXPECT_EQ(loader.GetUsageList().size(), 30u);
    EXPECT_TRUE(loader.IsCached(Name(0)));
    EXPECT_FALSE(loader.IsCached(Name(1)));
    EXPECT_EQ(loader.GetSoundLength(Name(1)), -1.0f);
    EXPECT_NEAR(loader.GetSoundLength(Name(30)), 0.01f, 0.001f);
}

TEST_F(SoundLoaderTest, CacheGrowsPastItsLimitWhileEveryBufferIsPlaying)
{
    cl_SoundFolder folder;
    for (int i = 0; i < 32; ++i)
        WriteSineWav(folder.File(Name(i)), 0.01f);
    folder.Register();

    cl_SoundLoader loader;
    std::vector<ALuint> sources(30);
    alGenSources(30, sources.data());
    for (int i = 0; i < 30; ++i) {
        int buffer = loader.GetBufferIdForSound(Name(i), false);
        ASSERT_GT(buffer, 0);
        alSourcei(sources[i], AL_BUFFER, buffer);
    }
    EXPECT_GT(loader.GetBufferIdForSound(Name(30), false), 0);
    EXPECT_EQ(loader.GetCachedCount(), 31u);
    // One pass over the playing names, no more: each was tried once and went back behind the
    // others, which leaves the new name in front of them in their old order.
    std::list<std::string> onePass{Name(30)};
    for (int i = 0; i < 30; ++i)
        onePass.push_back(Name(i));
    EXPECT_EQ(loader.GetUsageList(), onePass);
    for (int i = 0; i < 31; ++i)
        EXPECT_TRUE(loader.IsCached(Name(i))) << Name(i);

    // Once the sources let go, the next request brings the cache back to its limit.
    for (ALuint source : sources)
        alSourcei(source, AL_BUFFER, 0);
    EXPECT_GT(loader.GetBufferIdForSound(Name(31), false), 0);
    EXPECT_EQ(loader.GetCachedCount(), 30u);
    EXPECT_TRUE(loader.IsCached(Name(31)));
    alDeleteSources(30, sources.data());
    EXPECT_EQ(m_Log.CountType(LOGTYPE_ERROR), 0);
}

TEST_F(SoundLoaderTest, RefusesMissingFilesAndUnknownFormats)
{
    cl_SoundFolder folder;
    WriteSineWav(folder.File("upper.WAV"), 0.05f);
    WriteSineWav(folder.File("noise.mp3"), 0.05f);
    folder.Register();

    cl_SoundLoader loader;
    EXPECT_EQ(loader.GetBufferIdForSound("missing.wav", false), -1);
    EXPECT_EQ(m_Log.Count(LOGTYPE_ERROR, "Unable to buffer sound 'missing.wav'. File not found."), 1);
    EXPECT_EQ(loader.GetBufferIdForSound("noise.mp3", false), -1);
    EXPECT_EQ(m_Log.Count(LOGTYPE_ERROR, "Unable to buffer sound 'noise.mp3'. Unknown file format."), 1);
    EXPECT_GT(loader.GetBufferIdForSound("upper.WAV", false), 0);
    EXPECT_EQ(loader.GetCachedCount(), 1u);
    EXPECT_EQ(loader.GetSoundLength("missing.wav"), -1.0f);
}

TEST_F(SoundLoaderTest, ReadsSpeechGroupAndKeepsEnvelopeChoiceOfFirstLoad)
{
    cl_SoundFolder speech("SPEACHDATA");
    WriteSineWav(speech.File("line.wav"), 0.5f, 20000);
    WriteSineWav(speech.File("plain.wav"), 0.5f, 20000);
    speech.Register();

    cl_SoundLoader loader;
    EXPECT_TRUE(cl_SoundLoader::FileExists("line.wav"));
    EXPECT_FALSE(cl_SoundLoader::FileExists("nothere.wav"));
    ASSERT_GT(loader.GetBufferIdForSound("line.wav", true), 0);
    EXPECT_NEAR(loader.GetSoundLength("line.wav"), 0.5f, 0.001f);
    // A sine of amplitude A has a mean absolute value of 2A/pi.
    EXPECT_NEAR(loader.GetSoundLevel("line.wav", 0.25f), 2.0 * 20000 / M_PI / 32767.0, 0.02);
    EXPECT_EQ(loader.GetSoundLevel("line.wav", 0.6f), 0.0f);
    EXPECT_EQ(loader.GetSoundLevel("line.wav", -1.0f), 0.0f);

    ASSERT_GT(loader.GetBufferIdForSound("plain.wav", false), 0);
    ASSERT_GT(loader.GetBufferIdForSound("plain.wav", true), 0);
    EXPECT_EQ(loader.GetSoundLevel("plain.wav", 0.25f), 0.0f);
    EXPECT_EQ(loader.GetSoundLevel("uncached.wav", 0.1f), 0.0f);
}

TEST_F(SoundLoaderTest, EightBitAndStereoWavFilesKeepTheirLengthAndFirstChannelEnvelope)
{
    // The first channel swings by a fixed step around its rest value; a second channel
    // swings much wider, so an envelope that read it would show.
    struct {
        const char* file;
        int channels, bits, rate, frames;
        int step, otherStep;
        float level;
    } cases[] = {
        {"mono8.wav", 1, 8, 11025, 3300, 64, 0, 0.5f},
        {"stereo8.wav", 2, 8, 22050, 4410, 32, 127, 0.25f},
        {"stereo16.wav", 2, 16, 44100, 11025, 8192, 32000, 8192 / 32767.0f},
        {"MONO16.WAV", 1, 16, 8000, 2000, 16000, 0, 16000 / 32767.0f}};
    cl_SoundFolder folder;
    for (const auto& c : cases) {
        std::vector<int> samples;
        const int rest = c.bits == 8 ? 128 : 0;
        for (int i = 0; i < c.frames; ++i) {
            const int sign = i % 2 ? 1 : -1;
            samples.push_back(rest + sign * c.step);
            if (c.channels == 2)
                samples.push_back(rest - sign * c.otherStep);
        }
        WriteWav(folder.File(c.file), c.channels, c.rate, c.bits, samples);
    }
    folder.Register();

    cl_SoundLoader loader;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        int buffer = loader.GetBufferIdForSound(c.file, true);
        ASSERT_GT(buffer, 0);
        EXPECT_NEAR(loader.GetSoundLength(c.file), static_cast<float>(c.frames) / c.rate, 1e-5);
        ALint channels = 0, bits = 0, size = 0;
        alGetBufferi(static_cast<ALuint>(buffer), AL_CHANNELS, &channels);
        alGetBufferi(static_cast<ALuint>(buffer), AL_BITS, &bits);
        alGetBufferi(static_cast<ALuint>(buffer), AL_SIZE, &size);
        EXPECT_EQ(channels, c.channels);
        EXPECT_EQ(bits, c.bits);
        EXPECT_EQ(size, c.frames * c.channels * c.bits / 8);
        // One value per whole 10 ms window that is not the last bytes of the data.
        const int window = c.rate / 100;
        const int values = (c.frames - 1) / window;
        for (int v = 0; v < values; ++v)
            ASSERT_NEAR(loader.GetSoundLevel(c.file, (v + 0.5f) / 100.0f), c.level, 1e-4) << "window " << v;
        EXPECT_EQ(loader.GetSoundLevel(c.file, (values + 0.5f) / 100.0f), 0.0f);
    }
    EXPECT_EQ(m_Log.CountType(LOGTYPE_ERROR), 0);
}

TEST_F(SoundLoaderTest, DecodesOggVorbis)
{
    cl_SoundFolder folder;
    if (!WriteSineOgg(folder.File("tone.ogg"), 1.0f, 2) || !WriteSineOgg(folder.File("mono.OGG"), 0.5f, 1))
        GTEST_SKIP() << "sox cannot write Ogg Vorbis here";
    folder.Register();

    cl_SoundLoader loader;
    int buffer = loader.GetBufferIdForSound("tone.ogg", true);
    ASSERT_GT(buffer, 0);
    EXPECT_NEAR(loader.GetSoundLength("tone.ogg"), 1.0f, 0.01f);
    EXPECT_GT(loader.GetSoundLevel("tone.ogg", 0.5f), 0.3f);
    ALint channels = 0, bits = 0;
    alGetBufferi(static_cast<ALuint>(buffer), AL_CHANNELS, &channels);
    alGetBufferi(static_cast<ALuint>(buffer), AL_BITS, &bits);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(bits, 16);
    EXPECT_GT(loader.GetBufferIdForSound("mono.OGG", false), 0);
    EXPECT_NEAR(loader.GetSoundLength("mono.OGG"), 0.5f, 0.01f);
    EXPECT_EQ(m_Log.CountType(LOGTYPE_ERROR), 0);
}

// Rewrites an Ogg file page by page: edit sees each page with its index and may change
// its header (the checksum is renewed) or return false to leave it out.
std::vector<char> RewriteOggPages(const std::vector<char>& in, const std::function<bool(ogg_page&, int)>& edit)
{
    std::vector<char> out;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(in.size()));
    std::copy(in.begin(), in.end(), buffer);
    ogg_sync_wrote(&sync, static_cast<long>(in.size()));
    ogg_page page;
    for (int index = 0; ogg_sync_pageout(&sync, &page) > 0; ++index) {
        if (!edit(page, index))
            continue;
        ogg_page_checksum_set(&page);
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    }
    ogg_sync_clear(&sync);
    return out;
}

void SetGranule(ogg_page& page, ogg_int64_t granule)
{
    for (int i = 0; i < 8; ++i)
        page.header[6 + i] = static_cast<unsigned char>((static_cast<uint64_t>(granule) >> (8 * i)) & 0xFF);
}

TEST_F(SoundLoaderTest, OggFilesThatMisstateTheirLengthGiveWhatTheyHold)
{
    cl_SoundFolder folder;
    // Noise, so that the sound fills many pages.
    const std::string command = "sox -q -n -r 44100 -c 2 '" + folder.File("honest.ogg") +
                                "' synth 3 pinknoise gain -6 >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        GTEST_SKIP() << "sox cannot write Ogg Vorbis here";
    const std::vector<char> honest = ReadBytes(folder.File("honest.ogg"));
    int pages = 0;
    RewriteOggPages(honest, [&](ogg_page&, int) { return ++pages, true; });
    ASSERT_GT(pages, 6);
    // The length a player reads from the last page: a third of the real one.
    WriteBytes(folder.File("understated.ogg"), RewriteOggPages(honest, [&](ogg_page& page, int index) {
                   if (index == pages - 1)
                       SetGranule(page, 44100);
                   return true;
               }));
    // A last position so far out that the stated length overflows any byte count.
    WriteBytes(folder.File("overstated.ogg"), RewriteOggPages(honest, [&](ogg_page& page, int index) {
                   if (index == pages - 1)
                       SetGranule(page, ogg_int64_t(1) << 62);
                   return true;
               }));
    // A page of sound gone from the middle: less sound than the last page promises.
    WriteBytes(folder.File("gap.ogg"),
               RewriteOggPages(honest, [&](ogg_page&, int index) { return index != pages / 2; }));
    folder.Register();

    // Lengths in seconds: the understated file keeps all three (less the end trimmed to
    // its false last position), the overstated one gives its three; the gap costs one
    // page and is reported as an error.
    // Both ways of filling the OpenAL buffer: decoded into its mapped storage, and
    // decoded into a block of the loader's that OpenAL copies.
    struct { const char* file; float shortest, longest; int errors; } cases[] = {
        {"honest.ogg", 2.999f, 3.001f, 0}, {"understated.ogg", 2.95f, 3.001f, 0},
        {"overstated.ogg", 2.999f, 3.01f, 0}, {"gap.ogg", 2.0f, 2.95f, 1}};
    for (const bool maps : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.file) + (maps ? " mapped" : " copied"));
            cl_SoundLoader loader;
            loader.SetMapsBuffers(maps);
            const int errorsBefore = m_Log.CountType(LOGTYPE_ERROR);
            const int buffer = loader.GetBufferIdForSound(c.file, true);
            ASSERT_GT(buffer, 0);
            const float length = loader.GetSoundLength(c.file);
            EXPECT_GE(length, c.shortest);
            EXPECT_LE(length, c.longest);
            ALint size = 0;
            alGetBufferi(static_cast<ALuint>(buffer), AL_SIZE, &size);
            EXPECT_NEAR(size, length * 44100 * 4, 4);
            EXPECT_GT(loader.GetSoundLevel(c.file, length - 0.1f), 0.01f);  // sound to the end
            EXPECT_EQ(m_Log.CountType(LOGTYPE_ERROR) - errorsBefore, c.errors);
        }
    }
}

// OpenAL Soft's map_buffer extension, for reading back what a buffer holds.
struct st_BufferReader {
    void*(AL_APIENTRY* map)(ALuint, ALsizei, ALsizei, unsigned int) = nullptr;
    void(AL_APIENTRY* unmap)(ALuint) = nullptr;
    unsigned int read = 0;
    bool Ok() const { return map && unmap && read; }
};

st_BufferReader BufferReader()
{
    st_BufferReader reader;
    if (!alIsExtensionPresent("AL_SOFT_map_buffer") && !alIsExtensionPresent("AL_SOFTX_map_buffer"))
        return reader;
    reader.map = reinterpret_cast<decltype(reader.map)>(alGetProcAddress("alMapBufferSOFT"));
    reader.unmap = reinterpret_cast<decltype(reader.unmap)>(alGetProcAddress("alUnmapBufferSOFT"));
    reader.read = static_cast<unsigned int>(alGetEnumValue("AL_MAP_READ_BIT_SOFT"));
    return reader;
}

TEST_F(SoundLoaderTest, OggDecodedIntoMappedBufferHoldsTheWholeSound)
{
    const st_BufferReader reader = BufferReader();
    if (!reader.Ok())
        GTEST_SKIP() << "this OpenAL cannot map buffers";
    cl_SoundFolder folder;
    const std::string command = "sox -q -n -r 44100 -c 2 '" + folder.File("noise.ogg") +
                                "' synth 1.5 pinknoise gain -6 >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        GTEST_SKIP() << "sox cannot write Ogg Vorbis here";
    folder.Register();

    // What the file decodes to when read by itself.
    std::vector<char> bytes = ReadBytes(folder.File("noise.ogg"));
    Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(bytes.data(), bytes.size(), false, true));
    OggVorbis_File vorbisFile;
    ASSERT_EQ(cl_SoundLoader::OggOpen(&stream, &vorbisFile), 0);
    std::unique_ptr<char[]> expected;
    const int expectedBytes = cl_SoundLoader::DecodeAll(&vorbisFile, 4, expected, "noise.ogg");
    ov_clear(&vorbisFile);
    ASSERT_EQ(expectedBytes, 66150 * 4);

    cl_SoundLoader loader;
    const ALuint buffer = static_cast<ALuint>(loader.GetBufferIdForSound("noise.ogg", true));
    ASSERT_GT(buffer, 0u);
    ALint size = 0;
    alGetBufferi(buffer, AL_SIZE, &size);
    ASSERT_EQ(size, expectedBytes);
    alGetError();
    const char* held = static_cast<const char*>(reader.map(buffer, 0, size, reader.read));
    ASSERT_NE(held, nullptr) << "the buffer's storage was not made to be mapped";
    EXPECT_EQ(std::memcmp(held, expected.get(), static_cast<size_t>(size)), 0);
    reader.unmap(buffer);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_GT(loader.GetSoundLevel("noise.ogg", 1.4f), 0.01f);

    // The copying way leaves OpenAL storage of its own that cannot be mapped.
    cl_SoundLoader copying;
    copying.SetMapsBuffers(false);
    const ALuint copied = static_cast<ALuint>(copying.GetBufferIdForSound("noise.ogg", false));
    ASSERT_GT(copied, 0u);
    EXPECT_EQ(reader.map(copied, 0, size, reader.read), nullptr);
    alGetError();
    EXPECT_EQ(m_Log.CountType(LOGTYPE_ERROR), 0);
}

TEST_F(SoundLoaderTest, DamagedOggFilesEndWithAnErrorAndNoCacheEntry)
{
    cl_SoundFolder folder;
    // Four seconds, so that the headers take only the first part of the file.
    if (!WriteSineOgg(folder.File("good.ogg"), 4.0f, 2))
        GTEST_SKIP() << "sox cannot write Ogg Vorbis here";
    std::vector<char> good = ReadBytes(folder.File("good.ogg"));
    ASSERT_GT(good.size(), 10000u);
    WriteBytes(folder.File("empty.ogg"), {});
    WriteBytes(folder.File("text.ogg"), std::vector<char>(5000, 'x'));
    WriteBytes(folder.File("headeronly.ogg"), std::vector<char>(good.begin(), good.begin() + 60));
    WriteBytes(folder.File("truncated.ogg"), std::vector<char>(good.begin(), good.begin() + good.size() * 3 / 4));
    std::vector<char> scrambled = good;
    for (size_t i = scrambled.size() * 2 / 3; i < scrambled.size(); i += 7)
        scrambled[i] = static_cast<char>(scrambled[i] ^ 0x5a);
    WriteBytes(folder.File("scrambled.ogg"), scrambled);
    folder.Register();

    cl_SoundLoader loader;
    for (const char* name : {"empty.ogg", "text.ogg", "headeronly.ogg"}) {
        int before = m_Log.CountType(LOGTYPE_ERROR);
        EXPECT_EQ(loader.GetBufferIdForSound(name, true), -1) << name;
        EXPECT_GT(m_Log.Count(LOGTYPE_ERROR, "Could not open Ogg stream. "), 0) << name;
        EXPECT_GT(m_Log.CountType(LOGTYPE_ERROR), before) << name;
        EXPECT_FALSE(loader.IsCached(name)) << name;
    }
    // Damage after the headers: what decodes is kept (shorter than the whole file).
    for (const char* name : {"truncated.ogg", "scrambled.ogg"}) {
        int buffer = loader.GetBufferIdForSound(name, true);
        if (buffer != -1) {
            EXPECT_GT(buffer, 0) << name;
            EXPECT_LE(loader.GetSoundLength(name), 4.01f) << name;
        }
    }
    EXPECT_GT(loader.GetSoundLength("truncated.ogg"), 0.5f);
    EXPECT_LT(loader.GetSoundLength("truncated.ogg"), 3.9f);
}

TEST_F(SoundLoaderTest, OggReadLoopsAndStopsOnStreamsWithoutSound)
{
    cl_SoundFolder folder;
    if (!WriteSineOgg(folder.File("short.ogg"), 0.1f, 1) || !WriteSineOgg(folder.File("long.ogg"), 4.0f, 2))
        GTEST_SKIP() << "sox cannot write Ogg Vorbis here";
    // Cut inside the first audio page: the headers open, but no sample follows.
    std::vector<char> bytes = ReadBytes(folder.File("long.ogg"));
    WriteBytes(folder.File("nosound.ogg"), std::vector<char>(bytes.begin(), bytes.begin() + bytes.size() / 2));
    folder.Register();

    Ogre::DataStreamPtr stream = Ogre::ResourceGroupManager::getSingleton().openResource("short.ogg", "GAMEDATA");
    OggVorbis_File vorbisFile;
    ASSERT_EQ(cl_SoundLoader::OggOpen(&stream, &vorbisFile), 0);
    // 0.1 s mono is about 8820 bytes; a looping read fills a whole second.
    std::vector<char> buffer(88200);
    EXPECT_EQ(cl_SoundLoader::OggRead(&vorbisFile, buffer.data(), static_cast<int>(buffer.size()), true), 88200);
    ov_raw_seek(&vorbisFile, 0);
    int once = cl_SoundLoader::OggRead(&vorbisFile, buffer.data(), static_cast<int>(buffer.size()), false);
    EXPECT_NEAR(once, 8820, 200);
    ov_clear(&vorbisFile);

    // A stream that holds no samples must not make a looping read spin.
    Ogre::DataStreamPtr empty = Ogre::ResourceGroupManager::getSingleton().openResource("nosound.ogg", "GAMEDATA");
    if (cl_SoundLoader::OggOpen(&empty, &vorbisFile) == 0) {
        EXPECT_EQ(cl_SoundLoader::OggRead(&vorbisFile, buffer.data(), 4096, true), 0);
        EXPECT_GT(m_Log.Count(LOGTYPE_ERROR, "holds no sound"), 0);
        ov_clear(&vorbisFile);
    }
    cl_SoundLoader loader;
    EXPECT_EQ(loader.GetBufferIdForSound("nosound.ogg", false), -1);
    EXPECT_FALSE(loader.IsCached("nosound.ogg"));
}

TEST(OggMemoryCallbacks, ClampSeeksToTheBlock)
{
    const char data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    st_VorbisMemoryBlock block{data, sizeof(data), 0};
    char out[20];
    EXPECT_EQ(VorbisRead(out, 1, 4, &block), 4u);
    EXPECT_EQ(VorbisTell(&block), 4);
    VorbisSeek(&block, -2, SEEK_CUR);
    EXPECT_EQ(VorbisTell(&block), 2);
    VorbisSeek(&block, 50, SEEK_SET);
    EXPECT_EQ(VorbisTell(&block), 10);
    EXPECT_EQ(VorbisRead(out, 1, 4, &block), 0u);
    VorbisSeek(&block, -3, SEEK_END);
    EXPECT_EQ(VorbisTell(&block), 7);
    EXPECT_EQ(VorbisClose(&block), 1);

    Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(const_cast<char*>(data), sizeof(data), false, true));
    OgreALOggStreamSeek(&stream, 100, SEEK_SET);
    EXPECT_EQ(OgreALOggStreamTell(&stream), 10);
    OgreALOggStreamSeek(&stream, -4, SEEK_END);
    EXPECT_EQ(OgreALOggStreamTell(&stream), 6);
    OgreALOggStreamSeek(&stream, -100, SEEK_CUR);
    EXPECT_EQ(OgreALOggStreamTell(&stream), 0);
    EXPECT_EQ(OgreALOggStreamRead(out, 1, 20, &stream), 10u);
}
