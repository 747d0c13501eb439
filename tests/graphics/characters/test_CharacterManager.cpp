// The character manager over real puppets (the demo hero's files) in an OGRE root without a
// render system, with the real game state and pools around it.
#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <memory>
#include <string>
#include <vector>
#include <Ogre.h>
#include <gtest/gtest.h>
#include "assets/IGameComponentsHub.h"
#include "assets/cl_ItemAsset.h"
#include "common/Command.h"
#include "common/Seam.h"
#include "common/cl_RuvodataLoader.h"
#include "graphics/characters/cl_BlobShadow.h"
#include "graphics/characters/cl_Character.h"
#include "graphics/characters/cl_ShadowPane.h"
#include "graphics/characters/cl_StepSound.h"
#include "graphics/characters/cl_CharacterLoader.h"
#include "graphics/characters/cl_CharacterManager.h"
#include "graphics/scene/cl_EventTrigger.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "graphics/navmesh/cl_Navmesh.h"
#include "graphics/puppet/cl_AutoActionControl.h"
#include "graphics/puppet/cl_AutoAnimationControl.h"
#include "graphics/puppet/cl_FaceControl.h"
#include "graphics/puppet/cl_FocusTargetControl.h"
#include "graphics/puppet/cl_IdleAnimationControl.h"
#include "graphics/puppet/cl_MovementControl.h"
#include "graphics/puppet/cl_SpecialAnimationControl.h"
#include "graphics/puppet/cl_TurnControl.h"
#include "pools/PoolsTestSupport.h"
#include "graphics/puppet/PuppetTestSupport.h"
#include "sound/SpokentextPlaybackObject.h"

namespace {

// The hero's puppet element as text, for definitions built in the tests.
std::string HeroPuppetText()
{
    // The demo hero's puppet element is printed back to text so that Define can paste it into a
    // larger definition. Indentation is dropped but line breaks stay. If the document holds no
    // element the result is an empty string, and a definition built from it simply has no puppet
    // element.
    cl_HeroDocument doc;
    TiXmlPrinter printer;
    printer.SetIndent("");
    if (doc.Element())
        doc.Element()->Accept(&printer);
    return printer.Str();
}

// Stands in for the game's component hub wherever the manager asks for or changes the avatar.
// Tests put a character into the avatar field directly, which leaves the counter alone, so sets
// tells how often SetAvatar itself was called.
class cl_AvatarHub : public IGameComponentsHub {
public:
    cl_Character* GetAvatar() const override { return avatar; }
    void SetAvatar(cl_Character* a) override
    {
        avatar = a;
        ++sets;
    }
    void NotifyItemChanged(cl_ItemAsset*) override {}
    std::string GetInventoryItemTag(const std::string&) const override { return ""; }
    cl_Character* avatar = nullptr;
    int sets = 0;
};

// Gives each test its own scene manager, pools and character manager, while the OGRE singletons
// behind them are shared by the whole process. Whatever a test adds to those singletons (the
// include group, the shadow materials) therefore has to be taken out again in TearDown, or the
// next test would meet it.
class CharacterManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The chapter files must be written before LoadChapter reads them. They give the pools a
        // scene asset and assets for "hero" and "keeper"; other ids used below, such as
        // "innkeeper" or "twin", have a definition but no asset from here.
        pools.WriteChapter("scenes.xml", R"(<assetpool><asset id="scenes_hall"/></assetpool>)");
        pools.WriteChapter("characters/hero.xml", R"(<asset id="hero"/>)");
        pools.WriteChapter("characters/keeper.xml", R"(<asset id="keeper"/>)");
        pools.LoadChapter();
        ogre = Ogre::Root::getSingleton().createSceneManager();
        // Blob shadows give their panes textures; nothing is ever loaded.
        if (!Ogre::TextureManager::getSingletonPtr())
            textures = std::make_unique<Ogre::DefaultTextureManager>();
        manager = std::make_unique<cl_CharacterManager>();
        manager->Init(ogre);
    }
    void TearDown() override
    {
        // The manager goes before the scene manager, because its characters hold nodes and
        // entities that live in that scene. For tests that have already reset the manager this
        // line does nothing.
        manager.reset();
        // The group exists only if the test called WriteInclude, and OGRE throws when asked to
        // destroy a group it does not know. Left in place, the group would keep pointing at this
        // test's temporary folder.
        if (Ogre::ResourceGroupManager::getSingleton().resourceGroupExists(kIncludeGroup))
            Ogre::ResourceGroupManager::getSingleton().destroyResourceGroup(kIncludeGroup);
        Ogre::Root::getSingleton().destroySceneManager(ogre);
        // A set pointer means that SetUp made the texture manager, so it is taken down here too.
        // The shadow materials are removed first because they refer to its textures. Their handles
        // are collected before anything is removed, since removing a material while walking the
        // material map would break the iterator.
        if (textures) {
            std::vector<Ogre::ResourceHandle> shadows;
            for (const auto& material : Ogre::MaterialManager::getSingleton().getResourceIterator())
                if (material.second->getName().rfind("blobshadowmat_", 0) == 0)
                    shadows.push_back(material.first);
            for (Ogre::ResourceHandle handle : shadows)
                Ogre::MaterialManager::getSingleton().remove(handle);
            textures->removeAll();
            textures.reset();
        }
    }

    // A definition of id: the given inner XML, with the hero's puppet unless told otherwise.
    void Define(const std::string& id, const std::string& inner, bool heroPuppet = true,
                const std::string& group = "chapter")
    {
        // Puts the hero's puppet in front of the inner XML and hands the result over without
        // asking for a reload, so a live character of that id is not touched. The id and the inner
        // text are pasted in unescaped: an id with a quote or an ampersand would break the markup.
        const std::string text = "<character assetref=\"" + id + "\">" + (heroPuppet ? HeroPuppetText() : "") + inner +
                                 "</character>";
        TiXmlDocument doc;
        ParseXml(doc, text, "definition");
        manager->LoadFromXml(doc.RootElement(), group, false);
    }
    void DefineShared(const std::string& id, const std::string& owner, const std::string& inner = "")
    {
        // Defines a character that borrows the puppet of owner instead of having one. The submesh
        // inside is bait: it would raise the submesh count if the loader read the content of an
        // external puppet. The owner need not be defined yet, which the loop tests rely on.
        Define(id, "<puppet external=\"" + owner + "\"><submeshes><submesh name=\"x\" meshfile=\"hero_hat.mesh\"/>"
                   "</submeshes></puppet>" + inner,
               false);
    }
    void WriteInclude(const std::string& file, const std::string& xml)
    {
        includeFolder.Write(file, xml);
        // Files are found through an index made when the group is set up.
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        // Dropping the group and setting it up anew rebuilds the index over the whole folder, so
        // after several calls in one test all files written so far can be found. Adding the
        // location creates the group again under the same name.
        if (groups.resourceGroupExists(kIncludeGroup))
            groups.destroyResourceGroup(kIncludeGroup);
        groups.addResourceLocation(includeFolder.Path(), "FileSystem", kIncludeGroup);
        groups.initialiseResourceGroup(kIncludeGroup);
    }
    void Includes(const std::string& xml)
    {
        TiXmlDocument doc;
        ParseXml(doc, xml, "scene characters");
        manager->LoadSceneIncludes(doc.RootElement());
    }
    int SubMeshes(cl_Character* character)
    {
        // Counts what the puppet lists at this moment. Tests take the count once as a baseline and
        // compare with it later, so they do not depend on how many submeshes the hero's file
        // happens to have.
        std::list<st_SubMesh> list;
        character->GetPuppet()->GetSubMeshList(list);
        return int(list.size());
    }

    static constexpr const char* kIncludeGroup = "CharacterIncludes";
    PoolsWorld pools;
    TempFolder includeFolder;
    Ogre::SceneManager* ogre = nullptr;
    // Stays null when a texture manager already existed. TearDown reads that as the sign that the
    // textures, and the materials using them, are not this fixture's to remove.
    std::unique_ptr<Ogre::TextureManager> textures;
    std::unique_ptr<cl_CharacterManager> manager;
};

// ---- Lazy loading ----

TEST_F(CharacterManagerTest, CharactersAreCreatedOnFirstRequestAndOnlyOnce)
{
    // Storing a definition and creating a character are separate steps: GetCharacter looks among
    // the live ones and never creates, while LoadCharacter creates on the first request and
    // afterwards hands out the same object.
    Define("hero", "<height>150</height>");
    EXPECT_EQ(manager->GetCharacter("hero"), nullptr) << "a definition alone creates nothing";

    cl_Character* hero = manager->LoadCharacter("hero");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(manager->LoadCharacter("hero"), hero);
    EXPECT_EQ(manager->GetCharacter("hero"), hero);
    EXPECT_EQ(hero->GetId(), "hero");
    // Loading does not place the character in a scene. It exists with its puppet but stays
    // inactive until something such as AddCharacter puts it somewhere.
    EXPECT_EQ(hero->GetState(), cl_Character::STATE_INACTIVE);
    EXPECT_FLOAT_EQ(hero->GetHeight(), 150.0f);
    // LoadCharacter has been called twice by now, so exactly one message shows that the second
    // call was answered from the live characters without loading again.
    EXPECT_EQ(pools.log.Count(LOGTYPE_CHARACTER | LOGTYPE_INFO, "Loading character 'hero'..."), 1);
    std::list<st_SubMesh> subMeshes;
    hero->GetPuppet()->GetSubMeshList(subMeshes);
    // With an empty list the loop below would pass without having checked anything, so the test
    // stops here instead.
    ASSERT_FALSE(subMeshes.empty());
    for (const st_SubMesh& subMesh : subMeshes)
        EXPECT_EQ(subMesh.entity->getQueryFlags(), 2u);
    EXPECT_EQ(pools.log.Errors(), 0);
}

TEST_F(CharacterManagerTest, UnusableDefinitionsGiveNoCharacter)
{
    // The loading message appears even for an id without a definition, but nothing is created and
    // no error is logged. Callers find out from the null pointer alone.
    EXPECT_EQ(manager->LoadCharacter("nobody"), nullptr);
    EXPECT_EQ(pools.log.Count(LOGTYPE_CHARACTER | LOGTYPE_INFO, "Loading character 'nobody'..."), 1);
    EXPECT_EQ(pools.log.Errors(), 0) << "an unknown id is no error";

    // The element has a usable assetref but the wrong name. It is turned away when it is read,
    // with a message, and so a later LoadCharacter finds no definition to work from.
    TiXmlDocument doc;
    ParseXml(doc, R"(<npc assetref="npc"/>)", "wrong element");
    manager->LoadFromXml(doc.RootElement(), "chapter", false);
    EXPECT_EQ(manager->LoadCharacter("npc"), nullptr);
    EXPECT_EQ(pools.log.Count("Couldn't load character from xml - character node including 'assetref' expected."), 1);
}

// The saved game holds an element named by each character id; an id that cannot be an element
// name would make the whole saved game unreadable, so it is refused where it is read.
TEST_F(CharacterManagerTest, IdsThatCannotNameASavedElementAreRefused)
{
    // The kept column follows the XML rules for element names. An empty id, a leading digit, a
    // space or an ampersand rules an id out; a leading underscore is fine, and so are dots,
    // colons, hyphens and digits further on.
    const struct {
        const char* id;
        bool kept;
    } cases[] = {{"", false}, {"9lives", false}, {"sir knight", false}, {"a&b", false}, {"_ghost", true},
                 {"npc.v2:x-y", true}};
    std::string text = "<ruvodata>";
    // The elements are printed by TinyXML so that the ampersand in "a&b" is escaped; pasted in raw
    // it would make the whole text unparsable. The printer's own line breaks are off and one is
    // put before each element, which gives every case a row of its own.
    for (const auto& c : cases) {
        TiXmlElement character("character");
        character.SetAttribute("assetref", c.id);
        TiXmlPrinter printer;
        printer.SetLineBreak("");
        character.Accept(&printer);
        text += "\n" + printer.Str();
    }
    TiXmlDocument doc;
    ASSERT_TRUE(ParseXml(doc, text + "\n</ruvodata>", "odd.rvd"));
    for (TiXmlElement* e = doc.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement())
        manager->LoadFromXml(e, "chapter", false);
    // The root element stands on row 1 and the counter is raised before use, so the first case is
    // expected on row 2 and "a&b", the fourth, on row 5. Kept ids count as well, otherwise the
    // rows of refused ones after them would be wrong.
    int row = 1;
    for (const auto& c : cases) {
        ++row;
        EXPECT_EQ(c.kept, manager->GetDefinition(c.id) != nullptr) << c.id;
        EXPECT_EQ(c.kept ? 0 : 1,
                  pools.log.Count(std::string("Character id '") + c.id + "' (odd.rvd, row " + std::to_string(row) +
                                  ") cannot name an element of the saved game; the character is refused."))
            << c.id;
    }
}

TEST_F(CharacterManagerTest, DefinitionsAreReplacedAndReloadedInPlace)
{
    // A character element with no assetref at all passes without any message, unlike one whose
    // assetref is empty, which is refused with a warning text. The log is cleared after parsing,
    // so what the loop finds can only come from LoadFromXml.
    TiXmlDocument doc;
    ParseXml(doc, R"(<character><height>1</height></character>)", "no id");
    pools.log.ClearLogCache();
    manager->LoadFromXml(doc.RootElement(), "chapter", false);
    for (const auto& line : pools.log.Messages())
        ADD_FAILURE() << line.second;

    Define("hero", "<height>150</height>");
    cl_Character* hero = manager->LoadCharacter("hero");
    ASSERT_NE(hero, nullptr);
    const int parts = SubMeshes(hero);

    Define("hero", "<height>170</height>");  // without reload: the live character keeps running
    EXPECT_FLOAT_EQ(hero->GetHeight(), 150.0f);

    // Follow the height: the character was made with 150, the second definition stored 170 without
    // touching it, and this one, read with the reload flag, brings both the live character and the
    // stored definition to 180. The object stays the same, so pointers held elsewhere remain
    // valid. The new text has no puppet element, yet the submeshes are kept.
    TiXmlDocument changed;
    ParseXml(changed, R"(<character assetref="hero"><height>180</height></character>)", "changed");
    manager->LoadFromXml(changed.RootElement(), "chapter", true);
    EXPECT_EQ(manager->GetCharacter("hero"), hero);
    EXPECT_FLOAT_EQ(hero->GetHeight(), 180.0f);
    EXPECT_EQ(SubMeshes(hero), parts) << "a reload leaves the puppet alone";
    ASSERT_NE(manager->GetDefinition("hero"), nullptr);
    EXPECT_STREQ(manager->GetDefinition("hero")->FirstChildElement("height")->GetText(), "180");
}

TEST_F(CharacterManagerTest, GroupsAndChapterUnloadForgetWhatTheyShould)
{
    // Three ways of forgetting are told apart here. UnloadGroup drops the group's definitions
    // together with their live characters, UnloadAllCharacters drops live characters and keeps
    // definitions, and UnloadCharacterNode drops the definitions named in an element and keeps the
    // live characters.
    Define("hero", "", true, "chapter1");
    Define("innkeeper", "", true, "chapter2");
    manager->LoadAllCharacters();
    ASSERT_NE(manager->GetCharacter("hero"), nullptr);
    ASSERT_NE(manager->GetCharacter("innkeeper"), nullptr);

    manager->UnloadGroup("chapter1");
    EXPECT_EQ(manager->GetCharacter("hero"), nullptr);
    EXPECT_EQ(manager->GetDefinition("hero"), nullptr);
    EXPECT_NE(manager->GetCharacter("innkeeper"), nullptr);
    EXPECT_NE(manager->GetDefinition("innkeeper"), nullptr);

    manager->UnloadAllCharacters();
    EXPECT_EQ(manager->GetCharacter("innkeeper"), nullptr);
    EXPECT_NE(manager->GetDefinition("innkeeper"), nullptr) << "definitions stay until their group goes";

    TiXmlDocument node;
    // The second element has no assetref. It checks that the walk over the children copes with an
    // entry that names nobody.
    ParseXml(node, R"(<ruvodata><character assetref="innkeeper"/><character/></ruvodata>)", "node");
    manager->LoadCharacter("innkeeper");
    manager->UnloadCharacterNode(node.RootElement());
    EXPECT_EQ(manager->GetDefinition("innkeeper"), nullptr);
    EXPECT_NE(manager->GetCharacter("innkeeper"), nullptr) << "the live character stays";
}

TEST_F(CharacterManagerTest, UnloadingTheAvatarClearsItFirst)
{
    // The guard is declared after the hub and is therefore destroyed before it, so the hub
    // outlives its time as the installed one. The avatar is assigned to the field directly below,
    // which keeps the count at zero until the manager itself calls SetAvatar.
    cl_AvatarHub hub;
    cl_SeamGuard<IGameComponentsHub> guard(&hub);
    Define("hero", "");
    Define("innkeeper", "");
    hub.avatar = manager->LoadCharacter("hero");
    manager->LoadCharacter("innkeeper");

    manager->UnloadCharacter("innkeeper");
    EXPECT_EQ(hub.sets, 0);
    // Unloading the character that is the avatar has to reset the avatar through the hub, or the
    // hub would go on handing out a pointer to a deleted character. Unloading someone else, as
    // just before, must leave the hub alone.
    manager->UnloadCharacter("hero");
    EXPECT_EQ(hub.avatar, nullptr);
    EXPECT_EQ(hub.sets, 1);
    manager->UnloadCharacter("hero");  // not live: ignored
    EXPECT_EQ(hub.sets, 1);
}

// ---- Shared puppets ----

TEST_F(CharacterManagerTest, AnExternalPuppetIsCreatedFirstAndShared)
{
    // Only the owner names a focus bone. The twin has no focus target of its own, so the "head" it
    // reports below comes from the character whose puppet it borrows; no slave was named, so that
    // part is empty.
    Define("hero", R"(<focustarget bone="head"/>)");
    DefineShared("twin", "hero", R"(<controls><movectrl name="twinmove"/></controls>)");

    cl_Character* twin = manager->LoadCharacter("twin");
    ASSERT_NE(twin, nullptr);
    cl_Character* hero = manager->GetCharacter("hero");
    ASSERT_NE(hero, nullptr) << "the owner is created on the way";
    EXPECT_EQ(twin->GetControlledPuppet(), hero->GetControlledPuppet());
    EXPECT_TRUE(twin->SharesPuppet());
    EXPECT_FALSE(hero->SharesPuppet());
    EXPECT_EQ(SubMeshes(twin), SubMeshes(hero)) << "the sharer's own puppet content is not read";
    EXPECT_EQ(twin->GetFocusTargetBoneName(), "head");
    EXPECT_EQ(twin->GetFocusTargetSlaveName(), "");
    // Sharing covers the puppet, not the rest of the definition: the twin's own controls element
    // is still read, and its control is put on the shared puppet.
    EXPECT_NE(twin->GetMovementControl(), nullptr);
    for (const auto& line : pools.log.Messages())
        if (line.first & LOGTYPE_ERROR)
            ADD_FAILURE() << line.second;
}

TEST_F(CharacterManagerTest, SharedPuppetsSurviveEveryUnloadOrder)
{
    // hero owns the puppet; twin shares it, and third shares twin's (the same puppet).
    const std::vector<std::string> ids = {"hero", "third", "twin"};
    std::vector<std::string> order = ids;
    // next_permutation walks up from the current order and returns false once it wraps round to
    // the sorted one. Starting from sorted order is what makes the loop go through all six orders
    // of the three ids.
    std::sort(order.begin(), order.end());
    do {
        // Both hero and twin name a control "move", so the shared puppet meets the same name
        // twice, while "twinturn" is brought in by the twin alone. The third character borrows
        // from a borrower and adds a trigger, which ties it to the puppet in another way.
        Define("hero", R"(<controls><movectrl name="move"/></controls>)");
        DefineShared("twin", "hero", R"(<controls><turnctrl name="twinturn"/><movectrl name="move"/></controls>)");
        DefineShared("third", "twin", R"(<trigger><script event="e">x = 1</script><puppetevent>footstep</puppetevent></trigger>)");
        manager->LoadAllCharacters();
        ASSERT_NE(manager->GetCharacter("third"), nullptr);
        // A plain pointer into the shared puppet, good only as long as that puppet lives. Below it
        // is read only while hero, the owner, is still live.
        cl_PuppetControl* twinTurn = manager->GetCharacter("hero")->GetControlledPuppet()->GetControl("twinturn");
        ASSERT_NE(twinTurn, nullptr);
        std::string trace;
        for (const std::string& id : order) {
            // Some ids may be gone before their turn, because unloading an owner can take its
            // sharers along; unloading an id that is not live is simply ignored. For the order
            // hero, third, twin the last two calls may have nothing left to do.
            manager->UnloadCharacter(id);
            trace += id + " ";
            // Whatever is still live must still have its puppet.
            for (const std::string& other : ids)
                if (cl_Character* live = manager->GetCharacter(other)) {
                    live->GetControlledPuppet()->Update(0.01f);
                    EXPECT_NE(live->GetPuppet()->GetSceneNode(), nullptr) << trace;
                }
            // The twin is gone but its control stays on hero's puppet. The control must no longer
            // name the twin as listener or visual state holder, since the next update could then
            // call into a deleted character.
            if (manager->GetCharacter("hero") && !manager->GetCharacter("twin")) {
                EXPECT_EQ(twinTurn->GetResultListener(), nullptr) << trace;
                EXPECT_EQ(twinTurn->GetVisualStateHolder(), nullptr) << trace;
            }
        }
        for (const std::string& id : ids)
            EXPECT_EQ(manager->GetCharacter(id), nullptr) << trace;
    } while (std::next_permutation(order.begin(), order.end()));

    // Owners unloaded before their sharers, also through a group and the manager's end.
    Define("hero", "", true, "g");
    DefineShared("twin", "hero");
    manager->LoadCharacter("twin");
    // Unloading the owner's group also removes the twin, although the twin was defined in another
    // group: it cannot go on without the puppet it borrows. Its definition stays, so it can be
    // asked for again right after.
    manager->UnloadGroup("g");
    EXPECT_EQ(manager->GetCharacter("twin"), nullptr);
    manager->LoadCharacter("twin");
    EXPECT_EQ(manager->GetCharacter("hero"), nullptr) << "hero's definition went with its group";
    Define("hero", "");
    manager->LoadCharacter("twin");
    // The twin and its owner are both live at this point, so ending the manager has to take down a
    // shared pair in whatever order it keeps them.
    manager.reset();
}

TEST_F(CharacterManagerTest, ExternalPuppetsThatLoopAreRefused)
{
    // Each pair reads as a character and the one whose puppet it borrows. In the last case loading
    // starts in the middle of the ring: b needs c, c needs a, and a needs b again, which is where
    // it closes.
    struct st_Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> shares;  // id, external
        const char* load;
    };
    const st_Case cases[] = {
        {"itself", {{"a", "a"}}, "a"},
        {"two", {{"a", "b"}, {"b", "a"}}, "a"},
        {"three", {{"a", "b"}, {"b", "c"}, {"c", "a"}}, "b"},
    };
    for (const st_Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& share : c.shares)
            DefineShared(share.first, share.second);
        // Cleared in each round so that the counts below belong to one case. The failure to get an
        // external puppet may be reported at several links of the chain, hence at least one, but
        // the loop itself is to be reported exactly once.
        pools.log.ClearLogCache();
        EXPECT_EQ(manager->LoadCharacter(c.load), nullptr);
        for (const auto& share : c.shares)
            EXPECT_EQ(manager->GetCharacter(share.first), nullptr);
        EXPECT_GE(pools.log.Count("Couldn't retrieve external puppet."), 1);
        EXPECT_EQ(pools.log.Count("lead back to it"), 1);
        // The definitions of this case are dropped again, so that no link of one ring is left over
        // when the next case sets up its own.
        std::string node = "<ruvodata>";
        for (const auto& share : c.shares)
            node += "<character assetref=\"" + share.first + "\"/>";
        TiXmlDocument doc;
        ParseXml(doc, node + "</ruvodata>", "drop");
        manager->UnloadCharacterNode(doc.RootElement());
    }
}

// ---- Include files ----

TEST_F(CharacterManagerTest, IncludesExtendLiveCharactersAndCreateTheOthers)
{
    Define("hero", R"(<height>150</height>)");
    Define("innkeeper", "");
    // The hero is made live before the includes are read and the innkeeper is not. This covers
    // both paths: an include adds to a character that exists, and for one that does not it first
    // creates the character from its definition.
    cl_Character* hero = manager->LoadCharacter("hero");
    const int parts = SubMeshes(hero);
    // Unlike a reload, an include does read puppet content: its extra submesh is added to the
    // puppet in use, which is why one more than the baseline is expected. The height is simply
    // overwritten, from 150 to 160.
    WriteInclude("hero.inc.xml", R"(<character assetref="hero"><puppet><submeshes>
        <submesh name="extra" meshfile="hero_body.mesh"/></submeshes></puppet>
        <controls><facectrl name="face"/></controls><height>160</height></character>)");
    WriteInclude("keeper.inc.xml", R"(<character assetref="innkeeper"><controls><turnctrl name="turn"/></controls></character>)");
    WriteInclude("other.inc.xml", R"(<notacharacter assetref="hero"><height>1</height></notacharacter>)");
    // There is no definition for this id. An include cannot stand in for one, so no character
    // comes of it even though the file is well formed.
    WriteInclude("ghost.inc.xml", R"(<character assetref="ghost"/>)");

    Includes(R"(<characters><include charfile="other.inc.xml"/><include/><include charfile="hero.inc.xml"/>
        <include charfile="keeper.inc.xml"/><include charfile="ghost.inc.xml"/></characters>)");
    EXPECT_EQ(manager->GetCharacter("hero"), hero);
    EXPECT_FLOAT_EQ(hero->GetHeight(), 160.0f);
    EXPECT_EQ(SubMeshes(hero), parts + 1);
    EXPECT_NE(hero->GetFaceControl(), nullptr);
    ASSERT_NE(manager->GetCharacter("innkeeper"), nullptr);
    EXPECT_NE(manager->GetCharacter("innkeeper")->GetTurnControl(), nullptr);
    EXPECT_EQ(pools.log.Count(LOGTYPE_INFO, "Loading skeleton for hero took"), 1);
    EXPECT_EQ(pools.log.Count(LOGTYPE_INFO, "Loading skeleton for innkeeper took"), 1);
    EXPECT_EQ(pools.log.Count(LOGTYPE_INFO, "Loading skeleton for ghost took"), 1) << "logged without a definition too";
    for (const auto& line : pools.log.Messages())
        if (line.first & LOGTYPE_ERROR)
            ADD_FAILURE() << line.second;
    EXPECT_EQ(manager->GetCharacter("ghost"), nullptr);

    // Loading the innkeeper afresh goes back to the stored definition, so whatever an include
    // added is lost with the live character. A scene that needs the additions has to read its
    // includes again.
    manager->UnloadCharacter("innkeeper");
    ASSERT_NE(manager->LoadCharacter("innkeeper"), nullptr);
    EXPECT_EQ(manager->GetCharacter("innkeeper")->GetTurnControl(), nullptr) << "the include is not kept";
    // A scene without a characters element passes null here; the call just has to return.
    manager->LoadSceneIncludes(nullptr);
}

TEST_F(CharacterManagerTest, ReadingAgainDoesNotDoubleVisualStatesOrTriggers)
{
    // Every script adds its own letter to the trace, d and s for the two visual states and f for
    // the footstep trigger, so a script that runs twice shows up as a doubled letter.
    const std::string states = R"(<visualstates><visualstate name="default"><script>trace = trace .. 'd'</script></visualstate>
        <visualstate name="sad"><script>trace = trace .. 's'</script></visualstate></visualstates>
        <trigger><script event="footstep">trace = trace .. 'f'</script><puppetevent>footstep</puppetevent></trigger>)";
    Define("hero", states);
    cl_Character* hero = manager->LoadCharacter("hero");
    ASSERT_NE(hero, nullptr);
    WriteInclude("hero.inc.xml", "<character assetref=\"hero\">" + states + "</character>");

    // The three ways in which a live character can meet the same XML again: through an include,
    // through the loader's Reload with the stored definition, and through LoadFromXml with the
    // reload flag set.
    std::vector<std::function<void()>> rereads = {
        [&] { Includes(R"(<characters><include charfile="hero.inc.xml"/></characters>)"); },
        [&] { cl_CharacterLoader().Reload(hero, manager->GetDefinition("hero")); },
        [&] {
            TiXmlDocument doc;
            ParseXml(doc, "<character assetref=\"hero\">" + states + "</character>", "again");
            manager->LoadFromXml(doc.RootElement(), "chapter", true);
        },
    };
    for (size_t i = 0; i < rereads.size(); ++i) {
        SCOPED_TRACE(i);
        // Each way is taken twice and on the same character, so by the last round the states have
        // been read seven times counting the first load. Anything that adds instead of replacing
        // would have piled up by then.
        rereads[i]();
        rereads[i]();
        EXPECT_EQ(hero->GetElementCount("default"), 1u);
        EXPECT_EQ(hero->GetElementCount("sad"), 1u);
        // Reading may run scripts by itself, so the trace is emptied first and holds just the
        // three calls that follow. They give s, d and f in that order; a second trigger left on
        // the character would end it in "ff".
        pools.ClearTrace();
        hero->SetVisualState("sad");
        hero->SetVisualState("default");
        hero->GetPuppetEventTrigger()->NotifyPuppetAnimationEvent("footstep");
        EXPECT_EQ(pools.Trace(), "sdf");
    }
}

TEST_F(CharacterManagerTest, ExtendAndReloadWithoutCharacterOrElementFail)
{
    // Both arguments are checked by each method. Extend and Reload fail once for the missing
    // character and once for the missing element, which makes two messages each; Load reports the
    // same two cases through its return value.
    cl_CharacterLoader loader;
    TiXmlElement element("character");
    loader.Extend(nullptr, &element);
    loader.Reload(nullptr, &element);
    EXPECT_FALSE(loader.Load(nullptr, &element));
    Define("hero", "");
    cl_Character* hero = manager->LoadCharacter("hero");
    loader.Extend(hero, nullptr);
    loader.Reload(hero, nullptr);
    EXPECT_FALSE(loader.Load(hero, nullptr));
    EXPECT_EQ(pools.log.Count("Extending Character failed!"), 2);
    EXPECT_EQ(pools.log.Count("Reloading Character failed!"), 2);
}

// ---- Speakers ----

TEST_F(CharacterManagerTest, SpeakersResolveThroughTheMap)
{
    // The narrator is given a live character and face of its own so that the mapping has something
    // to override. After the mapping, its own face must stay still.
    Define("hero", R"(<controls><facectrl name="face"/></controls>)");
    Define("narrator", R"(<controls><facectrl name="face"/></controls>)");
    cl_Character* hero = manager->LoadCharacter("hero");
    cl_Character* narrator = manager->LoadCharacter("narrator");
    EXPECT_EQ(manager->GetSpeaker("hero"), hero);
    EXPECT_EQ(manager->GetSpeaker("stranger"), nullptr);

    manager->MapSpeaker("narrator", "hero");
    manager->MapSpeaker("voice", "hero");
    // A mapping may name a character that is not there. The entry is taken, but asking for the
    // speaker then gives null.
    manager->MapSpeaker("lost", "nobody");
    EXPECT_EQ(manager->GetSpeaker("narrator"), hero) << "the map wins over a live character of that id";
    EXPECT_EQ(manager->GetSpeaker("voice"), hero);
    EXPECT_EQ(manager->GetSpeaker("lost"), nullptr);

    // A speech line's loudness reaches the face of whoever speaks for its speaker id.
    const auto& handler = cl_SpokentextPlaybackObject::GetTalkLevelHandler();
    ASSERT_TRUE(handler);
    // The id "voice" belongs to no character and is mapped to hero, so 0.5 lands on hero's face.
    // "stranger" is neither mapped nor live: its level has to be dropped without reaching anyone.
    handler("voice", 0.5f);
    handler("stranger", 0.9f);
    EXPECT_FLOAT_EQ(hero->GetFaceControl()->GetTalkLevel(), 0.5f);
    EXPECT_FLOAT_EQ(narrator->GetFaceControl()->GetTalkLevel(), 0.0f);
    // The handler is reached without going through a manager object, so it has to be withdrawn
    // when the manager ends. Left set, the next speech line would call into a deleted manager.
    manager.reset();
    EXPECT_FALSE(cl_SpokentextPlaybackObject::GetTalkLevelHandler());
}

// ---- Game state ----

TEST_F(CharacterManagerTest, SavedStateAndSpeakersRoundTrip)
{
    // The definitions come before the game starts, but no character is live when the state is
    // read. The map keeps ids and looks them up on each request, so "a" gives null at first and
    // hero as soon as hero is loaded, with no second read of the state.
    Define("hero", "");
    Define("innkeeper", "");
    ASSERT_TRUE(pools.StartGame(R"(<gamestate><charactermanager><gone customOP="kept"/>
        <speakermap><entry speaker="a" char="hero"/><entry speaker="b"/><entry char="hero"/></speakermap>
        </charactermanager></gamestate>)"));
    EXPECT_EQ(manager->GetSpeakerMap().size(), 1u) << "entries without both attributes are skipped";
    EXPECT_EQ(manager->GetSpeaker("a"), nullptr);

    cl_Character* hero = manager->LoadCharacter("hero");
    manager->LoadCharacter("innkeeper");
    EXPECT_EQ(manager->GetSpeaker("a"), hero);
    hero->SetCustomOffpositionName("door");
    manager->MapSpeaker("c", "innkeeper");
    // Mapping "a" once more replaces its entry, so after saving it should lead to innkeeper and no
    // longer to hero.
    manager->MapSpeaker("a", "innkeeper");

    pools.SaveAndReload();
    TiXmlElement* section = cl_GameState::GetSingleton()->GetStateTree()->FirstChildElement("charactermanager");
    ASSERT_NE(section, nullptr);
    ASSERT_NE(section->FirstChildElement("hero"), nullptr);
    ASSERT_NE(section->FirstChildElement("innkeeper"), nullptr) << "inactive characters are saved too";
    ASSERT_NE(section->FirstChildElement("gone"), nullptr) << "elements of characters not live stay";
    // The section already held a speakermap when the game started. Counting them shows that saving
    // replaces the old element; a second one beside it would leave it open which of them is read
    // back.
    int maps = 0;
    for (TiXmlElement* m = section->FirstChildElement("speakermap"); m; m = m->NextSiblingElement("speakermap"))
        ++maps;
    EXPECT_EQ(maps, 1);
    std::string entries;
    for (TiXmlElement* e = section->FirstChildElement("speakermap")->FirstChildElement("entry"); e;
         e = e->NextSiblingElement("entry"))
        entries += std::string(e->Attribute("speaker")) + ">" + e->Attribute("char") + " ";
    EXPECT_EQ(entries, "a>innkeeper c>innkeeper ");
    EXPECT_EQ(manager->GetSpeaker("c"), manager->GetCharacter("innkeeper"));
    EXPECT_EQ(hero->GetCustomOffpositionName(), "door");

    // A character created again reads what it last saved.
    manager->UnloadCharacter("hero");
    // The new object gets "door" from the saved section, not from its definition, which says
    // nothing about it. This works because the name was saved before the unload.
    hero = manager->LoadCharacter("hero");
    EXPECT_EQ(hero->GetCustomOffpositionName(), "door");
}

TEST_F(CharacterManagerTest, StatesWithoutSectionGetOneAndSavingNeedsAState)
{
    Define("hero", "");
    cl_Character* hero = manager->LoadCharacter("hero");
    hero->SetCustomOffpositionName("door");
    // No game state has been given to the manager yet, so there is nowhere to write. The call logs
    // an error and leaves the character as it is.
    manager->NotifyGameStateSaving(nullptr);
    EXPECT_EQ(pools.log.Count("CharacterManager could not save because it has no gamestate to save to."), 1);

    // Mapped before the game starts, to show that a new state replaces the map: the state has no
    // entries, so the map must be empty afterwards. The missing section is added at once, which
    // gives later saving a place to write to.
    manager->MapSpeaker("x", "hero");
    ASSERT_TRUE(pools.StartGame("<gamestate/>"));
    EXPECT_NE(cl_GameState::GetSingleton()->GetStateTree()->FirstChildElement("charactermanager"), nullptr);
    EXPECT_TRUE(manager->GetSpeakerMap().empty());

    // Once the state is declared invalid the manager must let go of it, and saving fails just as
    // it did before any state came. The second failure brings the count of the message to two.
    manager->NotifyInvalidGameState();
    manager->NotifyGameStateSaving(nullptr);
    EXPECT_EQ(pools.log.Count("CharacterManager could not save because it has no gamestate to save to."), 2);
}

// ---- The loader's element ----

TEST_F(CharacterManagerTest, EachControlKeywordMakesItsControl)
{
    // For each keyword the table says which member of the character should hold the control and
    // which class it should have. Checking both catches a control of the right type in the wrong
    // member as well as the reverse.
    struct st_Case {
        const char* keyword;
        std::function<cl_PuppetControl*(cl_Character*)> member;
        std::function<bool(cl_PuppetControl*)> isType;
    };
    const st_Case cases[] = {
        {"idlectrl", [](cl_Character* c) -> cl_PuppetControl* { return c->GetIdleAnimationControl(); },
         [](cl_PuppetControl* p) { return dynamic_cast<cl_IdleAnimationControl*>(p) != nullptr; }},
        {"movectrl", [](cl_Character* c) -> cl_PuppetControl* { return c->GetMovementControl(); },
         [](cl_PuppetControl* p) { return dynamic_cast<cl_MovementControl*>(p) != nullptr; }},
        {"turnctrl", [](cl_Character* c) -> cl_PuppetControl* { return c->GetTurnControl(); },
         [](cl_PuppetControl* p) { return dynamic_cast<cl_TurnControl*>(p) != nullptr; }},
        {"focusctrl", [](cl_Character* c) -> cl_PuppetControl* { return c->GetFocusTargetControl(); },
         [](cl_PuppetControl* p) { return dynamic_cast<cl_FocusTargetControl*>(p) != nullptr; }},
        {"facectrl", [](cl_Character* c) -> cl_PuppetControl* { return c->GetFaceControl(); },
         [](cl_PuppetControl* p) { return dynamic_cast<cl_FaceControl*>(p) != nullptr; }},
        {"specialctrl", [](cl_Character* c) -> cl_PuppetControl* { return c->GetSpecialAnimationControl(); },
         [](cl_PuppetControl* p) { return dynamic_cast<cl_SpecialAnimationControl*>(p) != nullptr; }},
        {"autoactionctrl", [](cl_Character* c) -> cl_PuppetControl* { return c->GetAutoActionControl(); },
         [](cl_PuppetControl* p) { return dynamic_cast<cl_AutoActionControl*>(p) != nullptr; }},
        {"autoanimctrl", [](cl_Character* c) -> cl_PuppetControl* { return c->GetAutoAnimationControl(); },
         [](cl_PuppetControl* p) { return dynamic_cast<cl_AutoAnimationControl*>(p) != nullptr; }},
    };
    // An unknown element follows each known one, so an unknown keyword must be reported and passed
    // over without ending the reading. Eight keywords give eight such elements and eight messages.
    std::string controls;
    for (const st_Case& c : cases)
        controls += std::string("<") + c.keyword + " name=\"" + c.keyword + "\"/><mystery name=\"m" + c.keyword + "\"/>";
    Define("hero", "<controls>" + controls + "</controls>");
    cl_Character* hero = manager->LoadCharacter("hero");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(pools.log.Count("A control type was unknown and couldn't be added!"), 8);
    for (const st_Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        cl_PuppetControl* control = hero->GetControlledPuppet()->GetControl(c.keyword);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(c.isType(control));
        EXPECT_EQ(c.member(hero), control);
        // The character makes itself listener and visual state holder of the controls it loads.
        // These are the same links that must be cut when a character sharing a puppet goes.
        EXPECT_EQ(control->GetResultListener(), hero);
        EXPECT_EQ(control->GetVisualStateHolder(), hero);
        EXPECT_EQ(hero->GetControlledPuppet()->GetControl(std::string("m") + c.keyword), nullptr);
    }

    // A name already on the puppet is read again and keeps its member; a second control of
    // a type under a new name takes the member over.
    cl_CharacterLoader loader;
    TiXmlDocument doc;
    ParseXml(doc, R"(<character><controls><turnctrl name="movectrl"/><movectrl name="move2"/></controls></character>)", "more");
    cl_PuppetControl* first = hero->GetMovementControl();
    loader.Load(hero, doc.RootElement());
    // The element asked for a turn control under the name "movectrl". The name decides: the
    // existing movement control reads the element, and no control of the other type takes its
    // place.
    EXPECT_TRUE(dynamic_cast<cl_MovementControl*>(hero->GetControlledPuppet()->GetControl("movectrl")));
    EXPECT_NE(hero->GetMovementControl(), first);
    EXPECT_EQ(hero->GetMovementControl(), hero->GetControlledPuppet()->GetControl("move2"));
    EXPECT_NE(hero->GetControlledPuppet()->GetControl("movectrl"), nullptr) << "both stay on the puppet";
}

TEST_F(CharacterManagerTest, MeasuresAndFocusTargetsAsTables)
{
    Define("hero", R"(<focustarget bone="head" slave="hat"/>)");
    // The hero has to be live for the row with external "hero", since that row looks the character
    // up and does not create it. Its bone and slave are what "plain" is expected to take over
    // there.
    cl_Character* hero = manager->LoadCharacter("hero");
    Define("plain", "");
    cl_Character* plain = manager->LoadCharacter("plain");
    ASSERT_NE(plain, nullptr);
    // The first row shows the walking distances nobody has set yet, 50 to a node and 25 to a
    // position. After that an unreadable distance keeps the old value, as 30 stays when
    // morphtarget is "x", whereas an unreadable or empty height becomes 0.
    struct st_Case {
        const char* xml;
        float height, toNode, toPosition;
        // The focus target changes only where a bone is named, so a slave alone is ignored. The
        // character's own focustarget wins over the one in the puppet: "head" beats "eye". A bone
        // taken from the puppet clears the slave, an empty puppet focustarget changes nothing, and
        // an external character that is not found leaves "head" and "hat" in place.
        const char* bone;
        const char* slave;
    };
    // Each row is applied on top of the previous ones.
    const st_Case cases[] = {
        {"<height>150.5</height>", 150.5f, 50.0f, 25.0f, "", ""},
        {"<minwalkdist morphtarget=\"30\"/>", 150.5f, 30.0f, 25.0f, "", ""},
        {"<minwalkdist position=\"12\" morphtarget=\"x\"/>", 150.5f, 30.0f, 12.0f, "", ""},
        {"<height>tall</height>", 0.0f, 30.0f, 12.0f, "", ""},
        {"<height/>", 0.0f, 30.0f, 12.0f, "", ""},
        {"<height>90</height><focustarget bone=\"neck\"/>", 90.0f, 30.0f, 12.0f, "neck", ""},
        {"<focustarget slave=\"x\"/>", 90.0f, 30.0f, 12.0f, "neck", ""},
        {"<focustarget bone=\"head\" slave=\"hat\"/><puppet><focustarget><bone>eye</bone></focustarget></puppet>",
         90.0f, 30.0f, 12.0f, "head", "hat"},
        {"<puppet><focustarget><bone>eye_l</bone></focustarget></puppet>", 90.0f, 30.0f, 12.0f, "eye_l", ""},
        {"<puppet><focustarget/></puppet>", 90.0f, 30.0f, 12.0f, "eye_l", ""},
        {"<puppet external=\"hero\"/>", 90.0f, 30.0f, 12.0f, "head", "hat"},
        {"<puppet external=\"nobody\"/><focustarget slave=\"s\"/>", 90.0f, 30.0f, 12.0f, "head", "hat"},
    };
    (void)hero;
    cl_CharacterLoader loader;
    for (const st_Case& c : cases) {
        SCOPED_TRACE(c.xml);
        TiXmlDocument doc;
        ParseXml(doc, std::string("<character>") + c.xml + "</character>", "row");
        // Load succeeds for every row, including those with values it cannot read. Bad measures or
        // an unknown external character do not make it fail here.
        EXPECT_TRUE(loader.Load(plain, doc.RootElement()));
        EXPECT_FLOAT_EQ(plain->GetHeight(), c.height);
        EXPECT_FLOAT_EQ(plain->GetMinWalkDistanceToNode(), c.toNode);
        EXPECT_FLOAT_EQ(plain->GetMinWalkDistanceToPosition(), c.toPosition);
        EXPECT_EQ(plain->GetFocusTargetBoneName(), c.bone);
        EXPECT_EQ(plain->GetFocusTargetSlaveName(), c.slave);
    }
    EXPECT_EQ(pools.log.Count("Loading character 'nobody'"), 0) << "the external character is only looked up";
}

}  // namespace

namespace {

TEST_F(CharacterManagerTest, PlacingCharactersInTheCurrentScene)
{
    // The two assets differ on purpose. The hero's scene is "none" and is filled in when he is
    // placed, while the keeper's "yard" is a real entry that placing must not overwrite.
    ASSERT_TRUE(pools.StartGame(R"(<gamestate><items>
        <item idref="hero" visualisation="sad" currentscene="none"/>
        <item idref="keeper" visualisation="default" currentscene="yard"/></items></gamestate>)"));
    cl_SceneManager scenes;
    cl_Scene scene;
    scene.SetOgreSceneManager(ogre);
    TiXmlElement description("scene");
    description.SetAttribute("id", "hall");
    description.SetAttribute("assetref", "scenes_hall");
    scene.SetSceneDescription(&description);
    // The places are looked up below this node. A placed character hangs from the node itself and
    // takes the place's position as its offset, so "spot" gives the offset (10, 0, 0).
    Ogre::SceneNode* game = ogre->getRootSceneNode()->createChildSceneNode("_game");
    game->createChildSceneNode("spot", Ogre::Vector3(10, 0, 0));
    game->createChildSceneNode("door", Ogre::Vector3(0, 0, 30));
    const Ogre::Vector3 spot(10, 0, 0);
    Define("hero", "");
    Define("keeper", "");

    manager->AddCharacter("hero", "spot");
    cl_Character* hero = manager->GetCharacter("hero");
    ASSERT_NE(hero, nullptr) << "created even without a current scene";
    EXPECT_FALSE(hero->IsActive()) << "but not placed";
    // The first AddCharacter came without a scene and stopped after creating the hero. With a
    // scene set the same call finds the live object and goes on to place it.
    scenes.SetCurrentScene(&scene);
    manager->AddCharacter("hero", "spot");
    EXPECT_TRUE(hero->IsActive());
    EXPECT_EQ(hero->GetLocation().parent, game);
    EXPECT_EQ(hero->GetLocation().offset, spot);
    EXPECT_EQ(hero->GetVisualState(), "sad");
    cl_ItemAsset* asset = cl_PoolManager::GetSingleton()->GetItemOrCharacter("hero");
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->GetCurrentScene(), "scenes_hall");

    // Already active: stays where it is, but still takes its asset's look and scene.
    asset->SetCurrentScene("");
    // The look and the asset's scene are changed behind the manager's back, so that the next call
    // has something to put right. Position is the exception: adding someone already active does
    // not move him to "door"; MoveCharacter does that.
    hero->SetVisualState("default");
    manager->AddCharacter("hero", "door");
    EXPECT_EQ(hero->GetLocation().offset, spot);
    EXPECT_EQ(hero->GetVisualState(), "sad");
    EXPECT_EQ(asset->GetCurrentScene(), "scenes_hall");

    manager->AddCharacter("keeper", "door");
    EXPECT_EQ(cl_PoolManager::GetSingleton()->GetItemOrCharacter("keeper")->GetCurrentScene(), "yard");
    std::list<cl_Character*> active;
    EXPECT_EQ(manager->GetActiveCharacters(active), 2);

    manager->MoveCharacter("hero", "door");
    EXPECT_EQ(hero->GetLocation().offset, Ogre::Vector3(0, 0, 30));
    EXPECT_TRUE(hero->IsActive());
    // Removing takes the character out of the scene and detaches it from its parent, but does not
    // delete it. The hero pointer stays good and the character can be placed again.
    manager->RemoveCharacter("hero");
    EXPECT_FALSE(hero->IsActive());
    EXPECT_EQ(hero->GetLocation().parent, nullptr);
    EXPECT_EQ(manager->GetActiveCharacters(active), 1);
    EXPECT_EQ(active.front(), manager->GetCharacter("keeper"));
    manager->RemoveAll();
    // The same list is passed in again while it still holds an entry from the call before. That it
    // comes back empty shows that the list is cleared and not added to.
    EXPECT_EQ(manager->GetActiveCharacters(active), 0);
    EXPECT_TRUE(active.empty());
    manager->MoveCharacter("nobody", "door");
    manager->RemoveCharacter("nobody");
    EXPECT_EQ(manager->GetCharacter("nobody"), nullptr);

    cl_Navmesh navmesh;
    // Nobody is active any more, yet both characters get the navmesh: it goes to the live
    // characters, not just to those placed in the scene.
    manager->ApplyNavmeshToAll(&navmesh);
    EXPECT_EQ(hero->GetNavmesh(), &navmesh);
    EXPECT_EQ(manager->GetCharacter("keeper")->GetNavmesh(), &navmesh);
    // The scene, the scene manager object and the navmesh are locals, while the character manager
    // lives until TearDown. The links are therefore cut and the characters unloaded while the
    // things they point to still exist.
    scenes.SetCurrentScene(nullptr);
    manager->UnloadAllCharacters();
}

TEST_F(CharacterManagerTest, StepSoundsAndBlobShadowsAreReadAndReplaced)
{
    // The first sound has no type and the third has one that is not a number, so both count as
    // type 0 and the later one wins: "junk" replaces "floor". A type nobody named, such as 9,
    // falls back to the sound for 0.
    Define("hero", R"(<stepsound><surfacesound>floor</surfacesound><surfacesound type="3">wood</surfacesound>
        <surfacesound type="x">junk</surfacesound><event>footstep</event></stepsound>
        <blobshadow><element bone="head"/>
        <element bone="head" width="20" height="5" doubledist="30" defaultdist="2" rotation="45" texture="blob02.tga">
          <offset x="1" y="oops" z="3"/></element>
        <element bone="head" width="4" height="9" doubledist="far" defaultdist="near" rotation="r"/></blobshadow>)");
    cl_Character* hero = manager->LoadCharacter("hero");
    ASSERT_NE(hero, nullptr);
    cl_StepSound* steps = hero->GetStepSound();
    ASSERT_NE(steps, nullptr);
    EXPECT_EQ(steps->GetSoundFor(3), "wood");
    EXPECT_EQ(steps->GetSoundFor(0), "junk") << "a type that is not a number counts as 0";
    EXPECT_EQ(steps->GetSoundFor(9), "junk");

    cl_BlobShadow* shadow = hero->GetBlobShadow();
    ASSERT_NE(shadow, nullptr);
    ASSERT_EQ(shadow->GetShadowElementCount(), 3);
    // The first element gives only a bone and so shows the defaults: a pane of 10 by 10, doubling
    // at 10, and the rest zero. The third has words for numbers and ends up with the same defaults
    // for those values. In the second only the unreadable y of the offset becomes 0; x and z are
    // kept.
    struct st_Row {
        float width, height, doubleDistance, defaultDistance, rotation;
        Ogre::Vector3 offset;
    };
    const st_Row rows[] = {
        {10, 10, 10, 0, 0, Ogre::Vector3::ZERO},
        {20, 5, 30, 2, 45, Ogre::Vector3(1, 0, 3)},
        {4, 9, 10, 0, 0, Ogre::Vector3::ZERO},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        st_ShadowElement* e = shadow->GetShadowElementPtr(i);
        ASSERT_NE(e, nullptr);
        ASSERT_NE(e->pane, nullptr);
        EXPECT_FLOAT_EQ(e->pane->GetWidth(), rows[i].width);
        EXPECT_FLOAT_EQ(e->pane->GetHeight(), rows[i].height);
        EXPECT_FLOAT_EQ(e->doubleDistance, rows[i].doubleDistance);
        EXPECT_FLOAT_EQ(e->defaultDistance, rows[i].defaultDistance);
        EXPECT_FLOAT_EQ(e->rotation, rows[i].rotation);
        EXPECT_EQ(e->offset, rows[i].offset);
        EXPECT_NE(e->bone, nullptr);
    }

    // Absent elements keep what there is; present ones replace it.
    cl_CharacterLoader loader;
    TiXmlDocument none, again;
    ParseXml(none, "<character><height>3</height></character>", "none");
    loader.Reload(hero, none.RootElement());
    EXPECT_EQ(hero->GetStepSound(), steps);
    EXPECT_EQ(hero->GetBlobShadow(), shadow);
    ParseXml(again, R"(<character><stepsound><surfacesound type="3">stone</surfacesound></stepsound>
        <blobshadow><element bone="head"/></blobshadow></character>)", "again");
    // From here on the old step sound and shadow pointers must not be used, so both are asked for
    // again. The new step sound names type 3 alone, which leaves type 0 with an empty name, and
    // one shadow element, not four, shows that the old ones are gone.
    loader.Extend(hero, again.RootElement());
    ASSERT_NE(hero->GetStepSound(), nullptr);
    EXPECT_EQ(hero->GetStepSound()->GetSoundFor(3), "stone");
    EXPECT_EQ(hero->GetStepSound()->GetSoundFor(0), "");
    EXPECT_EQ(hero->GetBlobShadow()->GetShadowElementCount(), 1);

    // The character's scale reaches its shadow.
    hero->SetScale(2.0f);
    // The new shadow was made by the Extend above, so this also shows that a replaced shadow still
    // follows the character's scale.
    EXPECT_FLOAT_EQ(hero->GetBlobShadow()->GetShadowElementPtr(0)->scale, 2.0f);
    manager->UnloadCharacter("hero");
}

std::string ReadText(const std::string& path)
{
    // Read as binary so that line breaks arrive unchanged. A file that cannot be opened gives an
    // empty string and not an error; the test notices it later, when the definitions are missing.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Markup without comments, whose line breaks follow the file's indentation.
class cl_NoCommentPrinter : public TiXmlPrinter {
public:
    // Returning true without printing leaves the comment out and lets the walk go on. With false
    // TinyXML would stop visiting the parent's remaining children, and everything after the
    // comment would be lost from the text.
    bool Visit(const TiXmlComment&) override { return true; }
};

std::string Printed(const TiXmlNode* node)
{
    // With indentation and line breaks off, two files that differ only in layout or comments print
    // the same. A null node gives an empty string, so an element missing on both sides compares as
    // equal, while one missing on a single side shows up as a difference.
    cl_NoCommentPrinter printer;
    printer.SetIndent("");
    printer.SetLineBreak("");
    if (node)
        node->Accept(&printer);
    return printer.Str();
}

// The demo's character definitions go the way the game loads them: the game-data loader hands
// each "character" element of the file to the manager.
TEST_F(CharacterManagerTest, DemoCharactersComeFromTheGameDataFile)
{
    const std::string common = std::string(RUVO_SOURCE_DIR) + "/data/gamedata/common/";
    // The manager from SetUp was made before there was a game-data loader. It is replaced by one
    // initialised while the loader exists, since this test wants the elements to arrive through
    // the loader and not through a direct LoadFromXml.
    manager.reset();
    cl_RuvodataLoader loader;
    manager = std::make_unique<cl_CharacterManager>();
    manager->Init(ogre);
    loader.ParseText(ReadText(common + "characters.rvd"), "GAMEDATA", "characters.rvd", false);

    struct st_Case {
        const char* name;
        const char* id;
        std::vector<std::string> controls;
    };
    const st_Case cases[] = {
        {"hero", "characters_hero", {"face", "focus", "move", "turn"}},
        {"innkeeper", "characters_innkeeper", {}},
    };
    for (const st_Case& c : cases) {
        SCOPED_TRACE(c.name);
        TiXmlElement* definition = manager->GetDefinition(c.id);
        ASSERT_NE(definition, nullptr);
        // The group comes back as a pointer that can be null, so it is checked before the next
        // line reads through it. It must be the group the text was parsed under, because unloading
        // that group at the end relies on it.
        ASSERT_NE(manager->GetDefinitionGroup(c.id), nullptr);
        EXPECT_EQ(*manager->GetDefinitionGroup(c.id), "GAMEDATA");
        // The file says what the puppet and character files say.
        TiXmlDocument puppet, include;
        ASSERT_TRUE(ParseXmlFile(puppet, common + "puppets/" + c.name + ".puppet.xml"));
        ASSERT_TRUE(ParseXmlFile(include, common + "characters/" + c.name + ".character.xml"));
        // The game-data file repeats what the separate puppet and character files contain.
        // Comparing them here means that a change made in one place but not in the other fails the
        // test.
        EXPECT_EQ(Printed(definition->FirstChildElement("puppet")), Printed(puppet.RootElement()));
        EXPECT_EQ(Printed(definition->FirstChildElement("controls")),
                  Printed(include.RootElement()->FirstChildElement("controls")));
        EXPECT_STREQ(include.RootElement()->Attribute("assetref"), c.id);
    }

    // What reading the file logged is not of interest here. From now on even a warning fails the
    // test, so the demo's characters have to load without complaint.
    pools.log.ClearLogCache();
    manager->LoadAllCharacters();
    for (const auto& line : pools.log.Messages())
        if (line.first & (LOGTYPE_ERROR | LOGTYPE_WARNING))
            ADD_FAILURE() << line.second;
    cl_Character* hero = manager->GetCharacter("characters_hero");
    cl_Character* innkeeper = manager->GetCharacter("characters_innkeeper");
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(innkeeper, nullptr);
    EXPECT_NE(hero->GetMovementControl(), nullptr);
    EXPECT_NE(hero->GetTurnControl(), nullptr);
    EXPECT_NE(hero->GetFocusTargetControl(), nullptr);
    EXPECT_NE(hero->GetFaceControl(), nullptr);
    EXPECT_NE(hero->GetAutoActionControl(), nullptr);
    EXPECT_NE(innkeeper->GetAutoAnimationControl(), nullptr);
    // Footfalls for two floors, a shadow under each foot.
    ASSERT_NE(hero->GetStepSound(), nullptr);
    EXPECT_EQ(hero->GetStepSound()->GetSoundFor(0), "steps\\wood\\left");
    EXPECT_EQ(hero->GetStepSound()->GetSoundFor(1), "steps\\stone\\left");
    ASSERT_NE(hero->GetBlobShadow(), nullptr);
    EXPECT_EQ(hero->GetBlobShadow()->GetShadowElementCount(), 2);
    for (const st_Case& c : cases)
        for (const std::string& control : c.controls)
            EXPECT_NE(manager->GetCharacter(c.id)->GetControlledPuppet()->GetControl(control), nullptr) << control;

    manager->UnloadAllCharacters();
    // The group is dropped through the loader and the definition vanishes from the manager, which
    // shows that the notice is passed on. The live characters were unloaded just before.
    loader.NotifyUnloadGroup("GAMEDATA");
    EXPECT_EQ(manager->GetDefinition("characters_hero"), nullptr);
    // The manager is a member of the fixture and would outlive the loader, which is a local here.
    // Ending it now keeps that order from being turned round.
    manager.reset();
}

}  // namespace

// ---- Commands ----

// One argument of a command: a string, a number or nothing else.
struct st_Arg {
    // The constructors convert implicitly, so a table row can mix texts and numbers in one pair of
    // braces. Numbers are written as 0.0 or 1.0: a bare 0 could be a null pointer as well as a
    // double and would not compile. The text pointer is kept as it is, which suits string
    // literals.
    st_Arg(const char* text) : text(text) {}
    st_Arg(double number) : isNumber(true), number(number) {}
    const char* text = "";
    bool isNumber = false;
    double number = 0;
};

bool Send(cl_CharacterManager& manager, const char* id, std::initializer_list<st_Arg> args)
{
    // Index -1 is used for every argument, so the loop relies on the command handing out a new one
    // per call; the arguments then stand in the order of the braces. The answer is whatever
    // ExecuteCmd returns, which for some commands is false even when they did their work.
    cl_Command command(id);
    for (const st_Arg& a : args) {
        if (a.isNumber)
            command.GetInArg(-1)->SetDouble(a.number);
        else
            command.GetInArg(-1)->SetString(a.text);
    }
    return manager.ExecuteCmd(&command);
}

TEST_F(CharacterManagerTest, CommandsAsATable)
{
    ogre->getRootSceneNode()->createChildSceneNode("_game");  // where blob shadows are shown
    Define("hero", R"(<blobshadow><element bone="head"/></blobshadow>)");
    Define("keeper", "");
    cl_Character* hero = manager->LoadCharacter("hero");
    ASSERT_NE(hero, nullptr);
    cl_Puppet* puppet = hero->GetPuppet();
    cl_AvatarHub hub;
    cl_SeamGuard<IGameComponentsHub> hubSeam(&hub);
    cl_Navmesh navmesh;
    hero->SetNavmesh(&navmesh);
    hub.avatar = hero;

    const char* const kAnyError = "*";
    // A row is judged in three ways: by the returned value, by what was logged and by what
    // changed. The last is needed because the returned value alone misleads: "HideBlobShadow"
    // answers false although the shadow is hidden. A null effect means there is nothing further to
    // look at.
    struct Case {
        const char* command;
        std::initializer_list<st_Arg> args;
        bool result;
        const char* error;  // "" none, kAnyError any, else the text
        std::function<bool()> effect;
    };
    // These three read the puppet and the shadow anew each time they are called, so they show the
    // state after the command of the row, not the state when the table was built. A blob shadow
    // counts as shown while its element has a scene node.
    auto subMeshShown = [&] { return puppet->GetSubMesh("head").entity->getVisible(); };
    auto hatShown = [&] { return puppet->GetSlaveObject("hat").entity->isVisible(); };
    auto shadowShown = [&] { return hero->GetBlobShadow()->GetShadowElementPtr(0)->node != nullptr; };
    // The rows build on each other and must keep their order. "ToggleNavMesh" goes on, off and on,
    // and must stay on when "ghost" is not found. "MapSpeaker" with "voice" for both removes the
    // entry, so the map is empty for the next row. The keeper must not be live until the
    // "AddCharacter" row with exactly two arguments; a third one is accepted but adds nobody.
    const Case cases[] = {
        {"HideSubMesh", {"hero", "head"}, true, "", [&] { return !subMeshShown(); }},
        {"ShowSubMesh", {"hero", "head"}, true, "", subMeshShown},
        {"HideSubMesh", {"hero", "nose"}, false, "Changing visibility of submesh 'nose' of character 'hero' failed.", nullptr},
        {"HideSubMesh", {"ghost", "head"}, false, "Changing visibility of submesh 'head' of character 'ghost' failed.", nullptr},
        {"HideSubMesh", {1.0, "head"}, false, "The first parameter in a 'HideSubMesh' command needs to be a character id.", subMeshShown},
        {"HideSubMesh", {"hero"}, false, "The second parameter in a 'HideSubMesh' command needs to be a submesh name.", subMeshShown},
        {"HideSlave", {"hero", "hat"}, true, "", [&] { return !hatShown(); }},
        {"ShowSlave", {"hero", "hat"}, true, "", hatShown},
        {"ShowSlave", {"hero", 2.0}, false, "The second parameter in a 'ShowSlave' command needs to be a slave name.", nullptr},
        {"SetSubMeshAssetRef", {"hero", "torso", "shirt"}, true, "", [&] { return puppet->GetSubMesh("torso").assetRef == "shirt"; }},
        {"SetSubMeshAssetRef", {"hero", "torso"}, false, "The second parameter in a 'SetSubMeshAssetRef' command needs to be the assetRef.", nullptr},
        {"HideBlobShadow", {"hero"}, false, "", [&] { return !shadowShown(); }},
        {"ShowBlobShadow", {"hero"}, false, "", shadowShown},
        {"ShowBlobShadow", {"keeper"}, false, kAnyError, nullptr},  // not live
        {"HideBlobShadow", {}, false, "The first parameter in a 'HideBlobShadow' command needs to be a character id.", nullptr},
        // The hat has no skeleton: the puppet says so, the target is still taken.
        {"SetFocusTarget", {"hero", "head", "hat"}, true, kAnyError, [&] { return hero->GetFocusTargetSlaveName() == "hat"; }},
        {"SetFocusTarget", {"hero", "head", "hat", "x"}, true, "", [&] { return hero->GetFocusTargetSlaveName().empty(); }},
        {"SetFocusTarget", {"ghost", "head"}, true, "Could not set focus target - character not found!", nullptr},
        {"SetFocusTarget", {"hero"}, false, kAnyError, [&] { return hero->GetFocusTargetBoneName() == "head"; }},
        {"SetSpeachPosition", {"hero", "mouth"}, true, "", [&] { return hero->GetSpeachPositionName() == "mouth"; }},
        {"SetSpeachPosition", {"hero"}, false, kAnyError, [&] { return hero->GetSpeachPositionName() == "mouth"; }},
        {"SetCustomOP", {"hero", "off_left"}, true, "", [&] { return hero->GetCustomOffpositionName() == "off_left"; }},
        {"SetCustomOP", {"ghost", "x"}, true, "Could not set custom off position - character not found!", nullptr},
        {"SetExamineDistance", {"hero", 42.0}, true, "", [&] { return hero->GetExamineDistance() == 42.0f; }},
        {"SetExamineDistance", {"hero"}, false, kAnyError, [&] { return hero->GetExamineDistance() == 42.0f; }},
        {"Scale", {"hero", 2.0}, true, "", nullptr},
        {"Scale", {"hero", 1.0, 3.0}, true, "", [&] { return hero->IsScaleChanging(); }},
        {"Scale", {"hero"}, false, "Scaling character failed. Insufficient arguments.", nullptr},
        {"Scale", {"ghost", 2.0}, false, "Scaling character 'ghost' failed.", nullptr},
        {"MapSpeaker", {"voice", "hero"}, true, "", [&] { return manager->GetSpeaker("voice") == hero; }},
        {"MapSpeaker", {"voice", "voice"}, true, "", [&] { return manager->GetSpeakerMap().count("voice") == 0; }},
        {"MapSpeaker", {"voice"}, false, kAnyError, [&] { return manager->GetSpeakerMap().empty(); }},
        {"StopCharacterAnimation", {"hero"}, true, "", nullptr},
        {"StopCharacterAnimation", {"ghost"}, false, "", nullptr},
        {"ToggleNavMesh", {}, true, "", [&] { return navmesh.IsDebugViewShown(); }},
        {"ToggleNavMesh", {"a", "b"}, true, "", [&] { return !navmesh.IsDebugViewShown(); }},
        {"ToggleNavMesh", {"hero"}, true, "", [&] { return navmesh.IsDebugViewShown(); }},
        {"ToggleNavMesh", {"ghost"}, false, "Character width id 'ghost' couldn't be found.", [&] { return navmesh.IsDebugViewShown(); }},
        {"ChangeCertainSlaveMaterial", {"hero", "hat", 0.0, "BaseWhite"}, false, "", [&] {
             // The command answers false even when it succeeds, so the material of the first
             // sub-entity is what tells whether it worked.
             return puppet->GetSlaveObject("hat").entity->getSubEntity(0)->getMaterialName() == "BaseWhite"; }},
        {"ChangeCertainSlaveMaterial", {"hero", "hat"}, false, kAnyError, nullptr},
        {"AddCharacter", {"keeper"}, false, kAnyError, [&] { return manager->GetCharacter("keeper") == nullptr; }},
        {"AddCharacter", {"keeper", "spot", "x"}, true, "", [&] { return manager->GetCharacter("keeper") == nullptr; }},
        {"AddCharacter", {"keeper", "spot"}, true, "", [&] { return manager->GetCharacter("keeper") != nullptr; }},
        {"RemoveCharacter", {}, false, kAnyError, [&] { return manager->GetCharacter("keeper") != nullptr; }},
        {"RemoveCharacter", {"keeper"}, true, "", nullptr},
        {"NoSuchCommand", {"hero"}, false, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " with " + std::to_string(c.args.size()) + " arguments");
        // Cleared before each command, so that the counts below belong to one row and an error
        // expected earlier is not counted again.
        pools.log.ClearLogCache();
        EXPECT_EQ(Send(*manager, c.command, c.args), c.result);
        // The star asks for exactly one error of any wording. A given text must be logged once,
        // whatever else there is, and an empty text asks for no errors at all.
        if (std::string(c.error) == kAnyError) {
            EXPECT_EQ(pools.log.Errors(), 1);
        } else if (*c.error) {
            EXPECT_EQ(pools.log.Count(c.error), 1);
        } else {
            EXPECT_EQ(pools.log.Errors(), 0);
        }
        if (c.effect) {
            EXPECT_TRUE(c.effect());
        }
    }
    // The last toggle left the debug view shown. It is switched off and the hero's link to the
    // navmesh cut before the navmesh, a local, goes away.
    navmesh.DisableDebugView();
    hero->SetNavmesh(nullptr);
    // The hero is still the avatar, so unloading him calls the hub. It is done here, while the hub
    // and its guard exist, and not left to TearDown.
    manager->UnloadAllCharacters();
}
