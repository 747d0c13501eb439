// The demo's characters as the game loads them: the game-data loader hands the definitions of
// characters.rvd to the character manager, which builds each body from the generated meshes and
// skeletons. Every character idles on animations of its own body, in every look the story gives it.
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <gtest/gtest.h>
#include <Ogre.h>
#include "common/XmlParse.h"
#include "common/cl_RuvodataLoader.h"
#include "graphics/characters/cl_Character.h"
#include "graphics/characters/cl_CharacterManager.h"
#include "graphics/puppet/cl_ControlledPuppet.h"
#include "graphics/puppet/cl_IdleAnimationControl.h"
#include "graphics/puppet/cl_PuppetAnimWeight.h"
#include "graphics/puppet/cl_PuppetMainAnimation.h"
#include "support/CapturingLogger.h"
#include "support/HeadlessOgre.h"

namespace {

// Definitions come from the source tree but meshes and materials from the built bundle, so the
// bundle has to be built before this test can pass.
const std::string kSource = std::string(RUVO_SOURCE_DIR) + "/data/gamedata/common/";
const std::string kBundle = std::string(RUVO_BUNDLE_DIR) + "/gamedata/common/";

// A file that cannot be opened gives an empty string, which the caller has to check.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The visual states a definition names, and "default".
std::set<std::string> LooksOf(const TiXmlElement* definition)
{
    // The set starts with "default", so a definition without visual states still has one look to
    // check, and a state that is itself named "default" is not checked twice.
    std::set<std::string> looks{"default"};
    const TiXmlElement* states = definition->FirstChildElement("visualstates");
    for (const TiXmlElement* s = states ? states->FirstChildElement("visualstate") : nullptr; s;
         s = s->NextSiblingElement("visualstate"))
        if (const char* name = s->Attribute("name"))
            looks.insert(name);
    return looks;
}

TEST(DemoCharacters, EveryCharacterIdlesOnItsOwnAnimationsInEveryLook)
{
    // Created before anything loads, so that errors logged while definitions are parsed and bodies
    // are built count towards the check at the end.
    cl_CapturingLogger log;
    cl_HeadlessOgre ogre;
    // Blob shadows give their panes textures; nothing is ever loaded.
    Ogre::DefaultTextureManager textures;
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    for (const char* folder : {"meshes", "materials"})
        groups.addResourceLocation(kBundle + folder, "FileSystem", "DemoCharacters");
    // Both folders have to be added first, since initialising the group is what parses the scripts
    // found in its locations.
    groups.initialiseResourceGroup("DemoCharacters");
    Ogre::SceneManager* scene = ogre.Root().createSceneManager();
    {
        // Nothing here passes a definition from the loader to the manager, so both have to exist
        // before the text is parsed. The block ends their lives before the scene that the manager
        // was given is destroyed.
        cl_RuvodataLoader loader;
        cl_CharacterManager manager;
        manager.Init(scene);
        const std::string text = ReadText(kSource + "characters.rvd");
        ASSERT_FALSE(text.empty());
        loader.ParseText(text, "GAMEDATA", "characters.rvd", false);
        manager.LoadAllCharacters();

        // The same text is parsed a second time, apart from the loader, so the expected characters
        // and looks come from the data itself. A character that the manager dropped is then
        // noticed as a null pointer.
        TiXmlDocument doc;
        ASSERT_TRUE(ParseXml(doc, text, "characters.rvd"));
        int characters = 0;
        for (const TiXmlElement* definition = doc.RootElement()->FirstChildElement("character"); definition;
             definition = definition->NextSiblingElement("character")) {
            const std::string id = definition->Attribute("assetref");
            SCOPED_TRACE(id);
            ++characters;
            cl_Character* character = manager.GetCharacter(id);
            ASSERT_NE(character, nullptr);
            cl_IdleAnimationControl* idle = character->GetIdleAnimationControl();
            ASSERT_NE(idle, nullptr) << "no idlectrl";
            cl_ControlledPuppet* puppet = character->GetControlledPuppet();
            for (const std::string& look : LooksOf(definition)) {
                // The look needs an entry of its own: a character with idles for "default" alone
                // fails as soon as its definition names another visual state.
                const auto idles = idle->GetIdles().find(look);
                ASSERT_NE(idles, idle->GetIdles().end()) << "no idle for the look '" << look << "'";
                EXPECT_GT(idles->second.frequencySum, 0) << look;
                for (const auto& entry : idles->second.animations) {
                    // A path can fail at three points: no node in this puppet, a node without a
                    // main animation, or a main animation without an animation state.
                    const cl_PuppetAnimWeight* node = puppet->ResolveAnimPath(entry.first);
                    const cl_PuppetMainAnimation* animation = node ? node->GetMainAnimation() : nullptr;
                    ASSERT_NE(animation, nullptr) << look << ": " << entry.first;
                    EXPECT_NE(animation->GetAnimationState(), nullptr) << look << ": " << entry.first;
                }
            }
            // Standing about, it plays one of them.
            character->SetActive(true);
            // Half a second in steps of 0.1, after activation, so that the idle control has had
            // updates in which to pick an animation or fail.
            for (int i = 0; i < 5; ++i)
                puppet->Update(0.1f);
            EXPECT_FALSE(idle->HasFailed());
            EXPECT_NE(idle->GetCurrentAnimation(), nullptr);
        }
        // Guards against a loop that passes because it found nothing to check; adding a character
        // to the demo means raising this number.
        EXPECT_EQ(characters, 2);
        EXPECT_EQ(log.Errors(), 0) << log.All();
    }
    ogre.Root().destroySceneManager(scene);
    // The managers are singletons that keep references to what was loaded, so they are emptied
    // while the Ogre root still exists.
    Ogre::MeshManager::getSingleton().removeAll();
    Ogre::SkeletonManager::getSingleton().removeAll();
}

}  // namespace
