/*
 * Checks the recipe sheet from its XML definition to the marks in its boxes and the "exit" event
 * of a click. DecideMarks is first tested with a fake condition checker whose answers are set by
 * hand, then the whole sheet runs against the real Lua binding. The two together separate a
 * condition that is false from one that cannot be evaluated, although both leave the box empty.
 * Marks are decided in Start, so the data and the Lua globals have to be in place before it.
 */
#include <map>
#include <gtest/gtest.h>
#include "minigames/MinigameTestSupport.h"
#include "common/ScriptSystem.h"
#include "minigames/cl_MGRecipe.h"
#include "statechart/cl_SCLuaDataBinding.h"
#include "statechart/cl_StateChartSystem.h"

namespace {

// Answers conditions from a table; a condition not in it cannot be evaluated.
class cl_FakeConditions : public IConditionCheck {
public:
    // The return value tells whether there is an answer at all, and value carries the answer. For
    // an unknown condition value is left as it was.
    bool TryEvaluateCondition(const std::string& condition, void* data, const std::string& instanceId,
                              bool& value) override
    {
        // Noted before the lookup, so that questions without an answer are recorded too.
        asked.push_back(instanceId + ":" + condition);
        const auto it = answers.find(condition);
        if (it == answers.end())
            return false;
        value = it->second;
        return true;
    }
    std::map<std::string, bool> answers;
    std::vector<std::string> asked;
};

// Five boxes with different outcomes in mind: "broken(" is no valid Lua, and the tests give the
// other four their values. The box order matters, since results are compared by position.
const char* const kSheet = R"(<minigame name="minigames_minigame_-_rezept" assetid="items_recipe">
  <size height="0.8" width="0.6"/>
  <bguv v1="0.75" u1="0.5"/>
  <checkboxstyle>
    <size height="0.05" width="0.04"/>
    <uv v1="1" u1="0.25"/>
    <checkedmaterial>Minigame/Rezept/Check</checkedmaterial>
  </checkboxstyle>
  <checkbox x="0.1" y="0.2">_globals.a</checkbox>
  <checkbox x="0.1" y="0.3">_globals.b</checkbox>
  <checkbox x="0.1" y="0.4">_globals.c</checkbox>
  <checkbox x="0.1" y="0.5">broken(</checkbox>
  <checkbox x="0.1" y="0.6">_globals.e</checkbox>
</minigame>)";

std::vector<bool> Checked(const cl_MGRecipe& recipe)
{
    std::vector<bool> checked;
    for (const cl_MGRecipe::st_ListItem& item : recipe.GetItems())
        checked.push_back(item.checked);
    return checked;
}

TEST(RecipeSheet, ReadsTheDefinitionAndARereadReplacesTheBoxes)
{
    cl_CapturingLogger log;
    cl_MGRecipe recipe;
    recipe.FromXml(ParseElement(kSheet).get());
    ASSERT_TRUE(recipe.HasDefinition());
    EXPECT_EQ(recipe.GetAssetId(), "items_recipe");
    EXPECT_FLOAT_EQ(recipe.sheetWidth, 0.6f);
    EXPECT_FLOAT_EQ(recipe.sheetHeight, 0.8f);
    EXPECT_FLOAT_EQ(recipe.sheetU1, 0.5f);
    EXPECT_FLOAT_EQ(recipe.sheetV1, 0.75f);
    EXPECT_FLOAT_EQ(recipe.checkWidth, 0.04f);
    EXPECT_FLOAT_EQ(recipe.checkU1, 0.25f);
    ASSERT_EQ(recipe.GetItems().size(), 5u);
    EXPECT_FLOAT_EQ(recipe.GetItems()[2].y, 0.4f);
    EXPECT_EQ(recipe.GetItems()[3].condition, "broken(");

    // A box without a condition is left out; numbers that are no numbers read as 0.
    recipe.FromXml(ParseElement(R"(<minigame assetid="x"><size height="a" width="1"/><bguv/>
        <checkboxstyle><size/><uv/><checkedmaterial>m</checkedmaterial></checkboxstyle>
        <checkbox x="0.5"/><checkbox x="0.5">true</checkbox></minigame>)").get());
    ASSERT_TRUE(recipe.HasDefinition());
    ASSERT_EQ(recipe.GetItems().size(), 1u);
    EXPECT_FLOAT_EQ(recipe.sheetHeight, 0.0f);
    EXPECT_EQ(log.Count("has no condition"), 1);
}

TEST(RecipeSheet, AnIncompleteDefinitionIsRefusedAndTheSheetStillAnswersClicks)
{
    // Each row leaves out one thing: assetid, size, bguv, the whole checkboxstyle, then its size,
    // its uv and the text of its checkedmaterial.
    const char* incomplete[] = {
        R"(<minigame><size/><bguv/><checkboxstyle><size/><uv/><checkedmaterial>m</checkedmaterial></checkboxstyle></minigame>)",
        R"(<minigame assetid="a"><bguv/><checkboxstyle><size/><uv/><checkedmaterial>m</checkedmaterial></checkboxstyle></minigame>)",
        R"(<minigame assetid="a"><size/><checkboxstyle><size/><uv/><checkedmaterial>m</checkedmaterial></checkboxstyle></minigame>)",
        R"(<minigame assetid="a"><size/><bguv/></minigame>)",
        R"(<minigame assetid="a"><size/><bguv/><checkboxstyle><uv/><checkedmaterial>m</checkedmaterial></checkboxstyle></minigame>)",
        R"(<minigame assetid="a"><size/><bguv/><checkboxstyle><size/><checkedmaterial>m</checkedmaterial></checkboxstyle></minigame>)",
        R"(<minigame assetid="a"><size/><bguv/><checkboxstyle><size/><uv/><checkedmaterial/></checkboxstyle></minigame>)",
    };
    for (const char* xml : incomplete) {
        SCOPED_TRACE(xml);
        cl_CapturingLogger log;
        st_EventCaller caller{log};
        cl_MGRecipe recipe;
        recipe.FromXml(ParseElement(xml).get());
        EXPECT_FALSE(recipe.HasDefinition());
        EXPECT_EQ(log.Count("lacks assetid, size, bguv or a part of checkboxstyle"), 1);
        // Start reports the missing definition but still takes the caller. Without that a player
        // could not click the empty sheet away.
        recipe.Start("minigames_minigame_-_rezept", &caller.logic);
        EXPECT_EQ(log.Count("has no valid definition"), 1);
        recipe.MouseUp(0.9f, 0.9f, 1);
        EXPECT_EQ(caller.Events(), (std::vector<std::string>{"exit"}));
        recipe.Abort();
    }
}

TEST(RecipeSheet, EveryTrueConditionGetsAMarkAndOneThatCannotBeEvaluatedNone)
{
    cl_CapturingLogger log;
    cl_MGRecipe recipe;
    recipe.FromXml(ParseElement(kSheet).get());
    // A copy, because DecideMarks writes the marks into the vector it is given; the recipe's own
    // items stay untouched.
    std::vector<cl_MGRecipe::st_ListItem> items = recipe.GetItems();
    cl_FakeConditions conditions;
    conditions.answers = {{"_globals.a", true}, {"_globals.b", false}, {"_globals.c", true}, {"_globals.e", true}};
    // The result is the number of marked boxes: a, c and e make 3. "broken(" is absent from the
    // table and so counts as unmarked.
    EXPECT_EQ(cl_MGRecipe::DecideMarks(items, "items_recipe", &conditions), 3);
    std::vector<bool> checked;
    for (const auto& item : items)
        checked.push_back(item.checked);
    EXPECT_EQ(checked, (std::vector<bool>{true, false, true, false, true}));
    // The asset id is handed on as the instance id of each question.
    EXPECT_EQ(conditions.asked.front(), "items_recipe:_globals.a");
    EXPECT_EQ(conditions.asked.size(), 5u);

    // The story changed: the next decision shows the new marks.
    conditions.answers["_globals.b"] = true;
    conditions.answers["_globals.a"] = false;
    // One mark is gained and one lost, so the count stays 3 and only the single boxes show the
    // change.
    EXPECT_EQ(cl_MGRecipe::DecideMarks(items, "items_recipe", &conditions), 3);
    EXPECT_FALSE(items[0].checked);
    EXPECT_TRUE(items[1].checked);

    // Without anything to ask, no box is checked and that is reported.
    EXPECT_EQ(cl_MGRecipe::DecideMarks(items, "items_recipe", nullptr), 0);
    EXPECT_EQ(log.Count("cannot ask its conditions"), 1);
}

// The engine's own binding: a condition Lua cannot answer with a boolean marks nothing, while
// the state charts still read it as true.
TEST(RecipeSheet, WithTheLuaBindingABrokenConditionIsLoggedAndUnmarked)
{
    cl_CapturingLogger log;
    cl_LuaScriptSystem lua;
    cl_StateChartSystem charts;
    // The global e holds a string, which is no boolean answer. The global items_recipe bears the
    // name of the asset id, and it is what "this" stands for in a condition asked with that
    // instance id.
    ASSERT_TRUE(lua.ExecuteString("_globals = _globals or {}; _globals.a = true; _globals.b = false; "
                                  "_globals.c = true; _globals.e = 'text'; items_recipe = 'recipe'"));
    cl_MGRecipe recipe;
    recipe.FromXml(ParseElement(kSheet).get());
    // No checker is passed in, and a null logic is enough as long as nobody clicks.
    recipe.Start("minigames_minigame_-_rezept", nullptr);
    EXPECT_EQ(Checked(recipe), (std::vector<bool>{true, false, true, false, false}));
    EXPECT_EQ(log.Count("A condition could not be evaluated: broken("), 1);
    EXPECT_EQ(log.Count("A condition could not be evaluated: _globals.e"), 1);
    recipe.Abort();

    // Starts as true so that the check below proves a failed evaluation sets it to false.
    bool value = true;
    EXPECT_FALSE(charts.GetDataBinding()->TryEvaluateCondition("_globals.e", nullptr, "items_recipe", value));
    EXPECT_FALSE(value);
    EXPECT_TRUE(charts.GetDataBinding()->EvaluateCondition("_globals.e", nullptr, "items_recipe"));
    EXPECT_TRUE(charts.GetDataBinding()->TryEvaluateCondition("this == 'recipe'", nullptr, "items_recipe", value));
    EXPECT_TRUE(value);
    // Disabled: every condition is answered false.
    charts.GetDataBinding()->SetDisabled(true);
    EXPECT_TRUE(charts.GetDataBinding()->TryEvaluateCondition("true", nullptr, "items_recipe", value));
    EXPECT_FALSE(value);
}

TEST(RecipeSheet, EveryClickAnywhereSendsExitAgain)
{
    cl_CapturingLogger log;
    st_EventCaller caller{log};
    cl_MGRecipe recipe;
    recipe.FromXml(ParseElement(kSheet).get());
    recipe.Start("minigames_minigame_-_rezept", &caller.logic);
    // Position and button make no difference, and the first click does not close the sheet, so the
    // second sends its own event.
    recipe.MouseUp(0.01f, 0.99f, 0);
    recipe.MouseUp(0.5f, 0.5f, 1);
    EXPECT_EQ(caller.Events(), (std::vector<std::string>{"exit", "exit"}));
    recipe.Abort();
    // After Abort clicks send nothing, so the count stays at 2.
    recipe.MouseUp(0.5f, 0.5f, 0);
    EXPECT_EQ(caller.Count("exit"), 2);
}

}  // namespace
