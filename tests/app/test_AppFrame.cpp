/*
 * Drives an application object without a window, by single frames and made-up key and mouse
 * events, and checks how state, menu, HUD, sound and scripts respond. The fixture builds a fresh
 * directory tree, application and menu scene for each test. Doubles for the minigame, scene and
 * character append a string per call to one shared list, so a comparison covers both which calls
 * came and their order. Tests put their doubles into the singletons after SetUp, because the
 * application creates those, and take stack-allocated ones out again before returning.
 */
#include <gtest/gtest.h>
#include <tinyxml.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>
#include "GUI/cl_GUISystem.h"
#include "GUI/hud/cl_IngameMenu.h"
#include "GUI/menu/cl_MainMenu.h"
#include "RuvoApp.h"
#include "common/Command.h"
#include "common/GameTime.h"
#include "common/Logger.h"
#include "common/ScriptSystem.h"
#include "common/cl_Config.h"
#include "gamecomponents/cl_GameComponents.h"
#include "graphics/characters/cl_Character.h"
#include "graphics/puppet/cl_ControlledPuppet.h"
#include "graphics/puppet/cl_FocusTargetControl.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "minigames/cl_Minigame.h"
#include "minigames/cl_MinigameManager.h"
#include "sound/Sound.h"
#include "sound/SoundChannel.h"
#include "support/HeadlessOgre.h"

namespace fs = std::filesystem;

namespace {

// Exposes the frame callbacks that OGRE and OIS normally call.
class TestApp : public RuvoApp {
public:
    using RuvoApp::RuvoApp;
    using RuvoApp::gameLoop;
    using RuvoApp::keyPressed;
    using RuvoApp::keyReleased;
    using RuvoApp::mouseMoved;
    using RuvoApp::mouseReleased;
};

// Shared by the doubles below. Tests clear it right before the step they measure, so that calls
// made while setting up do not count.
std::vector<std::string> g_Calls;

// The minigame manager takes ownership of the object, so tests read the shared list instead of
// keeping a pointer to it.
class RecordingMinigame : public cl_Minigame {
public:
    // The number is the raw OIS key code: Escape arrives as "key 1", and releasing A as "release
    // 30".
    void KeyPressed(int key) override { g_Calls.push_back("key " + std::to_string(key)); }
    void KeyReleased(int key) override { g_Calls.push_back("release " + std::to_string(key)); }
    // Only the button is recorded; the position is dropped, so these entries say nothing about
    // coordinates.
    void MouseUp(float x, float y, int button) override { g_Calls.push_back("mouseup " + std::to_string(button)); }
    void Show() override { g_Calls.push_back("show"); }
    void Hide() override { g_Calls.push_back("hide"); }
};

// A floor everywhere, and an exit in the left 5 % of the view.
class FloorScene : public cl_Scene {
public:
    // Returning true means the scene has used up the click. The position is a fraction of the
    // view: pixel 10 of 1000 gives 0.01 and is taken, pixel 500 gives 0.5 and is passed on.
    bool Click(float x, float y) override
    {
        g_Calls.push_back("scene click");
        return x < 0.05f;
    }
    // The hit point is computed from the click, so the walk target recorded later proves that both
    // coordinates came through unswapped: 0.5 and 0.25 become x 50 and z 25.
    st_SceneHit HitTest(float x, float y, int mask) override
    {
        g_Calls.push_back("hittest " + std::to_string(mask));
        st_SceneHit hit;
        hit.hit = true;
        hit.position = Ogre::Vector3(x * 100, 0, y * 100);
        return hit;
    }
};

class RecordingCharacter : public cl_Character {
public:
    RecordingCharacter() : cl_Character(nullptr, "char_hero") {}
    // Reports completion within the same call, so no further frame is needed to finish the walk.
    // The initiator is dereferenced unchecked and must not be null.
    void MoveCloseToPosition(const Ogre::Vector3& position, IActionInitiator* initiator) override
    {
        g_Calls.push_back("walk " + std::to_string(int(position.x)) + "," + std::to_string(int(position.z)));
        initiator->OnDone(ACTIONRESULT_COMPLETED);
    }
};

// The warnings the engine logs while it lives.
class WarningLog : public ILogListener {
public:
    WarningLog() { cl_Logger::GetSingleton()->AddLogListener(this); }
    // The logger holds a plain pointer to this listener, so it has to be withdrawn before the
    // object dies.
    ~WarningLog() override
    {
        // Null when the listener outlives the logger. In these tests the listener is a local and
        // goes first, since TearDown destroys the application later.
        if (cl_Logger* logger = cl_Logger::GetSingleton())
            logger->RemoveLogListener(this);
    }
    bool Log(const std::string& message, en_LogTypeFlag type) override
    {
        // Messages of other types are let through uncollected, so an empty list proves only that
        // no warning came.
        if (type == LOGTYPE_WARNING)
            messages.push_back(message);
        return true;
    }
    std::vector<std::string> messages;
};

class FrameFixture : public ::testing::Test {
protected:
    // The order matters: the configuration file must be on disk before the application is
    // constructed, and the menu can only be given a scene once both the application and the OGRE
    // root exist.
    void SetUp() override
    {
        // Process id and test name keep parallel runs apart. The folder is still removed first, in
        // case an earlier process with the same id left one behind.
        root = fs::temp_directory_path() /
               ("ruvo_frame_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "app");
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete when the application reads it. The command test later reads the 60 back.
        std::ofstream(root / "app/config.xml") << "<config><fpscap>60</fpscap></config>";
        st_RuvoPaths paths;
        paths.home = (root / "home").string();
        paths.applicationDirectory = (root / "app").string();
        paths.preferredLanguage = std::string();
        app.reset(new TestApp(paths));
        cl_Sound::GetSingleton()->Init();
        // The menu shows only once it has a scene of its own; a windowless one will do.
        ogre = std::make_unique<cl_HeadlessOgre>();
        menuScene = ogre->Root().createSceneManager();
        Menu()->Init(menuScene);
        // Drops whatever the set-up recorded, and anything left by the previous test, since the
        // list is global.
        g_Calls.clear();
    }
    // The application goes first, while the scene manager its menu was given still exists; then
    // the scene manager, and last the root that created it.
    void TearDown() override
    {
        app.reset();
        ogre->Root().destroySceneManager(menuScene);
        ogre.reset();
        fs::remove_all(root);
    }
    // The accessors ask the singletons at each call and keep nothing, so they may be used only
    // between SetUp and TearDown.
    cl_IngameMenu* Hud() { return cl_GUISystem::GetSingleton()->GetIngameMenu(); }
    cl_MainMenu* Menu() { return cl_GUISystem::GetSingleton()->GetMainMenu(); }
    bool Muted(en_Channel c) { return cl_Sound::GetSingleton()->GetChannel(c)->IsMuted(); }
    // 1 means that the game clock runs at normal speed, 0 that it stands still.
    float DefaultFlow() { return cl_GameTime::GetSingleton()->GetTimeFlow("default"); }

    fs::path root;
    std::unique_ptr<TestApp> app;
    std::unique_ptr<cl_HeadlessOgre> ogre;  // an application that has not run go() has no root
    // Belongs to the OGRE root, not to the fixture, so it must be destroyed through that root
    // before the root is reset.
    Ogre::SceneManager* menuScene = nullptr;
};

TEST_F(FrameFixture, StateTransitionsApplyLeaveThenEnterActions)
{
    // Registered before any transition, because entering the splash state looks the minigame up
    // and starts it.
    cl_MinigameManager::GetSingleton()->RegisterMinigame("startsplash", std::make_unique<RecordingMinigame>());

    // main menu -> in game: menu hidden, HUD shown, clock and voices running
    app->GoToState(RUVOSTATE_MAINMENU);
    EXPECT_TRUE(Menu()->IsShown());
    EXPECT_TRUE(Menu()->GetVisiblePages().empty());
    EXPECT_FALSE(Hud()->IsVisible());
    app->GoToState(RUVOSTATE_INGAME);
    EXPECT_FALSE(Menu()->IsShown());
    EXPECT_TRUE(Hud()->IsVisible());
    EXPECT_EQ(DefaultFlow(), 1.0f);
    EXPECT_FALSE(Muted(CHANNEL_SPEECH));
    EXPECT_FALSE(Muted(CHANNEL_EFFECTS));

    // in game -> main menu: the game freezes and falls silent, the menu shows
    app->GoToState(RUVOSTATE_MAINMENU);
    EXPECT_EQ(DefaultFlow(), 0.0f);
    EXPECT_TRUE(Muted(CHANNEL_SPEECH));
    EXPECT_TRUE(Muted(CHANNEL_EFFECTS));
    // Music is exempt from the silence, so it can go on under the menu.
    EXPECT_FALSE(Muted(CHANNEL_MUSIC));
    EXPECT_TRUE(Menu()->IsShown());
    EXPECT_FALSE(Hud()->IsVisible());

    // the same state again changes nothing
    Menu()->Hide();
    // The menu was hidden by hand, so a second run of the enter action would show it again and be
    // noticed.
    app->GoToState(RUVOSTATE_MAINMENU);
    EXPECT_FALSE(Menu()->IsShown());
    // Shown again so that finding it hidden after the next transition proves the leave action, not
    // a leftover of the step above.
    Menu()->Show("");

    // splash: mouse hidden and minigame started; leaving stops it and shows the mouse
    app->GoToState(RUVOSTATE_STARTSPLASH);
    EXPECT_TRUE(Hud()->IsMouseHidden());
    EXPECT_TRUE(cl_MinigameManager::GetSingleton()->IsGameActive());
    EXPECT_FALSE(Menu()->IsShown());
    EXPECT_TRUE(app->gameLoop(0.01f));
    EXPECT_EQ(app->GetState(), RUVOSTATE_STARTSPLASH); // the splash still runs
    cl_MinigameManager::GetSingleton()->StopMinigame();
    // Stopping the minigame does not by itself change the state here; the next frame notices that
    // none is active and moves on to the menu.
    EXPECT_TRUE(app->gameLoop(0.01f));
    EXPECT_EQ(app->GetState(), RUVOSTATE_MAINMENU); // its end returns to the menu
    EXPECT_FALSE(Hud()->IsMouseHidden());

    // the "easy" screen runs until Escape; the frame after, the menu is back
    app->GoToState(RUVOSTATE_EASY);
    // The test registers nothing for this state; entering it must be enough to make a minigame
    // active.
    EXPECT_TRUE(cl_MinigameManager::GetSingleton()->IsGameActive());
    EXPECT_TRUE(app->gameLoop(0.01f));
    EXPECT_EQ(app->GetState(), RUVOSTATE_EASY);
    app->keyPressed(OIS::KeyEvent(nullptr, OIS::KC_ESCAPE, 0));
    // The key press leaves the state alone. By the end of the first frame the minigame is gone,
    // and by the end of the second the menu state is back, so a single frame would not do.
    EXPECT_EQ(app->GetState(), RUVOSTATE_EASY);
    EXPECT_TRUE(app->gameLoop(0.01f));
    EXPECT_FALSE(cl_MinigameManager::GetSingleton()->IsGameActive());
    EXPECT_TRUE(app->gameLoop(0.01f));
    EXPECT_EQ(app->GetState(), RUVOSTATE_MAINMENU);
}

TEST_F(FrameFixture, QuitEndsTheLoopOrPlaysTheEndSplashFirst)
{
    app->GoToState(RUVOSTATE_MAINMENU);
    EXPECT_TRUE(app->gameLoop(0.01f));
    app->Quit();
    // No end splash is registered yet, so the request ends the loop at once.
    EXPECT_FALSE(app->gameLoop(0.01f));

    // The quit request is still pending. With an end splash now available, the same request starts
    // it and the loop keeps returning true while it runs.
    cl_MinigameManager::GetSingleton()->RegisterMinigame("endsplash", std::make_unique<RecordingMinigame>());
    EXPECT_TRUE(app->gameLoop(0.01f));
    EXPECT_EQ(app->GetState(), RUVOSTATE_ENDSPLASH);
    EXPECT_TRUE(app->gameLoop(0.01f));
    cl_MinigameManager::GetSingleton()->StopMinigame();
    // Once the splash is over the loop ends for good; the splash is not started a second time.
    EXPECT_FALSE(app->gameLoop(0.01f));
}

TEST_F(FrameFixture, RunningMinigameGetsKeysAndClicksBeforeTheGame)
{
    cl_MinigameManager::GetSingleton()->RegisterMinigame("anything", std::make_unique<RecordingMinigame>());
    app->GoToState(RUVOSTATE_INGAME);
    cl_MinigameManager::GetSingleton()->StartMinigame("anything", nullptr);
    // Starting the minigame may record calls of its own, such as "show"; from here on only input
    // counts.
    g_Calls.clear();

    app->keyPressed(OIS::KeyEvent(nullptr, OIS::KC_ESCAPE, 0));
    EXPECT_EQ(app->GetState(), RUVOSTATE_INGAME); // Escape does not open the menu over a minigame
    app->keyReleased(OIS::KeyEvent(nullptr, OIS::KC_A, 0));
    OIS::MouseState mouse;
    // Clicks are passed on as fractions of the view, so the mouse state needs a size that is not
    // zero.
    mouse.width = 800;
    mouse.height = 600;
    app->mouseReleased(OIS::MouseEvent(nullptr, mouse), OIS::MB_Left);
    app->mouseReleased(OIS::MouseEvent(nullptr, mouse), OIS::MB_Right);
    app->mouseReleased(OIS::MouseEvent(nullptr, mouse), OIS::MB_Middle);
    app->SetPaused(true);
    app->mouseReleased(OIS::MouseEvent(nullptr, mouse), OIS::MB_Left); // paused: not to the game
    // Six events follow the Escape press, but only three leave an entry: the middle button and the
    // click while paused reach nobody. Left is button 0 and right is button 1.
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"key 1", "release 30", "mouseup 0", "mouseup 1"}));
}

TEST_F(FrameFixture, EscapeOpensTheMenuOnlyFromTheGame)
{
    // Escape is no toggle: pressed in the menu it leaves the state as it is, so it cannot lead
    // back into the game.
    app->GoToState(RUVOSTATE_MAINMENU);
    app->keyPressed(OIS::KeyEvent(nullptr, OIS::KC_ESCAPE, 0));
    EXPECT_EQ(app->GetState(), RUVOSTATE_MAINMENU);
    app->GoToState(RUVOSTATE_INGAME);
    app->keyPressed(OIS::KeyEvent(nullptr, OIS::KC_ESCAPE, 0));
    EXPECT_EQ(app->GetState(), RUVOSTATE_MAINMENU);
}

TEST_F(FrameFixture, LeftClickOnTheFloorWalksTheAvatarUnlessTheExitOrTheMenuTakesIt)
{
    // Scene and avatar live on the stack and are handed over as plain pointers, so both must be
    // taken out of the singletons before the test returns.
    FloorScene scene;
    RecordingCharacter avatar;
    cl_SceneManager::GetSingleton()->SetCurrentScene(&scene);
    cl_GameComponents::GetSingleton()->SetAvatar(&avatar);
    app->GoToState(RUVOSTATE_INGAME);
    OIS::MouseState mouse;
    mouse.width = 1000;
    mouse.height = 1000;
    mouse.X.abs = 500;
    mouse.Y.abs = 250;
    app->mouseReleased(OIS::MouseEvent(nullptr, mouse), OIS::MB_Left);
    // The scene is asked first. It declines at 0.5, so the floor is looked up and the avatar sent
    // to the point that was hit.
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"scene click", "hittest 4", "walk 50,25"}));

    g_Calls.clear();
    mouse.X.abs = 10; // the exit area takes the click
    app->mouseReleased(OIS::MouseEvent(nullptr, mouse), OIS::MB_Left);
    // At 0.01 the scene takes the click, and neither the hit test nor the walk may follow.
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"scene click"}));

    g_Calls.clear();
    app->GoToState(RUVOSTATE_MAINMENU); // the menu takes every click
    mouse.X.abs = 500;
    app->mouseReleased(OIS::MouseEvent(nullptr, mouse), OIS::MB_Left);
    EXPECT_TRUE(g_Calls.empty());

    cl_SceneManager::GetSingleton()->SetCurrentScene(nullptr);
    cl_GameComponents::GetSingleton()->SetAvatar(nullptr);
}

// Reports where the pick dump asks it to look.
class BackdropScene : public cl_Scene {
public:
    // Sets the inherited flag directly, so no backdrop has to be loaded.
    void SetBackdropActive(bool active) { m_HasActiveBackdrop = active; }
    // Records the position in hundredths of the view and leaves the element untouched; 250 of 1000
    // pixels reads "pick 25".
    void PickItemDebug(float x, float y, TiXmlElement* element) override
    {
        g_Calls.push_back("pick " + std::to_string(int(x * 100)) + "," + std::to_string(int(y * 100)));
    }
};

TEST_F(FrameFixture, MouseMovesAreRememberedOnlyOverAnActiveBackdrop)
{
    BackdropScene scene;
    cl_SceneManager::GetSingleton()->SetCurrentScene(&scene);
    OIS::MouseState mouse;
    mouse.width = 1000;
    mouse.height = 1000;
    // The rows build on each other: the second expects the position stored by the first, so their
    // order must stay.
    const struct {
        bool backdrop;
        int x, y;
        const char* remembered;
    } moves[] = {
        {true, 250, 500, "pick 25,50"},
        {false, 900, 900, "pick 25,50"},  // no active backdrop: the old position stays
        {true, 100, 200, "pick 10,20"},
    };
    for (const auto& move : moves) {
        scene.SetBackdropActive(move.backdrop);
        mouse.X.abs = move.x;
        mouse.Y.abs = move.y;
        app->mouseMoved(OIS::MouseEvent(nullptr, mouse));
        g_Calls.clear();
        TiXmlElement dump("pickstate");
        // The dump asks the current scene at the remembered position even while no backdrop is
        // active, which is how the second row can see the old one.
        app->CurrentPickStateToXml(&dump);
        EXPECT_EQ(g_Calls, (std::vector<std::string>{move.remembered})) << move.x;
    }
    cl_SceneManager::GetSingleton()->SetCurrentScene(nullptr);
}

TEST_F(FrameFixture, FocusCommandAimsTheAvatarsEyes)
{
    RecordingCharacter avatar;
    cl_ScriptSystem* scripts = cl_ScriptSystem::GetSingleton();
    cl_Command noAvatar("focus");
    EXPECT_FALSE(scripts->SendCmd("ruvo", &noAvatar));

    cl_GameComponents::GetSingleton()->SetAvatar(&avatar);
    // An avatar without a control of that name is left alone.
    EXPECT_TRUE(scripts->ExecuteString("sendcmd('ruvo', 'focus', 1.5, 2, -3)"));
    // The control is found by its registration name, not through the character's member.
    auto control = std::make_unique<cl_FocusTargetControl>();
    // Taken before ownership passes to the puppet, so that the test can still look at the control
    // afterwards.
    cl_FocusTargetControl* focus = control.get();
    ASSERT_TRUE(avatar.GetControlledPuppet()->AddControl("focus", std::move(control)));
    // The character's own member stays null, so the command below can succeed only by finding the
    // control under its name in the puppet.
    EXPECT_EQ(nullptr, avatar.GetFocusTargetControl());
    EXPECT_TRUE(scripts->ExecuteString("sendcmd('ruvo', 'focus', 1.5, 2, -3)"));
    ASSERT_TRUE(focus->IsFocusTargetSet());
    EXPECT_EQ(focus->GetFocusTarget(), Ogre::Vector3(1.5f, 2.0f, -3.0f));
    // Without coordinates the command clears the target instead of aiming at the origin.
    EXPECT_TRUE(scripts->ExecuteString("sendcmd('ruvo', 'focus')"));
    EXPECT_FALSE(focus->IsFocusTargetSet());
    cl_GameComponents::GetSingleton()->SetAvatar(nullptr);
}

TEST_F(FrameFixture, RuvoReceiverCommands)
{
    cl_ScriptSystem* scripts = cl_ScriptSystem::GetSingleton();
    WarningLog warnings;
    struct Case {
        const char* id;
        bool result;
        const char* warning; // the one warning the command logs, or null for none
    };
    // Without a running chapter there is nothing to save, and no save to load yet: the save
    // commands do nothing, without a word.
    const Case cases[] = {
        {"quickload", false, nullptr},
        {"quicksave", false, nullptr},
        {"autoload", false, nullptr},
        {"autosave", false, nullptr},
        {"focus", false, nullptr},
        {"nonsense", false, nullptr},
    };
    for (const Case& c : cases) {
        warnings.messages.clear();
        // A fresh command for each row, so that results of an earlier one cannot be counted.
        cl_Command command(c.id);
        EXPECT_EQ(scripts->SendCmd("ruvo", &command), c.result) << c.id;
        EXPECT_EQ(command.GetOutArgs().GetCount(), 0) << c.id;
        // Must stop the test on a mismatch, because the first message is read right below.
        ASSERT_EQ(warnings.messages.size(), c.warning ? 1u : 0u) << c.id;
        if (c.warning) {
            EXPECT_NE(warnings.messages[0].find(c.warning), std::string::npos) << warnings.messages[0];
        }
    }
    EXPECT_FALSE(app->IsQuitRequested());

    cl_Command get("GetConfigValue");
    // Index -1 appends a new argument.
    get.GetInArgs().Get(-1)->SetString("fpscap");
    // The result is false although the value was delivered, so callers have to look at the output
    // arguments, not at the return value.
    EXPECT_FALSE(scripts->SendCmd("ruvo", &get));
    ASSERT_EQ(get.GetOutArgs().GetCount(), 1);
    EXPECT_EQ(get.GetOutArg(0)->GetString(), "60");

    cl_Command noKey("GetConfigValue");
    scripts->SendCmd("ruvo", &noKey);
    // Without a key there is no output argument at all, not an empty one.
    EXPECT_EQ(noKey.GetOutArgs().GetCount(), 0);

    // Scripts reach the same Quit.
    EXPECT_TRUE(scripts->ExecuteString("sendcmd('ruvo', 'quit')"));
    EXPECT_TRUE(app->IsQuitRequested());
}

TEST_F(FrameFixture, UnknownCommandsAreReportedAndScriptsGoOn)
{
    cl_ScriptSystem* scripts = cl_ScriptSystem::GetSingleton();
    cl_GUISystem::GetSingleton()->Init(nullptr, nullptr, nullptr); // registers "gui"
    WarningLog warnings;
    cl_Command unknown("ShowMenu");
    unknown.GetInArg(-1)->SetString("some");
    EXPECT_FALSE(scripts->SendCmd("gui", &unknown));
    EXPECT_EQ(unknown.GetOutArgs().GetCount(), 0);

    // The scene manager answers: an id it does not have is passed over quietly.
    warnings.messages.clear();
    cl_Command changeScene("ChangeScene");
    changeScene.GetInArg(-1)->SetString("some");
    EXPECT_FALSE(scripts->SendCmd("scenemanager", &changeScene));
    EXPECT_TRUE(warnings.messages.empty());

    // The trigger manager answers: a trigger it does not have is no fault.
    warnings.messages.clear();
    cl_Command setEnabled("SetEnabled");
    setEnabled.GetInArg(-1)->SetString("nobody");
    setEnabled.GetInArg(-1)->SetBool(false);
    scripts->SendCmd("triggermanager", &setEnabled);
    EXPECT_TRUE(warnings.messages.empty());

    // The value manager answers: an unknown source reads 0.
    warnings.messages.clear();
    cl_Command getValue("GetValue");
    getValue.GetInArg(-1)->SetString("nobody");
    scripts->SendCmd("valuemanager", &getValue);
    ASSERT_EQ(getValue.GetOutArgs().GetCount(), 1);
    EXPECT_EQ(getValue.GetOutArg(0)->GetDouble(), 0.0);
    EXPECT_TRUE(warnings.messages.empty());

    // Scripts get no results and go on.
    cl_ArgList results;
    // In Lua, select('#', ...) counts the values a call returned, so a command without results
    // gives 0, not a single nil. The string after it shows that the chunk ran past the command.
    EXPECT_TRUE(scripts->ExecuteString("return select('#', sendcmd('camera', 'SetShot', 'door')), 'went on'",
                                       results));
    ASSERT_EQ(results.GetCount(), 2);
    EXPECT_EQ(results.Get(1)->GetInt(), 0);
}

TEST_F(FrameFixture, PreferencesTakeEffectWhenSavedNotWhileEdited)
{
    cl_Config* config = cl_Config::GetSingleton();
    config->SetValue("subtitle", "false");
    // Writing the value to the configuration alone does not reach the HUD; the notification below
    // does.
    EXPECT_TRUE(Hud()->AreSubtitlesEnabled());
    app->OnPreferenceChanged("subtitle", "false", false);
    EXPECT_FALSE(Hud()->AreSubtitlesEnabled());
    app->OnPreferenceChanged("subtitle", "true", false);
    EXPECT_TRUE(Hud()->AreSubtitlesEnabled());
    // Only the word "true" switches subtitles on; any other text tried here, "yes" included,
    // switches them off.
    app->OnPreferenceChanged("subtitle", "yes", false);
    EXPECT_FALSE(Hud()->AreSubtitlesEnabled());
}

} // namespace
