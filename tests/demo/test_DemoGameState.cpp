// Chapter 1's data as a new game gets it: the initial game state handed to the game's own
// inventory, party and quest log; every id the chapter's files name, looked up in the pools the
// chapter loads into; and a voice in the built bundle for every line the chapter speaks.
#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <list>
#include <map>
#include <sstream>
#include "gamecomponents/inventory/InventoryTestSupport.h"
#include "gamecomponents/inventory/cl_Inventory.h"
#include "gamecomponents/inventory/cl_Party.h"
#include "gamecomponents/inventory/cl_QuestSystem.h"
#include "assets/cl_CharacterAsset.h"
#include "assets/cl_ItemAsset.h"
#include "assets/cl_SceneAsset.h"
#include "assets/cl_SequencePool.h"
#include "assets/cl_SpokentextAsset.h"
#include "assets/cl_TextAsset.h"
#include "assets/cl_TopicAsset.h"
#include "pools/PoolsTestSupport.h"
#include "sound/SoundPool.h"
#include "support/SeqActionKindsGuard.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The chapter loaded into the pools, then a new game started from its initial state; the
// inventory, party and quest log are made before, as the game components are.
class DemoGameStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.state.LoadChapter(DemoCommonFolder(), DemoChapterFolder(), nullptr);
        ASSERT_TRUE(world.StartGame(ReadText(DemoChapterFolder() + "gamestate.xml")));
    }

    SeqActionKindsGuard kinds;  // the chapter's sequences use them
    PoolsWorld world;
    cl_Inventory inventory;
    cl_Party party;
    cl_QuestSystem quests;
};

TEST_F(DemoGameStateTest, ANewGameStartsWithTheHerosBelongingsHisPartyAndAQuest)
{
    inventory.SetCurrentCharacter("characters_hero");
    std::list<std::string> items;
    inventory.GetItems(items);
    EXPECT_EQ(Join(items), "items_letter items_coins items_tasklist items_chart");
    std::list<std::string> members;
    party.GetMembers(members);
    EXPECT_EQ(Join(members), "characters_hero characters_innkeeper");
    EXPECT_FALSE(quests.IsEmpty());
    EXPECT_EQ(QuestSummary(world.state.GetStateTree()->FirstChildElement("questlog")),
              "quests_bed'texts_quest_bed_title'{1=texts_quest_bed_ask:false 2=texts_quest_bed_door:false}"
              "<texts_quest_bed_arrived>");

    // What the panels will show: every carried item is an item with a name, every member a character.
    for (const std::string& id : items) {
        cl_ItemAsset* item = world.pools.GetItemOrCharacter(id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_NE(world.pools.GetTextPool()->GetTextById(item->GetCurrentNameId()), "") << id;
        EXPECT_NE(world.pools.GetTextPool()->GetTextById(item->GetCurrentMouseOverTextId(nullptr)), "") << id;
    }
    for (const std::string& id : members)
        EXPECT_NE(world.pools.GetCharacterPool()->GetAsset(id), nullptr) << id;
    EXPECT_EQ(world.log.CountType(LOGTYPE_ERROR | LOGTYPE_WARNING), 0) << world.log.All();
}

// Attributes of each chapter's files that name assets, and the pool each must be found in, with
// the chapter loaded and a new game of it started as in the fixture.
// "textref" names a spoken line in a SpeachAction and a text everywhere else.
TEST(DemoGameState, EveryIdTheChaptersNameIsAnAssetOfTheRightKind)
{
    const struct {
        const char* chapter;
        int minFiles, minChecked;
    } kChapters[] = {{"chapter1", 16, 101}, {"chapter2", 10, 20}};
    SeqActionKindsGuard kinds;
    for (const auto& c : kChapters) {
        SCOPED_TRACE(c.chapter);
        const std::string folder = std::string(RUVO_SOURCE_DIR) + "/data/ruvpdata/" + c.chapter + "/";
        PoolsWorld world;
        cl_Inventory inventory;
        cl_Party party;
        cl_QuestSystem quests;
        world.state.LoadChapter(DemoCommonFolder(), folder, nullptr);
        ASSERT_TRUE(world.StartGame(ReadText(folder + "gamestate.xml")));
        cl_PoolManager& pools = world.pools;
        auto in = [](cl_AssetPool* pool) {
            return std::function<bool(const std::string&)>([pool](const std::string& id) { return pool->GetAsset(id); });
        };
        const auto itemOrCharacter = [&pools](const std::string& id) { return pools.GetItemOrCharacter(id) != nullptr; };
        const auto anyAsset = [&pools](const std::string& id) { return pools.GetAsset(id) != nullptr; };
        const struct {
            const char* attribute;
            std::function<bool(const std::string&)> found;
        } kRefs[] = {
            {"topicref", in(pools.GetTopicPool())},         {"parentref", in(pools.GetTopicPool())},
            {"sequenceref", in(pools.GetSequencePool())},   {"titleref", in(pools.GetTextPool())},
            {"nameref", in(pools.GetTextPool())},           {"mouseoverref", in(pools.GetTextPool())},
            {"speakerref", in(pools.GetCharacterPool())},   {"playercharref", in(pools.GetCharacterPool())},
            {"characterid", in(pools.GetCharacterPool())},  {"characterref", in(pools.GetCharacterPool())},
            {"itemid", in(pools.GetItemPool())},            {"itemref", in(pools.GetItemPool())},
            {"sceneid", in(pools.GetScenePool())},          {"objref", itemOrCharacter},
            {"targetref", itemOrCharacter},                 {"charref", itemOrCharacter},
            {"assetid", anyAsset},                          {"idref", anyAsset},
        };
        int checked = 0;
        std::function<void(const TiXmlElement*, const std::string&)> visit = [&](const TiXmlElement* e,
                                                                                 const std::string& file) {
            for (const auto& ref : kRefs) {
                const char* value = e->Attribute(ref.attribute);
                // "none" is the root of the topics, "avatar" whoever the player plays.
                if (!value || !strcmp(value, "none") || !strcmp(value, "avatar"))
                    continue;
                ++checked;
                EXPECT_TRUE(ref.found(value)) << file << ": " << ref.attribute << "=\"" << value << "\"";
            }
            if (const char* text = e->Attribute("textref")) {
                ++checked;
                const bool spoken = e->Attribute("type") && !strcmp(e->Attribute("type"), "SpeachAction");
                cl_AssetPool* pool = spoken ? static_cast<cl_AssetPool*>(pools.GetSpokentextPool())
                                            : static_cast<cl_AssetPool*>(pools.GetTextPool());
                EXPECT_TRUE(pool->GetAsset(text)) << file << ": " << (spoken ? "spoken " : "") << "textref=\"" << text
                                                  << "\"";
            }
            for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
                visit(c, file);
        };
        int files = 0;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.path().extension() != ".xml")
                continue;
            ++files;
            TiXmlDocument document;
            ASSERT_TRUE(ParseXmlFile(document, entry.path().string())) << entry.path();
            for (const TiXmlElement* e = document.FirstChildElement(); e; e = e->NextSiblingElement())
                visit(e, entry.path().filename().string());
        }
        EXPECT_GE(files, c.minFiles);
        EXPECT_GE(checked, c.minChecked);

        // Each topic plays a sequence that exists, or none; its title is a text.
        for (const auto& entry : pools.GetTopicPool()->GetAssets()) {
            auto* topic = static_cast<cl_TopicAsset*>(entry.second);
            const std::string sequence = topic->GetCurrentSequence();
            EXPECT_TRUE(sequence.empty() || pools.GetSequencePool()->GetSequenceAsset(sequence)) << entry.first;
            EXPECT_NE(pools.GetTextPool()->GetTextById(topic->GetCurrentTitle()), "") << entry.first;
        }
        EXPECT_EQ(world.log.CountType(LOGTYPE_ERROR | LOGTYPE_WARNING), 0) << world.log.All();
    }
}

// Each of the chapter's spoken lines has a voice in the built bundle, in every language: the
// game looks a line up by the leaf id that the language's leaf-id file gives it (a catalogue
// entry, else "<leaf id>.wav" in the game data's sound folder or the language's chapter folder)
// and by its own id when it has none (a catalogue entry). Without one the line is only shown,
// for as long as its text is long.
TEST_F(DemoGameStateTest, EverySpokenLineHasItsVoiceInTheBundleInEveryLanguage)
{
    const std::string gamedata = std::string(RUVO_BUNDLE_DIR) + "/gamedata/";
    TiXmlDocument catalogue;
    ASSERT_TRUE(ParseXmlFile(catalogue, gamedata + "sounds.xml"));
    cl_SoundPool sounds;
    ASSERT_TRUE(sounds.LoadFromXml(catalogue.RootElement()));
    auto isVoice = [](const std::string& file) { return fs::exists(file) && fs::file_size(file) > 1000; };
    int languages = 0;
    for (const auto& language : fs::directory_iterator(gamedata + "lang")) {
        const std::string name = language.path().filename().string();
        const std::string chapterFolder = language.path().string() + "/chapter1/";
        std::map<std::string, std::string> leafIds;
        std::istringstream lines(ReadText(chapterFolder + "chapter1_leafids.txt"));
        for (std::string line; std::getline(lines, line);)
            if (line.find(';') != std::string::npos)
                leafIds[line.substr(0, line.find(';'))] = line.substr(line.find(';') + 1);
        ++languages;
        int spoken = 0;
        for (const auto& entry : world.pools.GetSpokentextPool()->GetAssets()) {
            ++spoken;
            const auto leaf = leafIds.find(entry.first);
            const std::string lookedUp = leaf != leafIds.end() ? leaf->second : entry.first;
            SoundDefinition voice;
            bool found = sounds.GetSoundDefinition(lookedUp, voice) && voice.files.size() == 1 &&
                         isVoice(gamedata + "sound/" + voice.files.front());
            if (leaf != leafIds.end())
                found = found || isVoice(gamedata + "sound/" + lookedUp + ".wav") ||
                        isVoice(chapterFolder + lookedUp + ".wav");
            EXPECT_TRUE(found) << name << ": no voice for " << entry.first << " (looked up as '" << lookedUp << "')";
        }
        EXPECT_GE(spoken, 10);
    }
    EXPECT_GE(languages, 2);
}

}  // namespace
