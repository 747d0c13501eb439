/*
 * Takes the demo's real data through two chapter switches in each language and looks for leftovers
 * of the chapter before. After each EnsureChapter the asset pools, the spoken text with its leaf
 * id and the localized welcome line must belong to the new chapter, and a game must start in it.
 * DemoChapterWorld supplies the loader, pools, localizer, game state and log that the checks read.
 */
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "GamedataTestSupport.h"
#include "support/DemoChapterWorld.h"
#include "support/SeqActionKindsGuard.h"
#include "assets/cl_GameState.h"
#include "assets/cl_ItemAsset.h"
#include "assets/cl_PoolManager.h"
#include "assets/cl_SpokentextAsset.h"
#include "common/ScriptSystem.h"
#include "common/Seam.h"
#include "common/cl_Config.h"
#include "common/cl_Localizer.h"
#include "common/cl_RuvodataLoader.h"
#include "statechart/cl_StateChartSystem.h"

namespace {

// The demo's chapters switched back and forth by the game-data loader.
using DemoChapterSwitch = DemoChapterWorld;

} // namespace

TEST(DemoChapterSwitch, ChapterOneThenTwoThenOneAgainInBothLanguages)
{
    // Created outside the loops, so it outlives the worlds of both languages.
    SeqActionKindsGuard actionKinds;  // the opening sequence uses them
    const struct {
        const char* language;
        const char* welcome1;
        const char* welcome2;
        const char* subtitle2;
    } languages[] = {
        {"en", "Welcome to Quenfold!", "Welcome to the cellar!", "Down in the cellar"},
        {"de", "Willkommen in Quenfold!", "Willkommen im Keller!", "Unten im Keller"},
    };
    // Chapter, an asset only it has, the other chapter's asset, a spoken text and its leaf id.
    const struct {
        const char* chapter;
        const char* own;
        const char* other;
        const char* spokenText;
        const char* leafId;
    } steps[] = {
        {"chapter1", "startroom", "cellar", "spokentexts_hero_hello", "hero_hello"},
        {"chapter2", "cellar", "startroom", "spokentexts_hero_cellar", "hero_cellar"},
        {"chapter1", "startroom", "cellar", "spokentexts_hero_door", "hero_door"},
    };
    for (const auto& language : languages) {
        SCOPED_TRACE(language.language);
        // Built anew in each round and destroyed at its end, so assets, tokens and log lines of
        // one language cannot help or disturb the next.
        DemoChapterSwitch demo(language.language);
        ASSERT_TRUE(demo.loader->IsChapterDeclared("chapter2"));
        // The subtitle of chapter2 has to resolve before the first EnsureChapter below.
        EXPECT_EQ(demo.localizer->ResolveToken(demo.loader->GetChapterData("chapter2").m_Subtitle), language.subtitle2);
        // The last step returns to chapter1 but asks for another spoken text than the first one
        // did. It fails if "cellar" stays in the pools or chapter1 is not filled again.
        for (const auto& step : steps) {
            SCOPED_TRACE(step.chapter);
            ASSERT_TRUE(demo.loader->EnsureChapter(step.chapter));
            EXPECT_EQ(demo.loader->GetCurrentChapter(), step.chapter);
            EXPECT_NE(demo.pools->GetAsset(step.own), nullptr);
            EXPECT_EQ(demo.pools->GetAsset(step.other), nullptr);
            // The cast gives null both for a missing asset and for one of another type, so the
            // single assertion covers both.
            auto* spoken = dynamic_cast<cl_SpokentextAsset*>(demo.pools->GetAsset(step.spokenText));
            ASSERT_NE(spoken, nullptr);
            EXPECT_EQ(spoken->GetLeafId(), step.leafId);
            // For chapter1 the text is "$chapter1_welcome$". If its token file were not loaded,
            // the result would be "chapter1_welcome" without the dollars.
            EXPECT_EQ(demo.localizer->Localize(std::string("$") + step.chapter + "_welcome$"),
                      std::string(step.chapter) == "chapter1" ? language.welcome1 : language.welcome2);
            ASSERT_TRUE(demo.StartGame(step.chapter));
            EXPECT_EQ(demo.state->GetCurrentCharacterId(), "characters_hero");
        }
        // Without a render window the loading screen never starts, and says so; nothing else
        // may complain.
        for (const auto& line : demo.log.lines) {
            if (line.first.find("Not prepared to load additional data") == std::string::npos) {
                EXPECT_NE(line.second, LOGTYPE_ERROR) << line.first;
            }
        }
    }
}
