/*
 * Drives a particle effect through loading, delayed start, parameters and unloading, and reads the
 * results from the OGRE particle system it owns. Load parses an effect element, gives the effect
 * the scene and names the two emitters so that parameters can address them. Tests then call
 * SetParameter, SetActive and Update and compare emission, particle counts and parent nodes. The
 * effect is a local of each test, so it goes before the fixture's world and its scene.
 */
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include "EffectsTestSupport.h"
#include "ParticleTestWorld.h"
#include "support/CapturingLogger.h"
#include "common/Argument.h"
#include "common/ValueSource.h"
#include "common/ValueSourceManager.h"
#include "graphics/effects/cl_ParticleEffect.h"

namespace {

class ParticleEffectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Two emitters of 50 make 100 particles a second. They live for 5 seconds, so none expires
        // during the two-second fast-forward, and the quota of 200 has room for it.
        world.Compile("particle_system Test/Candle\n{\n quota 200\n particle_width 0.1\n particle_height 0.1\n"
                      " emitter Point\n {\n  emission_rate 50\n  time_to_live 5\n }\n"
                      " emitter Point\n {\n  emission_rate 50\n  time_to_live 5\n }\n}\n");
        world.scene->getRootSceneNode()->createChildSceneNode("table");
    }
    // The script leaves the emitters unnamed, so the names are set here after loading; an effect
    // without a system skips that. The XML element is freed on return, so the effect has to live
    // without it.
    std::unique_ptr<cl_ParticleEffect> Load(const std::string& attributes, const std::string& children = "")
    {
        std::unique_ptr<TiXmlElement> e =
            ParseElement("<effect id='candle' type='particle' " + attributes + "><template>Test/Candle</template>" +
                         children + "</effect>");
        std::unique_ptr<cl_ParticleEffect> effect(new cl_ParticleEffect("candle"));
        effect->LoadFromXml(e.get(), world.scene);
        if (Ogre::ParticleSystem* system = effect->GetSystem()) {
            system->getEmitter(0)->setName("Flame");
            system->getEmitter(1)->setName("Smoke");
        }
        return effect;
    }
    static cl_Argument Num(double d)
    {
        cl_Argument a;
        a.SetDouble(d);
        return a;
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

    ParticleTestWorld world;
};

// The start delay is 0.2, so the first update of 0.1 leaves the system silent and the second one
// reaches the delay and starts it.
TEST_F(ParticleEffectTest, DelayedStartFastForwardsOnce)
{
    std::unique_ptr<cl_ParticleEffect> effect = Load("");
    Ogre::ParticleSystem* system = effect->GetSystem();
    ASSERT_TRUE(system);
    // An element that names no parent hangs its system below "_game".
    EXPECT_EQ(system->getParentSceneNode(), world.scene->getSceneNode("_game"));
    EXPECT_EQ(system->getVisibilityFlags(), 1u);
    EXPECT_FLOAT_EQ(effect->GetStartDelay(), 0.2f);
    const cl_Argument offset = Num(2.0);
    // The offset is the time to run ahead at the start. Setting it is not a start, as the first
    // update shows.
    effect->SetParameter("offset", &offset);
    effect->Update(0.1f);
    EXPECT_FALSE(system->getEmitting()) << "offset starts nothing by itself";
    EXPECT_EQ(system->getNumParticles(), 0u);
    effect->Update(0.1f);
    EXPECT_TRUE(system->getEmitting());
    // Two seconds at 100 particles a second, run ahead in one-second steps.
    EXPECT_GE(system->getNumParticles(), 150u);
    const size_t afterStart = system->getNumParticles();
    effect->Update(0.1f);
    EXPECT_EQ(system->getNumParticles(), afterStart) << "fast-forward happens once";
}

TEST_F(ParticleEffectTest, LoadedDisabledNeverStartsByItselfAndSwitchingOnSkipsFastForward)
{
    std::unique_ptr<cl_ParticleEffect> effect = Load("enabled='no' reflection='true' refraction='true'");
    Ogre::ParticleSystem* system = effect->GetSystem();
    ASSERT_TRUE(system);
    // Without the two attributes the flags are 1; reflection and refraction together bring them to
    // 7.
    EXPECT_EQ(system->getVisibilityFlags(), 7u);
    EXPECT_FALSE(effect->IsActive());
    // A negative delay marks that no start is pending, which is why the five updates below, 0.5
    // seconds in all, set nothing going.
    EXPECT_FLOAT_EQ(effect->GetStartDelay(), -1.0f);
    const cl_Argument offset = Num(2.0);
    effect->SetParameter("offset", &offset);
    for (int i = 0; i < 5; ++i)
        effect->Update(0.1f);
    EXPECT_FALSE(system->getEmitting());
    effect->SetActive(true);
    EXPECT_TRUE(system->getEmitting());
    // The offset of 2 belongs to the delayed start. Switching on by hand starts from an empty
    // system.
    EXPECT_EQ(system->getNumParticles(), 0u);
    effect->SetActive(false);
    EXPECT_FALSE(system->getEmitting());
}

TEST_F(ParticleEffectTest, SwitchedOffBeforeItsDelayedStartStaysOff)
{
    std::unique_ptr<cl_ParticleEffect> effect = Load("");
    // Switching off also has to cancel the pending start; otherwise the update of 0.5, which
    // passes the 0.2 delay, would switch the system on again.
    effect->SetActive(false);
    effect->Update(0.5f);
    EXPECT_FALSE(effect->GetSystem()->getEmitting());
}

TEST_F(ParticleEffectTest, EmitterParametersChooseEmittersByName)
{
    std::unique_ptr<cl_ParticleEffect> effect = Load("");
    Ogre::ParticleSystem* system = effect->GetSystem();
    struct Case {
        const char* parameter;
        float value;
        float flame, smoke;
    };
    // The rows build on each other: both rates are 10 after the first, then Flame goes to 20 and
    // Smoke to 30, and the last four rows must change nothing. The parameter word ignores case, as
    // "EmissionRate" works, but emitter names and "all" do not. An empty name or an unknown word
    // such as "rate" has no effect.
    const Case cases[] = {
        {"all emissionrate", 10.0f, 10.0f, 10.0f},   {"Flame emissionrate", 20.0f, 20.0f, 10.0f},
        {"Smoke EmissionRate", 30.0f, 20.0f, 30.0f}, {"flame emissionrate", 40.0f, 20.0f, 30.0f},
        {" emissionrate", 50.0f, 20.0f, 30.0f},      {"ALL emissionrate", 60.0f, 20.0f, 30.0f},
        {"Flame rate", 70.0f, 20.0f, 30.0f},
    };
    for (const Case& c : cases) {
        const cl_Argument value = Num(c.value);
        effect->SetParameter(c.parameter, &value);
        EXPECT_FLOAT_EQ(system->getEmitter(0)->getEmissionRate(), c.flame) << c.parameter;
        EXPECT_FLOAT_EQ(system->getEmitter(1)->getEmissionRate(), c.smoke) << c.parameter;
    }
    // The float path also knows the rate.
    effect->SetParameter("all emissionrate", 5.0f);
    EXPECT_FLOAT_EQ(system->getEmitter(1)->getEmissionRate(), 5.0f);

    // Emitters are switched one by one: turning Smoke off leaves Flame running until "all" reaches
    // it too.
    const cl_Argument off = Bool(false);
    effect->SetParameter("Smoke Enabled", &off);
    EXPECT_TRUE(system->getEmitter(0)->getEnabled());
    EXPECT_FALSE(system->getEmitter(1)->getEnabled());
    effect->SetParameter("all enabled", &off);
    EXPECT_FALSE(system->getEmitter(0)->getEnabled());
}

TEST_F(ParticleEffectTest, ParentMovesOnlyToKnownNodes)
{
    std::unique_ptr<cl_ParticleEffect> effect = Load("");
    Ogre::ParticleSystem* system = effect->GetSystem();
    const cl_Argument nowhere = Str("nowhere"), table = Str("table");
    // An unknown node after loading leaves the system where it was, so the effect stays visible at
    // its old place.
    effect->SetParameter("parent", &nowhere);
    EXPECT_EQ(system->getParentSceneNode(), world.scene->getSceneNode("_game"));
    effect->SetParameter("parent", &table);
    EXPECT_EQ(system->getParentSceneNode(), world.scene->getSceneNode("table"));
}

TEST_F(ParticleEffectTest, UnknownParentAtLoadIsLoggedAndLeavesTheSystemDetached)
{
    cl_CapturingLogger log;
    std::unique_ptr<cl_ParticleEffect> effect = Load("", "<parent>nowhere</parent>");
    ASSERT_TRUE(effect->GetSystem());
    // At load there is no earlier parent to keep, so the system exists but hangs nowhere and is
    // not drawn.
    EXPECT_EQ(effect->GetSystem()->getParentSceneNode(), nullptr);
    EXPECT_EQ(log.Count(LOGTYPE_ERROR, "Particle effect 'candle': scene node 'nowhere' does not exist"), 1);
}

TEST_F(ParticleEffectTest, BoundActiveFollowsItsSourceOnEveryUpdate)
{
    // Load is not handed the manager, so the effect finds the source by its name; the manager and
    // the source are therefore set up first.
    cl_ValueSourceManager sources;
    sources.AddFloatSource("switch", std::unique_ptr<cl_FloatSource>(new cl_StaticFloat(1.0f)));
    std::unique_ptr<cl_ParticleEffect> effect = Load("", "<floatsource target='active'>switch</floatsource>");
    // An update of 0.3 passes the start delay while the source stands at 1.
    effect->Update(0.3f);
    EXPECT_TRUE(effect->GetSystem()->getEmitting());
    sources.GetFloatSource("switch")->Set(0.0f);
    effect->Update(0.1f);
    EXPECT_FALSE(effect->IsActive());
    EXPECT_FALSE(effect->GetSystem()->getEmitting());
    // The value 2 counts as on just like 1, and one update is enough to resume emission.
    sources.GetFloatSource("switch")->Set(2.0f);
    effect->Update(0.1f);
    EXPECT_TRUE(effect->GetSystem()->getEmitting());
    // A deleted source leaves the effect as it was.
    sources.Delete("switch");
    effect->Update(0.1f);
    EXPECT_TRUE(effect->IsActive());
    effect->Unload(); // before the sources go
}

TEST_F(ParticleEffectTest, UnloadDestroysTheSystemAndIsSafeTwice)
{
    std::unique_ptr<cl_ParticleEffect> effect = Load("");
    // The system is registered in the scene under the effect's id, which is how the test sees it
    // disappear.
    ASSERT_TRUE(world.scene->hasParticleSystem("candle"));
    effect->Unload();
    EXPECT_FALSE(world.scene->hasParticleSystem("candle"));
    EXPECT_EQ(effect->GetSystem(), nullptr);
    effect->Unload();
    // Nothing left to act on.
    const cl_Argument restart = Num(0);
    // With the system gone, parameters, switching and updates must each return without touching
    // it.
    effect->SetParameter("restart", &restart);
    effect->SetActive(false);
    effect->Update(1.0f);
}

TEST_F(ParticleEffectTest, WithoutTemplateThereIsNoSystem)
{
    std::unique_ptr<TiXmlElement> e = ParseElement("<effect id='bare' type='particle'/>");
    cl_ParticleEffect effect("bare");
    // A missing template is no failure of the load: the effect exists with a null system, and the
    // calls below have to cope with that.
    effect.LoadFromXml(e.get(), world.scene);
    EXPECT_EQ(effect.GetSystem(), nullptr);
    effect.SetActive(false);
    effect.SetEmitterEmissionRate("all", 3.0f);
}

} // namespace
