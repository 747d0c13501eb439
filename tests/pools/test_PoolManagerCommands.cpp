/*
 * Runs commands against a small chapter and compares their out-arguments, the game state and the
 * log with expected values. Most cases are rows of one table: a row names calls to run first, the
 * call under test and a probe text, which says what part of the state is read back and turned into
 * a string. Each row gets a world of its own, so rows can't affect one another. The tests after
 * the table cover counts over a larger topic tree, the text under the mouse, and calls made from
 * Lua.
 */
#include <gtest/gtest.h>
#include <sstream>
#include "PoolsTestSupport.h"
#include "support/ArgumentMakers.h"
#include "assets/cl_CharacterAsset.h"
#include "assets/cl_ItemAsset.h"
#include "assets/cl_TopicAsset.h"
#include "common/Command.h"
#include "gamecomponents/cl_GameComponents.h"

namespace {

// The lamp lists the oil twice, once plain and once with a condition, so a removal has to pick the
// right entry. items_rock has no logic here or in its asset and serves the rows about assets
// without one. Characters are kept in the items list too, and char_sage's scene is read from
// there.
const char* kGameState = R"(<gamestate>
  <currentcharacter characterid="char_hero"/>
  <items>
    <item idref="items_lamp" interactionmode="look" mouseoverref="texts_old"/>
    <item idref="items_oil" interactionmode="use"/>
    <item idref="items_rock" interactionmode="none"/>
    <item idref="char_sage" interactionmode="talk" currentscene="scenes_hall"/>
    <item idref="char_hero" interactionmode="none"/>
  </items>
  <logics>
    <logic idref="items_lamp"><interactionitem item="items_oil"/><interactionitem item="items_oil" condition="opened"/></logic>
    <logic idref="items_oil"><interactionitem item="items_lamp"/></logic>
  </logics>
  <topics>
    <topic idref="topics_root" active="true"/>
    <topic idref="topics_sub" active="true"/>
  </topics>
</gamestate>)";

// Builds a table whose keys and values are both the asset id, the shape in which "GetTaggedAssets"
// gives its own result. That lets a row pass such a table in as an earlier result.
cl_Argument Ids(std::vector<const char*> ids)
{
    cl_Argument a;
    a.SetTable();
    for (const char* id : ids)
        a.GetTable()->GetValue(id)->SetString(id);
    return a;
}

// The letter in front keeps types apart: an int 1 gives "I:1" and a string "1" gives "S:1". A type
// without a case here, such as a double, gives "?".
std::string Show(const cl_Argument& a)
{
    switch (a.GetType()) {
    case cl_Argument::TYPE_INT: return "I:" + std::to_string(a.GetInt());
    case cl_Argument::TYPE_BOOL: return a.GetBool() ? "B:true" : "B:false";
    case cl_Argument::TYPE_STRING: return "S:" + a.GetString();
    case cl_Argument::TYPE_TABLE: {
        std::string text = "T:";
        // Entries are shown in the table's own order, so a row also fixes that order: zeta comes
        // before items_lamp because the earlier result is kept in front of new matches.
        for (int i = 0; i < a.GetTable()->GetCount(); ++i)
            text += a.GetTable()->Get(i)->first.GetString() + "=" + a.GetTable()->Get(i)->second.GetString() + ",";
        return text;
    }
    default: return "?";
    }
}

struct st_Call {
    const char* id;
    std::vector<cl_Argument> args;
};

// kRows fills the members by position, so a new member or a changed order has to be matched in the
// rows.
struct st_CommandRow {
    const char* what;
    std::vector<st_Call> before;  // run first, results ignored
    st_Call call;
    // The return value of ExecuteCmd, which isn't a sign of success: "GetAsset" with an unknown id
    // gives true, while "SendToAsset" delivers its event and gives false.
    bool result;
    std::string out;        // out-arguments, "|"-separated; a leading "~" means "contains"
    // Can't be null, as it is passed on to Probe in each row. Rows with no state to check use
    // "trace" with an empty effect, which shows that the call made no chart record anything.
    const char* probe;      // what to look at afterwards
    std::string effect;     // what the probe must give; a leading "~" means "contains"
    // Counted from just before the call, so warnings from the earlier calls don't matter. A wrong
    // type is warned of and replaced by a default: flags given as the text "7" end up as 0.
    int warnings;           // "not a 'string'" and similar reader warnings
    // When this is null the whole world must be free of error lines, those of its set-up included.
    const char* error;      // an error line that must appear, or null
};

// A loaded and started chapter in which some assets run the recorder chart and others have no
// logic, with helpers to run a call and read back what it changed.
class CommandsWorld {
public:
    CommandsWorld()
    {
        world.WriteChapter("recorder.scxml", RecorderChart());
        // The parameters give the keys that commands resolve: with items_lamp as first argument,
        // "key_oil" stands for items_oil. seq_fill isn't defined in the chapter, which is enough
        // here, since the rows only look at the id stored in the state.
        world.WriteChapter("items/lamp.xml", R"(<asset id="items_lamp"><tags>story light</tags>
  <logic statechart="recorder.scxml">
    <parameter key="key_oil" assetid="items_oil"/><parameter key="key_text" assetid="texts_lamp"/>
    <parameter key="key_seq" assetid="seq_fill"/><parameter key="key_hero" assetid="char_hero"/>
  </logic></asset>)");
        world.WriteChapter("items.xml", R"(<assetpool>
  <asset id="items_oil"><tags>story</tags><logic statechart="recorder.scxml"/></asset>
  <asset id="items_rock"><tags>story light</tags></asset></assetpool>)");
        // "key_seq" means seq_sage here, seq_fill for the lamp and seq_topic for topics_root, so
        // the stored id shows whose parameters were used.
        world.WriteChapter("characters.xml", R"(<assetpool>
  <asset id="char_sage"><logic statechart="recorder.scxml">
    <parameter key="key_name" assetid="texts_sage"/><parameter key="key_seq" assetid="seq_sage"/>
    <parameter key="key_scene" assetid="scenes_yard"/><parameter key="key_hero" assetid="char_hero"/>
  </logic><topics><topic topicref="topics_root"/><topic topicref="topics_sub"/></topics></asset>
  <asset id="char_hero"/></assetpool>)");
        // topics_sub has no logic and so no parameters, and a key can't be resolved through it:
        // "SetTopicTitle" leaves its titleref unset.
        world.WriteChapter("topics.xml", R"(<assetpool>
  <asset id="topics_root" parentref="none"><logic statechart="recorder.scxml">
    <parameter key="key_title" assetid="texts_title"/><parameter key="key_seq" assetid="seq_topic"/></logic></asset>
  <asset id="topics_sub" parentref="topics_root"/></assetpool>)");
        world.WriteChapter("texts.xml", R"(<assetpool><asset id="texts_lamp"><content>A brass lamp</content></asset>
  <asset id="texts_old"><content>An old lamp</content></asset></assetpool>)");
        world.WriteChapter("tasks.xml", R"(<assetpool><asset id="task_runner"><logic statechart="recorder.scxml">
    <parameter key="key_sage" assetid="char_sage"/><parameter key="key_root" assetid="topics_root"/>
  </logic></asset></assetpool>)");
        world.LoadChapter();
        world.StartGame(kGameState);
        world.ClearTrace();
    }

    // Starts from a new command each time, so out-arguments of a call before don't mix with the
    // ones of this call. GetInArg(-1) adds an argument at the end, which keeps the order of args.
    bool Run(const st_Call& call, cl_Command& command)
    {
        command = cl_Command(call.id);
        for (const cl_Argument& a : call.args)
            *command.GetInArg(-1) = a;
        return world.pools.ExecuteCmd(&command);
    }

    cl_ItemAsset* Item(const std::string& id) { return world.pools.GetItemOrCharacter(id); }

    // "kind:id[:detail]" gives a short text of the state it names.
    std::string Probe(const std::string& probe)
    {
        // "attr:char_sage:nameref" splits into "attr", "char_sage" and "nameref". Missing parts
        // stay empty, as in "pending" or "trace".
        std::stringstream parts(probe);
        std::string kind, id, detail;
        std::getline(parts, kind, ':');
        std::getline(parts, id, ':');
        std::getline(parts, detail);
        std::string text;
        if (kind == "attr") {
            const char* value = world.state.GetItemState(id)->Attribute(detail.c_str());
            return value ? value : "<none>";
        }
        if (kind == "list") {
            TiXmlElement* logic = world.state.GetLogicState(id);
            // An entry without a condition is shown with "-", so the lamp starts as
            // "items_oil/-,items_oil/opened,".
            for (TiXmlElement* e = logic->FirstChildElement("interactionitem"); e; e = e->NextSiblingElement("interactionitem"))
                text += std::string(e->Attribute("item")) + "/" + (e->Attribute("condition") ? e->Attribute("condition") : "-") + ",";
            return text;
        }
        // Needed for the crossreferenced commands, which change both partners. The lamp comes
        // first: "items_oil/opened, " means that the oil's list after the space is empty.
        if (kind == "lists")
            return Probe("list:items_lamp") + " " + Probe("list:items_oil");
        if (kind == "child") {  // interaction or interactmouseover entries: every attribute
            TiXmlElement* item = world.state.GetItemState(id);
            for (TiXmlElement* e = item->FirstChildElement(detail.c_str()); e; e = e->NextSiblingElement(detail.c_str())) {
                // Attributes come in their stored order, and a row depends on it. An empty one is
                // still shown, as "condition= " in the used-by rows, while one that was never set
                // is left out, as in the mouse-over row without a condition.
                for (TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next())
                    text += std::string(a->Name()) + "=" + a->Value() + " ";
                text += ";";
            }
            return text;
        }
        if (kind == "topic") {
            const char* value = world.state.GetTopicState(id)->Attribute(detail.c_str());
            return value ? value : "<none>";
        }
        if (kind == "pending") {
            for (const st_DelayedSendToAsset& e : world.pools.GetDelayedSends()) {
                // A stream writes a delay of 2 as "2" and 0.5 as "0.5", where std::to_string would
                // add trailing zeros.
                std::ostringstream line;
                line << e.receiver << "/" << e.event << "/" << e.delay << ",";
                text += line.str();
            }
            return text;
        }
        if (kind == "trace")
            return world.Trace();
        if (kind == "colour") {
            const Ogre::ColourValue c = dynamic_cast<cl_CharacterAsset*>(Item(id))->GetColor();
            std::ostringstream line;
            line << c.r << "," << c.g << "," << c.b;
            return line.str();
        }
        // A misspelt kind gives a text that no row expects, so the row fails instead of passing by
        // accident.
        return "bad probe " + probe;
    }

    PoolsWorld world;
};

// In many rows an argument is a key that is looked up among the parameters of the asset in the
// first argument. "key_none" isn't found there, so "add by key" leaves the oil's list as it was;
// "key_text" leads to a text, which is no partner for an item, so neither list changes.
// "SetInteractionMode" doesn't look up: it stores "key_oil" itself. The number of arguments counts
// too: with three, "RemoveItemFromInteractionList" takes out the "opened" entry, with four it
// ignores the condition and takes out the plain one.
const st_CommandRow kRows[] = {
    {"add by key", {}, {"AddItemToInteractionList", {S("items_oil"), S("key_none"), S("")}}, true, "", "list:items_oil", "items_lamp/-,", 0, nullptr},
    {"add resolved", {}, {"AddItemToInteractionList", {S("items_lamp"), S("key_hero"), S("lit")}}, true, "", "list:items_lamp",
     "items_oil/-,items_oil/opened,char_hero/lit,", 0, nullptr},
    {"add to an asset without logic", {}, {"AddItemToInteractionList", {S("items_rock"), S("key_oil"), S("")}}, true, "", "list:items_rock", "", 0, nullptr},
    {"add both ways", {}, {"AddItemToInteractionListCrossreferenced", {S("items_lamp"), S("key_oil"), S("hot")}}, true, "", "lists",
     "items_oil/-,items_oil/opened,items_oil/hot, items_lamp/-,items_lamp/hot,", 0, nullptr},
    {"add both ways, partner missing", {}, {"AddItemToInteractionListCrossreferenced", {S("items_lamp"), S("key_text"), S("")}}, true, "", "lists",
     "items_oil/-,items_oil/opened, items_lamp/-,", 0, nullptr},
    {"clear", {}, {"ClearInteractionList", {S("items_lamp")}}, true, "", "list:items_lamp", "", 0, nullptr},
    {"sub-topic count at the root", {}, {"GetActiveSubTopicCount", {S("task_runner"), S("key_sage"), S("")}}, true, "I:1", "trace", "", 0, nullptr},
    {"sub-topic count under a topic", {}, {"GetActiveSubTopicCount", {S("task_runner"), S("key_sage"), S("key_root")}}, true, "I:1", "trace", "", 0, nullptr},
    {"sub-topic count, no character", {}, {"GetActiveSubTopicCount", {S("task_runner"), S("key_none"), S("")}}, true, "I:-1", "trace", "", 0,
     "character with id '' not found"},
    {"sub-topic count, asset without logic", {}, {"GetActiveSubTopicCount", {S("items_rock"), S("key_sage"), S("")}}, true, "I:-1", "trace", "", 0, nullptr},
    {"scene of a character", {}, {"GetCurrentSceneOfCharacter", {S("char_sage")}}, true, "S:scenes_hall", "trace", "", 0, nullptr},
    {"scene of an item", {}, {"GetCurrentSceneOfCharacter", {S("items_lamp")}}, true, "S:none", "trace", "", 0, nullptr},
    {"remove with condition", {}, {"RemoveItemFromInteractionList", {S("items_lamp"), S("key_oil"), S("opened")}}, true, "", "list:items_lamp", "items_oil/-,", 0, nullptr},
    {"remove ignores a condition among four arguments", {}, {"RemoveItemFromInteractionList", {S("items_lamp"), S("key_oil"), S("opened"), S("x")}}, true, "",
     "list:items_lamp", "items_oil/opened,", 0, nullptr},
    {"remove both ways", {}, {"RemoveItemFromInteractionListCrossreferenced", {S("items_lamp"), S("key_oil")}}, true, "", "lists", "items_oil/opened, ", 0, nullptr},
    {"asset text", {}, {"GetAsset", {S("items_lamp")}}, true, "~<asset id=\"items_lamp\"><tags>story light</tags>", "trace", "", 0, nullptr},
    {"asset text, unknown id", {}, {"GetAsset", {S("nothing")}}, true, "", "trace", "", 0, "Asset 'nothing' not found."},
    {"tagged assets", {}, {"GetTaggedAssets", {S("story light")}}, true, "T:items_lamp=items_lamp,items_rock=items_rock,", "trace", "", 0, nullptr},
    {"tagged assets joined with an earlier result", {}, {"GetTaggedAssets", {S("story"), Ids({"zeta", "items_oil"})}}, true,
     "T:zeta=zeta,items_oil=items_oil,items_lamp=items_lamp,items_rock=items_rock,", "trace", "", 0, nullptr},
    {"send at once with any data", {}, {"SendToAsset", {S("items_lamp"), S("ping"), I(5)}}, false, "", "trace", "items_lamp:number=5;", 0, nullptr},
    {"send at once without data", {}, {"SendToAsset", {S("items_lamp"), S("ping")}}, false, "", "trace", "~items_lamp:", 0, nullptr},
    {"send delayed by an int", {}, {"SendToAssetDelayed", {S("items_lamp"), S("ping"), S("d"), I(2)}}, false, "", "pending", "items_lamp/ping/2,", 0, nullptr},
    {"send delayed by a double", {}, {"SendToAssetDelayed", {S("items_oil"), S("ping"), S("d"), D(0.5)}}, false, "", "pending", "items_oil/ping/0.5,", 0, nullptr},
    {"a string delay delivers at once", {}, {"SendToAssetDelayed", {S("items_lamp"), S("ping"), S("d"), S("2")}}, false, "", "trace", "items_lamp:string=d;", 0, nullptr},
    {"send once keeps one copy with the newer delay", {{"SendToAssetDelayedOnce", {S("items_lamp"), S("ping"), S("a"), I(3)}},
                                                        {"SendToAssetDelayed", {S("items_oil"), S("ping"), S("b"), I(4)}}},
     {"SendToAssetDelayedOnce", {S("items_lamp"), S("ping"), S("c"), D(1.5)}}, false, "", "pending", "items_oil/ping/4,items_lamp/ping/1.5,", 0, nullptr},
    {"re-read an asset", {}, {"SetAsset", {S("char_sage"), S("<asset id=\"char_sage\" speechcolor=\"0,0,255\"/>")}}, true, "", "colour:char_sage", "0,0,1", 0, nullptr},
    {"re-read an unknown asset", {}, {"SetAsset", {S("nothing"), S("<asset/>")}}, true, "", "trace", "", 0, "Asset 'nothing' not found."},
    {"character name", {}, {"SetCurrentCharacterName", {S("char_sage"), S("key_name")}}, true, "", "attr:char_sage:nameref", "texts_sage", 0, nullptr},
    {"character name of an item", {}, {"SetCurrentCharacterName", {S("items_lamp"), S("key_text")}}, true, "", "attr:items_lamp:nameref", "<none>", 0, nullptr},
    {"mouse-over text", {}, {"SetCurrentMouseOverText", {S("items_lamp"), S("key_text"), S(""), S("")}}, true, "", "attr:items_lamp:mouseoverref", "texts_lamp", 0, nullptr},
    {"mouse-over text for a hand item", {}, {"SetCurrentMouseOverText", {S("items_lamp"), S("key_text"), S("key_oil"), S("lit")}}, true, "",
     "child:items_lamp:interactmouseover", "itemref=items_oil condition=lit textref=texts_lamp ;", 0, nullptr},
    {"mouse-over text both ways", {}, {"SetCurrentMouseOverTextCrossreferenced", {S("items_lamp"), S("key_text"), S("key_oil"), S("")}}, true, "",
     "child:items_oil:interactmouseover", "itemref=items_lamp textref=texts_lamp ;", 0, nullptr},
    {"character scene", {}, {"SetCurrentSceneOfCharacter", {S("char_sage"), S("key_scene")}}, true, "", "attr:char_sage:currentscene", "scenes_yard", 0, nullptr},
    {"flags", {}, {"SetInteractionFlags", {S("items_rock"), I(65536)}}, true, "", "attr:items_rock:interactionflags", "65536", 0, nullptr},
    {"flags given as text", {}, {"SetInteractionFlags", {S("items_rock"), S("7")}}, true, "", "attr:items_rock:interactionflags", "0", 1, nullptr},
    {"mode", {}, {"SetInteractionMode", {S("items_rock"), S("key_oil")}}, true, "", "attr:items_rock:interactionmode", "key_oil", 0, nullptr},
    {"mode without arguments", {}, {"SetInteractionMode", {}}, true, "", "attr:items_rock:interactionmode", "none", 1, nullptr},
    {"a number as asset id", {}, {"SetInteractionMode", {I(3), S("use")}}, true, "", "attr:items_rock:interactionmode", "none", 1, nullptr},
    {"interaction sequence", {}, {"SetInteractionSequence", {S("items_lamp"), S("look"), S("key_seq")}}, true, "",
     "child:items_lamp:interaction", "mode=look sequenceref=seq_fill ;", 0, nullptr},
    {"forbidden interaction", {}, {"SetNotAllowedInteractionSequence", {S("char_sage"), S("key_seq")}}, true, "",
     "child:char_sage:interaction", "mode=forbiddeninteract sequenceref=seq_sage ;", 0, nullptr},
    {"topic off", {}, {"SetTopicActive", {S("topics_root"), B(false)}}, true, "", "trace", "char_sage:off=topics_root;", 0, nullptr},
    {"topic switch needs exactly two arguments", {}, {"SetTopicActive", {S("topics_root"), B(false), B(false)}}, true, "", "topic:topics_root:active", "true", 0, nullptr},
    {"topic sequence", {}, {"SetTopicSequence", {S("topics_root"), S("key_seq")}}, true, "", "topic:topics_root:sequenceref", "seq_topic", 0, nullptr},
    {"topic title", {}, {"SetTopicTitle", {S("topics_root"), S("key_title")}}, true, "", "topic:topics_root:titleref", "texts_title", 0, nullptr},
    {"topic title of a topic without logic", {}, {"SetTopicTitle", {S("topics_sub"), S("key_title")}}, true, "", "topic:topics_sub:titleref", "<none>", 0, nullptr},
    {"used-by sequence", {}, {"SetUsedByInteractionSequence", {S("items_lamp"), S("key_oil"), S("key_seq")}}, true, "",
     "child:items_lamp:interaction", "mode=used_by item=items_oil condition= sequenceref=seq_fill ;", 0, nullptr},
    {"used-by sequence with condition", {}, {"SetUsedByInteractionSequence", {S("items_lamp"), S("key_oil"), S("key_seq"), S("open")}}, true, "",
     "child:items_lamp:interaction", "mode=used_by item=items_oil condition=open sequenceref=seq_fill ;", 0, nullptr},
    {"used-by sequence both ways", {}, {"SetUsedByInteractionSequenceCrossreferenced", {S("items_lamp"), S("key_oil"), S("key_seq")}}, true, "",
     "child:items_oil:interaction", "mode=used_by item=items_lamp condition= sequenceref=seq_fill ;", 0, nullptr},
    {"no-topic sequence", {}, {"SetNoTopicSequence", {S("char_sage"), S("key_seq")}}, true, "",
     "child:char_sage:interaction", "mode=notopic sequenceref=seq_sage ;", 0, nullptr},
    {"no-topic sequence for one player", {}, {"SetNoTopicSequence", {S("char_sage"), S("key_seq"), S("key_hero")}}, true, "",
     "child:char_sage:interaction", "mode=notopic_char_hero sequenceref=seq_sage ;", 0, nullptr},
    {"parameter", {}, {"GetParam", {S("items_lamp"), S("key_oil")}}, true, "S:items_oil", "trace", "", 0, nullptr},
    {"unknown parameter", {}, {"GetParam", {S("items_lamp"), S("key_none")}}, true, "S:", "trace", "", 0, nullptr},
    {"parameter of an asset without logic", {}, {"GetParam", {S("items_rock"), S("key_oil")}}, true, "", "trace", "", 0, nullptr},
    {"state", {{"SendToAsset", {S("items_oil"), S("open")}}}, {"AssetInState", {S("items_oil"), S("opened")}}, true, "B:true", "trace", "", 0, nullptr},
    {"state not active", {}, {"AssetInState", {S("items_oil"), S("opened")}}, true, "B:false", "trace", "", 0, nullptr},
    {"state of an asset without logic", {}, {"AssetInState", {S("items_rock"), S("x")}}, true, "", "trace", "", 0, nullptr},
    {"asset type", {}, {"GetAssetType", {S("topics_sub")}}, false, "S:topic", "trace", "", 0, nullptr},
    {"asset type, unknown id", {}, {"GetAssetType", {S("nothing")}}, false, "", "trace", "", 0, nullptr},
    {"unknown command", {}, {"getasset", {S("items_lamp")}}, false, "", "trace", "", 0, nullptr},
};

class PoolManagerCommandTest : public ::testing::TestWithParam<st_CommandRow> {};

TEST_P(PoolManagerCommandTest, RunsAsTabled)
{
    const st_CommandRow& row = GetParam();
    CommandsWorld world;
    cl_Command command;
    // These calls share the world with the call under test: opening the oil here is what makes
    // "AssetInState" give true later.
    for (const st_Call& call : row.before)
        world.Run(call, command);
    // Both the trace and the warning count are taken from here, after the earlier calls, so that
    // only the call under test is measured. An empty search text leaves the log type as the only
    // filter.
    world.world.ClearTrace();
    const int warningsBefore = world.world.log.Count("", LOGTYPE_WARNING);

    EXPECT_EQ(world.Run(row.call, command), row.result);
    // No out-argument gives "", while one empty string gives "S:". That is the difference between
    // an asset without a logic and one that lacks the parameter.
    std::string out;
    for (int i = 0; i < command.GetOutArgs().GetCount(); ++i)
        out += (i ? "|" : "") + Show(*command.GetOutArg(i));
    if (!row.out.empty() && row.out[0] == '~')
        EXPECT_NE(out.find(row.out.substr(1)), std::string::npos) << out;
    else
        EXPECT_EQ(out, row.out);
    const std::string effect = world.Probe(row.probe);
    if (!row.effect.empty() && row.effect[0] == '~')
        EXPECT_NE(effect.find(row.effect.substr(1)), std::string::npos) << effect;
    else
        EXPECT_EQ(effect, row.effect);
    EXPECT_EQ(world.world.log.Count("", LOGTYPE_WARNING) - warningsBefore, row.warnings);
    // The expected line must appear exactly once since the world was built; other error lines
    // aren't looked at in such a row.
    if (row.error)
        EXPECT_EQ(world.world.log.Count(row.error), 1);
    else
        EXPECT_EQ(world.world.log.Errors(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, PoolManagerCommandTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<st_CommandRow>& info) {
                             // A test name may hold only letters, digits and underscores and must
                             // be unique. "add by key" becomes "add_by_key_0"; the index keeps two
                             // rows with the same words apart.
                             std::string name;
                             // isalnum is undefined for negative values other than EOF, and a
                             // plain char can be negative, so each one is made unsigned first.
                             for (const char* c = info.param.what; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name + "_" + std::to_string(info.index);
                         });

// Checks which topics are left out of a count. t_b has four sub-topics, all active, and two of
// them must not count: t_bexit is an exit topic and t_bother belongs to a player character other
// than char_hero.
TEST(PoolManagerSubTopics, EachParentTopicCountsOnlyItsOwnActiveSubTopics)
{
    PoolsWorld world;
    world.WriteChapter("recorder.scxml", RecorderChart());
    // char_sage is both the asset whose parameters resolve the keys and, through "key_sage", the
    // character whose topics are counted.
    world.WriteChapter("characters.xml", R"(<assetpool>
  <asset id="char_sage"><logic statechart="recorder.scxml">
    <parameter key="key_sage" assetid="char_sage"/><parameter key="key_a" assetid="t_a"/>
    <parameter key="key_b" assetid="t_b"/><parameter key="key_b1" assetid="t_b1"/>
  </logic><topics>
    <topic topicref="t_a"/><topic topicref="t_a1"/><topic topicref="t_a2"/>
    <topic topicref="t_b"/><topic topicref="t_b1"/><topic topicref="t_b2"/><topic topicref="t_bexit"/>
    <topic topicref="t_bother"/>
  </topics></asset>
  <asset id="char_hero"/></assetpool>)");
    world.WriteChapter("topics.xml", R"(<assetpool>
  <asset id="t_a" parentref="none"/><asset id="t_a1" parentref="t_a"/><asset id="t_a2" parentref="t_a"/>
  <asset id="t_b" parentref="none"/><asset id="t_b1" parentref="t_b"/><asset id="t_b2" parentref="t_b"/>
  <asset id="t_bexit" parentref="t_b" exittopic="true"/>
  <asset id="t_bother" parentref="t_b" playercharref="char_other"/></assetpool>)");
    world.LoadChapter();
    // t_a2 is the only inactive topic, so the exclusions under t_b can't come from the active
    // flag.
    world.StartGame(R"(<gamestate><currentcharacter characterid="char_hero"/><topics>
  <topic idref="t_a" active="true"/><topic idref="t_a1" active="true"/><topic idref="t_a2" active="false"/>
  <topic idref="t_b" active="true"/><topic idref="t_b1" active="true"/><topic idref="t_b2" active="true"/>
  <topic idref="t_bexit" active="true"/><topic idref="t_bother" active="true"/></topics></gamestate>)");

    const struct {
        const char* parentKey;
        int count;
    } cases[] = {
        {"", 2},        // the two parent topics themselves
        {"key_a", 1},   // t_a2 is inactive
        {"key_b", 2},   // no exit topic, no topic of another player character
        {"key_b1", 0},  // a topic without sub-topics
    };
    for (const auto& c : cases) {
        cl_Command command("GetActiveSubTopicCount");
        command.GetInArg(-1)->SetString("char_sage");
        command.GetInArg(-1)->SetString("key_sage");
        // An empty key stands for no parent: t_a and t_b have "none" as parentref, which gives 2.
        // It isn't an error, as the check of the log at the end shows.
        command.GetInArg(-1)->SetString(c.parentKey);
        EXPECT_TRUE(world.pools.ExecuteCmd(&command));
        ASSERT_EQ(command.GetOutArgs().GetCount(), 1) << c.parentKey;
        EXPECT_EQ(command.GetOutArg(0)->GetInt(), c.count) << c.parentKey;
    }
    EXPECT_EQ(world.log.Errors(), 0);
}

TEST(PoolManagerMouseOver, TextCommandsRefreshTheTextUnderTheMouse)
{
    CommandsWorld world;
    // Declared after world and so destroyed before it, while the items it was given still exist.
    cl_GameComponents game;
    cl_ItemAsset* lamp = world.Item("items_lamp");
    cl_ItemAsset* oil = world.Item("items_oil");
    const struct {
        cl_ItemAsset* under;
        cl_ItemAsset* hand;
        st_Call call;
        const char* shown;
    } cases[] = {
        {lamp, nullptr, {"SetCurrentMouseOverText", {S("items_lamp"), S("key_text"), S(""), S("")}}, "A brass lamp"},
        // The partner of a crossreferenced change is refreshed too: the oil under the mouse,
        // with the lamp in hand.
        {oil, lamp, {"SetCurrentMouseOverTextCrossreferenced", {S("items_lamp"), S("key_text"), S("key_oil"), S("")}},
         "A brass lamp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call.id);
        game.SetMouseOverItem(c.under);
        game.SetHandItem(c.hand);
        // The text is brought up to the new pair first. If it already matched the expected text,
        // the check after the command would prove nothing, so the test stops there.
        game.NotifyItemChanged(nullptr);
        ASSERT_NE(game.GetMouseOverText(), c.shown);
        cl_Command command;
        world.Run(c.call, command);
        // No refresh is asked for between the command and this line, so the command must have
        // caused it.
        EXPECT_EQ(game.GetMouseOverText(), c.shown);
    }
    game.SetMouseOverItem(nullptr);
    game.SetHandItem(nullptr);
}

TEST(PoolManagerReceiver, IsReachedFromLuaThroughSendcmd)
{
    CommandsWorld world;
    // The out-argument of a command becomes the result of sendcmd, and a table can be passed back
    // in as an argument. "light" gives the lamp and the rock, "story" adds the oil; the ids are
    // keys, so an item found twice is counted once and the sum is 3. Counting needs pairs, since #
    // doesn't count string keys.
    ASSERT_TRUE(world.world.lua.ExecuteString(
        "sendcmd('poolmanager', 'SetInteractionMode', 'items_rock', 'use')\n"
        "kind = sendcmd('poolmanager', 'GetAssetType', 'char_sage')\n"
        "tagged = sendcmd('poolmanager', 'GetTaggedAssets', 'light')\n"
        "both = sendcmd('poolmanager', 'GetTaggedAssets', 'story', tagged)\n"
        "count = 0 for k, v in pairs(both) do count = count + 1 end"));
    EXPECT_EQ(world.Item("items_rock")->GetInteractionMode(), "use");
    cl_Argument kind, count;
    world.world.lua.GetGlobal("kind", kind);
    world.world.lua.GetGlobal("count", count);
    EXPECT_EQ(kind.GetString(), "character");
    // The number may arrive from Lua as a double or as an int, so both are accepted.
    EXPECT_EQ(count.GetType() == cl_Argument::TYPE_DOUBLE ? static_cast<int>(count.GetDouble()) : count.GetInt(), 3);
}

}  // namespace
