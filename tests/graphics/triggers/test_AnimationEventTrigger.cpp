// Animation-event triggers against the real demo hero (a character of the character manager)
// and a patch item of the item manager: binding once the object exists, pulses on the puppet's
// events, and objects that go away while the trigger is registered with them, and the other
// way round. Run under AddressSanitizer, a pointer kept to something gone shows here.
#include <memory>
#include <string>
#include <OgreSceneManager.h>
#include <gtest/gtest.h>
#include "graphics/characters/cl_Character.h"
#include "graphics/characters/cl_CharacterManager.h"
#include "graphics/items/cl_ItemManager.h"
#include "graphics/items/cl_PatchItem.h"
#include "graphics/scene/cl_SceneObjectManager.h"
#include "graphics/puppet/cl_Puppet.h"
#include "graphics/triggers/cl_AnimationEventTrigger.h"
#include "pools/PoolsTestSupport.h"
#include "graphics/puppet/PuppetTestSupport.h"
#include "TriggersTestSupport.h"

namespace {

std::string HeroPuppet()
{
    cl_HeroDocument doc;
    TiXmlPrinter printer;
    printer.SetIndent("");
    if (doc.Element())
        doc.Element()->Accept(&printer);
    return printer.Str();
}

// The hero defined (not loaded) in the character manager, the patch item "candle" with the
// animation "flicker" defined in the item manager; the trigger manager made last.
class AnimationEventTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pools.WriteChapter("characters/hero.xml", R"(<asset id="hero"/>)");
        pools.LoadChapter();
        ogre = Ogre::Root::getSingleton().createSceneManager();
        ogre->getRootSceneNode()->createChildSceneNode("_game");
        characters = std::make_unique<cl_CharacterManager>();
        characters->Init(ogre);
        items = std::make_unique<cl_ItemManager>();
        items->Init(ogre);
        TiXmlDocument hero;
        ParseXml(hero, "<character assetref=\"hero\">" + HeroPuppet() + "</character>", "hero");
        characters->LoadFromXml(hero.RootElement(), "chapter", false);
        TiXmlDocument candle;
        ParseXml(candle,
                 "<patchitem assetref=\"candle\"><animations><animation name=\"flicker\" patch=\"candle_patch\"/>"
                 "</animations></patchitem>",
                 "candle");
        items->LoadFromXml(candle.RootElement(), "chapter", false);
        manager = std::make_unique<cl_TriggerManager>();
        TakeTrace();
    }
    void TearDown() override
    {
        manager.reset();
        items.reset();
        characters.reset();
        Ogre::Root::getSingleton().destroySceneManager(ogre);
    }
    cl_AnimationEventTrigger* Load(const std::string& name, const std::string& body,
                                   const std::string& attributes = "")
    {
        EXPECT_TRUE(LoadTriggers(*manager, TriggerXml("animationevent", name, body, attributes)));
        return static_cast<cl_AnimationEventTrigger*>(manager->GetTrigger(name));
    }
    void Send(cl_Character* character, const std::string& event) { character->GetPuppet()->NotifyEventListeners(event); }
    bool Hears(cl_PatchItem* item, const std::string& event, cl_AnimationEventTrigger* trigger)
    {
        const st_PatchAnimationProperties* flicker = item->GetAnimation("flicker");
        const auto listeners = flicker->listeners.find(event);
        return listeners != flicker->listeners.end() && listeners->second.count(trigger) != 0;
    }

    PoolsWorld pools;
    cl_TriggerRemover remover;
    Ogre::SceneManager* ogre = nullptr;
    std::unique_ptr<cl_CharacterManager> characters;
    std::unique_ptr<cl_ItemManager> items;
    cl_SceneObjectManager objects;
    std::unique_ptr<cl_TriggerManager> manager;
};

// The hero does not exist when the trigger loads; the first update after it is made binds.
TEST_F(AnimationEventTest, BindsInTheFirstUpdateAfterTheObjectExists)
{
    cl_AnimationEventTrigger* t = Load("t", "<sceneobject>hero</sceneobject><event>step</event><event>land</event>");
    manager->Update(0.1f);
    EXPECT_EQ(nullptr, t->GetBoundSceneObject());
    cl_Character* hero = characters->LoadCharacter("hero");
    ASSERT_NE(nullptr, hero);
    Send(hero, "step");
    EXPECT_EQ("", TakeTrace()) << "not bound before the update";
    manager->Update(0.1f);
    EXPECT_EQ(hero, t->GetBoundSceneObject());
    for (const char* event : {"step", "jump", "land"})
        Send(hero, event);
    EXPECT_EQ("+t -t +t -t ", TakeTrace());
    t->AddEvent("jump");
    Send(hero, "jump");
    EXPECT_EQ("+t -t ", TakeTrace()) << "an event added later is heard at once";
    manager->Update(0.1f);
    Send(hero, "step");
    EXPECT_EQ("+t -t ", TakeTrace()) << "binding once only";
}

// A trigger that starts triggered runs only its deactivate script on a pulse; a disabled one
// runs nothing.
TEST_F(AnimationEventTest, PulsesFollowTheEdgeRule)
{
    cl_Character* hero = characters->LoadCharacter("hero");
    Load("on", "<sceneobject>hero</sceneobject><event>step</event>", "triggered=\"true\"");
    Load("off", "<sceneobject>hero</sceneobject><event>step</event>", "enabled=\"false\"");
    EXPECT_EQ("+on ", TakeTrace());
    manager->Update(0.1f);
    Send(hero, "step");
    EXPECT_EQ("-on ", TakeTrace());
    Send(hero, "step");
    EXPECT_EQ("+on -on ", TakeTrace());
}

// The hero is unloaded while the trigger listens to its puppet: the trigger lets go, deleting
// it later touches nothing of the hero, and a hero loaded again is bound anew.
TEST_F(AnimationEventTest, ACharacterUnloadedWhileBoundIsLetGo)
{
    cl_AnimationEventTrigger* t = Load("t", "<sceneobject>hero</sceneobject><event>step</event>");
    characters->LoadCharacter("hero");
    manager->Update(0.1f);
    ASSERT_NE(nullptr, t->GetBoundSceneObject());
    characters->UnloadCharacter("hero");
    EXPECT_EQ(nullptr, t->GetBoundSceneObject());
    manager->Update(0.1f);
    EXPECT_EQ(nullptr, t->GetBoundSceneObject());

    cl_Character* again = characters->LoadCharacter("hero");
    manager->Update(0.1f);
    EXPECT_EQ(again, t->GetBoundSceneObject());
    Send(again, "step");
    EXPECT_EQ("+t -t ", TakeTrace());
    characters->UnloadCharacter("hero");
    manager->Delete("t");
    EXPECT_EQ(nullptr, manager->GetTrigger("t"));
}

// The manager goes first (all its triggers with it): the hero's puppet keeps no pointer to them.
TEST_F(AnimationEventTest, TriggersRemovedWhileTheCharacterLivesAreNotCalled)
{
    Load("t", "<sceneobject>hero</sceneobject><event>step</event>");
    Load("u", "<sceneobject>hero</sceneobject><event>step</event>");
    cl_Character* hero = characters->LoadCharacter("hero");
    manager->Update(0.1f);
    manager->Delete("t");
    Send(hero, "step");
    EXPECT_EQ("+u -u ", TakeTrace());
    manager.reset();
    Send(hero, "step");
    EXPECT_EQ("", TakeTrace());
}

// A trigger's script removes triggers while the puppet tells its listeners: the removed ones
// run nothing more (the rest of the pulse included) and are deleted at the manager's next update.
TEST_F(AnimationEventTest, ScriptsMayRemoveTriggersWhileThePuppetNotifies)
{
    Load("a", "<sceneobject>hero</sceneobject><event>step</event>");
    Load("b", "<sceneobject>hero</sceneobject><event>step</event>");
    Load("c", "<sceneobject>hero</sceneobject><event>step</event>");
    static_cast<cl_ScriptTrigger*>(manager->GetTrigger("a"))
        ->SetOnActivateScript("trace = trace .. '+a ' sendcmd('triggertest', 'Remove', 'a') "
                              "sendcmd('triggertest', 'Remove', 'b')");
    cl_Character* hero = characters->LoadCharacter("hero");
    manager->Update(0.1f);
    Send(hero, "step");
    EXPECT_EQ("+a +c -c ", TakeTrace());
    EXPECT_EQ(1u, manager->GetCount());
    manager->Update(0.1f);
    Send(hero, "step");
    EXPECT_EQ("+c -c ", TakeTrace());
}

// A patch item: bound in an update, let go when the item is unloaded, bound again when it is
// loaded again; removing the trigger takes its registrations back.
TEST_F(AnimationEventTest, PatchItemsAreBoundAndLetGo)
{
    cl_AnimationEventTrigger* t = Load("t", "<patchitem>candle</patchitem><event>flicker#spark</event>");
    manager->Update(0.1f);
    EXPECT_EQ(nullptr, t->GetBoundPatchItem());
    cl_PatchItem* candle = items->LoadPatchItem("candle");
    ASSERT_NE(nullptr, candle);
    manager->Update(0.1f);
    EXPECT_EQ(candle, t->GetBoundPatchItem());
    EXPECT_TRUE(Hears(candle, "spark", t));
    t->NotifyPatchAnimationEvent("flicker#spark");
    EXPECT_EQ("+t -t ", TakeTrace());

    ASSERT_TRUE(items->UnloadItem("candle"));
    EXPECT_EQ(nullptr, t->GetBoundPatchItem());
    candle = items->LoadPatchItem("candle");
    manager->Update(0.1f);
    EXPECT_EQ(candle, t->GetBoundPatchItem());
    EXPECT_TRUE(Hears(candle, "spark", t));
    manager->Delete("t");
    EXPECT_FALSE(Hears(candle, "spark", t));
}

}  // namespace
