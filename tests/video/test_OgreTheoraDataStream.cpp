/*
 * Checks that movies found through OGRE resource groups can feed the player, both as a loose file
 * and from inside a zip archive. The suite setup encodes two small movies into a temporary folder,
 * one written directly and one wrapped by the zip writer here, then registers folder and archive
 * as two separate groups. The tests share that folder and one OGRE root, while each has its own
 * capturing logger whose error count is part of what is asserted. Streams are either read directly
 * or handed to a video manager.
 */
#include <filesystem>
#include <fstream>
#include <memory>

#include <Ogre.h>

#include "MovieTestSupport.h"
#include "support/HeadlessOgre.h"
#include "video/OgreTheoraDataStream.h"

using namespace movietest;

namespace {

// Bitwise CRC-32 as zip expects it: reflected polynomial, register started at all ones and
// inverted at the end. Empty input therefore gives 0.
uint32_t Crc32(const std::vector<unsigned char>& data)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : data) {
        crc ^= b;
        // The term 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A zip archive holding one stored (uncompressed) file.
void WriteStoredZip(const std::string& path, const std::string& name, const std::vector<unsigned char>& data)
{
    std::vector<unsigned char> out;
    // Zip fields are little-endian whatever the host is, so values go out byte by byte, low half
    // first: 0x04034b50 becomes 50 4b 03 04.
    auto u16 = [&out](uint32_t v) { out.push_back(v & 0xFF); out.push_back((v >> 8) & 0xFF); };
    auto u32 = [&u16](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
    const uint32_t crc = Crc32(data), size = static_cast<uint32_t>(data.size());
    // Local file header with method 0 (stored). The date 0x21 is 1 January 1980 in DOS form, since
    // day and month may not be zero.
    u32(0x04034b50); u16(20); u16(0); u16(0); u16(0); u16(0x21);
    u32(crc); u32(size); u32(size); u16(static_cast<uint32_t>(name.size())); u16(0);
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), data.begin(), data.end());
    // Must be taken before the first directory byte is pushed, as the end record points back to
    // this offset.
    const uint32_t central = static_cast<uint32_t>(out.size());
    u32(0x02014b50); u16(20); u16(20); u16(0); u16(0); u16(0); u16(0x21);
    u32(crc); u32(size); u32(size); u16(static_cast<uint32_t>(name.size())); u16(0); u16(0); u16(0); u16(0);
    // The second zero is the offset of the local header: the only entry starts the archive.
    u32(0); u32(0);
    out.insert(out.end(), name.begin(), name.end());
    const uint32_t centralSize = static_cast<uint32_t>(out.size()) - central;
    u32(0x06054b50); u16(0); u16(0); u16(1); u16(1); u32(centralSize); u32(central); u16(0);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), out.size());
}

// An OGRE root without a render system is enough for resource groups.
class OgreMovieStreamTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The process id keeps test runs going on at the same time out of each other's folder.
        s_Folder = std::filesystem::temp_directory_path() / ("ruvo_movie_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(s_Folder);
        st_MovieParams params;
        params.width = 48;
        params.height = 32;
        params.frames = 5;
        std::string error;
        ASSERT_TRUE(WriteMovieFile(params, (s_Folder / "teststream.ogv").string(), &error)) << error;
        params.audioChannels = 2;
        WriteStoredZip((s_Folder / "movies.zip").string(), "zipped.ogv", Encode(params));

        s_Ogre = std::make_unique<cl_HeadlessOgre>();
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        groups.createResourceGroup("MOVIETEST");
        groups.addResourceLocation(s_Folder.string(), "FileSystem", "MOVIETEST");
        // This group is not created beforehand: OGRE makes a missing group when a location is
        // added to it.
        groups.addResourceLocation((s_Folder / "movies.zip").string(), "Zip", "MOVIEZIP");
        groups.initialiseResourceGroup("MOVIETEST");
        groups.initialiseResourceGroup("MOVIEZIP");
    }
    static void TearDownTestSuite()
    {
        // OGRE goes first, so that nothing of it still uses the files when the folder is removed.
        s_Ogre.reset();
        std::filesystem::remove_all(s_Folder);
    }

    cl_CapturingLogger logger;
    static inline std::filesystem::path s_Folder;
    static inline std::unique_ptr<cl_HeadlessOgre> s_Ogre;
};

TEST_F(OgreMovieStreamTest, ReadsAMovieFromItsGroupAndFindsItFromOthers)
{
    const auto fileSize = static_cast<unsigned long>(std::filesystem::file_size(s_Folder / "teststream.ogv"));
    // The second pass names a group that does not hold the movie, so opening it depends on the
    // search through other groups.
    for (const char* group : {"MOVIETEST", Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME.c_str()}) {
        OgreTheoraDataStream stream("teststream.ogv", group);
        ASSERT_TRUE(stream.isOpen()) << group;
        EXPECT_EQ(stream.repr(), "teststream.ogv");
        EXPECT_EQ(stream.size(), fileSize);
        char head[4] = {};
        EXPECT_EQ(stream.read(head, 4), 4);
        EXPECT_EQ(std::string(head, 4), "OggS");
        EXPECT_EQ(stream.tell(), 4u);
        stream.seek(fileSize - 2);
        EXPECT_EQ(stream.read(head, 4), 2); // short read at the end
        stream.seek(0);
        EXPECT_EQ(stream.tell(), 0u);
    }
    EXPECT_EQ(logger.Count(LOGTYPE_ERROR), 0) << logger.All();
}

TEST_F(OgreMovieStreamTest, ClipDecodesFromTheResourceStream)
{
    TheoraVideoManager manager(1);
    TheoraVideoClip* clip = manager.createVideoClip(new OgreTheoraDataStream("teststream.ogv"), TH_XRGB, 0, true);
    ASSERT_NE(clip, nullptr) << logger.All();
    EXPECT_EQ(clip->getName(), "teststream.ogv");
    EXPECT_EQ(clip->getWidth(), 48);
    EXPECT_EQ(clip->getStride(), 64);
    clip->play();
    EXPECT_TRUE(WaitFor([&] { return clip->getNumReadyFrames() > 0; }));
    EXPECT_NE(clip->getNextFrame(), nullptr);
    manager.destroyVideoClip(clip);
}

TEST_F(OgreMovieStreamTest, MovieInAnArchivePlaysWithSound)
{
    RecordingAudioFactory factory;
    TheoraVideoManager manager(1);
    manager.setAudioInterfaceFactory(&factory);
    TheoraVideoClip* clip = manager.createVideoClip(new OgreTheoraDataStream("zipped.ogv", "MOVIEZIP"), TH_XRGB, 0, true);
    ASSERT_NE(clip, nullptr) << logger.All();
    ASSERT_EQ(factory.records.size(), 1u);
    clip->play();
    // At most 40 s of movie time, far beyond five frames, so a stuck clip fails instead of
    // hanging.
    for (int i = 0; i < 4000 && !clip->isDone(); ++i) {
        manager.update(0.01f);
        if (clip->getNextFrame())
            clip->popFrame();
        std::this_thread::yield();
    }
    EXPECT_TRUE(clip->isDone());
    EXPECT_TRUE(WaitFor([&] {
        std::lock_guard<std::mutex> lock(factory.records[0]->mutex);
        return factory.records[0]->samples > 0;
    }));
    manager.destroyVideoClip(clip);
    EXPECT_EQ(logger.Count(LOGTYPE_ERROR), 0) << logger.All();
}

TEST_F(OgreMovieStreamTest, MissingMovieReadsEmptyAndIsRefused)
{
    OgreTheoraDataStream* stream = new OgreTheoraDataStream("nosuchmovie.ogv", "MOVIETEST");
    EXPECT_FALSE(stream->isOpen());
    EXPECT_EQ(stream->size(), 0u);
    char buffer[8];
    EXPECT_EQ(stream->read(buffer, 8), 0);
    // The count runs over the whole test: one error for the missing movie, a second once the
    // manager has refused it.
    EXPECT_EQ(logger.Count(LOGTYPE_ERROR), 1) << logger.All();

    TheoraVideoManager manager(1);
    EXPECT_EQ(manager.createVideoClip(stream, TH_XRGB, 0, true), nullptr);
    EXPECT_EQ(logger.Count(LOGTYPE_ERROR), 2) << logger.All();

    // An unknown group is searched around the same way.
    OgreTheoraDataStream other("teststream.ogv", "NOSUCHGROUP");
    EXPECT_TRUE(other.isOpen());
}

} // namespace
