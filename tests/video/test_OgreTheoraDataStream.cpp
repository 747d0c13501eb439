#include <filesystem>
#include <fstream>

#include <Ogre.h>

#include "MovieTestSupport.h"
#include "video/player/OgreTheoraDataStream.h"

using namespace movietest;

namespace {

// An OGRE root without a render system is enough for resource groups.
class OgreMovieStreamTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_Folder = std::filesystem::temp_directory_path() / ("ruvo_movie_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(s_Folder);
        st_MovieSpec spec;
        spec.width = 48;
        spec.height = 32;
        spec.frames = 5;
        std::string error;
        ASSERT_TRUE(WriteMovieFile(spec, (s_Folder / "teststream.ogv").string(), &error)) << error;

        s_LogManager = new Ogre::LogManager();
        s_LogManager->createLog("movie_test.log", true, false, true);
        s_Root = new Ogre::Root("", "", "");
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        groups.createResourceGroup("MOVIETEST");
        groups.addResourceLocation(s_Folder.string(), "FileSystem", "MOVIETEST");
        groups.initialiseResourceGroup("MOVIETEST");
    }
    static void TearDownTestSuite()
    {
        delete s_Root;
        s_Root = nullptr;
        delete s_LogManager;
        s_LogManager = nullptr;
        std::filesystem::remove_all(s_Folder);
    }

    RecordingLogger logger;
    static inline std::filesystem::path s_Folder;
    static inline Ogre::LogManager* s_LogManager = nullptr;
    static inline Ogre::Root* s_Root = nullptr;
};

TEST_F(OgreMovieStreamTest, ReadsAMovieFromItsGroupAndFindsItFromOthers)
{
    const auto fileSize = static_cast<unsigned long>(std::filesystem::file_size(s_Folder / "teststream.ogv"));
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

TEST_F(OgreMovieStreamTest, MissingMovieReadsEmptyAndIsRefused)
{
    OgreTheoraDataStream* stream = new OgreTheoraDataStream("nosuchmovie.ogv", "MOVIETEST");
    EXPECT_FALSE(stream->isOpen());
    EXPECT_EQ(stream->size(), 0u);
    char buffer[8];
    EXPECT_EQ(stream->read(buffer, 8), 0);
    EXPECT_EQ(logger.Count(LOGTYPE_ERROR), 1) << logger.All();

    TheoraVideoManager manager(1);
    EXPECT_EQ(manager.createVideoClip(stream, TH_XRGB, 0, true), nullptr);
    EXPECT_EQ(logger.Count(LOGTYPE_ERROR), 2) << logger.All();

    // An unknown group is searched around the same way.
    OgreTheoraDataStream other("teststream.ogv", "NOSUCHGROUP");
    EXPECT_TRUE(other.isOpen());
}

} // namespace
