/*
 * Looks up assets across ten pools that share some ids, and changes the pools in between to see
 * whether the answers keep up. The fixture writes the chapter and common folders, and each test
 * loads them itself, so it can pass a progress counter. A single id gives one asset, chosen by a
 * fixed search order, while a tag search collects matches from the pools in another order. Later
 * tests add, clear and replace assets directly in a pool, so the pool manager must not answer with
 * an outdated pointer.
 */
#include <gtest/gtest.h>
#include "PoolsTestSupport.h"
#include "assets/cl_CharacterAsset.h"
#include "assets/cl_ItemAsset.h"
#include "assets/cl_SequencePool.h"
#include "assets/cl_TaskAsset.h"

namespace {

class PoolLookupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One id per pool, and ids shared between pools to show the search order.
        const char* pools[] = {"items", "texts", "scenes", "topics", "characters",
                               "cutscenes", "minigames", "sequences", "spokentexts", "tasks"};
        for (const char* pool : pools) {
            const std::string name = pool;
            const std::string body = "<assetpool><asset id=\"" + name + "_one\"><tags>common " + name +
                                     "</tags></asset><asset id=\"dup\"/></assetpool>";
            world.WriteChapter(name + ".xml", body);
        }
        // These two writes replace the files from the loop. "late" is now in texts and items,
        // while "dup" is gone from texts and remains in the nine other pools.
        world.WriteChapter("texts.xml",
                           "<assetpool><asset id=\"texts_one\"><tags>common texts</tags></asset>"
                           "<asset id=\"late\"/></assetpool>");
        world.WriteChapter("items.xml",
                           "<assetpool><asset id=\"items_one\"><tags>common items</tags></asset>"
                           "<asset id=\"late\"/><asset id=\"dup\"/></assetpool>");
        // The chapter's asset file hides the common definition of the same id.
        world.WriteChapter("items/key.xml", "<asset id=\"items_key\" name=\"chapter key\"/>");
        // items_key is also in the chapter, items_common only here, so the second shows that
        // common assets are loaded at all.
        world.WriteCommon("items.xml",
                          "<assetpool><asset id=\"items_key\" name=\"common key\"/><asset id=\"items_common\"/></assetpool>");
    }

    PoolsWorld world;
};

TEST_F(PoolLookupTest, GetAssetSearchesThePoolsInTheirFixedOrder)
{
    cl_ProgressCounter progress;
    world.LoadChapter(&progress);
    EXPECT_EQ(progress.started, 10);
    EXPECT_EQ(progress.done, 10);
    EXPECT_EQ(progress.ended, 1);

    cl_PoolManager& pools = world.pools;
    const struct {
        const char* id;
        const char* type;
    } cases[] = {
        {"items_one", "item"},         {"texts_one", "text"},         {"scenes_one", "scene"},
        {"topics_one", "topic"},       {"characters_one", "character"}, {"cutscenes_one", "cutscene"},
        {"minigames_one", "minigame"}, {"sequences_one", "sequence"},    {"spokentexts_one", "spokentext"},
        {"tasks_one", "task"},
        {"dup", "character"},  // characters come first
        {"late", "text"},      // texts before items
        {"items_common", "item"},
    };
    for (const auto& c : cases) {
        cl_Asset* asset = pools.GetAsset(c.id);
        ASSERT_NE(asset, nullptr) << c.id;
        EXPECT_EQ(asset->GetAssetType(), c.type) << c.id;
    }
    EXPECT_EQ(pools.GetAsset("nothing"), nullptr);
    EXPECT_EQ(pools.GetAsset(""), nullptr);

    // Only these two pools are searched, again with characters first: "dup" is in both, texts_one
    // in neither.
    EXPECT_EQ(pools.GetItemOrCharacter("dup")->GetAssetType(), "character");
    EXPECT_EQ(pools.GetItemOrCharacter("items_one")->GetAssetType(), "item");
    EXPECT_EQ(pools.GetItemOrCharacter("texts_one"), nullptr);

    cl_Asset* key = pools.GetAsset("items_key");
    EXPECT_EQ(key->GetName(), "chapter key");
    EXPECT_NE(key->GetSourceFile().find("chapter1/items/key.xml"), std::string::npos);
    EXPECT_EQ(world.log.Errors(), 0);
}

TEST_F(PoolLookupTest, TaggedAssetsComeInPoolOrderEachInIdOrder)
{
    world.LoadChapter();
    std::vector<std::string> ids;
    // Unlike the lookup by id, which tries characters first, this list begins with items.
    world.pools.GetTaggedAssets("common", ids);
    const std::vector<std::string> expected = {
        "items_one", "texts_one", "scenes_one", "topics_one", "characters_one",
        "cutscenes_one", "minigames_one", "sequences_one", "spokentexts_one", "tasks_one"};
    EXPECT_EQ(ids, expected);

    // An asset must carry both tags, so only tasks_one matches. Results are appended behind what
    // the vector holds, and an empty tag text adds nothing.
    ids.assign(1, "kept");
    world.pools.GetTaggedAssets("common tasks", ids);
    EXPECT_EQ(ids, (std::vector<std::string>{"kept", "tasks_one"}));
    world.pools.GetTaggedAssets("", ids);
    EXPECT_EQ(ids.size(), 2u);
}

TEST_F(PoolLookupTest, AChapterLoadReplacesEveryAsset)
{
    world.LoadChapter();
    ASSERT_NE(world.pools.GetAsset("items_one"), nullptr);
    // The chapter folder doesn't exist, so only the common assets are left after the load.
    world.pools.LoadChapter(world.CommonPath(), world.folder.Path() + "missing/", nullptr);
    EXPECT_EQ(world.pools.GetAsset("items_one"), nullptr);
    EXPECT_NE(world.pools.GetAsset("items_common"), nullptr);
}

TEST_F(PoolLookupTest, RunTimeItemsBindToTheGameStateAndNeverReplaceAnAsset)
{
    world.LoadChapter();
    ASSERT_TRUE(world.StartGame("<gamestate/>"));
    auto* item = dynamic_cast<cl_ItemAsset*>(world.pools.CreateItemAsset("ambient_crate"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->IsTemporary());
    EXPECT_EQ(world.pools.GetAsset("ambient_crate"), item);
    EXPECT_EQ(item->GetInteractionMode(), "none");
    item->SetVisualState("broken");
    EXPECT_EQ(world.state.GetItemState("ambient_crate")->Attribute("visualisation"), std::string("broken"));

    // Assets a pool gains behind the pool manager's back are found too.
    cl_Asset* direct = world.pools.GetTaskPool()->CreateTempAsset("direct_task");
    EXPECT_EQ(world.pools.GetAsset("direct_task"), direct);
    // "late" would give the text, but characters are searched first, so the new asset hides both
    // the text and the item.
    cl_Asset* shadowing = world.pools.GetCharacterPool()->CreateTempAsset("late");
    EXPECT_EQ(world.pools.GetAsset("late"), shadowing);

    // The id is refused whether its owner was made at run time or loaded from a file.
    EXPECT_EQ(world.pools.CreateItemAsset("ambient_crate"), nullptr);
    EXPECT_EQ(world.pools.CreateItemAsset("items_one"), nullptr);
}

TEST_F(PoolLookupTest, LookupNeverReturnsAnAssetThePoolHasDropped)
{
    world.LoadChapter();
    cl_AssetPool* items = world.pools.GetItemPool();
    // Without this first lookup the pool manager would have had no chance to remember the old
    // asset.
    ASSERT_EQ(world.pools.GetAsset("items_one")->GetName(), "");

    // Cleared and reloaded behind the pool manager's back, with as many assets as before.
    const size_t count = items->GetAssetCount();
    world.WriteChapter("items.xml", "<assetpool><asset id=\"items_one\" name=\"reloaded\"/>"
                                    "<asset id=\"late\"/><asset id=\"dup\"/></assetpool>");
    items->Clear();
    items->LoadAssets(world.ChapterPath());
    // Without the common folder items_common would be missing and the pool would hold four assets
    // instead of five.
    items->LoadAssets(world.CommonPath());
    ASSERT_EQ(items->GetAssetCount(), count);
    cl_Asset* reloaded = world.pools.GetAsset("items_one");
    ASSERT_EQ(reloaded, items->GetAsset("items_one"));
    // A new asset may lie at the address of the old one, so the name has to tell them apart.
    EXPECT_EQ(reloaded->GetName(), "reloaded");

    // One asset replaced by another of the same id: same count, new asset.
    cl_Asset* replacement = items->CreateAsset(nullptr);
    replacement->SetId("items_common");
    replacement->SetName("replacement");
    replacement->SetPool(items);
    // An id already in the pool is taken over by the newcomer: the count stays, and one log line
    // reports it. The id must be set before this call, as the pool finds the asset by it.
    items->AddAsset(replacement);
    ASSERT_EQ(items->GetAssetCount(), count);
    EXPECT_EQ(world.pools.GetAsset("items_common"), replacement);
    EXPECT_EQ(world.pools.GetAsset("items_common")->GetName(), "replacement");
    EXPECT_EQ(world.log.Count("is already in the pool 'items'"), 1);
}

TEST_F(PoolLookupTest, ThingListingShowsOnlyCharacters)
{
    world.LoadChapter();
    TiXmlElement things("things");
    world.pools.AddThings(&things);
    std::vector<std::string> names;
    for (TiXmlElement* t = things.FirstChildElement("thing"); t; t = t->NextSiblingElement("thing")) {
        EXPECT_STREQ(t->Attribute("type"), "character");
        names.push_back(t->Attribute("name"));
    }
    // The attribute holds the asset's id, and the character "dup" is listed although other pools
    // use that id too.
    EXPECT_EQ(names, (std::vector<std::string>{"characters_one", "dup"}));
    world.pools.AddThings(nullptr);
}

}  // namespace
