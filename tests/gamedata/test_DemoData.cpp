/*
 * Checks the demo's data files against the parsers and against each other, without starting a
 * chapter. For each language the chapter declaration and the language file go through the loader
 * into a localizer. The file names found in that declaration then lead to the chapter's token file
 * and its leaf ids. These are opened straight from the source tree and not through Ogre's resource
 * groups, so the paths are put together by hand.
 */
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "GamedataTestSupport.h"
#include "common/CommonIncludes.h"
#include "common/GameTime.h"
#include "common/cl_Localizer.h"
#include "common/cl_RuvodataLoader.h"

namespace {

const std::string kDemoGameData = std::string(RUVO_SOURCE_DIR) + "/data/gamedata/";

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened gives an empty string and no error, so callers have to check
    // for that. Binary mode keeps line ends and any byte order mark as they are on disk.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct DemoLanguage {
    const char* language;
    const char* subtitle;
    const char* duration;
    const char* dateTime;
    const char* door;
};

} // namespace

// The demo's game data as the game reads it at start-up, once per shipped language.
TEST(DemoGameData, ChapterDeclarationAndBothLanguagesParseCleanly)
{
    const DemoLanguage languages[] = {
        {"de", "Der Weg nach Quenfold", "1 Stunde, 2 Minuten", "05.03.2010, 14:05", "Eine Tür, fest verschlossen."},
        {"en", "The road to Quenfold", "1 hour, 2 minutes", "03/05/2010 2:05 pm", "A door, firmly locked."},
    };
    for (const DemoLanguage& lang : languages) {
        SCOPED_TRACE(lang.language);
        TiXmlBase::SetCondenseWhiteSpace(false);
        // Created before the loader and the localizer and destroyed after them, so it is there for
        // whatever they report.
        cl_CapturingLogger log;
        cl_RuvodataLoader loader;
        cl_Localizer localizer;
        for (std::string file : {std::string("chapters.rvd"), std::string("lang/") + lang.language + "/language.rvd"}) {
            std::string text = ReadFile(kDemoGameData + file);
            ASSERT_FALSE(text.empty()) << file;
            loader.ParseText(text, "GAMEDATA", file, false);
        }
        EXPECT_EQ(log.Count(LOGTYPE_ERROR), 0);

        ASSERT_TRUE(loader.IsChapterDeclared("chapter1"));
        cl_RuvodataLoader::st_ChapterData chapter = loader.GetChapterData("chapter1");
        EXPECT_EQ(chapter.m_Ruvpdata, "chapter1");
        EXPECT_EQ(chapter.m_ResourceLocations, (std::vector<std::string>{"chapter1"}));
        EXPECT_EQ(localizer.ResolveToken(chapter.m_Subtitle), lang.subtitle);
        // An unknown token comes back unchanged, so a result that differs from the token proves
        // that the language file has an entry for it.
        EXPECT_NE(localizer.ResolveToken(chapter.m_Title + "_LoadingScreenFlavor4"),
                  chapter.m_Title + "_LoadingScreenFlavor4");
        // 3725 seconds are one hour (3600) and 125 seconds, which make two full minutes; the last
        // 5 seconds are dropped.
        EXPECT_EQ(localizer.GetTimeString(3725), lang.duration);

        st_DateTime when;
        // Day and month differ, so a pattern that swaps them is noticed, and hour 14 tells the
        // 24-hour form from "2:05 pm".
        when.m_Year = 2010;
        when.m_Month = 3;
        when.m_Day = 5;
        when.m_Hour = 14;
        when.m_Minute = 5;
        EXPECT_EQ(localizer.GetDateTimeString(when), lang.dateTime);

        // The chapter's token file of that language.
        ASSERT_EQ(chapter.m_LanguageFiles.size(), 1u);
        std::string csv = ReadFile(kDemoGameData + "lang/" + lang.language + "/" + chapter.m_ResourceLocations[0] +
                                   "/" + chapter.m_LanguageFiles[0]);
        ASSERT_FALSE(csv.empty());
        // The stream reads the string's own memory: false means it does not free it, true makes it
        // read-only. The string must therefore outlive the stream.
        localizer.LoadFromCsv(Ogre::DataStreamPtr(new Ogre::MemoryDataStream(&csv[0], csv.size(), false, true)));
        EXPECT_EQ(localizer.Localize("$chapter1_door$"), lang.door);

        // Every leaf id names a spoken text of the chapter's assets.
        ASSERT_EQ(chapter.m_LeafIdFiles.size(), 1u);
        std::string leafIds = ReadFile(kDemoGameData + "lang/" + lang.language + "/" +
                                       chapter.m_ResourceLocations[0] + "/" + chapter.m_LeafIdFiles[0]);
        // The files are joined into one text because an id may stand in any of them; the order in
        // which the iterator finds them does not matter.
        std::string spokenTexts;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(RUVO_SOURCE_DIR) +
                                                                               "/data/ruvpdata/chapter1"))
            if (entry.path().string().find("spokentexts") != std::string::npos && entry.is_regular_file())
                spokenTexts += ReadFile(entry.path().string());
        std::istringstream lines(leafIds);
        int count = 0;
        for (std::string line; std::getline(lines, line);) {
            std::string leaf;
            std::string id = string_split(line, ";", leaf);
            EXPECT_FALSE(leaf.empty()) << line;
            // Both quotes are part of the search, so an id that is only the beginning of a longer
            // one does not match.
            EXPECT_NE(spokenTexts.find("id=\"" + id + "\""), std::string::npos) << line;
            ++count;
        }
        // An empty or unreadable list would run through the loop without a single check, so at
        // least one line is required.
        EXPECT_GT(count, 0);
    }
}
