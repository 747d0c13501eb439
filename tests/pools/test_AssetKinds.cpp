/*
 * Loads a small chapter and a game state from texts and checks how items, characters, topics,
 * scenes, texts and minigames behave on top of them. Authored data comes from the chapter files,
 * while changeable values live in the game state's XML, which setters write and several tests
 * inspect directly. Charts that record their events in the Lua trace show what was sent and to
 * whom. The chapter has to be loaded before a game starts, and saving and reloading shows which
 * values last.
 */
#include <gtest/gtest.h>
#include <list>
#include "PoolsTestSupport.h"
#include "assets/cl_AssetLogic.h"
#include "assets/cl_CharacterAsset.h"
#include "assets/cl_ItemAsset.h"
#include "assets/cl_MinigameAsset.h"
#include "assets/cl_SceneAsset.h"
#include "assets/cl_SpokentextAsset.h"
#include "assets/cl_TopicAsset.h"
#include "common/cl_Localizer.h"

namespace {

// The entries cover distinct cases: "used_by" appears without a condition, with an empty one and
// with "opened"; the topics spell "active" as "TRUE", "true" and "yes". items_oil, items_new,
// topics_loose and scenes_void have no entry of their own, which lets the tests see how a missing
// entry is handled.
const char* kGameState = R"(<gamestate>
  <currentcharacter characterid="char_hero"/>
  <items>
    <item idref="items_lamp" interactionmode="look" interactionflags="5" visualisation="lit" currentscene="scenes_hall" nameref="texts_lamp" mouseoverref="texts_lamp_over">
      <interaction mode="look" sequenceref="seq_look"/>
      <interaction mode="bare"/>
      <interaction mode="used_by" item="items_oil" sequenceref="seq_fill_a"/>
      <interaction mode="used_by" item="items_oil" condition="" sequenceref="seq_fill_b"/>
      <interaction mode="used_by" item="items_oil" condition="opened" sequenceref="seq_fill_open"/>
      <interactmouseover itemref="items_oil" textref="texts_first"/>
      <interactmouseover itemref="items_oil" textref="texts_second"/>
      <interactmouseover itemref="items_oil" condition="opened" textref="texts_open"/>
    </item>
    <item idref="items_ghost" interactionmode="look" interactionflags="65536"/>
    <item idref="items_mute" interactionmode="look" interactionflags="131072" mouseoverref="texts_x"/>
    <item idref="char_sage" interactionmode="talk">
      <interaction mode="talk" sequenceref="seq_talk"/>
      <interaction mode="notopic" sequenceref="seq_notopic"/>
    </item>
  </items>
  <logics>
    <logic idref="items_lamp"><interactionitem item="items_oil"/></logic>
  </logics>
  <topics>
    <topic idref="topics_root" active="TRUE" titleref="texts_t" sequenceref="seq_t"/>
    <topic idref="topics_exit" active="true"/>
    <topic idref="topics_sub" active="true"/>
    <topic idref="topics_other" active="yes"/>
    <topic idref="topics_hero" active="true"/>
  </topics>
  <scenes>
    <scene idref="scenes_hall">
      <sceneobject itemref="items_lamp" locationref="loc_table"/>
      <puppet characterref="char_sage" locationref="loc_door"/>
      <atmoobject itemref="items_fly"/>
      <navmesh navmeshref="nav_main"/>
    </scene>
  </scenes>
</gamestate>)";

class AssetKindsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The files have to be on disk before LoadChapter reads them, and the chapter loaded
        // before the game state can refer to its assets.
        world.WriteChapter("recorder.scxml", RecorderChart());
        world.WriteChapter("items.xml", R"(<assetpool>
  <asset id="items_lamp"><logic statechart="recorder.scxml"/></asset>
  <asset id="items_oil"><logic statechart="recorder.scxml"/></asset>
  <asset id="items_ghost"/><asset id="items_mute"/><asset id="items_new"/>
</assetpool>)");
        // "none" as the parent puts a topic at the root of the talk; topics_sub hangs below
        // topics_root. topics_hero is reserved for char_other, and no character lists
        // topics_loose.
        world.WriteChapter("topics.xml", R"(<assetpool>
  <asset id="topics_root" parentref="none"><logic statechart="recorder.scxml"/></asset>
  <asset id="topics_exit" parentref="none" exittopic="True"/>
  <asset id="topics_sub" parentref="topics_root"/>
  <asset id="topics_other" parentref="none"/>
  <asset id="topics_hero" parentref="none" playercharref="char_other"/>
  <asset id="topics_loose"/>
</assetpool>)");
        world.WriteChapter("characters/sage.xml", R"(<asset id="char_sage" name="Sage" speechcolor="255,128,0">
  <logic statechart="recorder.scxml"/>
  <topics><topic topicref="topics_exit"/><topic topicref="topics_root"/><topic/><topic topicref="topics_sub"/>
    <topic topicref="topics_other"/><topic topicref="topics_hero"/><topic topicref="topics_missing"/></topics>
</asset>)");
        world.WriteChapter("characters/hero.xml", R"(<asset id="char_hero" speechcolor="10,20"/>)");
        world.WriteChapter("scenes.xml", R"(<assetpool><asset id="scenes_hall" parentScene="scenes_castle"/>
  <asset id="scenes_void"/></assetpool>)");
        world.WriteChapter("texts.xml", R"(<assetpool>
  <asset id="texts_lamp"><content>An old lamp</content></asset>
  <asset id="texts_token"><content>authored</content></asset>
  <asset id="texts_empty"><content/></asset>
  <asset id="texts_long"><content>123456789012345678901234567890123456789012345678901234567890</content></asset>
</assetpool>)");
        world.WriteChapter("spokentexts.xml", R"(<assetpool>
  <asset id="spk_hello" speakerref="char_sage"><content>Hello there</content></asset>
  <asset id="spk_stranger" speakerref="nobody"><content>Who?</content></asset>
</assetpool>)");
        world.WriteChapter("minigames/cauldron.xml", R"(<asset id="mg_cauldron">
  <possibleevent>mg.Won</possibleevent><possibleevent/><possibleevent>mg.Lost</possibleevent></asset>)");
        world.LoadChapter();
        ASSERT_TRUE(world.StartGame(kGameState));
        // Starting the game may already have written to the trace through the charts'
        // "game.Started" transition; the topic test compares the whole trace, so it is emptied.
        world.ClearTrace();
    }
    cl_ItemAsset* Item(const char* id) { return world.pools.GetItemOrCharacter(id); }
    cl_CharacterAsset* Sage() { return dynamic_cast<cl_CharacterAsset*>(world.pools.GetAsset("char_sage")); }
    cl_TopicAsset* Topic(const char* id) { return world.pools.GetTopicPool()->GetTopicAsset(id); }
    TiXmlElement* ItemState(const char* id) { return world.state.GetItemState(id); }
    void Send(const char* id, const char* event) { world.pools.SendToAsset(id, event, cl_Argument(), 0.0f); }

    PoolsWorld world;
};

TEST_F(AssetKindsTest, ItemStateAttributesAreReadFromTheGameState)
{
    // items_ghost and items_mute share the lamp's mode "look" but carry 0x10000 and 0x20000 in
    // their flags (65536 and 131072 in the XML) and come out not interactable. An existing entry
    // without a visualisation reads as empty, whereas a freshly created one says "default".
    const struct {
        const char* id;
        const char* mode;
        int flags;
        const char* visual;
        const char* scene;
        const char* name;
        bool interactable;
    } rows[] = {
        {"items_lamp", "look", 5, "lit", "scenes_hall", "texts_lamp", true},
        {"items_ghost", "look", 0x10000, "", "", "", false},
        {"items_mute", "look", 0x20000, "", "", "", false},
        {"items_new", "none", 0, "default", "", "", false},  // entry created on first use
        {"char_sage", "talk", 0, "", "", "", true},
    };
    for (const auto& row : rows) {
        cl_ItemAsset* item = Item(row.id);
        ASSERT_NE(item, nullptr) << row.id;
        EXPECT_EQ(item->GetInteractionMode(), row.mode) << row.id;
        EXPECT_EQ(item->GetInteractionFlags(), row.flags) << row.id;
        EXPECT_EQ(item->GetVisualState(), row.visual) << row.id;
        EXPECT_EQ(item->GetCurrentScene(), row.scene) << row.id;
        EXPECT_EQ(item->GetCurrentNameId(), row.name) << row.id;
        EXPECT_EQ(item->IsInteractable(), row.interactable) << row.id;
    }
}

TEST_F(AssetKindsTest, AssetsLetGoOfAnUnloadedGameState)
{
    // Without a game the getters fall back to empty or false, and the setter has nothing to write
    // to and must simply return.
    world.state.UnloadGameState();
    EXPECT_EQ(Item("items_lamp")->GetInteractionMode(), "");
    Item("items_lamp")->SetInteractionMode("use");
    EXPECT_FALSE(Topic("topics_root")->IsActive());
    EXPECT_EQ(dynamic_cast<cl_SceneAsset*>(world.pools.GetAsset("scenes_hall"))->GetNavmeshId(), "");
    EXPECT_FALSE(world.pools.GetAsset("items_lamp")->GetLogic()->CanInteractWith(Item("items_oil")));
    // The next game binds them again.
    ASSERT_TRUE(world.StartGame(kGameState));
    EXPECT_EQ(Item("items_lamp")->GetInteractionMode(), "look");
}

TEST_F(AssetKindsTest, ItemSettersWriteTheirAttributes)
{
    cl_ItemAsset* item = Item("items_new");
    item->SetInteractionMode("use");
    item->SetInteractionFlags(7);
    item->SetVisualState("open");
    item->SetCurrentScene("scenes_void");
    item->SetName("texts_token");
    const struct {
        const char* attribute;
        const char* value;
    } rows[] = {{"interactionmode", "use"}, {"interactionflags", "7"},    {"visualisation", "open"},
                {"currentscene", "scenes_void"}, {"nameref", "texts_token"}};
    for (const auto& row : rows)
        EXPECT_STREQ(ItemState("items_new")->Attribute(row.attribute), row.value) << row.attribute;
    // Saved and reloaded, the values stay.
    world.SaveAndReload();
    EXPECT_EQ(Item("items_new")->GetVisualState(), "open");
}

TEST_F(AssetKindsTest, InteractionSequencesByMode)
{
    cl_ItemAsset* lamp = Item("items_lamp");
    EXPECT_EQ(lamp->GetCurrentSequence("look"), "seq_look");
    // An entry without a sequenceref gives an empty id, while a mode without an entry gives
    // "none".
    EXPECT_EQ(lamp->GetCurrentSequence("bare"), "");
    EXPECT_EQ(lamp->GetCurrentSequence("push"), "none");
    lamp->SetInteractionSequence("look", "seq_look2");
    lamp->SetInteractionSequence("push", "seq_push");
    EXPECT_EQ(lamp->GetCurrentSequence("look"), "seq_look2");
    EXPECT_EQ(lamp->GetCurrentSequence("push"), "seq_push");

    cl_ItemAsset* oil = Item("items_oil");
    EXPECT_EQ(lamp->GetCurrentUsedBySequence(nullptr), "");
    EXPECT_EQ(lamp->GetCurrentUsedBySequence(oil), "seq_fill_b");  // the last unconditioned entry
    // A condition names a state of the other item's chart: "open" moves the oil to "opened", and
    // the conditioned entry then matches.
    Send("items_oil", "open");
    EXPECT_EQ(lamp->GetCurrentUsedBySequence(oil), "seq_fill_open");
    lamp->SetUsedByInteractionSequence("items_oil", "seq_new", "");  // the first entry with an empty condition
    // No state of the chart is called "closed", so this new entry does not match once "close"
    // takes the oil back to "idle".
    lamp->SetUsedByInteractionSequence("items_oil", "seq_closed", "closed");
    Send("items_oil", "close");
    // seq_new went into the first of the unconditioned entries, but lookup takes the last, which
    // still holds seq_fill_b.
    EXPECT_EQ(lamp->GetCurrentUsedBySequence(oil), "seq_fill_b");
    TiXmlElement* added = ItemState("items_lamp")->LastChild("interaction")->ToElement();
    EXPECT_STREQ(added->Attribute("condition"), "closed");
    EXPECT_STREQ(added->Attribute("sequenceref"), "seq_closed");
    TiXmlElement* first = ItemState("items_lamp")->FirstChildElement("interaction")->NextSiblingElement()->NextSiblingElement();
    EXPECT_STREQ(first->Attribute("sequenceref"), "seq_new");
}

TEST_F(AssetKindsTest, MouseOverTextFollowsHandItemConditionsAndFlags)
{
    cl_ItemAsset* lamp = Item("items_lamp");
    cl_ItemAsset* oil = Item("items_oil");
    // An empty hand uses the item's own mouseoverref; with the oil in hand the last unconditioned
    // entry wins until its chart reaches "opened".
    EXPECT_EQ(lamp->GetCurrentMouseOverTextId(nullptr), "texts_lamp_over");
    EXPECT_EQ(lamp->GetCurrentMouseOverTextId(oil), "texts_second");
    Send("items_oil", "open");
    EXPECT_EQ(lamp->GetCurrentMouseOverTextId(oil), "texts_open");
    // An item the lamp does not accept, and items without any entry.
    EXPECT_EQ(lamp->GetCurrentMouseOverTextId(lamp), "");
    EXPECT_EQ(world.log.Count("Current MouseOver-Text"), 0);
    EXPECT_EQ(Item("items_new")->GetCurrentMouseOverTextId(nullptr), "");
    EXPECT_EQ(world.log.Count("Current MouseOver-Text couldn't be retrieved for item-asset 'items_new'"), 1);
    // items_mute has a mouseoverref, but its flag 0x20000 suppresses the text without a report, so
    // the count stays at 1.
    EXPECT_EQ(Item("items_mute")->GetCurrentMouseOverTextId(nullptr), "");
    EXPECT_EQ(world.log.Count("Current MouseOver-Text"), 1);
}

TEST_F(AssetKindsTest, SettingMouseOverTexts)
{
    cl_ItemAsset* lamp = Item("items_lamp");
    // The rows build on one another: the lamp starts with 3 entries and the last row leaves 6.
    // Clearing an existing text writes "none", yet a new entry with an empty text keeps it empty.
    // A condition need not name a state of the chart to get its own entry, as "broken" shows.
    const struct {
        const char* text;
        const char* hand;
        const char* condition;
        const char* expectedText;   // textref (or mouseoverref) written
        int entries;                // interactmouseover entries afterwards
    } rows[] = {
        {"", "", "", "none", 3},                       // plain mouse-over cleared
        {"texts_a", "", "", "texts_a", 3},
        {"", "items_oil", "", "none", 3},              // existing unconditioned entry cleared
        {"texts_b", "items_new", "", "texts_b", 4},    // new unconditioned entry
        {"", "items_ghost", "", "", 5},                // new entry keeps the empty text
        {"texts_c", "items_oil", "opened", "texts_c", 5},
        {"texts_d", "items_oil", "broken", "texts_d", 6},
    };
    for (const auto& row : rows) {
        lamp->SetCurrentMouseOverText(row.text, row.hand, row.condition);
        TiXmlElement* state = ItemState("items_lamp");
        std::string written;
        if (!*row.hand) {
            written = state->Attribute("mouseoverref");
        } else {
            // Finds the first entry for the hand item whose condition equals the row's; a row
            // without a condition needs an entry that lacks the attribute. For the oil that is the
            // former texts_first, so the setter changes the first match although the getter reads
            // the last.
            for (TiXmlElement* e = state->FirstChildElement("interactmouseover"); e;
                 e = e->NextSiblingElement("interactmouseover")) {
                const char* condition = e->Attribute("condition");
                if (std::string(e->Attribute("itemref")) == row.hand &&
                    (*row.condition ? condition && std::string(condition) == row.condition : !condition)) {
                    written = e->Attribute("textref");
                    break;
                }
            }
        }
        EXPECT_EQ(written, row.expectedText) << row.text << "/" << row.hand << "/" << row.condition;
        int entries = 0;
        for (TiXmlElement* e = state->FirstChildElement("interactmouseover"); e; e = e->NextSiblingElement("interactmouseover"))
            ++entries;
        EXPECT_EQ(entries, row.entries) << row.text << "/" << row.hand;
    }
}

TEST_F(AssetKindsTest, SpeechColourAndTopicsOfCharacters)
{
    // "255,128,0" is divided by 255, so green is 128 / 255 = 0.50196; alpha is not in the text and
    // comes out as 1.
    const Ogre::ColourValue sage = Sage()->GetColor();
    EXPECT_FLOAT_EQ(sage.r, 1.0f);
    EXPECT_NEAR(sage.g, 0.50196f, 1e-5f);
    EXPECT_FLOAT_EQ(sage.b, 0.0f);
    EXPECT_FLOAT_EQ(sage.a, 1.0f);
    auto* hero = dynamic_cast<cl_CharacterAsset*>(world.pools.GetAsset("char_hero"));
    // "10,20" lacks a component, so the whole colour falls back to opaque black instead of keeping
    // the two that are there.
    EXPECT_EQ(hero->GetColor(), Ogre::ColourValue(0, 0, 0, 1));
    EXPECT_EQ(world.log.Count("Speechcolor of character could not be parsed. Defaulting to Black"), 1);

    // Authored order is kept. The entry without a topicref is dropped, but topics_missing stays
    // although no such asset exists.
    EXPECT_EQ(Sage()->GetTopics(), (std::vector<std::string>{"topics_exit", "topics_root", "topics_sub", "topics_other",
                                                              "topics_hero", "topics_missing"}));
    EXPECT_EQ(Topic("topics_root")->GetCharacter(), Sage());
    EXPECT_EQ(Topic("topics_loose")->GetCharacter(), nullptr);
    EXPECT_TRUE(Topic("topics_exit")->IsExitTopic());
}

TEST_F(AssetKindsTest, ActiveTopicsAndTheTalkSequence)
{
    std::vector<cl_TopicAsset*> topics;
    // A null parent asks for the root topics. topics_sub has a parent, topics_other is not active
    // and topics_hero is meant for another player character, which leaves two. The exit topic
    // comes last although the sage lists it first.
    Sage()->GetActiveTopics(nullptr, topics, "char_hero");
    ASSERT_EQ(topics.size(), 2u);
    EXPECT_EQ(topics[0]->GetId(), "topics_root");  // non-exit topics first
    EXPECT_EQ(topics[1]->GetId(), "topics_exit");
    topics.clear();
    Sage()->GetActiveTopics(nullptr, topics, "char_other");
    EXPECT_EQ(topics.size(), 3u);  // the hero-only filter lets char_other see topics_hero
    EXPECT_EQ(Sage()->GetActiveSubTopicCount(Topic("topics_root"), "char_hero"), 1);
    // At the root two topics are active for the hero, but the exit topic is not counted.
    EXPECT_EQ(Sage()->GetActiveSubTopicCount(nullptr, "char_hero"), 1);

    EXPECT_TRUE(Sage()->HasTopics());
    EXPECT_EQ(Sage()->GetCurrentSequence("talk"), "seq_talk");
    Topic("topics_root")->SetActive(false);
    EXPECT_FALSE(Sage()->HasTopics());  // only the exit topic is left at the root
    // An exit topic does not count as something to talk about, so "talk" switches from its own
    // sequence to the "notopic" one.
    EXPECT_EQ(Sage()->GetCurrentSequence("talk"), "seq_notopic");
    // char_hero is the current character of the game state, so a sequence set for that character
    // replaces the general seq_notopic.
    Sage()->SetNoTopicSequence("seq_hero_only", "char_hero");
    EXPECT_EQ(Sage()->GetNoTopicSequence(), "seq_hero_only");
    EXPECT_EQ(Sage()->GetNotAllowedInteractionSequence(), "none");
    Sage()->SetNotAllowedInteractionSequence("seq_forbidden");
    EXPECT_EQ(Sage()->GetCurrentSequence("forbiddeninteract"), "seq_forbidden");
}

TEST_F(AssetKindsTest, TopicStateAndItsEvents)
{
    // "TRUE" and "true" count as active, "yes" does not. Asking about topics_loose creates its
    // missing state and logs that once.
    const struct {
        const char* id;
        bool active;
    } rows[] = {{"topics_root", true}, {"topics_exit", true}, {"topics_other", false}, {"topics_loose", false}};
    for (const auto& row : rows)
        EXPECT_EQ(Topic(row.id)->IsActive(), row.active) << row.id;
    EXPECT_EQ(world.log.Count("No State found for topic 'topics_loose'. Creating an empty one."), 1);

    cl_TopicAsset* root = Topic("topics_root");
    EXPECT_EQ(root->GetCurrentTitle(), "texts_t");
    EXPECT_EQ(root->GetCurrentSequence(), "seq_t");
    root->SetCurrentTitle("texts_new");
    root->SetCurrentSeqeunce("seq_new");
    TiXmlElement* state = world.state.GetTopicState("topics_root");
    EXPECT_STREQ(state->Attribute("titleref"), "texts_new");
    EXPECT_STREQ(state->Attribute("sequenceref"), "seq_new");

    root->SetActive(true);   // already active: told again
    root->SetActive(false);
    EXPECT_STREQ(state->Attribute("active"), "false");
    Topic("topics_loose")->SetActive(true);  // no character: nothing is sent
    root->Choosen();
    // Activation events go to the character's chart with the topic's id as data, while "choosen"
    // goes to the topic's own chart. The "on" entry comes from setting a topic that was already
    // active.
    EXPECT_EQ(world.Trace(), "char_sage:on=topics_root;char_sage:off=topics_root;topics_root:choosen;");

    EXPECT_TRUE(Topic("topics_other")->CurrentPlayerCharacterFits("anyone"));
    EXPECT_FALSE(Topic("topics_hero")->CurrentPlayerCharacterFits("char_hero"));
    EXPECT_TRUE(Topic("topics_hero")->CurrentPlayerCharacterFits("char_other"));
}

// Turns each scene callback into one line of text, so that order and arguments can be compared in
// one go. The spawn and remove calls also note whether the scene had a state at that moment.
class SceneRecorder : public ISceneStateListener {
public:
    void SceneObjectAdded(TiXmlElement* e) override { calls.push_back(std::string("added ") + e->Attribute("itemref")); }
    void SceneObjectRemoved(TiXmlElement* e) override { calls.push_back(std::string("removed ") + e->Attribute("itemref")); }
    void PuppetAdded(TiXmlElement* e) override { calls.push_back(std::string("puppet+ ") + e->Attribute("characterref")); }
    void PuppetRemoved(TiXmlElement* e) override { calls.push_back(std::string("puppet- ") + e->Attribute("characterref")); }
    void SpawnAllObjects() override { calls.push_back(scene && scene->GetSceneState() ? "spawn bound" : "spawn"); }
    void RemoveAllObjects() override { calls.push_back(scene && scene->GetSceneState() ? "remove bound" : "remove"); }
    void SavingScene() override { calls.push_back("saving"); }
    void MoveSceneObject(const std::string& id, const std::string& from, const std::string& to) override
    {
        calls.push_back("move " + id + " " + from + ">" + to);
    }
    void MovePuppet(const std::string& id, const std::string& from, const std::string& to) override
    {
        calls.push_back("walk " + id + " " + from + ">" + to);
    }
    cl_SceneAsset* scene = nullptr;
    std::vector<std::string> calls;
};

TEST_F(AssetKindsTest, SceneStateAndItsListeners)
{
    auto* hall = dynamic_cast<cl_SceneAsset*>(world.pools.GetAsset("scenes_hall"));
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(hall->GetParentSceneId(), "scenes_castle");
    EXPECT_EQ(hall->GetLocation("items_lamp"), "loc_table");
    EXPECT_EQ(hall->GetLocation("char_sage"), "loc_door");
    EXPECT_EQ(hall->GetLocation("items_oil"), "");
    EXPECT_EQ(hall->GetNavmeshId(), "nav_main");

    SceneRecorder recorder;
    recorder.scene = hall;
    hall->AddListener(&recorder);
    // Added twice, but the expected calls appear once, so a second registration must not double
    // the notifications.
    hall->AddListener(&recorder);
    // The last argument asks for the listeners to be told. With false, moving char_sage and
    // removing it stay silent, but placing something that was not in the scene through these
    // setters is announced regardless. AddSceneObject with false stays silent even for a new
    // object.
    hall->SetLocationOfItem("items_lamp", "loc_shelf", true);
    hall->SetLocationOfItem("items_oil", "loc_floor", false);  // new: announced anyway
    hall->SetLocationOfCharacter("char_sage", "loc_window", false);
    hall->SetLocationOfCharacter("char_hero", "loc_door", false);
    hall->RemoveSceneObject("items_lamp", true);
    hall->RemovePuppet("char_sage", false);
    hall->AddSceneObject("items_new", "loc_x", false);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"move items_lamp loc_table>loc_shelf", "added items_oil",
                                                        "puppet+ char_hero", "removed items_lamp"}));
    std::list<TiXmlElement*> objects, puppets, atmo;
    hall->GetSceneObjects(objects);
    hall->GetPuppets(puppets);
    EXPECT_EQ(objects.size(), 2u);
    EXPECT_EQ(puppets.size(), 1u);
    TiXmlElement* fly = hall->GetAtmoObject("items_fly");
    // Asking twice returns the same element, and asking for the unlisted items_bee adds it, which
    // makes 2.
    EXPECT_EQ(hall->GetAtmoObject("items_fly"), fly);
    hall->GetAtmoObject("items_bee");
    hall->GetAtmoObjects(atmo);
    EXPECT_EQ(atmo.size(), 2u);
    hall->ClearAtmoObjects();
    atmo.clear();
    hall->GetAtmoObjects(atmo);
    EXPECT_TRUE(atmo.empty());
    hall->SetNavmeshId("nav_upper");
    EXPECT_EQ(hall->GetNavmeshId(), "nav_upper");

    // Saving lets the scene write its objects; a new state first removes, rebinds, then spawns.
    recorder.calls.clear();
    world.SaveAndReload();
    // "bound" on both calls shows that the scene has a state attached when its objects go and
    // again when they come back.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"saving", "remove bound", "spawn bound"}));
    EXPECT_EQ(hall->GetLocation("items_oil"), "loc_floor");
    // The recorder is a local of this test and dies before the world does, so the scene must drop
    // the pointer.
    hall->RemoveListener(&recorder);

    // A scene without an entry has no state: reads are empty, writes do nothing.
    auto* empty = dynamic_cast<cl_SceneAsset*>(world.pools.GetAsset("scenes_void"));
    empty->AddSceneObject("items_lamp", "loc", true);
    empty->SetNavmeshId("nav");
    EXPECT_EQ(empty->GetNavmeshId(), "");
    // In the hall a missing atmo object was created; with no scene state there is nowhere to put
    // it, so the result is null. The scene's entry is not created by these calls either.
    EXPECT_EQ(empty->GetAtmoObject("items_fly"), nullptr);
    EXPECT_EQ(world.state.GetSceneState("scenes_void"), nullptr);
}

TEST_F(AssetKindsTest, SceneListenerRemovedByAnEarlierOneIsNotTold)
{
    auto* hall = dynamic_cast<cl_SceneAsset*>(world.pools.GetAsset("scenes_hall"));
    ASSERT_NE(hall, nullptr);
    // The first listener leaves the scene for good when it is saved, and takes the second along.
    struct Leaver : SceneRecorder {
        void SavingScene() override
        {
            // Recorded first, so the call is seen even though the listener then leaves while the
            // scene is still telling its listeners.
            SceneRecorder::SavingScene();
            scene->RemoveListener(this);
            scene->RemoveListener(other);
        }
        SceneRecorder* other = nullptr;
    } first;
    SceneRecorder second;
    first.scene = second.scene = hall;
    first.other = &second;
    // The order of adding matters: first must be told ahead of second to remove it in time.
    hall->AddListener(&first);
    hall->AddListener(&second);
    world.SaveAndReload();
    // No remove or spawn follows for the first, although the reload sends them to listeners that
    // stay, and the second gets nothing at all, not even the "saving" already under way.
    EXPECT_EQ(first.calls, (std::vector<std::string>{"saving"}));
    EXPECT_TRUE(second.calls.empty());
}

TEST_F(AssetKindsTest, TextsComeFromTheLocalizerFirst)
{
    // Nothing is passed to the pools; creating the localizer is enough for them to find it.
    cl_Localizer localizer;
    localizer.ParseLine("texts_token;localised", ';');
    localizer.ParseLine("only_token;from the table", ';');
    cl_TextPool* texts = world.pools.GetTextPool();
    // The table wins over the authored content, the asset is used when the table has no line, and
    // a token without an asset still resolves through the table.
    EXPECT_EQ(texts->GetTextById("texts_token"), "localised");
    EXPECT_EQ(texts->GetTextById("texts_lamp"), "An old lamp");
    EXPECT_EQ(texts->GetTextById("only_token"), "from the table");
    EXPECT_EQ(texts->GetTextById("texts_empty"), "");
    EXPECT_EQ(texts->GetTextById("nothing"), "");
    EXPECT_EQ(world.pools.GetSpokentextPool()->GetTextById("spk_hello"), "Hello there");
    // The game state resolves hints through the same pool.
    world.state.SetCurrentHint("texts_lamp", "char_hero");
    EXPECT_EQ(world.state.GetCurrentHint(), "An old lamp");

    // 60 characters are cut to the first 50 plus "...".
    EXPECT_EQ(world.pools.GetAsset("texts_long")->GetThingContent(),
              "12345678901234567890123456789012345678901234567890...");
    // The speaker appears by name when the reference leads to a character, and by the raw
    // reference when it does not.
    EXPECT_EQ(world.pools.GetAsset("spk_hello")->GetThingContent(), "Sage: Hello there");
    EXPECT_EQ(world.pools.GetAsset("spk_stranger")->GetThingContent(), "nobody: Who?");
}

TEST_F(AssetKindsTest, SpokenTextLeafIdsAndMinigameEvents)
{
    cl_SpokentextPool* spoken = world.pools.GetSpokentextPool();
    spoken->SetLeafId("spk_hello", "voice_0001");
    spoken->SetLeafId("spk_none", "voice_0002");
    EXPECT_EQ(dynamic_cast<cl_SpokentextAsset*>(world.pools.GetAsset("spk_hello"))->GetLeafId(), "voice_0001");
    EXPECT_EQ(world.log.Count("Spokentext's leafid could not be set: Spokenttext 'spk_none' not found."), 1);

    auto* minigame = dynamic_cast<cl_MinigameAsset*>(world.pools.GetAsset("mg_cauldron"));
    ASSERT_NE(minigame, nullptr);
    EXPECT_EQ(minigame->GetPossibleEventsList(), (std::vector<std::string>{"mg.Won", "mg.Lost"}));
    TiXmlDocument edit;
    edit.Parse("<asset id=\"mg_cauldron\"><possibleevent>mg.Draw</possibleevent></asset>");
    // An update replaces the list rather than adding to it: mg.Won and mg.Lost are gone
    // afterwards. The document has to live through the call, as it owns the element passed in.
    world.pools.GetMinigamePool()->UpdateAsset(minigame, edit.RootElement());
    EXPECT_EQ(minigame->GetPossibleEventsList(), (std::vector<std::string>{"mg.Draw"}));
}

}  // namespace
