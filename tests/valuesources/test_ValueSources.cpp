/*
 * Checks float sources, values that change with time, by hand or by following other sources, and
 * the manager that builds them from XML and runs commands on them. The first tests drive sources
 * directly: Set or Update changes a value, its listeners hear of it, and operators and modifiers
 * recompute from there. Noise tests that expect exact values feed in a list of raw random numbers,
 * so the targets can be worked out by hand. The fixture tests load XML text into the manager,
 * advance it with Update and compare values looked up by name. A capturing logger beside the
 * manager lets them count warnings and errors.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>
#include <tinyxml.h>
#include "support/CapturingLogger.h"
#include "common/Command.h"
#include "common/ValueSource.h"
#include "common/ValueSourceManager.h"

namespace {

// Replays a fixed list of raw random numbers, round and round.
struct SequenceRandom {
    explicit SequenceRandom(std::vector<int> values) : values(std::move(values)) {}
    // The function returned holds a pointer to this object, so the SequenceRandom must stay in
    // place and outlive the noise that draws from it. Copies of the function share one position in
    // the list.
    RandomFunction Function()
    {
        return [this] { return values[next++ % values.size()]; };
    }
    std::vector<int> values;
    size_t next = 0;
};

// The raw number that maps to the upper end of a range, as 0 maps to the lower: in [10, 20] they
// give 20 and 10, and half of it gives about 15.
const int kRandMax = 2147483647;

struct Change {
    cl_FloatSource* source;
    float oldValue, newValue;
};

// Keeps calls in the order they arrive. The pointers in deleted are for comparing only, since the
// source behind them is being destroyed.
struct RecordingListener : IFloatSourceListener {
    void ValueChanged(cl_FloatSource* source, float oldValue, float newValue) override
    {
        changes.push_back({source, oldValue, newValue});
    }
    void FloatSourceDeleted(cl_FloatSource* source) override { deleted.push_back(source); }
    std::vector<Change> changes;
    std::vector<cl_FloatSource*> deleted;
};

std::unique_ptr<TiXmlElement> ParseElement(const std::string& xml)
{
    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    EXPECT_FALSE(doc.Error()) << xml;
    // The document owns its root and dies on return, so the caller gets a deep copy of its own.
    // Text without a root element gives null.
    return std::unique_ptr<TiXmlElement>(doc.RootElement() ? doc.RootElement()->Clone()->ToElement() : nullptr);
}

class ValueSourceManagerTest : public ::testing::Test {
protected:
    void Load(const std::string& floats)
    {
        std::unique_ptr<TiXmlElement> element = ParseElement("<valuesources>" + floats + "</valuesources>");
        // A failed ASSERT leaves only this helper; the test that called Load runs on.
        ASSERT_TRUE(manager.LoadFromXml(element.get()));
    }
    // Sends one command to the manager and hands it back, so that the caller can read its out
    // arguments. ExecuteCmd is expected to return false for known and unknown commands alike, so
    // the return value says nothing about success.
    cl_Command Run(const std::string& id, const std::vector<cl_Argument>& args)
    {
        cl_Command command(id);
        // Index -1 has to give a new slot at the end for each argument; the name and the value of
        // a SetValue then arrive in that order.
        for (const cl_Argument& a : args)
            *command.GetInArgs().Get(-1) = a;
        EXPECT_FALSE(manager.ExecuteCmd(&command));
        return command;
    }
    static cl_Argument Str(const char* s) { cl_Argument a; a.SetString(s); return a; }
    static cl_Argument Dbl(double d) { cl_Argument a; a.SetDouble(d); return a; }
    static cl_Argument Bool(bool b) { cl_Argument a; a.SetBool(b); return a; }

    // Declared before the manager, so it is built first and destroyed last, and is there for
    // whatever the manager logs during its whole life.
    cl_CapturingLogger log;
    cl_ValueSourceManager manager;
};

} // namespace

TEST(FloatSource, SetNotifiesOnlyOnChangeButAlwaysForNaN)
{
    // Listener a ends at three changes: 1 to 2, 2 to NaN and NaN to NaN, the last because NaN
    // compares unequal to itself. Listener b also hears the step to 5 and ends at four. Had the
    // second AddListener(&a) counted, a would already hold two entries after Set(2).
    RecordingListener a, b;
    cl_StaticFloat source(1.0f);
    source.AddListener(&a);
    source.AddListener(&b);
    source.AddListener(&a);  // no duplicates
    source.Set(1.0f);
    EXPECT_TRUE(a.changes.empty());
    source.Set(2.0f);
    ASSERT_EQ(a.changes.size(), 1u);
    EXPECT_EQ(a.changes[0].oldValue, 1.0f);
    EXPECT_EQ(a.changes[0].newValue, 2.0f);
    EXPECT_EQ(b.changes.size(), 1u);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    source.Set(nan);
    source.Set(nan);
    EXPECT_EQ(a.changes.size(), 3u);
    source.RemoveListener(&a);
    source.Set(5.0f);
    EXPECT_EQ(a.changes.size(), 3u);
    EXPECT_EQ(b.changes.size(), 4u);
}

TEST(FloatSource, DestructorTellsTheRemainingListenersInOrder)
{
    // The listeners live outside the inner block because the source calls them from its
    // destructor. Number two has been removed by then, which leaves 1 and 3 in the order they were
    // added.
    std::vector<int> order;
    struct Listener : IFloatSourceListener {
        Listener(std::vector<int>& order, int id) : order(order), id(id) {}
        void ValueChanged(cl_FloatSource*, float, float) override {}
        void FloatSourceDeleted(cl_FloatSource*) override { order.push_back(id); }
        std::vector<int>& order;
        int id;
    } one(order, 1), two(order, 2), three(order, 3);
    {
        cl_FloatTime source;
        source.AddListener(&one);
        source.AddListener(&two);
        source.AddListener(&three);
        source.RemoveListener(&two);
    }
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
}

// Each kind over a few steps; times and values in a table.
TEST(FloatSourceKinds, TimeSineAndCosineOverTime)
{
    cl_FloatTime time;
    // The value is sin((t + phase) * freq) * amp + offset. After the first step t is 0.25, which
    // gives sin(1.25 * 0.5) * 2 + 3, about 4.17.
    cl_FloatSine sine(2.0f, 0.5f, 1.0f, 3.0f);    // amp, freq, phase, offset
    cl_FloatCosine cosine(1.0f, 1.0f, 0.0f, 1.0f);
    EXPECT_EQ(sine.GetValue(), 0.0f);  // before the first update
    const float steps[] = {0.25f, 0.5f, 1.0f, 2.0f};
    float t = 0.0f;
    for (float dt : steps) {
        t += dt;
        time.Update(dt);
        sine.Update(dt);
        cosine.Update(dt);
        EXPECT_NEAR(time.GetValue(), t, 1e-5f);
        EXPECT_NEAR(sine.GetValue(), std::sin((t + 1.0f) * 0.5f) * 2.0f + 3.0f, 1e-5f) << t;
        EXPECT_NEAR(cosine.GetValue(), std::cos(t) + 1.0f, 1e-5f) << t;
    }
    // The argument is a time, not the value to show: the sine is recomputed at once, without an
    // Update, and gives about 3.96 because the phase still counts. For the time source below, time
    // and value are the same, so 10 plus one second is 11.
    sine.SetValue(0.0f);  // restarts at time 0
    EXPECT_NEAR(sine.GetValue(), std::sin(0.5f) * 2.0f + 3.0f, 1e-5f);
    time.SetValue(10.0f);
    time.Update(1.0f);
    EXPECT_NEAR(time.GetValue(), 11.0f, 1e-5f);
}

TEST(FloatSourceKinds, NoiseDrawsOneTargetPerPeriodAndBlendsByCosine)
{
    // Raw numbers 0, max, max/2, 0: targets 10, 20, 15, 10 in [10, 20].
    SequenceRandom random({0, kRandMax, kRandMax / 2, 0});
    cl_FloatNoise noise(10.0f, 20.0f, 2.0f, random.Function());  // period 0.5 s
    // Both targets are drawn when the noise is built, but the value stays 0 until the first
    // Update, even one of zero seconds.
    EXPECT_EQ(noise.GetValue(), 0.0f);
    EXPECT_EQ(noise.GetFrom(), 10.0f);
    EXPECT_EQ(noise.GetTo(), 20.0f);
    // The weight of the new target is e = (1 - cos(pi * f)) / 2, where f is the part of the period
    // that has passed. At 0.375 s f is 0.75 and e about 0.854, which gives 18.54. The next 0.25 s
    // reach 0.625 s, so 0.125 s carry over: f is 0.25, e about 0.146, and 20 falls to 19.27. The
    // step of 5 s spans ten periods, yet it moves on by one target and keeps the same 0.125 s
    // remainder.
    const struct {
        float dt, from, to, value;
    } steps[] = {
        {0.0f, 10.0f, 20.0f, 10.0f},
        {0.25f, 10.0f, 20.0f, 15.0f},      // half way: e = 0.5
        {0.125f, 10.0f, 20.0f, 18.535534f},
        {0.25f, 20.0f, 15.0f, 19.267767f}, // past the period: 0.125 into the next blend
        {5.0f, 15.0f, 10.0f, 14.267767f},  // a huge step draws one target only
    };
    for (const auto& s : steps) {
        noise.Update(s.dt);
        EXPECT_NEAR(noise.GetFrom(), s.from, 1e-4f);
        EXPECT_NEAR(noise.GetTo(), s.to, 1e-4f);
        EXPECT_NEAR(noise.GetValue(), s.value, 1e-3f) << s.dt;
    }
    EXPECT_EQ(cl_FloatNoise::Interpolate(3.0f, 7.0f, 0.0f), 3.0f);
    EXPECT_NEAR(cl_FloatNoise::Interpolate(3.0f, 7.0f, 1.0f), 7.0f, 1e-6f);
}

TEST(FloatSourceKinds, NoiseStaysBetweenItsTargets)
{
    std::srand(7);
    cl_FloatNoise noise(-1.0f, 3.0f, 5.0f);
    // The 200 steps cover 7.4 s, or 37 periods of 0.2 s. A step does not divide the period evenly,
    // so the blend is sampled at many different points.
    for (int i = 0; i < 200; ++i) {
        noise.Update(0.037f);
        // A blend may fall as well as rise, so the two targets are sorted before they serve as
        // bounds.
        const float lo = std::min(noise.GetFrom(), noise.GetTo()), hi = std::max(noise.GetFrom(), noise.GetTo());
        EXPECT_GE(noise.GetValue(), lo - 1e-5f);
        EXPECT_LE(noise.GetValue(), hi + 1e-5f);
        EXPECT_GE(lo, -1.0f);
        EXPECT_LE(hi, 3.0f);
    }
}

TEST(FloatSourceKinds, NoiseWithoutFrequencyKeepsItsFirstValue)
{
    // A quarter of the range [0, 4] gives the first target 1, and the second draw would give 4.
    // With frequency 0 there is no period to move through, so the value must stay at the first
    // target however much time passes.
    SequenceRandom random({kRandMax / 4, kRandMax});
    cl_FloatNoise noise(0.0f, 4.0f, 0.0f, random.Function());
    noise.Update(1.0f);
    const float first = noise.GetValue();
    EXPECT_NEAR(first, 1.0f, 1e-5f);
    noise.Update(100.0f);
    EXPECT_EQ(noise.GetValue(), first);
}

TEST(FloatSourceKinds, UnstableNoisePausesAndResumes)
{
    // from, to, start value, then the pause length draw (half way: 1.5 s), then targets.
    SequenceRandom random({0, kRandMax, kRandMax / 2, 1 << 30, 0});
    // The pause is drawn from 1 to 2 s, and the raw number 1 << 30 lands half way, at 1.5 s. Until
    // the first Update the value is the drawn start value 5, not a blend of the targets.
    cl_UnstableFloatNoise noise(0.0f, 10.0f, 1.0f, 1.0f, 2.0f, 1.0f, true, -5.0f, random.Function());
    EXPECT_NEAR(noise.GetValue(), 5.0f, 1e-4f);
    EXPECT_TRUE(noise.IsUp());
    const struct {
        float dt;
        bool up;
        float value;
    } steps[] = {
        {0.5f, true, 5.0f},     // noise half way from 0 to 10
        {0.5f, false, -5.0f},   // up time over: the default shows
        {1.0f, false, -5.0f},   // 1.5 s pause
        {0.49f, false, -5.0f},
        {0.02f, true, cl_FloatNoise::Interpolate(0.0f, 10.0f, 0.52f)},  // resumed where the blend stopped
    };
    // After 1.49 s of pause the noise is still down; the next 0.02 s pass 1.5 s and bring it back.
    // The blend stood at 0.5 s all the while, since the step that ended the up time did not
    // advance it. The whole 0.02 s of the last step then counts, which gives 0.52.
    for (const auto& s : steps) {
        noise.Update(s.dt);
        EXPECT_EQ(noise.IsUp(), s.up) << s.dt;
        EXPECT_NEAR(noise.GetValue(), s.value, 1e-3f) << s.dt;
    }
}

TEST(FloatSourceKinds, ModifierFollowsItsInputAndOutlivesIt)
{
    auto input = std::make_unique<cl_StaticFloat>(0.0f);
    cl_FloatModifier modifier(input.get(), 1.0f, 2.0f, 0.5f, 0.25f);
    EXPECT_EQ(modifier.GetValue(), 0.0f);  // until the input changes
    // The value is 1 + 2x + 0.5x² + 0.25x³, so 3 gives 18.25 and -2 gives -3. The input starts at
    // 0, so a first case of 0 would be no change and the modifier would not recompute.
    const struct {
        float x, y;
    } cases[] = {{3.0f, 1 + 6 + 4.5f + 6.75f}, {-2.0f, 1 - 4 + 2 - 2}, {0.0f, 1.0f}};
    for (const auto& c : cases) {
        input->Set(c.x);
        EXPECT_FLOAT_EQ(modifier.GetValue(), c.y) << c.x;
    }
    // The dying input tells the modifier, which drops its pointer and keeps the last result.
    input.reset();
    EXPECT_EQ(modifier.GetInput(), nullptr);
    EXPECT_FLOAT_EQ(modifier.GetValue(), 1.0f);
}

TEST(FloatSourceKinds, OperatorsOnTwoOperands)
{
    // Operator names are matched without regard to case. The result of mod takes the sign of the
    // first operand, abs keeps the fraction, and division by zero gives infinity. The operators
    // abs, inv and sqrt use only the first operand.
    const struct {
        const char* name;
        float a, b, result;
    } cases[] = {
        {"add", 7.0f, 2.0f, 9.0f},  {"SUB", 7.0f, 2.0f, 5.0f},   {"mul", 7.0f, 2.0f, 14.0f},
        {"div", 7.0f, 2.0f, 3.5f},  {"Pow", 3.0f, 2.0f, 9.0f},   {"min", 7.0f, 2.0f, 2.0f},
        {"max", 7.0f, 2.0f, 7.0f},  {"mod", -7.0f, 2.0f, -1.0f}, {"abs", -2.7f, 0.0f, 2.7f},
        {"abs", 1.7f, 0.0f, 1.7f},  {"inv", 4.0f, 0.0f, -4.0f},  {"sqrt", 16.0f, 0.0f, 4.0f},
        {"div", 1.0f, 0.0f, std::numeric_limits<float>::infinity()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cl_StaticFloat a(c.a), b(c.b);
        cl_FloatOperator op(&a, &b, cl_FloatOperator::ParseOperator(c.name));
        EXPECT_FLOAT_EQ(op.GetValue(), c.result);
    }
    cl_StaticFloat a(2.0f);
    for (const char* unknown : {"power", "", "addd"}) {
        cl_FloatOperator op(&a, 3.0f, cl_FloatOperator::ParseOperator(unknown));
        // Changing the source makes the operator recompute, so the 0 below is the result of an
        // unknown operator and not just a value from before the first change.
        a.Set(a.GetValue() + 1.0f);
        EXPECT_EQ(op.GetValue(), 0.0f) << unknown;
    }
    float r = 0.0f;
    // Apply writes its result to r. The inner parentheses make this a comma expression, which
    // calls Apply first and then passes r to isnan.
    EXPECT_TRUE(std::isnan((cl_FloatOperator::Apply(cl_FloatOperator::OP_SQRT, -1.0f, 0.0f, r), r)));
}

TEST(FloatSourceKinds, OperatorFormsFollowTheirSources)
{
    cl_StaticFloat a(2.0f), b(10.0f);
    cl_FloatOperator sourceConstant(&a, 3.0f, cl_FloatOperator::OP_SUB);
    cl_FloatOperator constantSource(3.0f, &a, cl_FloatOperator::OP_SUB);
    // The form with one source differs from the others: it shows 0 until its source first changes,
    // while the others compute when built.
    cl_FloatOperator single(&a, cl_FloatOperator::OP_MUL);  // operand 2 is 1
    cl_FloatOperator same(&a, &a, cl_FloatOperator::OP_MUL);
    cl_FloatOperator both(&a, &b, cl_FloatOperator::OP_DIV);
    EXPECT_EQ(sourceConstant.GetValue(), -1.0f);
    EXPECT_EQ(constantSource.GetValue(), 1.0f);
    EXPECT_EQ(single.GetValue(), 0.0f);
    EXPECT_EQ(same.GetValue(), 4.0f);
    a.Set(5.0f);
    EXPECT_EQ(sourceConstant.GetValue(), 2.0f);
    EXPECT_EQ(constantSource.GetValue(), -2.0f);
    EXPECT_EQ(single.GetValue(), 5.0f);
    // Both operands must take the new value in one notification: 5 * 5 is 25, whereas one stale
    // operand would give 10.
    EXPECT_EQ(same.GetValue(), 25.0f);
    EXPECT_EQ(both.GetValue(), 0.5f);
    b.Set(20.0f);
    EXPECT_EQ(both.GetValue(), 0.25f);
}

TEST(FloatSourceKinds, ListenerChainsRecomputeSynchronously)
{
    RecordingListener end;
    auto sine = std::make_unique<cl_FloatSine>(1.0f, 1.0f, 0.0f, 1.0f);
    cl_FloatOperator doubled(sine.get(), 2.0f, cl_FloatOperator::OP_MUL);
    cl_FloatModifier shifted(&doubled, 10.0f, 1.0f, 0.0f, 0.0f);
    shifted.AddListener(&end);
    // One Update runs through the whole chain before it returns: the sine gives about 1.479,
    // doubled 2.959 and shifted 12.959. The listener at the end hears exactly one change.
    sine->Update(0.5f);
    EXPECT_NEAR(shifted.GetValue(), 10.0f + 2.0f * (std::sin(0.5f) + 1.0f), 1e-5f);
    EXPECT_EQ(end.changes.size(), 1u);
    sine.reset();  // the chain keeps its last values
    EXPECT_NEAR(shifted.GetValue(), 10.0f + 2.0f * (std::sin(0.5f) + 1.0f), 1e-5f);
}

TEST_F(ValueSourceManagerTest, KindsFromXmlWithTheirDefaults)
{
    SequenceRandom random({0, kRandMax});
    // Must come before Load, because a noise draws its first targets when it is built.
    manager.SetRandomFunction(random.Function());
    Load(R"(<float name="s" type="static"><params value="3.5"/></float>
            <float name="s0" type="static"/>
            <float name="t" type="time"/>
            <float name="sine" type="sine"><params/></float>
            <float name="cos" type="cosine"><params amp="2" offset="0" freq="abc"/></float>
            <float name="n" type="noise"><params min="1" max="2" freq="1"/></float>
            <float name="u" type="unstablenoise"><params min="0" max="1"/></float>
            <float name="bad" type="wobble"/>
            <float type="static"><params value="1"/></float>)");
    // The unknown type and the element without a name are left out, which leaves seven of the
    // nine. Looking up a name that does not exist gives 0 and no source.
    EXPECT_EQ(manager.GetCount(), 7u);
    EXPECT_EQ(log.Count(LOGTYPE_WARNING, "lacks the parameter"), 4);
    EXPECT_EQ(manager.GetFloat("s"), 3.5f);
    EXPECT_EQ(manager.GetFloat("s0"), 0.0f);
    EXPECT_EQ(manager.GetFloatSource("bad"), nullptr);
    EXPECT_EQ(manager.GetFloat("bad"), 0.0f);
    manager.Update(3.14159265f / 2.0f);
    EXPECT_NEAR(manager.GetFloat("t"), 1.5707963f, 1e-5f);
    EXPECT_NEAR(manager.GetFloat("sine"), 2.0f, 1e-5f);  // amp 1, offset 1: 0 .. 2
    // If "abc" were read as frequency 0, the cosine would stay at 2 instead of reaching 0 here.
    EXPECT_NEAR(manager.GetFloat("cos"), 0.0f, 1e-5f);   // freq defaults to 1
    manager.Update(3.14159265f);
    EXPECT_NEAR(manager.GetFloat("sine"), 0.0f, 1e-5f);
    EXPECT_GE(manager.GetFloat("n"), 1.0f);
    EXPECT_LE(manager.GetFloat("n"), 2.0f);
}

TEST_F(ValueSourceManagerTest, OperatorAndModifierElements)
{
    Load(R"(<float name="two" type="static"><params value="2"/></float>
            <float name="neg" type="static"><params value="-2.7"/></float>
            <float name="sum" type="operator"><params op="add" src1="two" src2="3"/></float>
            <float name="rsub" type="operator"><params op="sub" src1="3" src2="two"/></float>
            <float name="unknown" type="operator"><params op="add" src1="two" src2="nobody"/></float>
            <float name="numbers" type="operator"><params op="add" src1="2" src2="3"/></float>
            <float name="abs" type="operator"><params op="abs" src1="neg" src2="0"/></float>
            <float name="inv" type="operator"><params op="inv" src1="two"/></float>
            <float name="pow" type="operator"><params op="Pow" src1="two" src2="two"/></float>
            <float name="power" type="operator"><params op="power" src1="two" src2="two"/></float>
            <float name="lonely" type="operator"><params op="add" src2="two"/></float>
            <float name="missing" type="operator"><params op="add" src1="nobody"/></float>
            <float name="mod" type="modifier"><params src="two" linear="2" constant="1"/></float>
            <float name="nomod" type="modifier"><params src="nobody" linear="2"/></float>)");
    // The exists column is needed because GetFloat gives 0 for an unknown name as well as for a
    // source at 0. An operator needs a source among its operands, so "numbers" is not made. An
    // unknown src2 counts as 0, so "unknown" is 2 + 0. "inv" has one source and "mod" is a
    // modifier, so both show 0 until "two" changes.
    const struct {
        const char* name;
        bool exists;
        float value;
    } cases[] = {
        {"sum", true, 5.0f},    {"rsub", true, 1.0f},  {"unknown", true, 2.0f}, {"numbers", false, 0.0f},
        {"abs", true, 2.7f},    {"inv", true, 0.0f},   {"pow", true, 4.0f},     {"power", true, 0.0f},
        {"lonely", false, 0.0f}, {"missing", false, 0.0f}, {"mod", true, 0.0f}, {"nomod", false, 0.0f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(manager.GetFloatSource(c.name) != nullptr, c.exists) << c.name;
        EXPECT_FLOAT_EQ(manager.GetFloat(c.name), c.value) << c.name;
    }
    // Raising "two" to 3 wakes the waiting ones: "inv" becomes -3 and "mod" becomes 1 + 2 * 3 = 7.
    // "power" is no operator name and stays at 0.
    Run("SetValue", {Str("two"), Dbl(3.0)});
    EXPECT_EQ(manager.GetFloat("sum"), 6.0f);
    EXPECT_EQ(manager.GetFloat("inv"), -3.0f);
    EXPECT_EQ(manager.GetFloat("mod"), 7.0f);
    EXPECT_EQ(manager.GetFloat("power"), 0.0f);
}

TEST_F(ValueSourceManagerTest, ActiveFlagAndReplacement)
{
    // Only the first of these is switched off: "no" does not count as false, so "u" keeps running.
    Load(R"(<float name="t" type="time" active="false"/><float name="u" type="time" active="no"/>)");
    manager.Update(1.0f);
    EXPECT_EQ(manager.GetFloat("t"), 0.0f);
    EXPECT_EQ(manager.GetFloat("u"), 1.0f);

    RecordingListener listener;
    cl_FloatSource* first = manager.GetFloatSource("u");
    first->AddListener(&listener);
    // An unknown type with active "false" still deactivates the source of that name.
    Load(R"(<float name="u" type="nothing" active="false"/>)");
    // The same pointer shows that an element of unknown type does not replace the source; it only
    // stops it at 1.
    EXPECT_EQ(manager.GetFloatSource("u"), first);
    manager.Update(1.0f);
    EXPECT_EQ(manager.GetFloat("u"), 1.0f);

    // A known type under a used name destroys the old source and tells its listeners. From here on
    // first is only an address to compare.
    Load(R"(<float name="u" type="static"><params value="4"/></float>)");
    ASSERT_EQ(listener.deleted.size(), 1u);
    EXPECT_EQ(listener.deleted[0], first);
    EXPECT_EQ(manager.GetFloat("u"), 4.0f);
}

TEST_F(ValueSourceManagerTest, WrongElementsAndNullSources)
{
    auto wrong = ParseElement("<values/>");
    EXPECT_FALSE(manager.LoadFromXml(wrong.get()));
    // The messages are compared as text, so a change of wording in the manager has to be made here
    // too.
    EXPECT_EQ(log.Count(LOGTYPE_ERROR, "Couldn't load valuesources from xml - valuesources node expected."), 1);
    EXPECT_FALSE(manager.RemoveByXml(wrong.get()));
    EXPECT_EQ(log.Count(LOGTYPE_ERROR, "Couldn't remove valuesources from xml - valuesources node expected."), 1);
    EXPECT_FALSE(manager.LoadFromXml(nullptr));
    manager.AddFloatSource("x", nullptr);
    EXPECT_EQ(log.Count(LOGTYPE_ERROR, "Can't add a NULL ptr, stupid!"), 1);
    EXPECT_EQ(manager.GetCount(), 0u);
}

TEST_F(ValueSourceManagerTest, RemoveAndDelete)
{
    Load(R"(<float name="a" type="time"/><float name="b" type="time"/><float name="c" type="time"/>)");
    // The entry without a name and the one with an unknown name are skipped, and the call still
    // returns true.
    auto remove = ParseElement(R"(<valuesources><float name="a"/><float/><float name="zz"/></valuesources>)");
    EXPECT_TRUE(manager.RemoveByXml(remove.get()));
    EXPECT_EQ(manager.GetFloatSource("a"), nullptr);
    // Deleting by pointer also removes the name, so the lookup that follows finds nothing.
    manager.Delete(manager.GetFloatSource("b"));
    EXPECT_EQ(manager.GetFloatSource("b"), nullptr);
    manager.Delete("nothing");
    EXPECT_EQ(manager.GetCount(), 1u);
    manager.DeleteAll();
    EXPECT_EQ(manager.GetCount(), 0u);
}

TEST_F(ValueSourceManagerTest, Commands)
{
    Load(R"(<float name="s" type="static"><params value="3.5"/></float>
            <float name="t" type="time"/>
            <float name="sine" type="sine"/>
            <float name="n" type="noise"><params min="1" max="1" freq="1"/></float>)");
    // The result comes back as a double. An unknown name still gets an out argument, with the
    // value 0.
    cl_Command get = Run("GetValue", {Str("s")});
    ASSERT_EQ(get.GetOutArgs().GetCount(), 1);
    EXPECT_EQ(get.GetOutArg(0)->GetType(), cl_Argument::TYPE_DOUBLE);
    EXPECT_EQ(get.GetOutArg(0)->GetDouble(), 3.5);
    EXPECT_EQ(Run("GetValue", {Str("nobody")}).GetOutArg(0)->GetDouble(), 0.0);

    RecordingListener listener;
    manager.GetFloatSource("s")->AddListener(&listener);
    Run("SetValue", {Str("s"), Dbl(1.25)});
    // The same value again is no change, so the listener counts one.
    Run("SetValue", {Str("s"), Dbl(1.25)});
    EXPECT_EQ(manager.GetFloat("s"), 1.25f);
    EXPECT_EQ(listener.changes.size(), 1u);
    // The listener is a local and dies before the fixture's manager, which would otherwise call it
    // when the source is destroyed.
    manager.GetFloatSource("s")->RemoveListener(&listener);

    manager.Update(0.5f);
    const float noise = manager.GetFloat("n");
    // With min and max both 1 the noise is 1 whatever is drawn, so a 7 that got through would
    // show.
    Run("SetValue", {Str("n"), Dbl(7.0)});  // not settable
    EXPECT_EQ(manager.GetFloat("n"), noise);
    Run("SetValue", {Str("sine"), Dbl(0.0)});
    // The sine restarts at time 0, which gives sin(0) + 1 = 1.
    EXPECT_NEAR(manager.GetFloat("sine"), 1.0f, 1e-6f);

    Run("SetActive", {Str("t"), Bool(false)});
    manager.Update(1.0f);
    EXPECT_EQ(manager.GetFloat("t"), 0.5f);
    Run("SetActive", {Str("t"), Bool(true)});
    // The second spent inactive is lost and not made up: 0.5 + 1 = 1.5.
    manager.Update(1.0f);
    EXPECT_EQ(manager.GetFloat("t"), 1.5f);

    Run("SetActive", {Str("nobody"), Bool(false)});
    Run("Frobnicate", {Str("s")});
    // An unknown source and an unknown command are both passed over without an error or a warning.
    EXPECT_EQ(log.CountType(LOGTYPE_ERROR) + log.CountType(LOGTYPE_WARNING), 0);
}
