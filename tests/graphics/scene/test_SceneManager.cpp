// The scene manager's scene changes behind the curtain, avatar switches, interaction flags,
// quality reloads, the camera's saved shot and the spot-light cookie hook, over a stand-in
// loader, HUD and game components, real pools, real characters and a real curtain.
#include <functional>
#include <list>
#include <set>
#include <memory>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <OgreLight.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreRenderable.h>
#include <OgreResourceGroupManager.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>
#include <tinyxml.h>
#include "assets/IGameComponentsHub.h"
#include "assets/cl_CharacterAsset.h"
#include "assets/cl_GameState.h"
#include "assets/cl_ItemAsset.h"
#include "assets/cl_PoolManager.h"
#include "graphics/scene/backdrops/HeadlessScene.h"
#include "common/Seam.h"
#include "EngineSceneNeighbours.h"
#include "graphics/sceneloading/IIngameHud.h"
#include "graphics/sceneloading/ISceneLoaderSteps.h"
#include "graphics/scene/cl_Camera.h"
#include "graphics/characters/cl_Character.h"
#include "graphics/characters/cl_CharacterManager.h"
#include "graphics/scene/cl_Curtain.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "graphics/shots/cl_ShotGenerator.h"
#include "gamecomponents/cl_GameComponents.h"
#include "graphics/puppet/cl_FocusTargetControl.h"
#include "graphics/puppet/cl_Puppet.h"
#include "graphics/puppet/cl_MovementControl.h"
#include "graphics/puppet/cl_TurnControl.h"
#include "graphics/navmesh/NavmeshTestSupport.h"
#include "pools/PoolsTestSupport.h"
#include "graphics/puppet/PuppetTestSupport.h"

namespace {

// Records the loader steps; a load gives the scene the OGRE scene manager and the helpers.
class cl_FakeLoader : public ISceneLoaderSteps {
public:
    // A load in the order the tests rely on: the step is noted, the scene gets its OGRE scene
    // manager and helper nodes, the shadows are set, and last of all the test's hook runs. A
    // change asked for by the hook therefore meets a scene that is already complete, as it would
    // with real scripts.
    void Load(cl_Scene* scene, Ogre::SceneManager* sceneManager, Ogre::Camera*, const std::string& backdrop,
              int level) override
    {
        // Each step ends with a semicolon, so a test can compare a whole sequence of steps as one
        // string, such as "unload scenes_hall;load scenes_yard side 0;".
        record += "load " + Id(scene) + " " + backdrop + " " + std::to_string(level) + ";";
        scene->SetOgreSceneManager(sceneManager);
        for (const auto& helper : helpers)
            scene->AddHelper(helper.first, helper.second);
        // Must be set before InitShadows, which takes its OGRE scene manager from here.
        last = scene;
        InitShadows();
        // The scene's scripts run at the end of the load (init script, backdrop, triggers).
        if (onLoad)
            onLoad(Id(scene));
    }
    // A null description means the same data at another level and gives "reload scenes_hall 2;",
    // while new data gives "reload scenes_hall new 2;". The helpers and the load hook are left
    // alone, since the scene stays the one shown.
    void Reload(cl_Scene* scene, TiXmlElement* description, int level) override
    {
        // The id is read before the description is replaced, so the step names the scene by the
        // data it had so far.
        record += "reload " + Id(scene) + (description ? " new " : " ") + std::to_string(level) + ";";
        if (description)
            scene->SetSceneDescription(description);
        last = scene;
        InitShadows();
    }
    // The step is noted before the exit script runs, so whatever the script adds to the record
    // stands after "unload <scene>;".
    void Unload(cl_Scene* scene) override
    {
        record += "unload " + Id(scene) + ";";
        // The exit script.
        if (onUnload)
            onUnload(Id(scene));
    }
    // The seconds are cut to a whole number to keep the text stable: 1.0 and 1.5 both give "soon
    // 1;".
    void NotifyOnLeavingSceneSoon(float seconds) override { record += "soon " + std::to_string(int(seconds)) + ";"; }
    // Texture shadows when the layout has them.
    void InitShadows() override
    {
        // Until the first load or reload there is no scene to take an OGRE scene manager from, and
        // the call does nothing.
        if (last && last->GetOgreSceneManager())
            last->GetOgreSceneManager()->setShadowTechnique(shadows ? Ogre::SHADOWTYPE_TEXTURE_ADDITIVE_INTEGRATED
                                                                    : Ogre::SHADOWTYPE_NONE);
    }

    // Names a scene by its description's assetref. A null scene, a scene without description and a
    // missing attribute all give "?", so a step on the wrong scene shows up in the compared text
    // and does not crash the test.
    static std::string Id(cl_Scene* scene)
    {
        TiXmlElement* description = scene ? scene->GetSceneDescription() : nullptr;
        const char* id = description ? description->Attribute("assetref") : nullptr;
        return id ? id : "?";
    }

    // The loader's steps since the last Forget, in the order they came.
    std::string record;
    // Nodes by helper name, filled by SetUp and handed to whichever scene is loaded, so hall and
    // yard share the same places. The pointers are borrowed from the OGRE scene.
    std::map<std::string, Ogre::SceneNode*> helpers;
    // Whether the layout has shadows. It is read by InitShadows, so a change shows after the next
    // load, reload or shadow switch.
    bool shadows = true;
    cl_Scene* last = nullptr;
    // Called with the scene's id at the end of Load and Unload when set. A hook that captures a
    // test's locals has to be cleared before those locals go.
    std::function<void(const std::string&)> onLoad, onUnload;
};

// Keeps two kinds of evidence: the busy flag and mouse-over text as they stand now, so repeated
// calls make no difference, and the resets and spoken-text removals as a record, where number and
// order count.
class cl_FakeHud : public IIngameHud {
public:
    void SetBusy(bool b) override { busy = b; }
    void Reset() override { record += "reset;"; }
    void SetMouseOverText(const std::string& text) override { mouseOver = text; }
    void RemoveSpokenTexts() override { record += "spoken;"; }
    bool busy = false;
    // Not cleared by Forget, so a text found here may date from before the step under test.
    std::string mouseOver;
    std::string record;
};

// The avatar is the game state's current character, as in the game.
class cl_FakeComponents : public IGameComponentsHub {
public:
    cl_Character* GetAvatar() const override { return avatar; }
    // Sets the pointer alone, with no entry in the record and no change to the game state, unlike
    // SetAvatarById.
    void SetAvatar(cl_Character* a) override { avatar = a; }
    // The game state learns the id first, then the avatar becomes whatever the character manager
    // returns for it. Tests read the note "avatar <id>;" to see when, and how often, the manager
    // made the switch.
    void SetAvatarById(const std::string& id) override
    {
        record += "avatar " + id + ";";
        cl_GameState::GetSingleton()->SetCurrentCharacterId(id);
        avatar = cl_CharacterManager::GetSingleton()->GetCharacter(id);
    }
    // Tells emptying the hand from filling it. A scene change is expected to leave exactly "hand
    // null;".
    void SetHandItem(cl_ItemAsset* item) override { record += item ? "hand item;" : "hand null;"; }
    // The channel is part of the note because an avatar switch is expected to ask for channel -1,
    // which reads "queue -1;".
    void CheckSequenceQueue(int channel) override { record += "queue " + std::to_string(channel) + ";"; }
    void NotifyItemChanged(cl_ItemAsset*) override {}
    std::string GetInventoryItemTag(const std::string&) const override { return ""; }
    // Borrowed from the character manager. Tests set it to null to play without an avatar.
    cl_Character* avatar = nullptr;
    std::string record;
};

// Every scene asset notes "<scene>:<event>=<previous or next scene>;" in the Lua global "trace",
// then calls the Lua global "onEnter" or "onLeave" with its id when a test has set one.
const char* const kSceneChart = R"(<scxml initialstate="idle"><state id="idle">
  <transition event="scene.Enter" target="idle"><script>trace = trace .. this .. ':enter=' .. tostring(eventdata) .. ';'
    if onEnter then onEnter(this) end</script></transition>
  <transition event="scene.Leave" target="idle"><script>trace = trace .. this .. ':leave=' .. tostring(eventdata) .. ';'
    if onLeave then onLeave(this) end</script></transition>
</state></scxml>)";

// Builds a character's XML from the shared hero document: its element is printed to text and
// wrapped in a character element with the id asked for. Hero and sage thus have the same contents
// and differ in their assetref.
std::string CharacterDefinition(const std::string& id)
{
    cl_HeroDocument hero;
    TiXmlPrinter printer;
    printer.SetIndent("");
    if (hero.Element())
        hero.Element()->Accept(&printer);
    return "<character assetref=\"" + id + "\">" + printer.Str() + "</character>";
}

// Every test starts from the same point: the hall is shown, the hero is the avatar, the sage
// stands in the same scene, the curtain is up and the records are empty. A test then makes
// requests, moves time on with RunCurtain or the game clock, and ends walks itself with
// Stop(true).
class SceneManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        // OGRE's resource group manager is a singleton and outlives the fixture, so a later test
        // in the same process can find the group already there and must not add its folders again.
        if (!groups.resourceGroupExists("SceneManagerTest")) {
            const std::string common = std::string(RUVO_BUNDLE_DIR) + "/gamedata/common/";
            for (const char* folder : {"meshes", "materials", "puppets"})
                groups.addResourceLocation(common + folder, "FileSystem", "SceneManagerTest");
            groups.initialiseResourceGroup("SceneManagerTest");
        }
        // Hall and yard share this chart and tell their events apart by the id it writes. The menu
        // gets no chart and so leaves nothing in the trace.
        pools.WriteChapter("scene.scxml", kSceneChart);
        pools.WriteChapter("scenes.xml", R"(<assetpool>
  <asset id="scenes_hall"><logic statechart="scene.scxml"/></asset>
  <asset id="scenes_yard"><logic statechart="scene.scxml"/></asset>
  <asset id="scenes_menu"/>
</assetpool>)");
        pools.WriteChapter("characters/hero.xml", R"(<asset id="char_hero"/>)");
        pools.WriteChapter("characters/sage.xml", R"(<asset id="char_sage"/>)");
        pools.LoadChapter();
        ASSERT_TRUE(pools.StartGame(R"(<gamestate><currentcharacter characterid="char_hero"/></gamestate>)"));
        // Built before the characters, because Place hands each of them its address.
        ASSERT_TRUE(BuildPlain(navmesh, ToArrays(HoleAndIslandGrid())));

        characters = std::make_unique<cl_CharacterManager>();
        characters->Init(world.scene);
        for (const char* id : {"char_hero", "char_sage"}) {
            TiXmlDocument definition;
            ASSERT_TRUE(ParseXml(definition, CharacterDefinition(id), id));
            characters->LoadFromXml(definition.RootElement(), "chapter", false);
        }
        // The hero stands 350 units from the sage along x, so a switch between them has a distance
        // to walk.
        hero = Place("char_hero", Ogre::Vector3(50, 0, 50));
        sage = Place("char_sage", Ogre::Vector3(400, 0, 50));
        ASSERT_TRUE(hero && sage);

        // The names matter, as the manager looks places up by them. When a switch is cut short by
        // a click, the hero ends at "op_char_hero" (100, 0, 250) and the sage at
        // "op_char_sage_target" (350, 0, 50).
        for (const auto& helper : std::vector<std::pair<const char*, Ogre::Vector3>>{
                 {"sp_default", {480, 0, 20}}, {"sp_default_target", {450, 0, 250}},
                 {"op_char_hero", {100, 0, 250}}, {"op_char_hero_target", {150, 0, 250}},
                 {"op_char_sage", {450, 0, 50}}, {"op_char_sage_target", {350, 0, 50}}})
            loader.helpers[helper.first] = world.gameRoot->createChildSceneNode(helper.first, helper.second);
        // New nodes get their derived positions in an update, and no frame is rendered here that
        // would do it.
        world.scene->getRootSceneNode()->_update(true, false);

        // The menu is registered like the others but marked as an overlay, which makes it a known
        // scene that must still be refused as the target of a fade.
        for (const char* description : {R"(<scene assetref="scenes_hall"/>)", R"(<scene assetref="scenes_yard"/>)",
                                         R"(<scene assetref="scenes_menu" isOverlay="true"/>)"}) {
            TiXmlDocument document;
            ASSERT_TRUE(ParseXml(document, description, "scene"));
            scenes->LoadFromXml(document.RootElement(), "chapter", false);
        }
        // Has to come before the first LoadScene, so that this load already goes to the recording
        // loader.
        scenes->SetLoaderSteps(&loader);
        scenes->Init(world.scene, world.camera);
        ASSERT_TRUE(scenes->GetCurtain());
        // The game starts in the hall with the hero as avatar, the curtain up.
        components.avatar = hero;
        // The last argument is false, so the hall is entered without a scene event, as when a game
        // is loaded.
        scenes->LoadScene("scenes_hall", "default", false);
        RunCurtain();
        // Entering took the hall's navmesh, which the stand-in loader does not make.
        for (cl_Character* character : {hero, sage})
            character->SetNavmesh(&navmesh);
        // Drops the steps made by the setup itself, so a test's expected text begins with its own
        // first action.
        Forget();
    }
    // The scene manager goes first, while the characters it may still be walking are there to be
    // released from it.
    void TearDown() override
    {
        scenes.reset();
        characters.reset();
    }
    // The walks the manager started stop unheard when it goes.
    void ExpectNoWalkFor(cl_SceneManager* manager)
    {
        // The cast compares the address as the interface a character holds. With several base
        // classes it can differ from the address of the manager object.
        for (cl_Character* character : {hero, sage})
            EXPECT_NE(static_cast<IActionInitiator*>(manager), character->GetActionInitiator());
    }

    // Loads the character, hangs it into the scene and gives it position, navmesh and the three
    // controls a walk asks for, then makes it active. It returns null when the load fails, which
    // SetUp turns into a failed assertion.
    cl_Character* Place(const std::string& id, const Ogre::Vector3& position)
    {
        cl_Character* character = characters->LoadCharacter(id);
        if (!character)
            return nullptr;
        // OGRE refuses to add a node that already has a parent.
        if (!character->GetSceneNode()->getParentSceneNode())
            world.gameRoot->addChild(character->GetSceneNode());
        character->GetSceneNode()->setPosition(position);
        // Holds until a scene is entered, which replaces it. That is why SetUp sets the navmesh a
        // second time after loading the hall.
        character->SetNavmesh(&navmesh);
        // Controls that take requests; the tests end the walks by hand.
        character->SetMovementControl(AddControl<cl_MovementControl>(*character, "move"));
        character->SetTurnControl(AddControl<cl_TurnControl>(*character, "turn"));
        character->SetFocusTargetControl(AddControl<cl_FocusTargetControl>(*character, "focus"));
        character->SetActive(true);
        return character;
    }
    // Makes a control, hands it to the puppet, which owns it from then on, and returns a borrowed
    // pointer for the character's setter. The character is also entered as the listener for
    // results, so that Stop can end a request and be heard by whoever started the walk.
    template <class T>
    T* AddControl(cl_Character& character, const std::string& name)
    {
        auto control = std::make_unique<T>();
        // Taken before the move below, which leaves the unique_ptr empty.
        T* added = control.get();
        EXPECT_TRUE(character.GetControlledPuppet()->AddControl(name, std::move(control)));
        added->SetResultListener(&character);
        added->SetVisualStateHolder(&character);
        return added;
    }
    // Runs the curtain's fade to its end, the notice included (not a fade the notice starts).
    void RunCurtain()
    {
        // At most 100 steps of 0.1 s, so ten seconds of fading, which keeps a curtain that never
        // settles from hanging the test.
        cl_Curtain* curtain = scenes->GetCurtain();
        for (int i = 0; i < 100 && curtain->IsFading(); ++i) {
            // Read before the update: the step that begins with nothing remaining is the one that
            // sends the notice. The loop stops right after it, because the notice may start the
            // opposite fade. A full scene change therefore takes two calls, one for the fall and
            // the change, one for the rise.
            const bool notifies = curtain->GetRemaining() == 0.0f;
            curtain->Update(0.1f);
            if (notifies)
                break;
        }
    }
    // Empties the records, the Lua trace and the log, but leaves state as it is: the scene shown,
    // the avatar, the busy flag and the mouse-over text.
    void Forget()
    {
        loader.record.clear();
        hud.record.clear();
        components.record.clear();
        pools.ClearTrace();
        pools.log.ClearLogCache();
    }
    // The scene kept in the character's pool asset, which is separate from the game state's
    // current scene. "?" means that there is no such asset, as opposed to an asset with an empty
    // scene.
    std::string SceneOf(const std::string& characterId)
    {
        cl_ItemAsset* asset = cl_PoolManager::GetSingleton()->GetItemOrCharacter(characterId);
        return asset ? asset->GetCurrentScene() : "?";
    }
    // The scene as the saved game would have it. Tests compare it with the manager's own name for
    // the scene, which is empty while a change waits.
    std::string StateScene() { return pools.state.GetCurrentSceneId(); }
    // SetUp has asserted that the curtain exists, so it may be dereferenced here.
    cl_Curtain& Curtain() { return *scenes->GetCurtain(); }

    // Members are destroyed in reverse order. What others point to is therefore declared first:
    // the navmesh before the characters, and the fakes before their seam guards and before the
    // scene manager.
    PoolsWorld pools;
    HeadlessScene world;
    cl_Navmesh navmesh;
    cl_FakeHud hud;
    cl_SeamGuard<IIngameHud> hudSeam{&hud};
    cl_FakeComponents components;
    cl_SeamGuard<IGameComponentsHub> componentsSeam{&components};
    cl_FakeLoader loader;
    std::unique_ptr<cl_CharacterManager> characters;
    // Made by its initialiser, after the HUD and the game components are in their seams. SetUp
    // still has to give it the loader and the OGRE scene.
    std::unique_ptr<cl_SceneManager> scenes = std::make_unique<cl_SceneManager>();
    cl_Character* hero = nullptr;
    cl_Character* sage = nullptr;
};

// ---- Scene changes ----

TEST_F(SceneManagerTest, TheFirstLoadEntersWithoutAScenePreviouslyShown)
{
    // Undoes the load made by SetUp. Its unload step is dropped by the Forget below, so the
    // expected record holds the load alone.
    scenes->ReleaseCurrentScene();
    EXPECT_EQ(nullptr, scenes->GetCurrentScene());
    EXPECT_EQ("", scenes->GetCurrentSceneName());
    Forget();
    scenes->LoadScene("scenes_yard", "side", true);
    EXPECT_EQ("load scenes_yard side 0;", loader.record);
    // The enter event carries the previous scene, and with none shown before, its data is empty.
    EXPECT_EQ("scenes_yard:enter=;", pools.Trace());
    EXPECT_EQ("scenes_yard", scenes->GetCurrentSceneName());
}

// The false argument marks the load of a saved game: the scenes are swapped at once, without the
// announcement "soon 1;" and without leave or enter events.
TEST_F(SceneManagerTest, LoadingAGameSendsNoSceneEvents)
{
    scenes->LoadScene("scenes_yard", "side", false);
    EXPECT_EQ("unload scenes_hall;load scenes_yard side 0;", loader.record);
    EXPECT_EQ("", pools.Trace());
    EXPECT_EQ("scenes_yard", scenes->GetCurrentSceneName());
    // The curtain closed at once and rises now.
    EXPECT_TRUE(Curtain().IsFading());
    RunCurtain();
    EXPECT_TRUE(Curtain().IsUp());
}

// The whole change from the hall to the yard, with the curtain up or black when it starts.
TEST_F(SceneManagerTest, FadeToSceneChangesBehindTheCurtain)
{
    struct st_Case {
        const char* name;
        bool black;
        const char* recordAtStart;  // the loader's steps inside the call
    };
    // With the curtain up the call just announces the change and starts the fall. With the curtain
    // already black there is nothing to wait for, so unload and load happen inside the call and no
    // announcement is made.
    for (const st_Case& c : {st_Case{"curtain up", false, "soon 1;"},
                             st_Case{"curtain black", true, "unload scenes_hall;load scenes_yard default 0;"}}) {
        SCOPED_TRACE(c.name);
        // The first case ends in the yard, so each case begins by going back to the hall with the
        // curtain up.
        scenes->LoadScene("scenes_hall", "default", false);
        RunCurtain();
        if (c.black)
            Curtain().SetDown();
        Forget();

        scenes->FadeToScene("scenes_yard");
        EXPECT_EQ(c.recordAtStart, loader.record);
        EXPECT_FALSE(scenes->MayInteract());
        EXPECT_TRUE(hud.busy);
        if (!c.black) {
            // The name is empty as soon as the change is asked for, although the hall is still
            // loaded, as the record without an unload shows.
            EXPECT_EQ("", scenes->GetCurrentSceneName());
            // Five steps of 0.1 s are half a second, less than the second announced, so the
            // curtain is still on its way down.
            for (int i = 0; i < 5; ++i)
                Curtain().Update(0.1f);
            EXPECT_EQ("soon 1;", loader.record) << "nothing changes while the curtain falls";
            // Runs to the notice of the closed curtain, which carries out the change and starts
            // the rise.
            RunCurtain();
        }
        // Leave comes before enter, and each names the other scene: the hall hears where the game
        // goes, the yard where it came from.
        EXPECT_EQ("scenes_hall:leave=scenes_yard;scenes_yard:enter=scenes_hall;", pools.Trace());
        EXPECT_EQ("spoken;", hud.record);
        EXPECT_EQ("hand null;", components.record);
        // Three places hold the current scene and must agree after a change: the manager, the game
        // state and the avatar's asset.
        EXPECT_EQ("scenes_yard", scenes->GetCurrentSceneName());
        EXPECT_EQ("scenes_yard", StateScene());
        EXPECT_EQ("scenes_yard", SceneOf("char_hero"));
        // Changed, but the curtain still rises: no interaction yet.
        EXPECT_TRUE(Curtain().IsFading());
        EXPECT_FALSE(scenes->MayInteract());
        EXPECT_TRUE(hud.busy);
        RunCurtain();
        EXPECT_TRUE(Curtain().IsUp());
        EXPECT_TRUE(scenes->MayInteract());
        EXPECT_FALSE(hud.busy);
    }
}

// A target must be registered and must not be an overlay. Otherwise one error is logged and
// nothing else moves: no loader step, no fade, no lock on interaction, and the hall keeps its
// name.
TEST_F(SceneManagerTest, NoFadeToUnknownOrOverlayScenes)
{
    cl_EngineSceneNeighbours neighbours;
    cl_SeamGuard<ISceneNeighbours> neighboursSeam{&neighbours};
    struct st_Case {
        const char* id;
        bool border;  // a click in the hall's exit border
    };
    for (const st_Case& c : {st_Case{"scenes_nowhere", false}, st_Case{"scenes_menu", false}, st_Case{"", false},
                             st_Case{"scenes_nowhere", true}}) {
        // The border case repeats an id already used, so the label tells the two apart.
        SCOPED_TRACE(std::string(c.id) + (c.border ? " border" : ""));
        Forget();
        if (c.border) {
            scenes->GetCurrentScene()->SetExit(true, c.id);
            // The click counts as taken, because it lies in the exit border, even though the fade
            // it asks for is refused.
            EXPECT_TRUE(scenes->GetCurrentScene()->Click(0.01f, 0.5f));
        } else {
            scenes->FadeToScene(c.id);
        }
        // Exactly one error: the refusal is reported once, whichever way the request came.
        EXPECT_EQ(1, pools.log.Errors()) << pools.log.All();
        EXPECT_EQ("", loader.record);
        EXPECT_FALSE(Curtain().IsFading());
        EXPECT_TRUE(scenes->MayInteract());
        EXPECT_EQ("scenes_hall", scenes->GetCurrentSceneName());
    }
}

// A refused fade leaves the change under way alone: the leave walk still ends in the yard.
TEST_F(SceneManagerTest, ARefusedFadeKeepsTheChangeUnderWay)
{
    // The walk has started and the yard is the target. The fade asked for next has to be checked
    // before it touches this target, or the walk would end nowhere.
    scenes->LeaveToScene("scenes_yard");
    scenes->FadeToScene("scenes_nowhere");
    EXPECT_EQ("scenes_yard", scenes->GetTargetSceneId());
    EXPECT_TRUE(scenes->IsLeaveRequested());
    // Stands for the end of the walk. The manager hears it and starts the fade to the yard.
    hero->Stop(true);
    RunCurtain();
    EXPECT_EQ("scenes_yard", scenes->GetCurrentSceneName());
    RunCurtain();
    EXPECT_TRUE(scenes->MayInteract());
}

// When the target is already shown there is no unload, load or event, but the curtain still has to
// rise. Without that the player would stay behind a black screen with interaction locked.
TEST_F(SceneManagerTest, GoToTheSceneShownLoadsNothingButEndsTheChange)
{
    Curtain().SetDown();
    scenes->GoToScene("scenes_hall", "default", true, true);
    EXPECT_EQ("", loader.record);
    EXPECT_EQ("", pools.Trace());
    EXPECT_TRUE(Curtain().IsFading());
    EXPECT_EQ("scenes_hall", scenes->GetCurrentSceneName());
    RunCurtain();
    EXPECT_TRUE(scenes->MayInteract());
}

// Calls the change itself, with the curtain down, where no earlier check has caught the bad id.
// The old scene has to survive this, so nothing may be unloaded or recorded before the id is known
// to be good.
TEST_F(SceneManagerTest, GoToAnUnknownSceneIsAnErrorAndRecordsNothing)
{
    Curtain().SetDown();
    scenes->GoToScene("scenes_nowhere", "default", true, true);
    EXPECT_EQ(1, pools.log.Count("scenes_nowhere"));
    // The message for the player, in German: "This scene does not exist yet!"
    EXPECT_EQ("Diese Szene gibt es noch nicht!", hud.mouseOver);
    EXPECT_EQ("", loader.record);
    // Neither the game state nor the avatar's asset may take the unknown id, or a game saved now
    // would name a scene that cannot be loaded.
    EXPECT_EQ("scenes_hall", StateScene());
    EXPECT_EQ("scenes_hall", SceneOf("char_hero"));
    EXPECT_EQ("scenes_hall", scenes->GetCurrentSceneName());
    EXPECT_TRUE(Curtain().IsFading()) << "the curtain rises";
    RunCurtain();
    EXPECT_TRUE(scenes->MayInteract());
}

// Scripts run by a change (the new scene's load, the old one's exit script, the handlers of
// "scene.Leave" and "scene.Enter") ask for another change: it waits until the curtain is up
// again, then the curtain falls once more and the latest request is carried out.
TEST_F(SceneManagerTest, AChangeAskedForDuringAChangeWaitsForItsEnd)
{
    // Two requests in a row, first the yard, then the hall. The later one must win, so each case
    // has to end back in the hall.
    const char* const ask = "sendcmd('scenemanager', 'GoToScene', 'scenes_yard') "
                            "sendcmd('scenemanager', 'GoToScene', 'scenes_hall')";
    struct st_Case {
        const char* name;
        std::function<void()> arrange;
    };
    int asked = 0;
    // A few times at most: without the wait each request would run inside the last one.
    auto askIn = [&](const std::string& scene) {
        // The scene's name is captured by value, because the parameter is gone once the lambda has
        // been returned. The rest is captured by reference and belongs to the test.
        return [&, scene](const std::string& id) {
            // The scene is compared first, so calls for the other scene do not use up the count.
            if (id == scene && asked++ < 3)
                pools.lua.ExecuteString(ask);
        };
    };
    // Returns a function that defines the Lua handler when the case is arranged. For "onLeave" and
    // the hall it reads: onLeave = function(id) if id == 'scenes_hall' and asked < 3 then ... end
    // end. The counter is a Lua global and is set back to 0 each time.
    auto askFromLua = [&](const char* global, const char* scene) {
        return [&, global, scene] {
            pools.lua.ExecuteString(std::string("asked = 0 ") + global + " = function(id) if id == '" + scene +
                                    "' and asked < 3 then asked = asked + 1 " + ask + " end end");
        };
    };
    const std::vector<st_Case> cases = {
        {"the yard's load", [&] { loader.onLoad = askIn("scenes_yard"); }},
        {"the hall's exit script", [&] { loader.onUnload = askIn("scenes_hall"); }},
        {"the hall's scene.Leave", askFromLua("onLeave", "scenes_hall")},
        {"the yard's scene.Enter", askFromLua("onEnter", "scenes_yard")},
    };
    for (const st_Case& c : cases) {
        SCOPED_TRACE(c.name);
        scenes->LoadScene("scenes_hall", "default", false);
        RunCurtain();
        Forget();
        asked = 0;
        c.arrange();

        scenes->FadeToScene("scenes_yard");
        // Carries out the change to the yard, during which the script asks for the hall. The
        // record below still shows a single change, so the request has not run inside it.
        RunCurtain();
        // The requests have been made. Without clearing the hooks the second change would ask
        // again and no case would come to rest.
        loader.onLoad = nullptr;
        loader.onUnload = nullptr;
        pools.lua.ExecuteString("onLeave = nil onEnter = nil");
        EXPECT_EQ("soon 1;unload scenes_hall;load scenes_yard default 0;", loader.record);
        EXPECT_EQ("scenes_hall:leave=scenes_yard;scenes_yard:enter=scenes_hall;", pools.Trace());
        EXPECT_EQ("scenes_yard", scenes->GetCurrentSceneName());
        EXPECT_EQ("scenes_yard", StateScene());
        // Name and scene object are checked separately: a nested change could leave one of them at
        // the hall and the other at the yard.
        EXPECT_EQ(scenes->GetScene("scenes_yard"), scenes->GetCurrentScene());
        EXPECT_TRUE(scenes->HasQueuedChange());
        EXPECT_FALSE(scenes->MayInteract());

        // Up, then down again for the change asked for.
        RunCurtain();
        // The rise has ended and its notice has started the waiting change, so the player never
        // gets a moment to interact in between.
        EXPECT_TRUE(scenes->IsChanging());
        EXPECT_FALSE(scenes->MayInteract());
        RunCurtain();
        // The waiting change goes the full way, with its own announcement and its own fall of the
        // curtain.
        EXPECT_EQ("soon 1;unload scenes_hall;load scenes_yard default 0;soon 1;unload scenes_yard;"
                  "load scenes_hall default 0;",
                  loader.record);
        EXPECT_EQ("scenes_hall:leave=scenes_yard;scenes_yard:enter=scenes_hall;"
                  "scenes_yard:leave=scenes_hall;scenes_hall:enter=scenes_yard;",
                  pools.Trace());
        EXPECT_EQ("scenes_hall", scenes->GetCurrentSceneName());
        EXPECT_EQ("scenes_hall", StateScene());
        EXPECT_EQ("scenes_hall", SceneOf("char_hero"));
        RunCurtain();
        EXPECT_FALSE(scenes->HasQueuedChange());
        EXPECT_TRUE(scenes->MayInteract());
    }
}

// Whatever else moves the curtain while a change waits for it to fall, the change ends: it goes
// on when the curtain is down or falls again, and ends where it is when its target was taken away.
TEST_F(SceneManagerTest, AChangeEndsWhateverTheCurtainDoes)
{
    struct st_Case {
        const char* name;
        std::function<void()> meddle;
        const char* scene;  // shown in the end
    };
    // The first three cases move the curtain directly and leave the target alone, so the yard is
    // still reached. The command goes through the manager and takes the target away, so the game
    // stays in the hall.
    const std::vector<st_Case> cases = {
        {"raised by a fade from black", [&] { Curtain().Up(0.5f); }, "scenes_yard"},
        {"a fade to black skipped", [&] { Curtain().SetDown(); }, "scenes_yard"},
        {"a fade from black skipped", [&] { Curtain().SetUp(); }, "scenes_yard"},
        {"the FadeFromBlack command", [&] { scenes->FadeFromBlack(0.5f); }, "scenes_hall"},
    };
    for (const st_Case& c : cases) {
        SCOPED_TRACE(c.name);
        scenes->LoadScene("scenes_hall", "default", false);
        RunCurtain();
        scenes->FadeToScene("scenes_yard");
        // One frame into the fall. The game clock is used here instead of RunCurtain because it
        // drives the manager as well, which has to notice what was done to its curtain.
        pools.clock.TriggerUpdates(0.1f);
        c.meddle();
        // Six seconds of game time, enough for the curtain to fall again and rise.
        for (int i = 0; i < 60; ++i)
            pools.clock.TriggerUpdates(0.1f);
        EXPECT_EQ(c.scene, scenes->GetCurrentSceneName());
        EXPECT_FALSE(scenes->IsChanging());
        EXPECT_TRUE(Curtain().IsUp());
        EXPECT_FALSE(Curtain().IsFading());
        EXPECT_TRUE(scenes->MayInteract());
        EXPECT_FALSE(hud.busy);
    }
}

// A loaded game or a new chapter asked for while a change unloads and loads does not run inside
// it: the curtain stays closed until the load has ended, then the load asked for runs in place of
// any change asked for before it.
TEST_F(SceneManagerTest, ALoadAskedForDuringALoadWaitsForItsEnd)
{
    struct st_Case {
        const char* name;
        bool fromExitScript;  // the hall's exit script asks, else the yard's load
        std::function<void()> start;
        const char* record;  // the loader's steps up to the end of the load that asked ("asked;": it asked)
        const char* trace;
    };
    const std::vector<st_Case> cases = {
        {"the yard's load during a fade", false, [&] { scenes->FadeToScene("scenes_yard"); },
         "soon 1;unload scenes_hall;load scenes_yard default 0;asked;",
         "scenes_hall:leave=scenes_yard;scenes_yard:enter=scenes_hall;"},
        {"the hall's exit script during a fade", true, [&] { scenes->FadeToScene("scenes_yard"); },
         "soon 1;unload scenes_hall;asked;load scenes_yard default 0;",
         "scenes_hall:leave=scenes_yard;scenes_yard:enter=scenes_hall;"},
        {"the yard's load during a loaded game's load", false,
         [&] { scenes->LoadScene("scenes_yard", "default", false); },
         "unload scenes_hall;load scenes_yard default 0;asked;", ""},
    };
    for (const st_Case& c : cases) {
        SCOPED_TRACE(c.name);
        scenes->LoadScene("scenes_hall", "default", false);
        RunCurtain();
        Forget();
        int asked = 0;
        // Asks once, in the first call for the given scene: asked++ yields 0 then and a larger
        // number afterwards. It asks for a change and then for a load, of which the load must win.
        // "asked;" is noted after both calls, so had either run at once, its steps would stand
        // before that mark.
        auto ask = [&](const std::string& id, const char* scene) {
            if (id != scene || asked++)
                return;
            scenes->FadeToScene("scenes_hall");
            scenes->LoadScene("scenes_hall", "side", false);
            loader.record += "asked;";
        };
        // The hooks refer to ask and asked, which last for one turn of the loop. They are cleared
        // below, before the turn ends.
        if (c.fromExitScript)
            loader.onUnload = [&](const std::string& id) { ask(id, "scenes_hall"); };
        else
            loader.onLoad = [&](const std::string& id) { ask(id, "scenes_yard"); };

        c.start();
        // The curtain alone: the next frame of the game clock starts the load asked for.
        RunCurtain();
        // The load that asked has ended; the curtain stays closed for the one asked for.
        EXPECT_EQ(c.record, loader.record);
        // The yard was loaded to the end and entered in the game state, and the load asked for
        // still waits behind the closed curtain.
        EXPECT_TRUE(scenes->HasQueuedChange());
        EXPECT_FALSE(scenes->MayInteract());
        EXPECT_FALSE(Curtain().IsUp());
        EXPECT_EQ("scenes_yard", StateScene());
        for (int i = 0; i < 60; ++i)
            pools.clock.TriggerUpdates(0.1f);
        loader.onLoad = nullptr;
        loader.onUnload = nullptr;
        // The backdrop "side" shows that the load ran and not the fade asked for before it, which
        // would have given "default". There is no "soon 1;" because the curtain was already
        // closed.
        EXPECT_EQ(std::string(c.record) + "unload scenes_yard;load scenes_hall side 0;", loader.record);
        // The trace has not grown: a loaded game sends no scene events, and the dropped fade sent
        // none either.
        EXPECT_EQ(c.trace, pools.Trace());
        EXPECT_EQ("scenes_hall", scenes->GetCurrentSceneName());
        EXPECT_EQ(scenes->GetScene("scenes_hall"), scenes->GetCurrentScene());
        EXPECT_EQ("scenes_hall", StateScene());
        EXPECT_FALSE(scenes->HasQueuedChange());
        EXPECT_TRUE(Curtain().IsUp());
        EXPECT_TRUE(scenes->MayInteract());
    }
}

// ---- Leaving on foot ----

TEST_F(SceneManagerTest, LeaveToSceneWalksOutThenFades)
{
    // Applies to the next change alone, and the entry into the yard sets it back to "undefined".
    scenes->VisualizeNextSceneChangeAsLeave(true, "items_door");
    scenes->LeaveToScene("scenes_yard");
    // The manager is the hero's action initiator, so it is told when the walk ends. Until then the
    // curtain stays up, but the change already counts: the name is empty and interaction is
    // locked.
    EXPECT_EQ(scenes.get(), hero->GetActionInitiator()) << "the hero walks out";
    EXPECT_FALSE(Curtain().IsFading());
    EXPECT_EQ("", scenes->GetCurrentSceneName());
    EXPECT_FALSE(scenes->MayInteract());
    hero->Stop(true);
    EXPECT_TRUE(Curtain().IsFading());
    RunCurtain();
    EXPECT_EQ("scenes_yard", scenes->GetCurrentSceneName());
    EXPECT_EQ("undefined", scenes->GetLeaveVisualisation()) << "used up by the entry";
}

// With no avatar there is nobody whose walk could end, so waiting for one would block the game.
// The fade starts inside the call.
TEST_F(SceneManagerTest, LeaveToSceneWithoutAvatarFadesAtOnce)
{
    components.avatar = nullptr;
    scenes->LeaveToScene("scenes_yard");
    EXPECT_TRUE(Curtain().IsFading());
    RunCurtain();
    EXPECT_EQ("scenes_yard", scenes->GetCurrentSceneName());
    RunCurtain();
    EXPECT_TRUE(scenes->MayInteract());
}

// The id is checked before the hero is sent off, so no walk and no lock have to be undone.
TEST_F(SceneManagerTest, LeaveToAnUnknownSceneDoesNotStart)
{
    scenes->LeaveToScene("scenes_nowhere");
    EXPECT_EQ(nullptr, hero->GetActionInitiator());
    EXPECT_TRUE(scenes->MayInteract());
    EXPECT_EQ(1, pools.log.Count("scenes_nowhere"));
}

// The first click replaces the walk by the fade and clears the leave request. The hero may still
// be walking then, so both a second click and the late end of the walk have to leave the running
// fade alone.
TEST_F(SceneManagerTest, AClickCutsTheLeaveWalkShortOnce)
{
    scenes->LeaveToScene("scenes_yard");
    scenes->OnClick();
    EXPECT_TRUE(Curtain().IsFading());
    EXPECT_FALSE(scenes->IsLeaveRequested());
    // Two steps bring the fade 0.2 s on, so a restart would show as a larger remaining time.
    Curtain().Update(0.1f);
    Curtain().Update(0.1f);
    const float remaining = Curtain().GetRemaining();
    scenes->OnClick();
    EXPECT_EQ(remaining, Curtain().GetRemaining()) << "a second click does not restart the fade";
    // The walk's own end changes nothing more.
    hero->Stop(true);
    EXPECT_EQ(remaining, Curtain().GetRemaining());
    EXPECT_EQ(1, pools.log.Count(LOGTYPE_WARNING, "OnDone received and don't know what to do!"));
    RunCurtain();
    // A single "soon 1;" and one change, although two clicks and the end of the walk came in.
    EXPECT_EQ("soon 1;unload scenes_hall;load scenes_yard default 0;", loader.record);
}

// ---- Flags ----

TEST_F(SceneManagerTest, TheScriptBlockForbidsInteraction)
{
    scenes->SetScriptBlock(true);
    EXPECT_FALSE(scenes->MayInteract());
    scenes->SetScriptBlock(false);
    EXPECT_TRUE(scenes->MayInteract());
}

// ---- Avatar switch ----

TEST_F(SceneManagerTest, SwitchesThatDoNothing)
{
    // The first id is already the avatar and the second is no character. The empty record shows
    // that not even the sequence queue is touched.
    for (const char* id : {"char_hero", "char_nobody"}) {
        SCOPED_TRACE(id);
        scenes->SwitchAvatar(id);
        EXPECT_EQ("", components.record);
        EXPECT_FALSE(scenes->IsSwitching());
        EXPECT_EQ(nullptr, hero->GetActionInitiator());
    }
}

// Without an old avatar to walk off, the switch is complete when the call returns. The queue is
// checked before the avatar changes.
TEST_F(SceneManagerTest, SwitchWithoutAvatarIsImmediate)
{
    components.avatar = nullptr;
    scenes->SwitchAvatar("char_sage");
    EXPECT_EQ("queue -1;avatar char_sage;", components.record);
    EXPECT_EQ(sage, components.avatar);
    EXPECT_TRUE(scenes->MayInteract());
}

// The switch has two halves. The call checks the queue, turns the hero's attention to the sage and
// sends the hero off, with interaction locked. The end of the walk, made here by Stop(true), sets
// the new avatar, empties the pending id and lifts the lock.
TEST_F(SceneManagerTest, SwitchInTheSceneWalksTheOldAvatarOff)
{
    scenes->SwitchAvatar("char_sage");
    EXPECT_EQ("queue -1;", components.record);
    EXPECT_TRUE(scenes->IsSwitching());
    EXPECT_FALSE(scenes->MayInteract());
    EXPECT_EQ(scenes.get(), hero->GetActionInitiator());
    EXPECT_EQ(sage, hero->GetFocusObject());
    hero->Stop(true);
    EXPECT_FALSE(scenes->IsSwitching());
    EXPECT_EQ("queue -1;avatar char_sage;", components.record);
    EXPECT_EQ(sage, components.avatar);
    EXPECT_EQ("", scenes->GetPendingAvatarId());
    EXPECT_TRUE(scenes->MayInteract());
}

TEST_F(SceneManagerTest, AClickDuringTheSwitchWalkFadesAndSwitchesBehindTheCurtain)
{
    scenes->SwitchAvatar("char_sage");
    scenes->OnClick();
    EXPECT_TRUE(hud.busy);
    // The manager lets go of the walk before stopping it. Otherwise the walk's end would finish
    // the switch at once, in view of the player.
    EXPECT_EQ(nullptr, hero->GetActionInitiator()) << "the walk stops unheard";
    EXPECT_TRUE(scenes->IsSwitching());
    EXPECT_TRUE(Curtain().IsFading());
    RunCurtain();
    EXPECT_FALSE(scenes->IsSwitching());
    EXPECT_EQ(sage, components.avatar);
    // The characters were moved behind the curtain without a frame being rendered, so their
    // derived positions have to be brought up to date before they are compared.
    world.scene->getRootSceneNode()->_update(true, false);
    // The click skips the walks, so both are put where these would have led: the old avatar at its
    // own place, the new one at the target of its place.
    EXPECT_EQ(loader.helpers["op_char_hero"]->_getDerivedPosition(), hero->GetSceneNode()->_getDerivedPosition());
    EXPECT_EQ(loader.helpers["op_char_sage_target"]->_getDerivedPosition(), sage->GetSceneNode()->_getDerivedPosition());
    EXPECT_EQ("", loader.record) << "no scene change";
    EXPECT_TRUE(Curtain().IsFading());
    EXPECT_TRUE(hud.busy);
    RunCurtain();
    EXPECT_TRUE(scenes->MayInteract());
    EXPECT_FALSE(hud.busy);
}

// Whatever else moves the curtain while a switch fades, the switch ends: behind the curtain when
// it is down, at once when it is raised; a switch into another scene whose change lost its target
// ends with the avatar set where it is.
TEST_F(SceneManagerTest, ASwitchFadeEndsWhateverTheCurtainDoes)
{
    struct st_Case {
        const char* name;
        bool elsewhere;  // the sage is in the yard
        std::function<void()> meddle;
        const char* scene;  // shown in the end
    };
    const std::vector<st_Case> cases = {
        {"a fade to black skipped", false, [&] { Curtain().SetDown(); }, "scenes_hall"},
        {"a fade from black skipped", false, [&] { Curtain().SetUp(); }, "scenes_hall"},
        {"the FadeFromBlack command", false, [&] { scenes->FadeFromBlack(0.5f); }, "scenes_hall"},
        {"elsewhere, a fade to black skipped", true, [&] { Curtain().SetDown(); }, "scenes_yard"},
        {"elsewhere, the FadeFromBlack command", true, [&] { scenes->FadeFromBlack(0.5f); }, "scenes_hall"},
    };
    for (const st_Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before left the sage as avatar. This puts back both the avatar and the game
        // state's character.
        components.SetAvatarById("char_hero");
        // The scene in the sage's asset decides the kind of switch: within the hall it begins with
        // a walk, into the yard it is a scene change.
        cl_PoolManager::GetSingleton()->GetItemOrCharacter("char_sage")->SetCurrentScene(
            c.elsewhere ? "scenes_yard" : "scenes_hall");
        scenes->LoadScene("scenes_hall", "default", false);
        RunCurtain();
        scenes->SwitchAvatar("char_sage");
        // A switch within the scene starts to fade on a click, while one into another scene is
        // fading already.
        if (!c.elsewhere)
            scenes->OnClick();
        ASSERT_TRUE(scenes->IsSwitching());
        pools.clock.TriggerUpdates(0.1f);
        c.meddle();
        for (int i = 0; i < 60; ++i)
            pools.clock.TriggerUpdates(0.1f);
        EXPECT_FALSE(scenes->IsSwitching());
        EXPECT_EQ(sage, components.avatar);
        EXPECT_EQ("", scenes->GetPendingAvatarId());
        // In the last case the change has lost its target, so the hall stays although the sage,
        // whose asset names the yard, is now the avatar.
        EXPECT_EQ(c.scene, scenes->GetCurrentSceneName());
        EXPECT_TRUE(Curtain().IsUp());
        EXPECT_FALSE(Curtain().IsFading());
        EXPECT_TRUE(scenes->MayInteract());
        EXPECT_FALSE(hud.busy);
    }
}

// The new avatar is set first, while the hall is still shown, and the scene change follows it. The
// switch stays open until the yard is entered.
TEST_F(SceneManagerTest, SwitchToACharacterInAnotherSceneGoesThere)
{
    cl_PoolManager::GetSingleton()->GetItemOrCharacter("char_sage")->SetCurrentScene("scenes_yard");
    scenes->SwitchAvatar("char_sage");
    EXPECT_EQ("queue -1;avatar char_sage;", components.record);
    EXPECT_TRUE(scenes->IsSwitching());
    EXPECT_TRUE(Curtain().IsFading());
    const Ogre::Vector3 before = sage->GetSceneNode()->_getDerivedPosition();
    RunCurtain();
    EXPECT_FALSE(scenes->IsSwitching());
    EXPECT_EQ("scenes_yard", scenes->GetCurrentSceneName());
    EXPECT_EQ("char_sage", pools.state.GetCurrentCharacterId());
    // An ordinary entry places the avatar at a spawn point, but a character switched to is already
    // in its scene and keeps its position.
    EXPECT_EQ(before, sage->GetSceneNode()->_getDerivedPosition()) << "not placed at a spawn point";
    RunCurtain();
    EXPECT_TRUE(scenes->MayInteract());
}

// The target scene is checked before the avatar is set. The other order would leave an avatar
// whose scene cannot be shown.
TEST_F(SceneManagerTest, SwitchIntoAnUnknownSceneDoesNotGetStuck)
{
    cl_PoolManager::GetSingleton()->GetItemOrCharacter("char_sage")->SetCurrentScene("scenes_nowhere");
    scenes->SwitchAvatar("char_sage");
    EXPECT_FALSE(scenes->IsSwitching());
    EXPECT_TRUE(scenes->MayInteract());
    EXPECT_EQ(hero, components.avatar);
    EXPECT_FALSE(Curtain().IsFading());
    EXPECT_EQ(1, pools.log.Count("scenes_nowhere"));
}

// The hero's walk out already belongs to the scene change, so it cannot also be the walk of a
// switch, and the avatar changes at once.
TEST_F(SceneManagerTest, SwitchDuringASceneChangeIsImmediate)
{
    scenes->LeaveToScene("scenes_yard");
    scenes->SwitchAvatar("char_sage");
    EXPECT_EQ("queue -1;avatar char_sage;", components.record);
    EXPECT_FALSE(scenes->IsSwitching());
    // The hero still walks out for the manager, which goes now.
    cl_SceneManager* manager = scenes.get();
    // The manager goes while it is still entered as the initiator of the hero's walk. It has to
    // withdraw from the characters, or the walk's end would call an object that is gone.
    scenes.reset();
    ExpectNoWalkFor(manager);
}

// The game components' side of a switch: the game state's current character, the idle blocks
// and which party member can be clicked.
TEST_F(SceneManagerTest, TheGameComponentsSetTheAvatarById)
{
    // Collects the different query flags of the puppet's entities, so a set with one value proves
    // that they all carry it. Submeshes without an entity are left out.
    auto queryFlags = [](cl_Character* character) {
        std::list<st_SubMesh> subMeshes;
        character->GetPuppet()->GetSubMeshList(subMeshes);
        std::set<unsigned> flags;
        for (const st_SubMesh& subMesh : subMeshes)
            if (subMesh.entity)
                flags.insert(subMesh.entity->getQueryFlags());
        return flags;
    };
    cl_GameComponents game;
    game.SetAvatar(hero);
    // A block held by the player's character. It has to move with the role: the hero goes from 1
    // to 0 and the sage from 0 to 1.
    hero->AddIdleBlock();
    game.SetAvatarById("char_sage");
    EXPECT_EQ(sage, game.GetAvatar());
    EXPECT_EQ("char_sage", pools.state.GetCurrentCharacterId());
    EXPECT_EQ(0, hero->GetIdleBlocks());
    EXPECT_EQ(1, sage->GetIdleBlocks());
    // OGRE finds an object in a query when its flags share a bit with the query mask. With 2 the
    // hero can be clicked now, with 0 the new avatar matches no mask.
    EXPECT_EQ(std::set<unsigned>{2}, queryFlags(hero));
    EXPECT_EQ(std::set<unsigned>{0}, queryFlags(sage));
    // A party member who is not loaded: recorded, no avatar until a scene places it.
    game.SetAvatarById("char_nobody");
    EXPECT_EQ(nullptr, game.GetAvatar());
    EXPECT_EQ("char_nobody", pools.state.GetCurrentCharacterId());
    // "" leaves the player without an avatar and the game state's character as it was.
    game.SetAvatar(sage);
    // The game state still held "char_nobody" before SetAvatar, so "char_sage" below comes from
    // that call and has outlived the empty id.
    game.SetAvatarById("");
    EXPECT_EQ(nullptr, game.GetAvatar());
    EXPECT_EQ("char_sage", pools.state.GetCurrentCharacterId());
}

// ---- Quality ----

TEST_F(SceneManagerTest, QualityThresholdReloadsTheSceneShownOnlyOnChange)
{
    EXPECT_EQ(0, scenes->GetQualityThreshold());
    // The level is 0 already. Setting the same value again must not cost the player a reload.
    scenes->SetQualityThreshold(0);
    EXPECT_EQ("", loader.record);
    scenes->SetQualityThreshold(2);
    EXPECT_EQ("reload scenes_hall 2;", loader.record);
    scenes->SetQualityThreshold(2);
    EXPECT_EQ("reload scenes_hall 2;", loader.record);
    // New data for the scene shown: reloaded at the player's level; other scenes only keep it.
    for (const char* id : {"scenes_hall", "scenes_yard"}) {
        // The same attribute is added to both scenes. The one shown is reloaded with its new data
        // at level 2, the other keeps the data for its next load and leaves no step.
        TiXmlDocument document;
        ASSERT_TRUE(ParseXml(document, std::string("<scene assetref=\"") + id + "\" extra=\"1\"/>", "scene"));
        scenes->LoadFromXml(document.RootElement(), "chapter", true);
        EXPECT_STREQ("1", scenes->GetScene(id)->GetSceneDescription()->Attribute("extra"));
    }
    EXPECT_EQ("reload scenes_hall 2;reload scenes_hall new 2;", loader.record);
}

// ---- Registry ----

TEST_F(SceneManagerTest, RegistryForgetsScenesAndReleasesTheOneShown)
{
    TiXmlDocument bad;
    // Without an assetref there is no key to register the scene under. It is refused with an error
    // and must not end up under the empty id.
    ASSERT_TRUE(ParseXml(bad, "<scene/>", "scene"));
    scenes->LoadFromXml(bad.RootElement(), "chapter", false);
    EXPECT_EQ(1, pools.log.Errors());
    EXPECT_EQ(nullptr, scenes->GetScene(""));

    TiXmlDocument unload;
    ASSERT_TRUE(ParseXml(unload, R"(<x><scene assetref="scenes_yard"/><scene assetref="scenes_hall"/></x>)", "x"));
    scenes->UnloadSceneNode(unload.RootElement());
    // The yard was not shown, so forgetting it needs no unload step. The hall is unloaded first
    // and then forgotten.
    EXPECT_EQ("unload scenes_hall;", loader.record);
    EXPECT_EQ(nullptr, scenes->GetCurrentScene());
    EXPECT_EQ(nullptr, scenes->GetScene("scenes_hall"));
    EXPECT_EQ(nullptr, scenes->GetScene("scenes_yard"));
    EXPECT_NE(nullptr, scenes->GetScene("scenes_menu"));
    scenes->UnloadAll();
    EXPECT_EQ(nullptr, scenes->GetScene("scenes_menu"));
}

// Both notices unload the scene and reset the HUD, but the registered scenes stay, which is why
// the hall can be loaded again in between.
TEST_F(SceneManagerTest, NewGameStateAndNewChapterReleaseTheSceneShown)
{
    scenes->NotifyPreNewGameState();
    EXPECT_EQ("unload scenes_hall;", loader.record);
    EXPECT_EQ("reset;", hud.record);
    EXPECT_FALSE(Curtain().IsUp());
    EXPECT_EQ(nullptr, scenes->GetCurrentScene());
    scenes->LoadScene("scenes_hall", "default", false);
    Forget();
    scenes->NotifyNewChapter();
    EXPECT_EQ("unload scenes_hall;", loader.record);
    EXPECT_EQ("reset;", hud.record);
    EXPECT_EQ("", scenes->GetCurrentSceneName());
}

// ---- Shadows ----

// The shadow type switches the scene's shadows, as far as its layout and level have them.
TEST_F(SceneManagerTest, ShadowTypeGoesToTheSceneShown)
{
    const Ogre::ShadowTechnique none = Ogre::SHADOWTYPE_NONE, on = Ogre::SHADOWTYPE_TEXTURE_ADDITIVE_INTEGRATED;
    struct st_Case {
        const char* name;
        bool layoutHasShadows;
        Ogre::ShadowTechnique off, backOn, reloaded;
    };
    for (const st_Case& c : {st_Case{"shadows in the layout", true, none, on, on},
                             st_Case{"no shadows in the layout", false, none, none, none}}) {
        SCOPED_TRACE(c.name);
        // Set before the threshold, because the reload this triggers is what reads it.
        loader.shadows = c.layoutHasShadows;
        // The levels alternate so that each call is a change: 0 to 2, then 1, then 2 in the first
        // case, and 2 to 0, then 1, then 0 in the second. A repeated level would cause no reload
        // and leave the old shadows in place.
        scenes->SetQualityThreshold(c.layoutHasShadows ? 2 : 0);
        EXPECT_EQ(SHADOWTYPE_TEXTURE, scenes->GetShadowType());
        scenes->SetShadowType(SHADOWTYPE_NONE);
        EXPECT_EQ(c.off, world.scene->getShadowTechnique());
        // The loader sets the shadows of the layout again during this reload, so the manager has
        // to apply the player's choice after it.
        scenes->SetQualityThreshold(1);
        EXPECT_EQ(none, world.scene->getShadowTechnique()) << "a reload keeps them off";
        scenes->SetShadowType(SHADOWTYPE_TEXTURE);
        EXPECT_EQ(c.backOn, world.scene->getShadowTechnique());
        // With the shadow type back to texture, a reload has to give what the layout has.
        scenes->SetQualityThreshold(c.layoutHasShadows ? 2 : 0);
        EXPECT_EQ(c.reloaded, world.scene->getShadowTechnique());
    }
}

// ---- The camera in the game state ----

class cl_StillGenerator : public cl_ShotGenerator {
public:
    // An empty shot is enough, as the test looks at the generator's name and not at the picture.
    st_Shot GetShot() override { return st_Shot(); }
};

TEST_F(SceneManagerTest, TheCameraShowsAfterALoadWhatItShowedWhenSaved)
{
    struct st_Case {
        const char* name;
        const char* activate;
        const char* attribute;
    };
    // The save uses one attribute for a generator and another for a fixed shot, so a load can tell
    // which of the two to bring back.
    for (const st_Case& c : {st_Case{"generator", "pan", "ShotActivator"}, st_Case{"fixed shot", "close", "shot"}}) {
        SCOPED_TRACE(c.name);
        cl_Camera camera;
        camera.AddShot("close", Ogre::Vector3(1, 2, 3), 2.0f, "current", 0.0f);
        camera.AddShotGenerator("pan", new cl_StillGenerator);
        camera.Activate(c.activate);
        // Takes the active shot into the saved state while the camera still exists.
        pools.SaveAndReload();
        TiXmlElement* section = pools.state.GetStateTree()->FirstChildElement("scenemanager");
        ASSERT_TRUE(section && section->FirstChildElement("camera"));
        EXPECT_STREQ(c.activate, section->FirstChildElement("camera")->Attribute(c.attribute));

        camera.DeInit();
        // The shots are registered before Init and not activated by hand, so whatever is active
        // afterwards was taken from the saved state.
        camera.AddShot("close", Ogre::Vector3(1, 2, 3), 2.0f, "current", 0.0f);
        camera.AddShotGenerator("pan", new cl_StillGenerator);
        camera.Init(world.camera);
        const bool generator = std::string(c.attribute) == "ShotActivator";
        // For a fixed shot the generator's name has to be empty, or the camera would be driven by
        // both.
        EXPECT_EQ(generator ? c.activate : "", camera.GetGeneratorName());
        if (!generator) {
            EXPECT_EQ(c.activate, camera.GetShotName());
        }
        camera.DeInit();
    }
}

// ---- Spot-light cookies ----

// Counts how often the hook looks at what it draws.
class cl_CountingRenderable : public Ogre::Renderable {
public:
    explicit cl_CountingRenderable(Ogre::MaterialPtr material) : m_Material(material) {}
    // The hook has to ask for the material to find the cookie's unit, so this count shows whether
    // it went past its checks on pass and lights.
    const Ogre::MaterialPtr& getMaterial() const override
    {
        ++asked;
        return m_Material;
    }
    void getRenderOperation(Ogre::RenderOperation&) override {}
    void getWorldTransforms(Ogre::Matrix4* xform) const override { *xform = Ogre::Matrix4::IDENTITY; }
    Ogre::Real getSquaredViewDepth(const Ogre::Camera*) const override { return 0; }
    const Ogre::LightList& getLights() const override { return m_Lights; }
    // Mutable because OGRE's interface makes getMaterial const.
    mutable int asked = 0;

private:
    Ogre::MaterialPtr m_Material;
    Ogre::LightList m_Lights;
};

TEST_F(SceneManagerTest, CookiesOnlyOnSpotLightPasses)
{
    // A material created by OGRE comes with one technique and one pass, which are taken by index
    // below.
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create("cookie_test", "General");
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    Ogre::TextureUnitState* unit = pass->createTextureUnitState();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // Marks the texture unit that is to take the cookie.
    unit->setTextureNameAlias("cookie_tex");
#pragma GCC diagnostic pop
    Ogre::Light* spot = world.scene->createLight("cookie_spot");
    spot->setType(Ogre::Light::LT_SPOTLIGHT);
    Ogre::Light* bare = world.scene->createLight("cookie_bare");
    bare->setType(Ogre::Light::LT_SPOTLIGHT);
    // The cookie's file name travels on the light as a std::string inside an Ogre::Any. The second
    // spot light gets none and stands for a light without cookie.
    spot->getUserObjectBindings().setUserAny(Ogre::Any(std::string("window.png")));

    struct st_Case {
        const char* name;
        std::function<void()> setPass;
        std::vector<Ogre::Light*> lights;
        int asked;            // looks at the renderable
        const char* texture;  // the cookie unit's texture afterwards
    };
    // The cases take the conditions one at a time: a pass per light, for one light type, of type
    // spot, with a light in the list. If one fails, the renderable is not looked at and the unit
    // keeps "none.png". If all hold, the light's cookie is set, or "no_cookie.png" when it has
    // none, so that no cookie of an earlier light stays behind.
    const std::vector<st_Case> cases = {
        {"not per light", [&] { pass->setIteratePerLight(false); }, {spot}, 0, "none.png"},
        {"per light, any type", [&] { pass->setIteratePerLight(true, false); }, {spot}, 0, "none.png"},
        {"per point light", [&] { pass->setIteratePerLight(true, true, Ogre::Light::LT_POINT); }, {spot}, 0, "none.png"},
        {"spot pass, no light", [&] { pass->setIteratePerLight(true, true, Ogre::Light::LT_SPOTLIGHT); }, {}, 0, "none.png"},
        {"spot with cookie", [&] { pass->setIteratePerLight(true, true, Ogre::Light::LT_SPOTLIGHT); }, {spot}, 1, "window.png"},
        {"spot without cookie", [&] { pass->setIteratePerLight(true, true, Ogre::Light::LT_SPOTLIGHT); }, {bare}, 1, "no_cookie.png"},
    };
    for (const st_Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A known starting value, so an untouched unit can be told from one the hook has set, and
        // no case inherits the texture of the one before.
        unit->setTextureName("none.png");
        c.setPass();
        Ogre::LightList lights;
        for (Ogre::Light* light : c.lights)
            lights.push_back(light);
        cl_CountingRenderable renderable(material);
        // Calls the hook as OGRE would before drawing an object, so no frame has to be rendered.
        scenes->notifyRenderSingleObject(&renderable, pass, nullptr, &lights, false);
        EXPECT_EQ(c.asked, renderable.asked);
        EXPECT_EQ(c.texture, unit->getTextureName());
    }
    // The material manager is a singleton and would keep the material beyond this test, where
    // creating the same name again would fail.
    Ogre::MaterialManager::getSingleton().remove(material);
}

} // namespace
