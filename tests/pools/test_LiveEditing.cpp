/*
 * Replaces the definition of a loaded asset by an XML text, once in memory only and once with the
 * asset's own file rewritten. Set and save both find their target by the id in the text, so a text
 * without a usable id, or with an unknown one, is refused and logged. The tests compare the
 * asset's event list with the text on disk to tell the two ways apart.
 */
#include <gtest/gtest.h>
#include <fstream>
#include <sstream>
#include "PoolsTestSupport.h"
#include "assets/cl_MinigameAsset.h"

namespace {

// Gives an empty text when the file can't be opened, since nothing is then read from its buffer.
std::string ReadAll(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class LiveEditingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mg_cauldron has a file of its own and can be saved; mg_packed is defined inside the pool
        // file minigames.xml.
        world.WriteChapter("minigames/cauldron.xml",
                           "<asset id=\"mg_cauldron\"><possibleevent>mg.Won</possibleevent></asset>");
        world.WriteChapter("minigames.xml", "<assetpool><asset id=\"mg_packed\"/></assetpool>");
        world.LoadChapter();
    }
    // Looks the asset up anew on each call, so no test holds a pointer across an edit.
    cl_MinigameAsset* Cauldron() { return dynamic_cast<cl_MinigameAsset*>(world.pools.GetAsset("mg_cauldron")); }

    PoolsWorld world;
};

TEST_F(LiveEditingTest, InvalidTextsAreRefusedWithTheirMessages)
{
    const struct {
        const char* text;
        const char* error;
    } rows[] = {
        {"<notanasset/>", "Asset string is invalid. Asset node couln't be found."},
        {"not xml at all <", "Asset string is invalid. Asset node couln't be found."},
        {"<asset name=\"x\"/>", "Asset string is invalid. Asset id couln't be extracted."},
        {"<asset id=\"ghost\"/>", "asset with the id 'ghost' was not found and thus couldn't be changed."},
    };
    for (const auto& row : rows) {
        // The first two rows share one message, so the log is compared with its count just before
        // the call.
        const int before = world.log.Count(row.error);
        EXPECT_FALSE(world.pools.SetAssetByString(row.text)) << row.text;
        EXPECT_EQ(world.log.Count(row.error), before + 1) << row.text;
    }
    EXPECT_FALSE(world.pools.SaveAssetByString("<asset id=\"ghost\"/>"));
    // This message begins with a capital letter, unlike the one in the last row above, so that
    // earlier line isn't counted here.
    EXPECT_EQ(world.log.Count("Asset with the id 'ghost' was not found and thus couldn't be changed."), 1);
    EXPECT_EQ(Cauldron()->GetPossibleEventsList(), (std::vector<std::string>{"mg.Won"}));
}

TEST_F(LiveEditingTest, SetChangesTheAssetInMemoryOnly)
{
    const std::string before = ReadAll(Cauldron()->GetSourceFile());
    EXPECT_TRUE(world.pools.SetAssetByString("<asset id=\"mg_cauldron\"><possibleevent>mg.Lost</possibleevent></asset>"));
    EXPECT_EQ(Cauldron()->GetPossibleEventsList(), (std::vector<std::string>{"mg.Lost"}));
    EXPECT_EQ(ReadAll(Cauldron()->GetSourceFile()), before);
}

TEST_F(LiveEditingTest, SaveWritesTheFileWithTheHashOfItsText)
{
    ASSERT_TRUE(world.pools.SaveAssetByString("<asset id=\"mg_cauldron\"><possibleevent>mg.Draw</possibleevent></asset>"));
    EXPECT_EQ(Cauldron()->GetPossibleEventsList(), (std::vector<std::string>{"mg.Draw"}));
    const std::string written = ReadAll(Cauldron()->GetSourceFile());
    EXPECT_NE(written.find("mg.Draw"), std::string::npos);
    EXPECT_NE(written.find("hash=\"" + std::to_string(Cauldron()->GetFileHash()) + "\""), std::string::npos) << written;
    EXPECT_TRUE(Cauldron()->IsHashOkay());

    // An asset of the pool file has no file of its own to write.
    EXPECT_FALSE(world.pools.SaveAssetByString("<asset id=\"mg_packed\"/>"));
    EXPECT_EQ(world.log.Count("Saving asset with the id 'mg_packed' failed!"), 1);
    TiXmlDocument document;
    EXPECT_FALSE(world.pools.WriteToFile(world.folder.Path() + "no/such/folder/file.xml", document));
}

}  // namespace
