/*
 * Checks the cauldron's particles from the single parts up to the whole liquid. The emitter,
 * affector and technique tests use a small bench system without a scene and compare particles with
 * worked-out formulas. The mixture is tested in two forms: without a template it still computes
 * colour, swirl and angle, and with one it builds techniques whose particles and emitters can be
 * counted. Tests that need OGRE create their own root before a template is parsed, and a mixture
 * built from a template is taken down with DeInit while that root lives.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <Ogre.h>
#include <OgreBillboardSet.h>
#include <OgreParticleSystemManager.h>
#include <OgreScriptCompiler.h>
#include "common/cl_Config.h"
#include "graphics/particlekit/ParticleKit.h"
#include "minigames/cl_Mixture.h"
#include "minigames/cl_MixtureParticles.h"
#include "support/CapturingLogger.h"
#include "support/HeadlessOgre.h"

namespace {

using namespace ParticleKit;

// A system of one technique at a known place, without a scene.
struct st_Bench {
    TechniqueSystem system{"bench", nullptr};
    // Owned by the system, so it is valid only as long as the bench.
    ParticleTechnique* technique;
    // The default place has three different coordinates, none of them zero, so a result that
    // forgets the position or mixes up the axes shows.
    explicit st_Bench(const Ogre::Vector3& at = Ogre::Vector3(10, 20, 30))
    {
        system.setPosition(at);
        technique = system.addTechnique(std::make_unique<ParticleTechnique>());
        technique->setVisualParticleQuota(100000);
        system.start();
    }
};

TEST(FilledCircleEmitter, SpreadsOverTheWholeDiscCrowdingTowardsTheRim)
{
    st_Bench bench;
    // The technique takes the emitter over and hands back a plain pointer, which must not be
    // deleted here.
    auto* emitter = static_cast<cl_FilledCircleEmitter*>(
        bench.technique->addEmitter(cl_FilledCircleEmitterFactory().createEmitter()));
    ASSERT_EQ(emitter->getEmitterType(), "FilledCircle");
    const float r = 32.0f;
    emitter->setRadius(r);
    // With this many draws the mean has a standard error of about 0.07 and the outer share one of
    // about 0.003, so the tolerances of 0.4 and 0.015 leave room for chance.
    const int samples = 20000;
    double sum = 0.0;
    int outerHalf = 0;
    for (int i = 0; i < samples; ++i) {
        Particle p;
        emitter->_initParticlePosition(&p);
        const Ogre::Vector3 offset = p.position - Ogre::Vector3(10, 20, 30);
        // The disc lies flat in the x-z plane, at the height of the system.
        ASSERT_FLOAT_EQ(offset.y, 0.0f);
        const float d = offset.length();
        ASSERT_LE(d, r + 1e-3f);
        sum += d;
        outerHalf += d > r / 2;
        // The direction points the way of the drawn angle, in the x-y plane.
        ASSERT_NEAR(p.direction.length(), 1.0f, 1e-4f);
        // Multiplying by the distance, not dividing by it, keeps the check valid at the centre,
        // where d is 0. The direction holds in y what the position holds in z.
        ASSERT_NEAR(p.direction.x * d, offset.x, 1e-2f);
        ASSERT_NEAR(p.direction.y * d, offset.z, 1e-2f);
        ASSERT_EQ(p.originalPosition, p.position);
    }
    // d = r - s^2 with s uniform in [0, sqrt r]: mean 2r/3, and d > r/2 for s^2 < r/2 (sqrt(0.5) of draws).
    EXPECT_NEAR(sum / samples, 2.0 * r / 3.0, 0.4);
    // The mean alone would also fit an evenly filled disc, which has 2r/3 as well. This share
    // tells them apart: about 0.707 here, 0.75 for an even disc.
    EXPECT_NEAR(double(outerHalf) / samples, std::sqrt(0.5), 0.015);

    // Without a radius every angle and draw ends at the system's own position.
    emitter->setRadius(0.0f);
    Particle centre;
    emitter->_initParticlePosition(&centre);
    EXPECT_EQ(centre.position, Ogre::Vector3(10, 20, 30));
}

TEST(FilledCircleEmitter, DistanceFollowsTheDrawAndTheSystemScale)
{
    // The draw is scaled to the root of the radius and its square is taken off: 16 and 0.5 give 16
    // - (4 * 0.5)^2 = 12. A draw of 0 is the rim, a draw of 1 the centre.
    EXPECT_FLOAT_EQ(cl_FilledCircleEmitter::Distance(32, 0), 32);
    EXPECT_NEAR(cl_FilledCircleEmitter::Distance(32, 1), 0, 1e-5f);
    EXPECT_FLOAT_EQ(cl_FilledCircleEmitter::Distance(16, 0.5f), 12);
    EXPECT_FLOAT_EQ(cl_FilledCircleEmitter::Distance(0, 0.7f), 0);

    st_Bench bench(Ogre::Vector3::ZERO);
    // Unequal scales show which axis is used: at angle 0 the radius of 10 lies along x, so the
    // factor 2 gives 20.
    bench.system.setScale(Ogre::Vector3(2, 1, 3));
    auto* emitter = static_cast<cl_FilledCircleEmitter*>(
        bench.technique->addEmitter(cl_FilledCircleEmitterFactory().createEmitter()));
    emitter->setRadius(10);
    setUnitRandom([] { return 0.0f; });  // angle 0, full radius
    Particle p;
    emitter->_initParticlePosition(&p);
    // The replaced random source does not belong to this bench and would outlive it, so it is
    // taken out again at once; otherwise later tests would draw zeros too.
    setUnitRandom(nullptr);
    EXPECT_TRUE(p.position.positionEquals(Ogre::Vector3(20, 0, 0), 1e-4f)) << p.position;
}

TEST(LiquidAffector, WeightIsARingAtTheStirringRadius)
{
    struct st_Case {
        float relative, distance, weight;
    };
    // The weight is 1 less the distance from the ring divided by the main radius, and never below
    // 0. With relative 0.5 and main radius 100 the ring lies at 50: a distance of 100 gives 1 - 50
    // / 100 = 0.5, while 200 would give -0.5 and is held at 0.
    const st_Case cases[] = {
        {0.5f, 50, 1}, {0.5f, 0, 0.5f}, {0.5f, 100, 0.5f}, {0.5f, 150, 0}, {0.5f, 200, 0}, {0, 0, 1}, {0, 100, 0},
    };
    for (const st_Case& c : cases) {
        SCOPED_TRACE(c.distance);
        EXPECT_NEAR(cl_LiquidAffector::Weight(c.relative, 100, c.distance), c.weight, 1e-6f);
    }
    // Half opacity at mid-life, none at both ends.
    EXPECT_NEAR(cl_LiquidAffector::Alpha(0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(cl_LiquidAffector::Alpha(0.5f), 0.5f, 1e-6f);
    EXPECT_NEAR(cl_LiquidAffector::Alpha(1.0f), 0.0f, 1e-6f);
    EXPECT_GT(cl_LiquidAffector::Alpha(0.4f), cl_LiquidAffector::Alpha(0.2f));
}

TEST(LiquidAffector, TurnsDriftsOutwardsClampsAndFades)
{
    st_Bench bench(Ogre::Vector3::ZERO);
    auto* liquid = static_cast<cl_LiquidAffector*>(
        bench.technique->addAffector(cl_LiquidAffectorFactory().createAffector()));
    ASSERT_EQ(liquid->getAffectorType(), "Liquid");
    liquid->setRotationVector(Ogre::Vector3::UNIT_Y);
    liquid->setRotationSpeed(new DynamicAttributeFixed(1.0f));
    // The main radius keeps its default, which the far particle below shows to be 100, so the ring
    // lies at 50.
    liquid->setRelativeMainRadius(0.5f);

    Particle ring;
    ring.position = Ogre::Vector3(50, 0, 0);
    ring.direction = Ogre::Vector3(1, 2, 3);
    ring.totalTimeToLive = 2.0f;
    ring.timeToLive = 1.0f;
    liquid->_affect(bench.technique, &ring, 0.1f);
    // On the ring: a full 0.1 rad turn and 0.8 % further out.
    const float length = 50.0f * 1.008f;
    EXPECT_NEAR(ring.position.length(), length, 1e-3f);
    // A positive turn about y carries +x towards -z, hence the minus sign. The angle is 1 radian
    // per second for 0.1 s at full weight.
    EXPECT_NEAR(std::atan2(-ring.position.z, ring.position.x), 0.1f, 1e-4f);
    // The affector moves the position itself, and clearing the direction leaves no velocity to
    // move the particle a second time.
    EXPECT_EQ(ring.direction, Ogre::Vector3::ZERO);
    EXPECT_NEAR(ring.colour.a, 0.5f, 1e-5f);

    // At the axis there is no outward direction, so the position has to stay zero and not turn
    // into NaN. The whole life is still ahead, hence the opacity of 0.
    Particle centre;
    centre.totalTimeToLive = centre.timeToLive = 1.0f;
    liquid->_affect(bench.technique, &centre, 0.1f);
    EXPECT_EQ(centre.position, Ogre::Vector3::ZERO);
    EXPECT_NEAR(centre.colour.a, 0.0f, 1e-6f);

    Particle far;
    far.position = Ogre::Vector3(0, 0, 300);
    // At 300 the weight has fallen to 0, but the limit on the distance still applies.
    liquid->_affect(bench.technique, &far, 0.1f);
    EXPECT_NEAR(far.position.length(), 100.0f, 1e-3f);  // held at the main radius

    // It lies on the ring, where a particle that is not frozen gets the full turn.
    Particle frozen;
    frozen.position = Ogre::Vector3(50, 0, 0);
    frozen.frozen = true;
    liquid->_affect(bench.technique, &frozen, 0.1f);
    EXPECT_EQ(frozen.position, Ogre::Vector3(50, 0, 0));
}

TEST(TechniqueSystem, AttributesAffectorsAndQuota)
{
    DynamicAttributeCurved curve;
    // The later point is added first, so the curve has to order them itself. Between the points it
    // interpolates, 2.5 of 5 giving half of 2, and outside them it holds the end values.
    curve.addControlPoint(5, 2);
    curve.addControlPoint(0, 0);
    EXPECT_FLOAT_EQ(curve.getValue(2.5f), 1.0f);
    EXPECT_FLOAT_EQ(curve.getValue(-1), 0.0f);
    EXPECT_FLOAT_EQ(curve.getValue(9), 2.0f);
    DynamicAttributeRandom random(30, 50);
    for (int i = 0; i < 100; ++i) {
        const float v = random.getValue(0);
        ASSERT_GE(v, 30.0f);
        ASSERT_LE(v, 50.0f);
    }
    // Without an attribute the last argument is the result.
    EXPECT_FLOAT_EQ(DynamicAttributeHelper::calculate(nullptr, 1.0f, 7.0f), 7.0f);

    st_Bench bench(Ogre::Vector3::ZERO);
    // Set below what 100 particles per second with a life of 1 s would keep alive, so the limit
    // has to cut in: 10 after the first update, then 10 + 50 held at 25.
    bench.technique->setVisualParticleQuota(25);
    ParticleSystemManager& kit = ParticleSystemManager::getSingleton();
    TechniqueEmitter* point = bench.technique->addEmitter(kit.createEmitter("Point"));
    point->setDynEmissionRate(new DynamicAttributeFixed(100));
    point->setDynTotalTimeToLive(new DynamicAttributeFixed(1));
    point->setParticleColour(Ogre::ColourValue(0.5f, 1, 1, 1));
    auto colour = std::unique_ptr<TechniqueAffector>(kit.createAffector("Colour"));
    // Alpha climbs in a straight line from 0 to 1 over the life, so it equals the fraction of life
    // that has passed.
    static_cast<ColourAffector*>(colour.get())->addColour(0, Ogre::ColourValue(1, 1, 1, 0));
    static_cast<ColourAffector*>(colour.get())->addColour(1, Ogre::ColourValue(1, 1, 1, 1));
    bench.technique->addAffector(std::move(colour));
    auto force = kit.createAffector("LinearForce");
    static_cast<LinearForceAffector*>(force.get())->setForceVector(Ogre::Vector3(0, -10, 0));
    bench.technique->addAffector(std::move(force));
    // An unknown type name gives null and no substitute, so the result needs a check when the name
    // comes from data.
    EXPECT_EQ(kit.createAffector("Nothing"), nullptr);

    bench.system.update(0.1f);  // ten due, all emitted now
    ASSERT_EQ(bench.technique->getNumberOfParticles(), 10u);
    bench.system.update(0.5f);  // fifty more due, the quota keeps 25
    EXPECT_EQ(bench.technique->getNumberOfParticles(), 25u);
    // Used only before the next update, in which the particles alive now die and the reference
    // goes stale.
    const Particle& first = bench.technique->_getParticles().front();
    EXPECT_NEAR(first.colour.a, first.timeFraction(), 1e-5f);
    EXPECT_FLOAT_EQ(first.colour.r, 0.5f);  // multiplied with the emitted colour
    EXPECT_LT(first.position.y, 0.0f);      // the force pulls it down
    bench.system.update(1.0f);              // everything alive has died; new ones fill the quota
    EXPECT_EQ(bench.technique->getNumberOfParticles(), 25u);
    // This stops new particles only; those alive disappear because the following second uses up
    // their life.
    point->setEnabled(false);
    bench.system.update(1.0f);
    EXPECT_EQ(bench.system.getNumberOfParticles(), 0u);
}

// The liquid without a scene: no template, so it runs unseen, but counts as in the game.
class MixtureTest : public ::testing::Test {
protected:
    cl_CapturingLogger log;
    cl_Mixture mixture;
};

TEST_F(MixtureTest, ColourApproachesTheTargetAtRateTwo)
{
    // False reports the missing template, but the colour is computed all the same.
    EXPECT_FALSE(mixture.Init(nullptr, nullptr));
    mixture.SetColor(Ogre::ColourValue(0, 0.8f, 1, 0.5f));
    // The part of the gap that remains is k = 1 - 2 * dt. For 0.5 s it is 0, so the target is met
    // exactly and the next steps start from known values.
    mixture.Update(0.5f);
    EXPECT_EQ(mixture.GetCurrentColor(), Ogre::ColourValue(0, 0.8f, 1, 0.5f));
    mixture.SetColor(Ogre::ColourValue(1, 1, 1, 1));
    mixture.Update(0.25f);  // half way
    EXPECT_NEAR(mixture.GetCurrentColor().r, 0.5f, 1e-6f);
    EXPECT_NEAR(mixture.GetCurrentColor().a, 0.75f, 1e-6f);
    // k is not held at 0, so a long frame overshoots: with a gap of 0.5 red becomes 1 + 0.5 * 0.5
    // = 1.25.
    mixture.Update(0.75f);  // k = -0.5: past the target
    EXPECT_GT(mixture.GetCurrentColor().r, 1.0f);
}

TEST_F(MixtureTest, SwirlDecaysAndTurnsTheLiquid)
{
    mixture.AddVortexSpeed(1.0f);
    float t = 0.0f;
    // At a decay rate of 0.7 per second, falling from 1 to 0.2 takes ln(5) / 0.7, about 2.3 s. The
    // bound on t ends the loop if the swirl does not decay.
    while (mixture.GetVortexSpeed() >= 0.2f && t < 10.0f) {
        mixture.Update(0.01f);
        t += 0.01f;
    }
    EXPECT_NEAR(t, 2.3f, 0.05f);

    // Angle: speed times the smoothed radius, which follows the main radius at rate 2.
    cl_Mixture other;
    other.SetMainRadius(0.5f);
    // Half a second at rate 2 closes the whole gap, so the next update turns with a constant
    // radius of 0.5.
    other.Update(0.5f);
    EXPECT_FLOAT_EQ(other.GetSmoothedRadius(), 0.5f);
    other.AddVortexSpeed(2.0f);
    other.Update(0.1f);
    // The decay comes before the turn: the speed falls from 2 to 1.86 first, and the angle then
    // grows by 0.1 * 1.86 * 0.5 = 0.093.
    const float speed = 2.0f - 2.0f * 0.7f * 0.1f;
    EXPECT_NEAR(other.GetVortexSpeed(), speed, 1e-5f);
    EXPECT_NEAR(other.GetCurrentAngle().valueRadians(), 0.1f * speed * 0.5f, 1e-5f);
    // Resetting the current angle leaves the running total alone, so the total is ahead after the
    // next turn.
    other.SetCurrentAngle(Ogre::Radian(0));
    other.Update(0.1f);
    EXPECT_GT(other.GetCummulativeAngle().valueRadians(), other.GetCurrentAngle().valueRadians());
}

// With a template the liquid builds its five techniques; the stirrer's ripples follow how much
// it moves, and "quality" low keeps ripples and pour effects off.
class MixtureSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ogre = std::make_unique<cl_HeadlessOgre>();
        Ogre::ParticleSystemManager::getSingleton()._initialise();
        const std::string script = "particle_system alchemy\n{\n quota 40\n material BaseWhite\n}\n";
        // The stream reads the string's memory without a copy, so the string has to live until
        // parsing is done.
        Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream("alchemy.particle", (void*)script.data(), script.size()));
        Ogre::ScriptCompilerManager::getSingleton().parseScript(stream, Ogre::RGN_DEFAULT);
    }
    void TearDown() override { ogre.reset(); }

    cl_CapturingLogger log;
    std::unique_ptr<cl_HeadlessOgre> ogre;
};

TEST_F(MixtureSystemTest, BuildsFiveTechniquesAndStirsRipples)
{
    cl_Mixture mixture;
    ASSERT_TRUE(mixture.Init(nullptr, nullptr));
    TechniqueSystem* system = mixture.GetSystem();
    // The techniques are told apart by index, so their order matters: 0 is the surface, 1 the
    // bubbles, 3 the stirrer's ripples and 4 the smoke. The surface takes its quota of 40 from the
    // template.
    ASSERT_EQ(system->getNumTechniques(), 5u);
    EXPECT_EQ(system->getTechnique(0)->getMaterialName(), "mixture/partikel");
    EXPECT_EQ(system->getTechnique(0)->getVisualParticleQuota(), 40u);
    EXPECT_EQ(system->getTechnique(4)->getMaterialName(), "mixture/smoke");
    ASSERT_NE(system->getTechnique(0)->getAffector("vortex"), nullptr);
    ASSERT_NE(system->getTechnique(1)->getAffector("vortex"), nullptr);

    mixture.SetBoilingStrength(20);
    for (int i = 0; i < 10; ++i)
        mixture.Update(0.1f);
    EXPECT_GT(system->getTechnique(1)->getNumberOfParticles(), 0u);  // bubbles
    EXPECT_GT(system->getTechnique(0)->getNumberOfParticles(), 0u);  // surface
    EXPECT_EQ(system->getTechnique(3)->getNumberOfParticles(), 0u);  // no stirrer yet

    mixture.StirrerEntered();
    EXPECT_TRUE(mixture.GetStirrerEmitter()->isEnabled());
    // This position is only where the movement starts. The next lies 30 and 40 away at the same
    // height, which makes 50, and the strength becomes 0.1 * 50 * 0.1 = 0.5.
    mixture.SetStirrerPosition(Ogre::Vector3(0, -10, 0));
    mixture.SetStirrerPosition(Ogre::Vector3(30, -10, 40));  // 50 units
    mixture.Update(0.1f);
    EXPECT_NEAR(mixture.GetStirStrength(), 0.1f * 50.0f * 0.1f, 1e-5f);
    // Standing still: 10 % less per update.
    const float before = mixture.GetStirStrength();
    // The strength falls from 0.5 to 0.45 and not to 0 at once, so the ripples die down gradually.
    mixture.Update(0.1f);
    EXPECT_NEAR(mixture.GetStirStrength(), 0.9f * before, 1e-6f);
    mixture.StirrerLeaved();
    EXPECT_FALSE(mixture.GetStirrerEmitter()->isEnabled());

    mixture.PourColor(Ogre::ColourValue::White, 2.0f, Ogre::Vector3(5, -10, 5));
    EXPECT_TRUE(mixture.GetSmokeEmitter()->isEnabled());
    EXPECT_TRUE(mixture.GetWaveEmitter()->isEnabled());
    EXPECT_EQ(mixture.GetSmokeEmitter()->position(), Ogre::Vector3(5, -10, 5));
    // Nineteen updates use 1.9 of the 2 seconds. The one after them is 0.11 s long, so that
    // rounding in the sum cannot leave a rest on the timer.
    for (int i = 0; i < 19; ++i)
        mixture.Update(0.1f);
    EXPECT_TRUE(mixture.GetSmokeEmitter()->isEnabled());
    mixture.Update(0.11f);
    EXPECT_FALSE(mixture.GetSmokeEmitter()->isEnabled());
    EXPECT_FALSE(mixture.GetWaveEmitter()->isEnabled());
    // The system leaves the kit's manager here, so the pointer taken above must not be used any
    // more.
    mixture.DeInit(nullptr);
    EXPECT_EQ(ParticleSystemManager::getSingleton().getNumTechniqueSystems(), 0u);
}

TEST_F(MixtureSystemTest, LowQualityKeepsRipplesAndPourEffectsOff)
{
    const std::string home = ::testing::TempDir() + "cauldron_quality/";
    // The mixture is not handed the config but finds it by itself, so the config has to hold its
    // value before Init and outlive the mixture.
    cl_Config config(home, home, home);
    config.SetValue("quality", "low");
    cl_Mixture mixture;
    ASSERT_TRUE(mixture.Init(nullptr, nullptr));
    mixture.StirrerEntered();
    // Low quality holds back the emitters only: the stirrer's state and the pour timer go on as
    // usual.
    EXPECT_TRUE(mixture.IsStirrerInside());
    EXPECT_FALSE(mixture.GetStirrerEmitter()->isEnabled());
    mixture.PourColor(Ogre::ColourValue::White, 2.0f, Ogre::Vector3::ZERO);
    EXPECT_FALSE(mixture.GetSmokeEmitter()->isEnabled());
    EXPECT_FLOAT_EQ(mixture.GetPourTimer(), 2.0f);
    mixture.SetBoilingStrength(50);
    mixture.Update(0.5f);
    // Boiling is not cut by low quality, so the bubbles still rise.
    EXPECT_GT(mixture.GetSystem()->getTechnique(1)->getNumberOfParticles(), 0u);
    EXPECT_EQ(mixture.GetSystem()->getTechnique(3)->getNumberOfParticles(), 0u);
    EXPECT_EQ(mixture.GetSystem()->getTechnique(4)->getNumberOfParticles(), 0u);
    mixture.DeInit(nullptr);
}

} // namespace

namespace {

// The demo's own template, read with ParticleFX as the game reads it: its emitter "point"
// joins technique 0 by name and the liquid switches it off.
TEST(MixtureTemplate, TheDemoTemplatesPointEmitterIsTakenAndSwitchedOff)
{
    cl_CapturingLogger log;
    cl_HeadlessOgre ogre;
    // OGRE's own point emitter comes with this plugin, so it has to be loaded before a template
    // that uses it is parsed.
    ogre.Root().loadPlugin(std::string(RUVO_OGRE_PLUGIN_DIR) + "/Plugin_ParticleFX");
    Ogre::ParticleSystemManager::getSingleton()._initialise();
    std::ifstream file(std::string(RUVO_SOURCE_DIR) + "/data/gamedata/common/effects/alchemy.particle");
    std::stringstream text;
    text << file.rdbuf();
    const std::string script = text.str();
    // A data file that cannot be opened gives an empty text; stopping here shows that cause and
    // not a later failure of Init.
    ASSERT_FALSE(script.empty());
    Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream("alchemy.particle", (void*)script.data(), script.size()));
    Ogre::ScriptCompilerManager::getSingleton().parseScript(stream, Ogre::RGN_DEFAULT);

    cl_Mixture mixture;
    ASSERT_TRUE(mixture.Init(nullptr, nullptr));
    ParticleKit::ParticleTechnique* surface = mixture.GetSystem()->getTechnique(0);
    ParticleKit::TechniqueEmitter* point = surface->getEmitter("point");
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->getEmitterType(), "Point");
    EXPECT_FALSE(point->isEnabled());
    EXPECT_EQ(surface->getVisualParticleQuota(), 60u);
    EXPECT_EQ(log.Count("has no emitter 'point'", LOGTYPE_WARNING), 0);
    mixture.DeInit(nullptr);
    // Clears the kit's templates while the OGRE root still lives.
    ParticleKit::ParticleSystemManager::getSingleton().destroyAllParticleSystemTemplates();
}

} // namespace

namespace {

// A technique whose material the data lacks still shows its particles, in white, and says so.
TEST(TechniqueSystemScene, MissingMaterialFallsBackWithAWarning)
{
    cl_CapturingLogger log;
    cl_HeadlessOgre ogre;
    Ogre::SceneManager* scene = ogre.Root().createSceneManager();
    {
        // The inner block ends the system's life before the scene manager, which owns the node it
        // hangs on, is destroyed.
        ParticleKit::TechniqueSystem system("fallback", scene);
        ParticleKit::ParticleTechnique* technique = system.addTechnique(std::make_unique<ParticleKit::ParticleTechnique>());
        technique->setRenderer(ParticleKit::ParticleSystemManager::getSingleton().createRenderer("Billboard"));
        technique->setMaterialName("no/such/material");
        ASSERT_NO_THROW(system.attachToNode(scene->getRootSceneNode()->createChildSceneNode()));
        EXPECT_EQ(log.Count("'no/such/material' does not exist", LOGTYPE_WARNING), 1);
        auto* billboards = static_cast<ParticleKit::BillboardRenderer*>(technique->getRenderer());
        ASSERT_NE(billboards->getBillboardSet(), nullptr);
        // OGRE provides this material itself, so the fallback needs no data files.
        EXPECT_EQ(billboards->getBillboardSet()->getMaterialName(), "BaseWhite");
    }
    ogre.Root().destroySceneManager(scene);
}

} // namespace
