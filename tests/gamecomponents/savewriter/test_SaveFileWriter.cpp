/*
 * Checks that cl_SaveFileWriter writes files in the order they were handed over, reports one
 * outcome per write and finishes its queue before it is destroyed. Write returns a ticket at once,
 * Wait blocks until the queue is done, and TakeFinished then hands out the outcomes.
 */
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include "assets/AssetTestSupport.h"
#include "gamecomponents/saves/cl_SaveFileWriter.h"

namespace {

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(SaveFileWriter, FilesAreWrittenInOrderAndTheirOutcomesCollected)
{
    TempFolder folder;
    // A non-empty folder under the target name makes the final renaming fail.
    std::filesystem::create_directories(folder.Path() + "blocked.rsg/inside");
    cl_SaveFileWriter writer;
    std::vector<int> tickets;
    // Thirty writes go to three files in turn, so writes 27, 28 and 29 are the last for slots 0, 1
    // and 2.
    for (int i = 0; i < 30; ++i)
        tickets.push_back(writer.Write(folder.Path() + "slot" + std::to_string(i % 3) + ".rsg", "save " + std::to_string(i)));
    const int blocked = writer.Write(folder.Path() + "blocked.rsg", "nowhere");
    writer.Wait();
    EXPECT_TRUE(writer.IsIdle());

    // The last of each file's writes is what it holds.
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ("save " + std::to_string(27 + slot), Read(folder.Path() + "slot" + std::to_string(slot) + ".rsg"));
    const auto results = writer.TakeFinished();
    ASSERT_EQ(31u, results.size());
    for (size_t i = 0; i < tickets.size(); ++i) {
        EXPECT_EQ(tickets[i], results[i].ticket);
        EXPECT_TRUE(results[i].written) << results[i].problem;
    }
    EXPECT_EQ(blocked, results.back().ticket);
    EXPECT_FALSE(results.back().written);
    EXPECT_EQ(0u, results.back().problem.find("renaming")) << results.back().problem;
    EXPECT_TRUE(writer.TakeFinished().empty()) << "each outcome is handed out once";
}

TEST(SaveFileWriter, FilesHandedOverAreWrittenBeforeItEnds)
{
    TempFolder folder;
    {
        // There is no Wait: leaving this block destroys the writer, which must finish its queue
        // first.
        cl_SaveFileWriter writer;
        for (int i = 0; i < 20; ++i)
            writer.Write(folder.Path() + "file" + std::to_string(i) + ".rsg", std::string(10000, char('a' + i)));
    }
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(std::string(10000, char('a' + i)), Read(folder.Path() + "file" + std::to_string(i) + ".rsg"));
    // No temporary file is left behind.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        files += entry.path().extension() == ".rsg";
    EXPECT_EQ(20, files);
    // This counts all entries, so a leftover temporary file would make it more than 20.
    EXPECT_EQ(20, std::distance(std::filesystem::directory_iterator(folder.Path()), {}));
}
