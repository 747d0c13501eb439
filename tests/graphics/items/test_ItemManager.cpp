// The item manager with an OGRE root and no render system: definitions and lazy loading,
// aliases sharing one body, placement, scene includes, the saved state, pick flags and
// icon materials.
#include <fstream>
#include <limits>
#include <list>
#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>
#include "assets/IGameComponentsHub.h"
#include "assets/cl_GameState.h"
#include "assets/cl_ItemAsset.h"
#include "assets/cl_PoolManager.h"
#include "common/Command.h"
#include "graphics/items/cl_PatchItem.h"
#include "graphics/items/ItemsTestSupport.h"

// Drives a cl_ItemManager through its public calls and checks what they leave in the scene, the
// log, the saved game state and the materials. A test starts with an empty manager from ItemTest,
// feeds it definition text where it needs items, loads or places ids and reads the bodies back. A
// body shared by aliases settles only in Update, so such tests call it before they look. The OGRE
// root and its resource groups serve the whole run, so the icon test removes its materials and
// restores the group it destroys. The command table at the end runs its rows against one manager,
// in order.
cl_ItemsOgreEnvironment* cl_ItemsOgreEnvironment::s_Instance = nullptr;

namespace {

::testing::Environment* const g_Env = ::testing::AddGlobalTestEnvironment(
    cl_ItemsOgreEnvironment::s_Instance = new cl_ItemsOgreEnvironment);

// Defines a 2D face and no 3D body. Tests append it to Item3D text to reach the cases where an
// item is loaded and GetSceneItem still gives null.
const char* kPatchCandle =
    "<patchitem assetref=\"candle\"><animations><animation name=\"flicker\" patch=\"candle_patch\"/></animations></patchitem>";

TEST_F(ItemTest, ItemsLoadOnFirstRequestOnly)
{
    Define(Item3D("key") + kPatchCandle);
    EXPECT_TRUE(m_Manager->HasDefinition("key"));
    EXPECT_EQ(nullptr, m_Manager->GetItem("key"));  // defined, not loaded
    EXPECT_EQ(nullptr, m_Manager->GetSceneItem("key"));
    // The "Loading Item" line serves as a counter of real loads. It stands at 0 after the
    // definition and the lookups, and at 1 after two LoadItem calls, so the second call built
    // nothing.
    EXPECT_EQ(0, m_Log.Count(LOGTYPE_INFO, "Loading Item"));

    cl_Item* key = m_Manager->LoadItem("key");
    ASSERT_NE(nullptr, key);
    EXPECT_TRUE(key->IsSceneItem());
    EXPECT_FALSE(key->IsPatchItem());
    EXPECT_EQ("key", key->GetSceneItem()->GetId());
    EXPECT_NE(nullptr, BodyEntity(key->GetSceneItem()));
    EXPECT_EQ(key, m_Manager->LoadItem("key"));  // the second request finds it
    EXPECT_EQ(1, m_Log.Count(LOGTYPE_INFO, "Loading Item 'key'"));

    // A patch item gets only its 2D face, and neither loader complains.
    cl_PatchItem* candle = m_Manager->LoadPatchItem("candle");
    ASSERT_NE(nullptr, candle);
    EXPECT_NE(nullptr, candle->GetAnimation("flicker"));
    EXPECT_EQ(nullptr, m_Manager->GetSceneItem("candle"));
    // Asking for the 3D face of a loaded 2D item gives null and logs no error, so a caller can
    // probe for either face.
    EXPECT_EQ(nullptr, m_Manager->LoadSceneItem("candle"));
    EXPECT_EQ(0, m_Log.Errors()) << m_Log.All();

    // Without a definition: nothing, silently.
    const size_t lines = m_Log.Messages().size();
    // The total number of log lines is compared, not just the errors, so even an information line
    // for an unknown id would fail here.
    EXPECT_EQ(nullptr, m_Manager->LoadItem("ghost"));
    EXPECT_EQ(lines, m_Log.Messages().size());
}

TEST_F(ItemTest, BadDefinitionsAreIgnoredOrRefused)
{
    // Elements without an "assetref" and a null element are passed over without an error, and the
    // good item in the same text is still defined.
    Define("<item/><patchitem/>" + Item3D("ok"));
    m_Manager->LoadFromXml(nullptr, "GAMEDATA", false);
    EXPECT_TRUE(m_Manager->HasDefinition("ok"));
    EXPECT_EQ(0, m_Log.Errors());

    // Another kind of element under an item id: the 3D loader refuses it, and the item has no face.
    Define("<thing assetref=\"odd\"/>");
    cl_Item* odd = m_Manager->LoadItem("odd");
    // The record exists although neither loader produced a face. A non-null result of LoadItem
    // therefore does not promise a body; callers have to ask IsSceneItem or IsPatchItem.
    ASSERT_NE(nullptr, odd);
    EXPECT_FALSE(odd->IsSceneItem());
    EXPECT_FALSE(odd->IsPatchItem());
    EXPECT_EQ(1, m_Log.Count("Couldn't load sceneitem from xml - item node including 'assetref' expected."));
}

// The saved game holds an element named by each id; an id that cannot be an element name would
// make the whole saved game unreadable, so it is refused where it is read.
TEST_F(ItemTest, IdsThatCannotNameASavedElementAreRefused)
{
    // The kept ids follow the XML name rules: a letter or underscore first, then dots, colons and
    // dashes too. "-dash" fails only because its dash comes first, while "key.v2:x-y" passes. The
    // last id holds a two-byte UTF-8 letter, so bytes above 127 have to count as letters.
    const struct {
        const char* id;
        bool kept;
    } cases[] = {{"", false},         {"1st", false},     {"two words", false},     {"a<b", false},
                 {"-dash", false},    {"_under", true},   {"key.v2:x-y", true},     {"schl\xc3\xbcssel", true}};
    std::string text = "<ruvodata>";
    for (const auto& c : cases) {
        // The element is printed by TinyXML so that "a<b" is written escaped. Joined by hand, it
        // would break the whole text in the parser and the manager would never see the id.
        TiXmlElement item("item");
        item.SetAttribute("assetref", c.id);
        TiXmlPrinter printer;
        // Without line breaks from the printer, each element takes exactly one row, and the "\n"
        // put before it decides which. The row numbers expected in the messages depend on this.
        printer.SetLineBreak("");
        item.Accept(&printer);
        text += "\n" + printer.Str();
    }
    // One good and one bad alias on the same item: the bad one is dropped alone, and the item and
    // its other alias stay defined.
    text += "\n<item assetref=\"box\"><alias><a>box_open</a><a>box open</a></alias></item>\n</ruvodata>";
    TiXmlDocument doc;
    // The text is parsed here and not through Define, because the messages quote the document name
    // and the row, and Define would use its own name and wrapping.
    ASSERT_TRUE(ParseXml(doc, text, "odd.rvd"));
    for (TiXmlElement* e = doc.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement())
        m_Manager->LoadFromXml(e, "GAMEDATA", false);
    // Row 1 is the opening "ruvodata" tag, so the first case sits in row 2. After eight cases the
    // counter stands at 9, and "box" is in row 10, which is the row + 1 used for the alias
    // message.
    int row = 1;
    for (const auto& c : cases) {
        ++row;
        EXPECT_EQ(c.kept, m_Manager->HasDefinition(c.id)) << c.id;
        // A refused id must be reported exactly once with its own row; a kept id must not be
        // reported.
        EXPECT_EQ(c.kept ? 0 : 1, m_Log.Count(std::string("Item id '") + c.id + "' (odd.rvd, row " + std::to_string(row) +
                                              ") cannot name an element of the saved game; the item is refused."))
            << c.id;
    }
    EXPECT_TRUE(m_Manager->HasDefinition("box"));
    EXPECT_TRUE(m_Manager->HasDefinition("box_open"));
    EXPECT_FALSE(m_Manager->HasDefinition("box open"));
    EXPECT_EQ(1, m_Log.Count("Alias 'box open' of item 'box' (odd.rvd, row " + std::to_string(row + 1) +
                             ") cannot name an element of the saved game; the alias is refused."));
}

TEST_F(ItemTest, AnAliasLoadsTheItemUnderItsMainId)
{
    Define(Item3D("key", Alias("key_rusty") + Alias("key_clean")));
    EXPECT_TRUE(m_Manager->HasDefinition("key_rusty"));
    EXPECT_TRUE(m_Manager->HasDefinition("key_clean"));

    cl_Item* item = m_Manager->LoadItem("key_rusty");
    ASSERT_NE(nullptr, item);
    // The request used an alias, yet the log names the main id, because the definition belongs to
    // "key". The body, however, takes the id it was asked for, as the last check of this block
    // shows.
    EXPECT_EQ(1, m_Log.Count(LOGTYPE_INFO, "Loading Item 'key'"));
    EXPECT_EQ(item, m_Manager->GetItem("key"));
    EXPECT_EQ(item, m_Manager->GetItem("key_clean"));
    EXPECT_TRUE(item->HasAliases());
    EXPECT_EQ("key_rusty", item->GetSceneItem()->GetId());

    // Looking the body up under another id does not rename it.
    EXPECT_EQ(item->GetSceneItem(), m_Manager->GetSceneItem("key_clean"));
    EXPECT_EQ("key_rusty", item->GetSceneItem()->GetId());
}

TEST_F(ItemTest, ASharedBodyCarriesTheFirstPlacedIdAndLeavesAfterTheLastRemoval)
{
    Define(Item3D("key", Alias("a_key") + Alias("z_key")) + Item3D("door"));
    cl_Item* item = m_Manager->LoadItem("key");
    cl_SceneItem* body = item->GetSceneItem();

    // Place on an item with aliases notes the placement of that one id. Name, activity and
    // position of the shared body are checked only after the manager's Update.
    item->Place("z_key", m_Table);
    m_Manager->Update(0.0f);
    EXPECT_EQ("z_key", body->GetId());
    EXPECT_TRUE(body->IsActive());
    EXPECT_EQ(2.0f, Spot(body));

    // Two ids are now placed but there is one body, so one placement has to win. "a_key" sorts
    // before "z_key", and the body moves from x = 2 on the table to x = 1 on the shelf.
    item->Place("a_key", m_Shelf);
    m_Manager->Update(0.0f);
    EXPECT_EQ("a_key", body->GetId());  // the first placed id in id order
    EXPECT_EQ(1.0f, Spot(body));
    EXPECT_TRUE(item->IsActive("a_key"));
    EXPECT_TRUE(item->IsActive("z_key"));
    // Activity is kept per id: the main id was never placed, so it is inactive although its body
    // stands in the scene.
    EXPECT_FALSE(item->IsActive("key"));

    // Listed once per placed id.
    std::list<cl_SceneItem*> active;
    // The same pointer is listed twice, once for "a_key" and once for "z_key". Code that walks
    // this list must cope with meeting a body again.
    EXPECT_EQ(2, m_Manager->GetActiveSceneItems(active));
    EXPECT_EQ((std::list<cl_SceneItem*>{body, body}), active);

    m_Manager->RemoveItem("a_key");
    m_Manager->Update(0.0f);
    EXPECT_EQ("z_key", body->GetId());
    EXPECT_TRUE(body->IsActive());

    // The last removal leaves the body in place until the next update.
    m_Manager->RemoveItem("z_key");
    EXPECT_TRUE(body->IsActive());
    // Still x = 1, the spot that "a_key" gave it: when the name passed on to "z_key", the body was
    // not moved to the table.
    EXPECT_EQ(1.0f, Spot(body));
    m_Manager->Update(0.0f);
    EXPECT_FALSE(body->IsActive());
    EXPECT_EQ(0.0f, Spot(body));
    EXPECT_EQ(0, m_Manager->GetActiveSceneItems(active));

    // Without aliases the body leaves at once.
    m_Manager->AddItem("door", "shelf");
    cl_SceneItem* door = m_Manager->GetSceneItem("door");
    ASSERT_NE(nullptr, door);
    EXPECT_TRUE(door->IsActive());
    EXPECT_EQ(1.0f, Spot(door));
    // There is no Update between these calls. With a single id there is nothing to settle, so
    // adding, moving and removing reach the body directly.
    m_Manager->MoveItem("door", "table");
    EXPECT_EQ(2.0f, Spot(door));
    m_Manager->RemoveItem("door");
    EXPECT_FALSE(door->IsActive());
    EXPECT_EQ(0.0f, Spot(door));
}

TEST_F(ItemTest, ValidationRunsOnlyAfterAChange)
{
    Define(Item3D("key", Alias("a_key")));
    cl_Item* item = m_Manager->LoadItem("key");
    cl_SceneItem* body = item->GetSceneItem();
    m_Manager->AddItem("a_key", "shelf");
    m_Manager->Update(0.0f);
    EXPECT_EQ("a_key", body->GetId());

    // Something else renames the body: an unchanged item is left as it is.
    body->SetId("other");
    // No placement call came since the last Update, so the item does not count as changed. If
    // Update validated items regardless, the id would be back to "a_key" here.
    m_Manager->Update(0.0f);
    EXPECT_EQ("other", body->GetId());

    // A change of placement validates it again.
    m_Manager->MoveItem("a_key", "shelf");
    // Moving to the spot where the item already stands still counts as a change, so the name is
    // set again and the body stays at x = 1.
    m_Manager->Update(0.0f);
    EXPECT_EQ("a_key", body->GetId());
    EXPECT_EQ(1.0f, Spot(body));
}

TEST_F(ItemTest, PlacingWithoutAScene)
{
    Define(Item3D("key") + kPatchCandle);
    // Adding loads the item when needed; no LoadItem call comes before it.
    m_Manager->AddItem("key");
    cl_SceneItem* key = m_Manager->GetSceneItem("key");
    ASSERT_NE(nullptr, key);
    EXPECT_TRUE(key->IsActive());
    EXPECT_EQ(nullptr, key->GetLocation().parent);  // no current scene: the empty location
    EXPECT_TRUE(m_Manager->GetItem("key")->IsActive("key"));

    m_Manager->AddItem("candle");  // 2D: loaded, not placed
    ASSERT_NE(nullptr, m_Manager->GetItem("candle"));
    EXPECT_FALSE(m_Manager->GetItem("candle")->IsActive("candle"));

    m_Manager->AddItem("ghost");
    m_Manager->AddItem("ghost", "shelf");
    // One warning for each form of AddItem, with and without a node name. An id without a
    // definition is reported when it is placed, while LoadItem stays silent about it.
    EXPECT_EQ(2, m_Log.Count(LOGTYPE_WARNING, "Failed to add item 'ghost'!"));

    // Both sides have to be cleared: the body's own active flag and the placement noted for the id
    // in the record.
    m_Manager->RemoveAll();
    EXPECT_FALSE(key->IsActive());
    EXPECT_FALSE(m_Manager->GetItem("key")->IsActive("key"));
}

TEST_F(ItemTest, UnloadingOneIdKeepsTheRecordForTheOthers)
{
    Define(Item3D("key", Alias("key_rusty")));
    ASSERT_NE(nullptr, m_Manager->LoadItem("key"));
    EXPECT_FALSE(m_Manager->UnloadItem("ghost"));
    // The body goes with the first id that is unloaded, not with the last. "key" no longer finds
    // anything, and the alias is left with a record that has no 3D face, so a record found by an
    // alias needs its IsSceneItem check.
    EXPECT_TRUE(m_Manager->UnloadItem("key"));
    EXPECT_EQ(nullptr, m_Manager->GetItem("key"));
    // The alias still finds the record, without a body; unloading it frees the record.
    cl_Item* rest = m_Manager->GetItem("key_rusty");
    ASSERT_NE(nullptr, rest);
    EXPECT_FALSE(rest->IsSceneItem());
    EXPECT_EQ(nullptr, m_Manager->GetSceneItem("key_rusty"));
    EXPECT_TRUE(m_Manager->UnloadItem("key_rusty"));
    // The second call returns false because the id no longer leads to a record, just like the
    // unknown "ghost" above.
    EXPECT_FALSE(m_Manager->UnloadItem("key_rusty"));

    // Everything defined unloads; the definitions stay and load again.
    m_Manager->LoadItem("key_rusty");
    m_Manager->UnloadAllItems();
    EXPECT_EQ(nullptr, m_Manager->GetItem("key"));
    EXPECT_EQ(nullptr, m_Manager->GetItem("key_rusty"));
    // Loading works again without another Define: unloading items drops what was built from the
    // definitions, not the definitions.
    EXPECT_NE(nullptr, m_Manager->LoadSceneItem("key"));
}

TEST_F(ItemTest, UnloadingAGroupDropsItsDefinitionsAndAliases)
{
    Define(Item3D("key", Alias("key_rusty")), "chapter1");
    Define(Item3D("door"), "common");
    m_Manager->LoadItem("key");
    m_Manager->LoadItem("door");
    // Goes further than UnloadAllItems: the definition text leaves too, so LoadItem below cannot
    // bring the item back under its main id or its alias.
    m_Manager->UnloadGroup("chapter1");
    for (const char* id : {"key", "key_rusty"}) {
        EXPECT_FALSE(m_Manager->HasDefinition(id)) << id;
        EXPECT_EQ(nullptr, m_Manager->GetItem(id)) << id;
        EXPECT_EQ(nullptr, m_Manager->LoadItem(id)) << id;
    }
    EXPECT_TRUE(m_Manager->HasDefinition("door"));
    EXPECT_NE(nullptr, m_Manager->GetSceneItem("door"));

    TiXmlElement things("things");
    // The listing is a second witness that nothing of "chapter1" is left: "door" is its first and
    // only entry.
    m_Manager->AddThings(&things);
    ASSERT_NE(nullptr, things.FirstChildElement("thing"));
    EXPECT_STREQ("door", things.FirstChildElement("thing")->Attribute("name"));
    EXPECT_STREQ("item", things.FirstChildElement("thing")->Attribute("type"));
    EXPECT_EQ(nullptr, things.FirstChildElement("thing")->NextSiblingElement());
}

TEST_F(ItemTest, ARedefinitionWithReloadReReadsTheLoadedBody)
{
    Define(Item3D("key", "", "pickable=\"true\""));
    cl_SceneItem* key = m_Manager->LoadSceneItem("key");
    ASSERT_NE(nullptr, BodyEntity(key));
    // "pickable" in the definition shows up as query flag 1 on the body's entity, which makes the
    // flag a handy sign of which text the body was built from.
    EXPECT_EQ(1u, BodyEntity(key)->getQueryFlags());

    Define(Item3D("key"), "GAMEDATA", false);  // replaced, not re-read
    EXPECT_EQ(1u, BodyEntity(key)->getQueryFlags());
    Define(Item3D("key"), "GAMEDATA", true);
    // The pointer has to stay the same, so that code holding the body keeps a valid one across a
    // reload. The flag of 0 then shows that the new text, which has no "pickable", was read into
    // it.
    EXPECT_EQ(key, m_Manager->GetSceneItem("key"));  // the same body, re-read
    EXPECT_EQ(0u, BodyEntity(key)->getQueryFlags());
}

TEST_F(ItemTest, SceneIncludesLoadDefinedItems)
{
    // The included files only say which item to load. What an item looks like comes from the
    // definitions given to the manager, so "key" and "door" are defined again below and "ghost" is
    // not.
    cl_ItemsOgreEnvironment::WriteGameData("key_include.xml", "<ruvodata>" + Item3D("key") + Item3D("door") + "</ruvodata>");
    cl_ItemsOgreEnvironment::WriteGameData("ghost_include.xml", "<ruvodata>" + Item3D("ghost") + "</ruvodata>");
    cl_ItemsOgreEnvironment::WriteGameData("broken_include.xml", "<ruvodata><item");
    Define(Item3D("key") + Item3D("door"));

    // A scene without an "items" element hands over null, which must do nothing.
    m_Manager->LoadSceneIncludes(nullptr);
    TiXmlDocument scene;
    ASSERT_TRUE(ParseXml(scene,
                         "<items><include itemfile=\"key_include.xml\"/><include/><include itemfile=\"missing.xml\"/>"
                         "<include itemfile=\"broken_include.xml\"/><include itemfile=\"ghost_include.xml\"/></items>",
                         "scene"));
    // After the usable include come one without a file name, one whose file is missing, one that
    // does not parse and one whose item is undefined. None of them may load or define anything, or
    // stop the call with an exception.
    m_Manager->LoadSceneIncludes(scene.RootElement());
    EXPECT_NE(nullptr, m_Manager->GetItem("key"));
    EXPECT_EQ(nullptr, m_Manager->GetItem("door"));   // only the file's first item
    EXPECT_EQ(nullptr, m_Manager->GetItem("ghost"));  // the file defines nothing
    // Reading an include must not turn its contents into a definition.
    EXPECT_FALSE(m_Manager->HasDefinition("ghost"));
}

// The game state: one element per placed id of an active 3D body, read back on load.
class ItemStateTest : public ItemTest {
protected:
    void LoadState(const std::string& xml)
    {
        TiXmlDocument doc;
        ASSERT_TRUE(ParseXml(doc, xml, "state"));
        m_State.LoadGameState(doc.RootElement());
    }
    // ToXml makes the manager write its section first; the result is then flattened into names in
    // document order, each followed by a space. A "+" marks an element that carries body data: a
    // foreign "note" and a saved "key" give "note key+ ". A missing section gives "(none)", which
    // differs from the empty text of an empty section.
    std::string SavedSection()
    {
        TiXmlElement saved("saved");
        m_State.ToXml(&saved);
        TiXmlElement* section = saved.FirstChildElement("gamestate")->FirstChildElement("itemmanager");
        if (!section)
            return "(none)";
        std::string names;
        for (TiXmlElement* e = section->FirstChildElement(); e; e = e->NextSiblingElement())
            names += e->ValueStr() + (e->FirstChildElement("submeshes") ? "+ " : " ");
        return names;
    }

    // Built with the fixture, so it exists before SetUp makes the manager, and destroyed only
    // after TearDown has released that manager.
    cl_GameState m_State;
};

TEST_F(ItemStateTest, SavingWithoutAGameStateIsAnError)
{
    m_Manager->NotifyGameStateSaving(nullptr);
    EXPECT_EQ(1, m_Log.Count("ItemManager could not save because it has no gamestate to save to."));
}

TEST_F(ItemStateTest, SavedElementsPerIdOfActiveBodies)
{
    // The manager was made before the game state: it listens from now on.
    m_Manager.reset();
    m_Manager = std::make_unique<cl_ItemManager>();
    m_Manager->Init(m_Scene);
    // One item for each case: "key" is placed and shares its body with an alias, "door" is only
    // loaded, "lamp" is only defined and "candle" is 2D. Only the first belongs in the saved
    // section, under both of its ids.
    Define(Item3D("key", Alias("key_rusty")) + Item3D("door") + Item3D("lamp") + kPatchCandle);
    LoadState("<gamestate><itemmanager><note keep=\"yes\"/></itemmanager></gamestate>");
    ASSERT_NE(nullptr, m_Manager->GetStateSection());

    m_Manager->AddItem("key");
    m_Manager->LoadItem("door");  // loaded, inactive
    m_Manager->AddItem("candle");
    // A shared body is written under every id, placed or not; other elements stay.
    EXPECT_EQ("note key+ key_rusty+ ", SavedSection());

    m_State.UnloadGameState();
    EXPECT_EQ(nullptr, m_Manager->GetStateSection());
    // The state object is valid here but has no section after the unload. That gives the same
    // single error as a null state.
    m_Manager->NotifyGameStateSaving(&m_State);
    EXPECT_EQ(1, m_Log.Count("ItemManager could not save because it has no gamestate to save to."));

    // A state without a section gets an empty one.
    LoadState("<gamestate/>");
    // The key is still placed and is written into the fresh section. The "note" element belonged
    // to the unloaded state and is gone with it.
    EXPECT_EQ("key+ key_rusty+ ", SavedSection());
}

TEST_F(ItemStateTest, StateRoundTripsForLoadedAndLaterLoadedItems)
{
    m_Manager.reset();
    m_Manager = std::make_unique<cl_ItemManager>();
    m_Manager->Init(m_Scene);
    Define(Item3D("key") + Item3D("door"));
    LoadState("<gamestate/>");
    m_Manager->AddItem("key");
    m_Manager->AddItem("door");
    // The light mask stands for the saved body data. 5 and 9 differ from each other and from the 1
    // set later, so each value read back can only come from that item's own element.
    BodyEntity(m_Manager->GetSceneItem("key"))->setLightMask(5);
    BodyEntity(m_Manager->GetSceneItem("door"))->setLightMask(9);
    TiXmlElement saved("saved");
    m_State.ToXml(&saved);

    // A new game state for a loaded item (read at once) and an unloaded one (read on loading).
    m_Manager->UnloadItem("door");
    // Overwriting the 5 makes the check meaningful: if loading the state did not reach the living
    // body, the mask would still be 1.
    BodyEntity(m_Manager->GetSceneItem("key"))->setLightMask(1);
    m_State.LoadGameState(saved.FirstChildElement("gamestate"));
    EXPECT_EQ(5u, BodyEntity(m_Manager->GetSceneItem("key"))->getLightMask());
    // This body is built anew after the state was loaded. OGRE gives a new entity a mask with all
    // bits set, so the 9 must have been read from the section during loading.
    EXPECT_EQ(9u, BodyEntity(m_Manager->LoadSceneItem("door"))->getLightMask());
}

TEST_F(ItemTest, PickFlagsGoToNamedEntitiesOrTheBody)
{
    Define(Item3D("door", "", "pickable=\"true\"") + Item3D("key", "", "pickable=\"true\""));
    cl_SceneItem* door = m_Manager->LoadSceneItem("door");
    cl_SceneItem* key = m_Manager->LoadSceneItem("key");
    // These entities are not part of the item bodies. The manager finds them in the scene by name,
    // as the id itself and as "co_" plus the id, and "key" is deliberately given no "co_" partner.
    Ogre::Entity* doorMesh = m_Scene->createEntity("door", "hero_body.mesh");
    Ogre::Entity* doorCollision = m_Scene->createEntity("co_door", "hero_body.mesh");
    Ogre::Entity* keyMesh = m_Scene->createEntity("key", "hero_body.mesh");

    struct Case {
        const char* id;
        int flags;
        unsigned named, collision, doorBody, keyBody;
    };
    // The rows share their entities and run in order, so a row also expects what earlier rows
    // left. Row 3 clears "key" and its body to 0, while "co_door" and the door's body stay at the
    // 1 from row 2.
    const Case cases[] = {
        // Both named entities set; the body keeps its own flags.
        {"door", 0, 0, 0, 1, 1},
        {"door", 1, 1, 1, 1, 1},
        // Without a "co_" entity the body's entities take the flags too.
        {"key", 0, 0, 1, 1, 0},
        {"key", 1, 1, 1, 1, 1},
        // Not loaded, no entities: nothing.
        {"ghost", 0, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        m_Manager->SetItemPickFlag(c.id, c.flags);
        // "ghost" has no entity of its own, so its row looks at the door's mesh, which must still
        // hold the 1 from row 2.
        Ogre::Entity* named = std::string(c.id) == "key" ? keyMesh : doorMesh;
        EXPECT_EQ(c.named, named->getQueryFlags()) << c.id << " " << c.flags;
        EXPECT_EQ(c.collision, doorCollision->getQueryFlags()) << c.id << " " << c.flags;
        EXPECT_EQ(c.doorBody, BodyEntity(door)->getQueryFlags()) << c.id << " " << c.flags;
        EXPECT_EQ(c.keyBody, BodyEntity(key)->getQueryFlags()) << c.id << " " << c.flags;
    }
}

// Icon tags as the inventory would give them.
class cl_TagHub : public IGameComponentsHub {
public:
    cl_Character* GetAvatar() const override { return nullptr; }
    void NotifyItemChanged(cl_ItemAsset*) override {}
    // Only "key" ever has a tag. The "door" case can thus show that an item without a tag gets a
    // plain name even while the hub holds "_bent".
    std::string GetInventoryItemTag(const std::string& id) const override { return id == "key" ? tag : ""; }
    std::string tag;
};

TEST_F(ItemTest, IconMaterialsAreMadeOncePerItemAndTag)
{
    cl_TagHub hub;
    // Makes the hub the one the manager asks for tags while the guard lives. The hub is declared
    // first, so it outlives the guard.
    cl_SeamGuard<IGameComponentsHub> guard(&hub);
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();

    struct Case {
        const char* item;
        const char* prefix;
        const char* tag;
        const char* material;
        const char* texture;
    };
    // The name is prefix, "_", item and tag; the texture is "icon_", item, tag and ".dds". So
    // "inv", "key" and "_bent" give "inv_key_bent" with "icon_key_bent.dds". The prefix is not
    // part of the texture name, so the first two rows share one picture.
    const Case cases[] = {
        {"key", "inv", "", "inv_key", "icon_key.dds"},
        {"key", "mpt", "", "mpt_key", "icon_key.dds"},
        {"key", "inv", "_bent", "inv_key_bent", "icon_key_bent.dds"},
        {"door", "inv", "_bent", "inv_door", "icon_door.dds"},
    };
    for (const Case& c : cases) {
        hub.tag = c.tag;
        EXPECT_EQ(c.material, m_Manager->GetIconMaterialName(c.item, c.prefix));
        Ogre::MaterialPtr material = materials.getByName(c.material, "CHAPTERDATA");
        ASSERT_TRUE(material) << c.material;
        Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
        EXPECT_FALSE(pass->getLightingEnabled());
        EXPECT_FALSE(pass->getDepthCheckEnabled());
        EXPECT_EQ(Ogre::SBF_SOURCE_ALPHA, pass->getSourceBlendFactor());
        EXPECT_EQ(Ogre::SBF_ONE_MINUS_SOURCE_ALPHA, pass->getDestBlendFactor());
        ASSERT_EQ(1u, pass->getNumTextureUnitStates()) << c.material;
        EXPECT_EQ(c.texture, pass->getTextureUnitState(0)->getTextureName());
    }
    // Asked again, the existing material is used unchanged.
    hub.tag = "";
    Ogre::MaterialPtr before = materials.getByName("inv_key", "CHAPTERDATA");
    // Depth checking is off in a freshly made icon material. Switching it on by hand leaves a mark
    // that survives only if the second request does not set the material up again; a repeated
    // setup could also add a second texture unit.
    before->getTechnique(0)->getPass(0)->setDepthCheckEnabled(true);
    EXPECT_EQ("inv_key", m_Manager->GetIconMaterialName("key", "inv"));
    EXPECT_EQ(before, materials.getByName("inv_key", "CHAPTERDATA"));
    EXPECT_TRUE(before->getTechnique(0)->getPass(0)->getDepthCheckEnabled());
    EXPECT_EQ(1u, before->getTechnique(0)->getPass(0)->getNumTextureUnitStates());
    // The material manager lives for the whole run, so materials left here, one of them altered,
    // would be found by later tests.
    for (const Case& c : cases)
        materials.remove(c.material, "CHAPTERDATA");

    // Before a chapter is loaded there is no group for them: an error, no material, no throw.
    Ogre::ResourceGroupManager::getSingleton().destroyResourceGroup("CHAPTERDATA");
    // The name is returned even though no material could be made, so a caller cannot tell the
    // failure from the result.
    EXPECT_EQ("inv_door", m_Manager->GetIconMaterialName("door", "inv"));
    // The search covers all groups, so the material may not have ended up in another group either.
    EXPECT_FALSE(materials.getByName("inv_door", Ogre::RGN_AUTODETECT));
    EXPECT_EQ(1, m_Log.Count("No icon material 'inv_door'"));
    // The environment creates this group only once for the run, so it has to be put back for the
    // tests that follow.
    Ogre::ResourceGroupManager::getSingleton().createResourceGroup("CHAPTERDATA");
}

// Items that the data gives no item asset get a temporary one; the scene backs up the
// placed persistent ones among them.
TEST_F(ItemTest, TemporaryAssetsAndPersistentAtmoObjects)
{
    // The pools are never handed to the item manager, which finds them by itself. They must
    // therefore exist before the first AddItem.
    cl_PoolManager pools;
    // To be counted, an item has to be persistent and placed. "dust" is placed but not persistent,
    // "mist" is persistent but only loaded, and "fog" meets both conditions, hence the count of 1.
    Define(Item3D("fog", "", "persistent=\"true\"") + Item3D("dust") + Item3D("mist", "", "persistent=\"true\""));
    m_Manager->AddItem("fog");
    m_Manager->AddItem("fog");
    // "fog" was added twice but logs one creation, so the second call used the asset the first one
    // had made.
    EXPECT_EQ(1, m_Log.Count(LOGTYPE_INFO, "Creating temp asset for item 'fog'."));
    ASSERT_NE(nullptr, pools.GetItemOrCharacter("fog"));
    EXPECT_TRUE(pools.GetItemOrCharacter("fog")->IsTemporary());
    m_Manager->AddItem("dust");
    m_Manager->LoadItem("mist");  // not placed

    std::map<std::string, cl_SceneItem*> atmo;
    EXPECT_EQ(1, m_Manager->GetPersistentAtmoObjects(atmo));
    EXPECT_EQ(m_Manager->GetSceneItem("fog"), atmo["fog"]);
}

}  // namespace

namespace {

// The demo's items as the game-data loader hands them over.
TEST_F(ItemTest, DemoItemsLoad)
{
    TiXmlDocument doc;
    ASSERT_TRUE(ParseXmlFile(doc, std::string(RUVO_BUNDLE_DIR) + "/gamedata/common/items.rvd"));
    for (TiXmlElement* e = doc.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement())
        m_Manager->LoadFromXml(e, "GAMEDATA", false);

    // Loading through the alias checks the demo's alias entry as well: the body carries the
    // requested id and is also found under "items_key".
    cl_SceneItem* key = m_Manager->LoadSceneItem("items_key_rusty");
    ASSERT_NE(nullptr, key);
    EXPECT_EQ("items_key_rusty", key->GetId());
    EXPECT_EQ(key, m_Manager->GetSceneItem("items_key"));
    Ogre::Entity* keyMesh = key->GetPuppet()->GetSubMesh("key").entity;
    ASSERT_NE(nullptr, keyMesh);
    EXPECT_TRUE(keyMesh->getAllAnimationStates()->hasAnimationState("open"));
    EXPECT_EQ(1u, keyMesh->getQueryFlags());

    cl_SceneItem* door = m_Manager->LoadSceneItem("items_door");
    ASSERT_NE(nullptr, door);
    Ogre::Entity* doorMesh = door->GetPuppet()->GetSubMesh("door").entity;
    ASSERT_NE(nullptr, doorMesh);
    EXPECT_TRUE(doorMesh->getAllAnimationStates()->hasAnimationState("open"));

    cl_PatchItem* candle = m_Manager->LoadPatchItem("items_candle");
    ASSERT_NE(nullptr, candle);
    EXPECT_NE(nullptr, candle->GetAnimation("flicker"));
    // No errors and no warnings across the whole load, so a complaint about one of these
    // definitions or its resources fails the test even if the pointers above are fine.
    EXPECT_EQ(0, m_Log.Errors()) << m_Log.All();
    EXPECT_EQ(0, m_Log.CountType(LOGTYPE_WARNING)) << m_Log.All();

    // Their icons exist, named as the icon materials ask for them, and the blob shadows' texture.
    for (const char* icon : {"icon_items_key.dds", "icon_items_door.dds", "icon_items_candle.dds", "blob01.tga"}) {
        // The file is only opened, not decoded: the test guards the name and the place of the
        // picture, not its contents.
        std::ifstream file(std::string(RUVO_BUNDLE_DIR) + "/gamedata/common/" + icon, std::ios::binary);
        ASSERT_TRUE(file.good()) << icon;
    }
}

}  // namespace

namespace {

// One argument of a command: a string, a number or a flag.
struct st_Arg {
    // The constructors are left implicit so that the table can write {"key", 2.0}. Numbers need a
    // decimal point there: a plain 2 converts equally well to double and bool, and the call would
    // be ambiguous.
    st_Arg(const char* text) : text(text) {}
    st_Arg(double number) : kind(cl_Argument::TYPE_DOUBLE), number(number) {}
    st_Arg(bool flag) : kind(cl_Argument::TYPE_BOOL), flag(flag) {}
    const char* text = "";
    int kind = cl_Argument::TYPE_STRING;
    double number = 0;
    bool flag = false;
};

bool Send(cl_ItemManager& manager, const char* id, std::initializer_list<st_Arg> args)
{
    cl_Command command(id);
    for (const st_Arg& a : args) {
        // Index -1 asks for a further argument at the end, so the arguments arrive in the order of
        // the list. A fixed index would overwrite the same one.
        cl_Argument* in = command.GetInArg(-1);
        if (a.kind == cl_Argument::TYPE_DOUBLE)
            in->SetDouble(a.number);
        else if (a.kind == cl_Argument::TYPE_BOOL)
            in->SetBool(a.flag);
        else
            in->SetString(a.text);
    }
    return manager.ExecuteCmd(&command);
}

} // namespace

TEST_F(ItemTest, CommandsAsATable)
{
    Define(Item3D("key") + Item3D("door") + Item3D("lamp") + kPatchCandle);
    const int kAny = -1;
    struct Case {
        const char* command;
        // The list only refers to its elements, which live as long as the table they are written
        // in. A Case copied to outlive that table would be left with dangling arguments.
        std::initializer_list<st_Arg> args;
        bool result;
        int errors;  // kAny: not counted
        const char* error;
        // Looks at the manager after the command has run; null where the result and the log say
        // enough.
        std::function<bool()> effect;
    };
    auto loaded = [&](const char* id) { return m_Manager->GetItem(id) != nullptr; };
    auto body = [&](const char* id) { return BodyEntity(m_Manager->GetSceneItem(id)); };
    // The rows build on each other, so their order matters. "StopItemAnimation" for "key" returns
    // true because the first row loaded it, and for "door" it returns false until
    // "PlayItemAnimation" has loaded that item. A false result alone is no failure: "PreloadItem"
    // returns false with no error and the item loaded.
    const Case cases[] = {
        {"PreloadItem", {"key"}, false, 0, "", [&] { return loaded("key"); }},
        {"PreloadItem", {}, false, 1, "", nullptr},
        {"StopItemAnimation", {"door"}, false, 0, "", [&] { return !loaded("door"); }},
        {"StopItemAnimation", {"key"}, true, 0, "", nullptr},
        {"PlayItemAnimation", {"door", "open"}, false, kAny, "", [&] { return loaded("door"); }},
        {"PlayItemAnimation", {"candle", "flicker"}, false, kAny, "", [&] { return loaded("candle"); }},
        {"PlayItemAnimation", {"lamp"}, false, 1, "", [&] { return !loaded("lamp"); }},
        {"StopItemAnimation", {"candle"}, true, 0, "", nullptr},
        {"SetItemPickable", {"key", false}, true, 0, "", [&] { return body("key")->getQueryFlags() == 0; }},
        {"SetItemPickable", {"key", true}, true, 0, "", [&] { return body("key")->getQueryFlags() == 1; }},
        {"SetItemPickable", {"key"}, false, 1, "", [&] { return body("key")->getQueryFlags() == 1; }},
        {"Scale", {"key", 2.0}, true, 0, "", [&] {
             return m_Manager->GetSceneItem("key")->GetPuppet()->GetSceneNode()->getScale() == Ogre::Vector3(2, 2, 2); }},
        {"Scale", {"key", std::numeric_limits<double>::quiet_NaN()}, true, 1, "no finite number above 0", [&] {
             // The scale is still 2 from the row above. A value that is not a number is reported
             // but not applied, and the command returns true all the same.
             return m_Manager->GetSceneItem("key")->GetPuppet()->GetSceneNode()->getScale() == Ogre::Vector3(2, 2, 2); }},
        {"Scale", {"key"}, false, 1, "", nullptr},
        {"Scale", {"candle", 2.0}, false, 1, "Scaling item 'candle' failed.", nullptr},
        {"HideSubMesh", {"key", "body"}, true, 0, "", [&] { return !body("key")->getVisible(); }},
        {"ShowSubMesh", {"key", "body"}, true, 0, "", [&] { return body("key")->getVisible(); }},
        {"HideSubMesh", {"key", "lid"}, false, 1, "Changing visibility of submesh 'lid' of item 'key' failed.", nullptr},
        {"HideSubMesh", {2.0, "body"}, false, 1, "The first parameter in a 'HideSubMesh' command needs to be an item id.", nullptr},
        {"ShowSubMesh", {"key"}, false, 1, "The second parameter in a 'ShowSubMesh' command needs to be a submesh name.", nullptr},
        {"ChangeCertainMaterial", {"key", "body", 0.0, "BaseWhite"}, false, 0, "", [&] {
             // The command returns false here although the material was changed and no error was
             // logged, so the effect is what proves it worked.
             return body("key")->getSubEntity(0)->getMaterialName() == "BaseWhite"; }},
        {"ChangeCertainMaterial", {"key", "body"}, false, 1, "", nullptr},
        {"ChangeCertainSlaveMaterial", {"key", "hat"}, false, 1, "", nullptr},
        {"AddItem", {"key", "shelf", "x"}, true, 0, "", [&] { return !m_Manager->GetSceneItem("key")->IsActive(); }},
        {"AddItem", {"key"}, true, 0, "", [&] { return m_Manager->GetSceneItem("key")->IsActive(); }},
        {"AddItem", {}, false, 1, "", nullptr},
        {"RemoveItem", {}, false, 1, "", [&] { return m_Manager->GetSceneItem("key")->IsActive(); }},
        {"RemoveItem", {"key"}, true, 0, "", [&] { return !m_Manager->GetSceneItem("key")->IsActive(); }},
        {"NoSuchCommand", {"key"}, false, 0, "", nullptr},
    };
    for (const Case& c : cases) {
        // Several rows use the same command; the number of arguments in the trace helps to tell
        // which of them failed.
        SCOPED_TRACE(std::string(c.command) + " with " + std::to_string(c.args.size()) + " arguments");
        // Cleared for each row, so that the counts below cover this one command and not the errors
        // that earlier rows provoke on purpose.
        m_Log.ClearLogCache();
        EXPECT_EQ(Send(*m_Manager, c.command, c.args), c.result);
        if (c.errors != kAny) {
            EXPECT_EQ(m_Log.Errors(), c.errors) << m_Log.All();
        }
        // An empty text means the row checks only the number of errors, not their wording.
        if (*c.error) {
            EXPECT_EQ(m_Log.Count(c.error), 1) << m_Log.All();
        }
        if (c.effect) {
            EXPECT_TRUE(c.effect());
        }
    }
}
