/*
 * Checks the particle kit end to end without a render system: a script compiled from memory
 * becomes a template, the template's emitter is read back, and systems are made from it and
 * destroyed. The fixture starts OGRE anew for each test and initialises the particle manager
 * before a script is compiled. The emitter factory must be registered before compiling, because
 * the script names its type "Entity".
 */
#include <gtest/gtest.h>
#include <memory>
#include <Ogre.h>
#include <OgreParticleSystemManager.h>
#include <OgreScriptCompiler.h>
#include "graphics/effects/cl_EntityEmitterFactory.h"
#include "graphics/particlekit/ParticleKit.h"
#include "support/HeadlessOgre.h"

namespace {

// An OGRE root without a render system: enough to compile particle scripts.
class ParticleKitFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ogre = std::make_unique<cl_HeadlessOgre>();
        Ogre::ParticleSystemManager::getSingleton()._initialise();
    }
    void TearDown() override
    {
        ogre.reset();
    }
    void Compile(const std::string& script)
    {
        // The stream reads the string's own memory and does not free it, so the script must stay
        // alive until parseScript returns.
        Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream("test.particle", (void*)script.data(), script.size()));
        Ogre::ScriptCompilerManager::getSingleton().parseScript(stream, Ogre::RGN_DEFAULT);
    }
    std::unique_ptr<cl_HeadlessOgre> ogre;
};

TEST_F(ParticleKitFixture, EntityEmitterReadsItsScriptProperties)
{
    static cl_EntityEmitterFactory factory; // OGRE keeps factories for the program's life
    ParticleKit::ParticleSystemManager& kit = ParticleKit::ParticleSystemManager::getSingleton();
    if (!kit.hasEmitterFactory("Entity")) {
        ASSERT_TRUE(kit.addEmitterFactory(&factory));
    }
    EXPECT_TRUE(kit.hasEmitterFactory("Entity"));

    Compile("particle_system Test/Embers\n{\n quota 10\n emitter Entity\n {\n  entity_name torch_body\n"
            "  entity_scale 1 2 3\n  emission_rate 5\n }\n}\n");
    ASSERT_TRUE(kit.hasTemplate("Test/Embers"));
    EXPECT_FALSE(kit.hasTemplate("Test/Missing"));
    Ogre::ParticleSystem* templ = kit.getTemplate("Test/Embers");
    ASSERT_EQ(templ->getNumEmitters(), 1u);
    auto* emitter = dynamic_cast<ParticleKit::ParticleEmitter*>(templ->getEmitter(0));
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->getType(), "Entity");
    EXPECT_EQ(emitter->getString("entity_name"), "torch_body");
    EXPECT_EQ(emitter->getVector3("entity_scale"), Ogre::Vector3(1, 2, 3));
    // The script sets no entity_distribution, so the second argument comes back as the fallback.
    EXPECT_EQ(emitter->getString("entity_distribution", "surface"), "surface");
    EXPECT_FLOAT_EQ(emitter->getEmissionRate(), 5.0f);

    Ogre::SceneManager* scene = ogre->Root().createSceneManager();
    // A missing template gives null and leaves the name "fx1" free, as the next call shows by
    // using it.
    EXPECT_EQ(kit.createParticleSystem("fx1", "Test/Missing", scene), nullptr);
    Ogre::ParticleSystem* system = kit.createParticleSystem("fx1", "Test/Embers", scene);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(kit.createParticleSystem("fx1", "Test/Embers", scene), nullptr); // name taken
    // The system goes before the templates, while its scene still exists.
    kit.destroyParticleSystem(system, scene);
    kit.destroyAllParticleSystemTemplates();
    EXPECT_FALSE(kit.hasTemplate("Test/Embers"));
}

} // namespace
