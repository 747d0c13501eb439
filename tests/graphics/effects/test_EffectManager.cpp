/*
 * Drives cl_EffectManager with fake effects that write each call they receive into one shared
 * journal, so a test can compare the exact calls and their order. The fixture installs a factory
 * for the fakes, Load feeds the manager effect elements from a string, and Send reaches it by way
 * of the script system. Tests often clear the journal after loading, since switching an effect on
 * at load already leaves an entry. The last two tests work without the fixture: one watches the
 * manager's destruction, the other uses the manager's own effect types.
 */
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "EffectsTestSupport.h"
#include "common/Argument.h"
#include "common/Command.h"
#include "common/ScriptSystem.h"
#include "common/ValueSource.h"
#include "common/ValueSourceManager.h"
#include "graphics/effects/cl_BaseEffect.h"
#include "graphics/effects/cl_EffectManager.h"
#include "graphics/visualstates/cl_SceneVisualStateWorld.h"

namespace {

// Records what the manager does to it in a journal shared by all fakes.
class FakeEffect : public cl_BaseEffect {
public:
    // The starting state goes straight into m_Active and not through a switch, so construction
    // leaves no "on" or "off" entry. Any such entry in the journal therefore comes from a later
    // switch.
    FakeEffect(const std::string& type, const std::string& id, std::vector<std::string>& journal, bool startActive)
        : cl_BaseEffect(type, id), m_Journal(journal)
    {
        m_Active = startActive;
    }
    // GetId still works here because the base part of the object is destroyed after this body has
    // run.
    ~FakeEffect() override { m_Journal.push_back("delete " + GetId()); }
    void Update(float dt) override
    {
        m_Journal.push_back("update " + GetId());
        lastStep = dt;
    }
    // Tenths of a second are cut to a whole number to keep the entry free of float formatting: 1.0
    // is written as "10".
    void NotifyLeavingSceneSoon(float seconds) override
    {
        m_Journal.push_back("leaving " + GetId() + " " + std::to_string(static_cast<int>(seconds * 10)));
    }
    void Unload() override { m_Journal.push_back("unload " + GetId()); }
    void OnSetActive(bool active) override { m_Journal.push_back((active ? "on " : "off ") + GetId()); }
    using cl_BaseEffect::GetSources;
    // Starts below zero so that a step of 0.0 from a stopped clock can be told from no update at
    // all.
    float lastStep = -1.0f;

private:
    // Only a reference, and the destructor writes through it, so the vector must outlive the fake.
    std::vector<std::string>& m_Journal;
};

class EffectManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // "compositor" fakes start off, like the real compositor effect.
        manager.SetFactory([this](const std::string& type, const std::string& id) -> std::unique_ptr<cl_BaseEffect> {
            // A null pointer stands for a type the factory does not know; the skipping test relies
            // on this with "fog".
            if (type != "particle" && type != "compositor")
                return nullptr;
            return std::unique_ptr<cl_BaseEffect>(new FakeEffect(type, id, journal, type != "compositor"));
        });
    }
    // The parsed element stays in the fixture so that a test can pass the same one to RemoveByXml.
    // A second call replaces it, and from then on only the newer elements could be removed that
    // way. A failed ASSERT_TRUE in here leaves this helper but not the test that called it.
    void Load(const std::string& effects, const cl_EffectManager::QualityCheck& check = nullptr)
    {
        element = ParseElement("<effects>" + effects + "</effects>");
        ASSERT_TRUE(element);
        manager.LoadFromXml(element.get(), nullptr, check);
    }
    // Addresses the manager by the name "effectmanager" instead of calling it directly, so the
    // route from the scripts is tested too. Each write to argument -1 adds one more argument,
    // which keeps them in the order of args.
    bool Send(const std::string& id, const std::vector<cl_Argument>& args)
    {
        cl_Command command(id);
        for (const cl_Argument& arg : args)
            *command.GetInArg(-1) = arg;
        return scripts.SendCmd("effectmanager", &command);
    }
    static cl_Argument Str(const char* s)
    {
        cl_Argument a;
        a.SetString(s);
        return a;
    }
    static cl_Argument Bool(bool b)
    {
        cl_Argument a;
        a.SetBool(b);
        return a;
    }
    static cl_Argument Num(double d)
    {
        cl_Argument a;
        a.SetDouble(d);
        return a;
    }

    // Members are destroyed in reverse order, so the manager goes first, while the clock, the
    // script system, the sources and the journal still exist. The journal has to come before the
    // manager because fakes still held at the end write their "unload" and "delete" entries into
    // it.
    cl_HandClock clock;
    cl_LuaScriptSystem scripts;
    cl_ValueSourceManager sources;
    std::vector<std::string> journal;
    std::unique_ptr<TiXmlElement> element;
    cl_EffectManager manager;
};

TEST_F(EffectManagerTest, StartingStateFollowsEnabledAndTypeSwitch)
{
    struct Case {
        const char* enabled; // null: no attribute
        bool typeOn;
        bool expected;
    };
    // An effect starts on when the attribute is absent or exactly "true"; "True" and "yes" both
    // count as off. A switched-off type wins over either, as the last two rows show.
    const Case cases[] = {
        {nullptr, true, true}, {"true", true, true},   {"True", true, false}, {"yes", true, false},
        {nullptr, false, false}, {"true", false, false},
    };
    // Gives each row its own id, e0 to e5, so no row replaces the effect of an earlier one.
    int n = 0;
    for (const Case& c : cases) {
        // Has to come before Load, because the starting state is settled while the effect is being
        // loaded.
        manager.SetActiveByType(c.typeOn, "particle");
        const std::string id = "e" + std::to_string(n++);
        std::string xml = "<effect id='" + id + "' type='particle'";
        if (c.enabled)
            xml += std::string(" enabled='") + c.enabled + "'";
        Load(xml + "/>");
        ASSERT_TRUE(manager.GetEffect(id)) << id;
        EXPECT_EQ(manager.GetEffect(id)->IsActive(), c.expected) << id;
    }
}

TEST_F(EffectManagerTest, CompositorStartingOnGetsExactlyOneSwitch)
{
    // Both fakes start off. The manager must switch "glow" on once, while "dim" is already in the
    // state it asks for and gets no call.
    Load("<effect id='glow' type='compositor' enabled='true'/><effect id='dim' type='compositor' enabled='no'/>");
    EXPECT_EQ(journal, (std::vector<std::string>{"on glow"}));
    EXPECT_TRUE(manager.GetEffect("glow")->IsActive());
    EXPECT_FALSE(manager.GetEffect("dim")->IsActive());
}

TEST_F(EffectManagerTest, SkipsElementsWithoutIdTypeOrQualityOrKnownType)
{
    // Five elements, of which only "c" survives: the first has no id, "a" has no type, the factory
    // returns null for "b", and the quality check turns down "low".
    Load("<effect type='particle'/><effect id='a'/><effect id='b' type='fog'/><effect id='c' type='particle'/>"
         "<effect id='low' type='particle'/>",
         [](const std::string& id) { return id != "low"; });
    EXPECT_FALSE(manager.GetEffect("a"));
    EXPECT_FALSE(manager.GetEffect("b"));
    EXPECT_FALSE(manager.GetEffect("low"));
    EXPECT_TRUE(manager.GetEffect("c"));
    // Removing with the same element passes over what was never registered.
    manager.RemoveByXml(element.get(), nullptr);
    // Unload must come before deletion, and the four skipped elements must leave no trace.
    EXPECT_EQ(journal, (std::vector<std::string>{"unload c", "delete c"}));
    EXPECT_FALSE(manager.GetEffect("c"));
}

TEST_F(EffectManagerTest, UpdatesInByteWiseIdOrder)
{
    // The ids are loaded in neither sorted nor numeric order. By bytes 'B' (0x42) comes before 'a'
    // (0x61), and "a10" before "a9" because '1' is less than '9'.
    Load("<effect id='a9' type='particle'/><effect id='B' type='particle'/><effect id='a10' type='particle'/>");
    manager.Update(0.1f);
    EXPECT_EQ(journal, (std::vector<std::string>{"update B", "update a10", "update a9"}));
    journal.clear();
    manager.NotifyLeavingSceneSoon(1.0f);
    EXPECT_EQ(journal, (std::vector<std::string>{"leaving B 10", "leaving a10 10", "leaving a9 10"}));
}

TEST_F(EffectManagerTest, UpdatesComeFromTheFxClockGroup)
{
    Load("<effect id='p' type='particle'/>");
    auto* effect = static_cast<FakeEffect*>(manager.GetEffect("p"));
    // A stopped group still delivers an update, with a step of 0. At double flow the same 0.1
    // arrives as 0.2, and the two journal entries show one update per trigger.
    clock.SetTimeFlow("fx", 0.0f);
    clock.TriggerUpdates(0.1f);
    EXPECT_EQ(effect->lastStep, 0.0f);
    clock.SetTimeFlow("fx", 2.0f);
    clock.TriggerUpdates(0.1f);
    EXPECT_FLOAT_EQ(effect->lastStep, 0.2f);
    EXPECT_EQ(journal, (std::vector<std::string>{"update p", "update p"}));
}

TEST_F(EffectManagerTest, TypeSwitchesReachOnlyThatTypeAndOnlyOnChange)
{
    Load("<effect id='p' type='particle'/><effect id='c' type='compositor' enabled='true'/>");
    // Drops the "on c" entry that loading the enabled compositor produced.
    journal.clear();
    EXPECT_TRUE(manager.IsTypeActive("particle"));
    EXPECT_FALSE(manager.IsTypeActive("lightshaft"));
    manager.SetActiveByType(false, "particle");
    // Repeats the call on purpose: the type is already off, so "off p" must appear once only, and
    // "c" of the other type stays untouched.
    manager.SetActiveByType(false, "particle");
    EXPECT_EQ(journal, (std::vector<std::string>{"off p"}));
    EXPECT_FALSE(manager.IsTypeActive("particle"));
    // Later effects of a switched-off type start off.
    Load("<effect id='q' type='particle' enabled='true'/>");
    EXPECT_FALSE(manager.GetEffect("q")->IsActive());
}

TEST_F(EffectManagerTest, CommandsSwitchAndSetParameters)
{
    Load("<effect id='p' type='particle'/>");
    journal.clear();
    // Send gives false here even for commands that take effect, so its result says nothing about
    // success; the journal and IsActive do. The repeated switch and the unknown id must add no
    // entry.
    EXPECT_FALSE(Send("SetActive", {Str("p"), Bool(false)}));
    EXPECT_FALSE(Send("SetActive", {Str("p"), Bool(false)}));
    EXPECT_FALSE(Send("SetActive", {Str("nobody"), Bool(true)}));
    EXPECT_EQ(journal, (std::vector<std::string>{"off p"}));
    EXPECT_FALSE(Send("SetParameter", {Str("p"), Str("active"), Bool(true)}));
    EXPECT_TRUE(manager.GetEffect("p")->IsActive());
    // The value false would switch the effect off if the parameter name were ignored, so the
    // effect staying on shows that only "active" counts.
    EXPECT_FALSE(Send("SetParameter", {Str("p"), Str("colour"), Bool(false)}));
    EXPECT_FALSE(Send("Explode", {Str("p")}));
    EXPECT_TRUE(manager.GetEffect("p")->IsActive());
}

TEST_F(EffectManagerTest, FloatParameterActiveSwitchesOnAnyNonZero)
{
    Load("<effect id='p' type='particle'/>");
    cl_BaseEffect* effect = manager.GetEffect("p");
    const struct {
        float value;
        bool expected;
    } cases[] = {{0.0f, false}, {0.5f, true}, {-1.0f, true}, {0.0f, false}, {7.0f, true}};
    // The rows run in turn on one effect, so each starts from the state the previous one left. The
    // last leaves it on, which the "brightness" check below needs: a 0 under another name must not
    // switch it off.
    for (const auto& c : cases) {
        effect->SetParameter("active", c.value);
        EXPECT_EQ(effect->IsActive(), c.expected) << c.value;
    }
    effect->SetParameter("brightness", 0.0f);
    EXPECT_TRUE(effect->IsActive());
}

TEST_F(EffectManagerTest, LaterFloatSourceBindingReplacesEarlierOneAndUnknownSourcesAreNotBound)
{
    sources.AddFloatSource("one", std::unique_ptr<cl_FloatSource>(new cl_StaticFloat(0.0f)));
    sources.AddFloatSource("two", std::unique_ptr<cl_FloatSource>(new cl_StaticFloat(0.0f)));
    // Four bindings go in and one remains. "two" takes the "active" target over from "one",
    // "missing" names no known source, and the last element has no target.
    Load("<effect id='p' type='particle'><floatsource target='active'>one</floatsource>"
         "<floatsource target='active'>two</floatsource><floatsource target='rate'>missing</floatsource>"
         "<floatsource>one</floatsource></effect>");
    auto* effect = static_cast<FakeEffect*>(manager.GetEffect("p"));
    ASSERT_EQ(effect->GetSources().size(), 1u);
    EXPECT_EQ(effect->GetSources().at("active"), sources.GetFloatSource("two"));
}

// A binding lasts only as long as its source: deleting or redefining the source unbinds it,
// and rebinding or deleting the effect takes its watch off the sources it no longer uses.
TEST_F(EffectManagerTest, DeletedOrRedefinedSourcesAreUnbound)
{
    for (const char* name : {"glow", "rate", "fade"})
        sources.AddFloatSource(name, std::unique_ptr<cl_FloatSource>(new cl_StaticFloat(1.0f)));
    Load("<effect id='p' type='particle'><floatsource target='active'>glow</floatsource>"
         "<floatsource target='alpha'>glow</floatsource><floatsource target='rate'>rate</floatsource>"
         "<floatsource target='fade'>fade</floatsource></effect>");
    auto* effect = static_cast<FakeEffect*>(manager.GetEffect("p"));
    ASSERT_EQ(effect->GetSources().size(), 4u);
    // Takes two bindings away at once, "active" and "alpha", as both use this source. Redefining
    // "rate" then removes a third, so of four only "fade" is left.
    sources.Delete("glow");
    sources.AddFloatSource("rate", std::unique_ptr<cl_FloatSource>(new cl_StaticFloat(2.0f)));
    ASSERT_EQ(effect->GetSources().size(), 1u);
    EXPECT_EQ(effect->GetSources().count("fade"), 1u);
    cl_FloatSource* fade = sources.GetFloatSource("fade");
    cl_FloatSource* rate = sources.GetFloatSource("rate");
    EXPECT_EQ(rate->GetListenerCount(), 0u) << "a new source of the same name is not bound";
    // Points the "fade" target at another source, so the listener must move: the old source drops
    // to 0 and the new one rises to 1.
    effect->AddSource("fade", rate);
    EXPECT_EQ(fade->GetListenerCount(), 0u);
    EXPECT_EQ(rate->GetListenerCount(), 1u);
    manager.RemoveByXml(element.get(), nullptr);
    EXPECT_EQ(rate->GetListenerCount(), 0u);
}

TEST_F(EffectManagerTest, DuplicateIdReplacesAndReleasesTheEarlierEffect)
{
    Load("<effect id='p' type='particle'/>");
    Load("<effect id='p' type='compositor' enabled='true'/>");
    // The earlier effect is unloaded and deleted before its successor is switched on, and it gets
    // no "off" entry on the way.
    EXPECT_EQ(journal, (std::vector<std::string>{"unload p", "delete p", "on p"}));
    EXPECT_EQ(manager.GetEffect("p")->GetType(), "compositor");
}

// A visual state switches the effect manager's effects by id; an unknown id is reported back.
TEST_F(EffectManagerTest, VisualStatesSwitchEffectsById)
{
    Load("<effect id='glow' type='compositor' enabled='true'/>");
    journal.clear();
    // Is given no pointer to the manager, yet its calls must reach the fixture's effects.
    cl_SceneVisualStateWorld world;
    EXPECT_TRUE(world.SetEffectActive("glow", false));
    EXPECT_TRUE(world.SetEffectActive("glow", true));
    EXPECT_FALSE(world.SetEffectActive("nowhere", true));
    EXPECT_EQ(journal, (std::vector<std::string>{"off glow", "on glow"}));
}

TEST(EffectManagerLifetime, EffectsLeftAtDestructionAreUnloadedAndDeleted)
{
    std::vector<std::string> journal;
    {
        // Lives in an inner block so that its destructor has run by the time the journal is
        // checked outside.
        cl_EffectManager manager;
        manager.SetFactory([&](const std::string& type, const std::string& id) {
            return std::unique_ptr<cl_BaseEffect>(new FakeEffect(type, id, journal, true));
        });
        std::unique_ptr<TiXmlElement> e = ParseElement("<effect id='left' type='particle'/>");
        manager.AddEffectByNode(e.get(), nullptr);
    }
    EXPECT_EQ(journal, (std::vector<std::string>{"unload left", "delete left"}));
}

TEST(EffectManagerTypes, BuiltInTypeWords)
{
    cl_EffectManager manager;
    // The caller owns the returned effect, and each temporary here is deleted at the end of its
    // statement.
    EXPECT_EQ(manager.CreateEffectByType("particle", "a")->GetType(), "particle");
    EXPECT_EQ(manager.CreateEffectByType("compositor", "b")->GetType(), "compositor");
    // Type words are case-sensitive, and an unknown one gives a null pointer.
    EXPECT_FALSE(manager.CreateEffectByType("Particle", "c"));
    EXPECT_FALSE(manager.CreateEffectByType("fog", "d"));
    EXPECT_FALSE(manager.CreateEffectByType("compositor", "b")->IsActive());
    EXPECT_TRUE(manager.CreateEffectByType("particle", "a")->IsActive());
    // The surface, light and sound effects start on, unloaded.
    for (const char* type : {"reflection", "refraction", "lightshaft", "sound"}) {
        std::unique_ptr<cl_BaseEffect> effect = manager.CreateEffectByType(type, "e");
        ASSERT_TRUE(effect) << type;
        EXPECT_EQ(effect->GetType(), type);
        EXPECT_TRUE(effect->IsActive());
    }
}

} // namespace
