// The running side of the application: frame loop, states, input routing,
// preference reactions and the receiver "ruvo".
#include "RuvoApp.h"

#include <chrono>
#include <cstdlib>
#include <thread>
#include <Ogre.h>
#include <tinyxml.h>

#include "GUI/cl_GUISystem.h"
#include "GUI/hud/cl_IngameMenu.h"
#include "GUI/menu/cl_MainMenu.h"
#include "common/Command.h"
#include "common/Logger.h"
#include "common/cl_CommandTable.h"
#include "common/OgreGameTime.h"
#include "common/UserFile.h"
#include "common/cl_Config.h"
#include "gamecomponents/cl_GameComponents.h"
#include "gamecomponents/cl_VideoPlayer.h"
#include "gamecomponents/saves/cl_SaveGameManager.h"
#include "assets/cl_AssetLogic.h"
#include "assets/cl_CharacterAsset.h"
#include "assets/cl_GameState.h"
#include "assets/cl_ItemAsset.h"
#include "assets/cl_PoolManager.h"
#include "graphics/characters/cl_Character.h"
#include "graphics/scene/GridScreenshots.h"
#include "graphics/puppet/cl_ControlledPuppet.h"
#include "graphics/puppet/cl_FocusTargetControl.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "minigames/cl_Minigame.h"
#include "minigames/cl_Screensaver.h"
#include "minigames/cl_MinigameManager.h"
#include "sound/Sound.h"
#include "sound/SoundChannel.h"

// These numbers are in the OIS KeyCode numbering, because they are compared with arg.key or cast
// to OIS::KeyCode in keyPressed.
static const int kKeyEscape = 1;
static const int kKeyQ = 16;
static const int kKeyLeftCommand = 219;

namespace {

// Null as long as there are no game components; the four save handlers below test the result and
// then do nothing.
cl_SaveGameManager* SaveGames()
{
    cl_GameComponents* game = cl_GameComponents::GetSingleton();
    return game ? game->GetSaveGameManager() : nullptr;
}

// The one handler here that returns true. It only sets the quit flag through RuvoApp::Quit, so the
// application is still running when the command returns.
bool Quit(RuvoApp& app, cl_CommandArgs&)
{
    app.Quit();
    return true;
}

bool QuickLoad(RuvoApp&, cl_CommandArgs&)
{
    // The save and load handlers return false whether or not a manager was found, so the return
    // value does not tell whether anything was saved or loaded.
    if (cl_SaveGameManager* saves = SaveGames())
        saves->QuickLoad();
    return false;
}

bool QuickSave(RuvoApp&, cl_CommandArgs&)
{
    if (cl_SaveGameManager* saves = SaveGames())
        saves->QuickSave();
    return false;
}

bool AutoLoad(RuvoApp&, cl_CommandArgs&)
{
    if (cl_SaveGameManager* saves = SaveGames())
        saves->AutoLoad();
    return false;
}

bool AutoSave(RuvoApp&, cl_CommandArgs&)
{
    if (cl_SaveGameManager* saves = SaveGames())
        saves->AutoSave();
    return false;
}

bool GetConfigValue(RuvoApp&, cl_CommandArgs& args)
{
    cl_Config* config = cl_Config::GetSingleton();
    // Without a config or a key no result is added at all, which a caller can tell apart from a
    // result holding an empty string.
    if (config && args.Has(0))
        args.AddResult()->SetString(config->GetValue(args.Str(0)));
    return false;
}

// Without coordinates the avatar stops looking at anything in particular.
bool Focus(RuvoApp&, cl_CommandArgs& args)
{
    // Each step of this chain may give null. A dynamic_cast of null is null again, so the single
    // test of focus below covers a missing game, avatar, puppet or control.
    cl_GameComponents* game = cl_GameComponents::GetSingleton();
    cl_Character* avatar = game ? game->GetAvatar() : nullptr;
    cl_ControlledPuppet* puppet = avatar ? avatar->GetControlledPuppet() : nullptr;
    auto* focus = dynamic_cast<cl_FocusTargetControl*>(puppet ? puppet->GetControl("focus") : nullptr);
    if (!focus)
        return false;
    // With only one or two coordinates neither branch runs and the present focus target stays as
    // it is.
    if (!args.Has(0))
        focus->ClearFocusTarget();
    else if (args.Has(1) && args.Has(2))
        focus->SetFocusTarget(Ogre::Vector3(float(args.Double(0)), float(args.Double(1)), float(args.Double(2))),
                              Ogre::Degree(0.0f));
    return false;
}

const st_CommandRow<RuvoApp> s_Rows[] = {
    {"quit", Quit},
    {"quickload", QuickLoad},
    {"quicksave", QuickSave},
    {"autoload", AutoLoad},
    {"autosave", AutoSave},
    {"GetConfigValue", GetConfigValue},
    {"focus", Focus},
};

// Other ids are ignored without a word.
const cl_CommandTable<RuvoApp> s_Commands("ruvo", s_Rows, OTHERCMD_IGNORED);

} // namespace

// Turns the preference text into 0 for no cap or a number from 10 to 1000. "60" gives 60, "5" is
// raised to 10, "1200" comes down to 1000, and "off" or "-3" gives 0.
int RuvoApp::FrameCapFromPreference(const std::string& value)
{
    // Leading digits count, anything else gives 0 (no cap).
    long cap = std::strtol(value.c_str(), nullptr, 10);
    if (cap <= 0)
        return 0;
    if (cap > 999)
        return 1000;
    if (cap < 10)
        return 10;
    return int(cap);
}

// Returns what is left of the frame's time budget. With a cap of 60 the budget is about 16.67 ms:
// after 5 ms of work 11.67 is cut to 11, and after 17 ms nothing is left and the result is 0. A
// cap of 0 must return before the division.
int RuvoApp::FrameSleepMilliseconds(int cap, int elapsedMs)
{
    if (cap <= 0)
        return 0;
    float budget = float(1000.0 / double(cap));
    if (budget <= float(elapsedMs))
        return 0;
    return int(budget - float(elapsedMs));
}

// Runs until renderOneFrame returns false, which Ogre does when a frame listener such as
// frameEnded returns false. The cap is read once before the loop, so a changed "fpscap" has no
// effect on a loop that is already running.
void RuvoApp::RunFrameLoop()
{
    const int cap = FrameCapFromPreference(m_Config->GetValue("fpscap"));
    bool first = true;
    while (true) {
        // Taken before the message pump, so that time spent on window events counts against the
        // frame budget as well.
        int t0 = m_GameTime->GetTimeNow();
        // renderOneFrame does not handle the window system's messages itself; without this call
        // the window would stop reacting.
        OgreBites::WindowEventUtilities::messagePump();
        if (!mRoot->renderOneFrame()) {
            destroyScene();
            break;
        }
        if (first) {
            Ogre::LogManager::getSingleton().logMessage("First frame rendered");
            first = false;
        }
        if (cap > 0) {
            int sleepMs = FrameSleepMilliseconds(cap, m_GameTime->GetTimeNow() - t0);
            if (sleepMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
        }
    }
}

bool RuvoApp::frameStarted(const Ogre::FrameEvent& evt)
{
    return BaseApplication::frameStarted(evt);
}

// The game advances after the frame has been rendered. A false from gameLoop is passed on to Ogre
// at once, without asking the base class, and ends RunFrameLoop.
bool RuvoApp::frameEnded(const Ogre::FrameEvent& evt)
{
    if (!gameLoop(evt.timeSinceLastFrame))
        return false;
    return BaseApplication::frameEnded(evt);
}

// One step of the game: hover picking, clock, debug link, then state changes and idle time. The
// clock runs before the state tests, so a minigame that ends during the updates is noticed in the
// same frame. Returning false ends the application.
bool RuvoApp::gameLoop(float dt)
{
    // Picking is repeated each frame with the last known position, so the hovered item stays right
    // when the scene changes under a resting mouse.
    cl_Scene* scene = m_SceneManager->GetCurrentScene();
    if (scene && scene->HasActiveBackdrop())
        SetCursorPostition(m_LastMouseX, m_LastMouseY);

    // A pause holds back only the frame time; pending clock time is still delivered. With 0.5
    // pending and a dt of 0.016 the step is 0.516 when running and 0.5 when paused. The pending
    // time is zeroed next so that it counts once.
    float step = m_Paused ? m_PendingClockTime : m_PendingClockTime + dt;
    m_PendingClockTime = 0.0f;
    m_GameTime->TriggerUpdates(step);
    ReportToDebugLink();

    const bool minigameRuns = m_MinigameManager->IsGameActive();
    // The input handlers zero the idle time and the end of this function adds dt, so with a
    // non-zero dt a zero here means that input came since the previous call.
    if (m_State == RUVOSTATE_SCREENSAVER && m_IdleTime == 0.0f)
        GoToState(RUVOSTATE_MAINMENU);
    if (m_State == RUVOSTATE_STARTSPLASH && !minigameRuns)
        GoToState(RUVOSTATE_MAINMENU);
    if (m_State == RUVOSTATE_EASY && !minigameRuns)
        GoToState(RUVOSTATE_MAINMENU);
    // The end splash is entered further down, after this test, so it is first checked in the
    // following call. Once its minigame is over, the loop ends.
    if (m_State == RUVOSTATE_ENDSPLASH && !m_MinigameManager->IsGameActive())
        return false;
    // A quit request passes through the end splash if there is such a minigame, and the test above
    // then ends the loop. Without one the loop ends here.
    if (m_QuitRequested && m_State != RUVOSTATE_ENDSPLASH) {
        if (m_MinigameManager->HasMinigame("endsplash"))
            GoToState(RUVOSTATE_ENDSPLASH);
        else
            return false;
    }
    // The menu left alone falls into the screensaver; a game shown over it is no idleness.
    if (m_State == RUVOSTATE_MAINMENU && m_MinigameManager->IsGameActive())
        m_IdleTime = 0.0f;
    else if (m_State == RUVOSTATE_MAINMENU && cl_Screensaver::IsDue(m_IdleTime, m_Config->GetValue("screensaver")))
        GoToState(RUVOSTATE_SCREENSAVER);
    // Adds dt and not step, so idle time also grows while the game is paused.
    m_IdleTime += dt;
    return true;
}

// The logic of the asset of the character the player controls, if any.
static cl_AssetLogic* CurrentCharacterLogic()
{
    cl_GameState* state = cl_GameState::GetSingleton();
    cl_PoolManager* pools = cl_PoolManager::GetSingleton();
    // The pools may not exist yet or any more, so callers have to expect null.
    if (!state || !pools || !pools->GetCharacterPool())
        return nullptr;
    cl_Asset* asset = pools->GetCharacterPool()->GetAsset(state->GetCurrentCharacterId());
    return asset ? asset->GetLogic() : nullptr;
}

// Works out what lies under the cursor and stores it as hovered party member or hovered item,
// never both. Coordinates are fractions of the window, as mouseMoved computes them. The HUD is
// asked before the scene, so a HUD entry covers whatever is behind it.
void RuvoApp::SetCursorPostition(float x, float y)
{
    cl_Scene* scene = m_SceneManager->GetCurrentScene();
    cl_PoolManager* pools = cl_PoolManager::GetSingleton();
    // The camera name keeps picking off while SetCamera shows some other view, such as a movie or
    // a loading screen, even though a scene may be loaded behind it.
    const bool picking = scene && pools && !m_GameComponents->GetDialogSystem()->IsDialogActive() &&
                         !m_MinigameManager->IsGameActive() && m_SceneManager->MayInteract() && m_Viewport &&
                         m_Viewport->getCamera() && m_Viewport->getCamera()->getName() == "LocationCam";
    if (!picking) {
        // Both are cleared, or else the item hovered before a dialog or minigame began would stay
        // marked during it.
        m_GameComponents->SetMouseOverPartyMember(nullptr);
        m_GameComponents->SetMouseOverItem(nullptr);
        return;
    }
    // The same id is tried in the character pool and then in the item pool. If neither knows it,
    // the HUD has nothing at this place and the scene is picked instead.
    const std::string id = m_GUISystem->GetIngameMenu()->Pick(x, y);
    if (cl_Asset* member = pools->GetCharacterPool()->GetAsset(id)) {
        m_GameComponents->SetMouseOverPartyMember(static_cast<cl_CharacterAsset*>(member));
        m_GameComponents->SetMouseOverItem(nullptr);
        return;
    }
    // The cast is unchecked and relies on the item pool holding nothing but item assets.
    cl_ItemAsset* item = static_cast<cl_ItemAsset*>(pools->GetItemPool()->GetAsset(id));
    if (!item)
        item = scene->PickItem(x, y);
    m_GameComponents->SetMouseOverItem(item);
    m_GameComponents->SetMouseOverPartyMember(nullptr);
}

// Only leaves a request, which gameLoop acts on in its state tests. This lets key handlers and
// commands call it in the middle of a frame.
void RuvoApp::Quit()
{
    m_QuitRequested = true;
}

// Changes state in two steps: the first switch undoes the old state, the second sets up the new
// one. m_State is assigned last, so anything called from either switch still finds the old state.
// Asking for the current state does nothing, which keeps minigames from being restarted and sounds
// from being muted twice.
void RuvoApp::GoToState(en_RuvoState state)
{
    if (state == m_State)
        return;
    cl_IngameMenu* hud = m_GUISystem->GetIngameMenu();
    cl_MainMenu* menu = m_GUISystem->GetMainMenu();
    // Gives null when there is no sound system, so the states also work without sound.
    auto channel = [this](en_Channel c) { return m_Sound ? m_Sound->GetChannel(c) : nullptr; };

    switch (m_State) {
    case RUVOSTATE_MAINMENU:
        menu->Hide();
        hud->Show();
        break;
    // Stops the "default" time flow and mutes effects and speech. The minigame is only hidden, not
    // stopped, so that coming back to the game can show it again.
    case RUVOSTATE_INGAME:
        hud->Reset();
        hud->Hide();
        m_GameTime->SetTimeFlow("default", 0.0f);
        if (cl_SoundChannel* c = channel(CHANNEL_EFFECTS))
            c->Mute();
        if (cl_SoundChannel* c = channel(CHANNEL_SPEECH))
            c->Mute();
        m_MinigameManager->HideMinigame();
        break;
    case RUVOSTATE_SCREENSAVER:
    case RUVOSTATE_STARTSPLASH:
    case RUVOSTATE_ENDSPLASH:
        hud->ShowMouse();
        m_MinigameManager->StopMinigame();
        break;
    // This state does not hide the mouse on entry, so unlike the splashes it has no pointer to
    // bring back.
    case RUVOSTATE_EASY:
        m_MinigameManager->StopMinigame();
        break;
    default:
        break;
    }

    switch (state) {
    case RUVOSTATE_MAINMENU:
        hud->Hide();
        // The page depends on whether a scene is loaded, the same condition under which Escape in
        // keyPressed may lead back to the game.
        menu->Show(m_SceneManager->GetCurrentScene() ? "MainPage" : "");
        break;
    // Has to reverse each thing done on leaving this state: time flow, both sound channels and the
    // hidden minigame. A new step in one place needs its counterpart in the other.
    case RUVOSTATE_INGAME:
        hud->Reset();
        hud->Show();
        m_GameTime->SetTimeFlow("default", 1.0f);
        if (cl_SoundChannel* c = channel(CHANNEL_SPEECH))
            c->Unmute();
        if (cl_SoundChannel* c = channel(CHANNEL_EFFECTS))
            c->Unmute();
        m_MinigameManager->ShowMinigame();
        break;
    case RUVOSTATE_SCREENSAVER:
        hud->HideMouse();
        m_MinigameManager->StartMinigame("screensaver", nullptr);
        break;
    case RUVOSTATE_STARTSPLASH:
        hud->HideMouse();
        m_MinigameManager->StartMinigame("startsplash", nullptr);
        break;
    case RUVOSTATE_ENDSPLASH:
        hud->HideMouse();
        m_MinigameManager->StartMinigame("endsplash", nullptr);
        break;
    case RUVOSTATE_EASY:
        m_MinigameManager->StartMinigame("easy", nullptr);
        break;
    default:
        break;
    }
    m_State = state;
    // Watchers (and the end-to-end runs) follow the states in the log.
    if (Ogre::LogManager* logs = Ogre::LogManager::getSingletonPtr())
        logs->logMessage(string_format("Application state %i", int(state)));
}

// Makes the camera the only one shown in the window and remembers the one shown before for
// RestoreCamera. Without a window or a camera nothing changes.
void RuvoApp::SetCamera(Ogre::Camera* camera)
{
    if (!mWindow || !camera)
        return;
    // Render queues hold pointers to passes, grouped by pass hash. Processing the pending updates
    // deletes the passes in the graveyard and rehashes the dirty ones, so the queues of all scene
    // managers are emptied first. Otherwise a queue could keep a deleted pass or one filed under
    // an outdated hash.
    if (!Ogre::Pass::getDirtyHashList().empty() || !Ogre::Pass::getPassGraveyard().empty()) {
        for (auto& entry : mRoot->getSceneManagers()) {
            Ogre::RenderQueue* queue = entry.second->getRenderQueue();
            for (auto& group : queue->_getQueueGroups()) {
                if (group)
                    group->clear(false);
            }
        }
        Ogre::Pass::processPendingPassUpdates();
    }
    Ogre::LogManager::getSingleton().logMessage("SetCamera");
    // Overlays draw only in scene managers that have the overlay system as listener;
    // full-screen views (loading screen, movies, minigames) bring their own manager.
    if (m_OverlaySystem && camera->getSceneManager()) {
        // Removing before adding keeps the overlay system registered once, however often cameras
        // of the same scene manager are shown.
        camera->getSceneManager()->removeRenderQueueListener(m_OverlaySystem.get());
        camera->getSceneManager()->addRenderQueueListener(m_OverlaySystem.get());
    }
    // Read before the viewports are destroyed below, since m_Viewport points to one of them. Only
    // one step is remembered: after A, B and C in turn, RestoreCamera returns to B.
    m_RememberedCamera = m_Viewport ? m_Viewport->getCamera() : nullptr;
    // A camera keeps the last viewport that showed it; the window's viewports go now, and a
    // scene loaded while another camera is shown (behind a splash) must not read a gone one.
    for (unsigned short i = 0; i < mWindow->getNumViewports(); ++i)
        if (Ogre::Camera* shown = mWindow->getViewport(i)->getCamera())
            if (shown->getViewport() == mWindow->getViewport(i))
                shown->_notifyViewport(nullptr);
    // Destroys the viewports, so m_Viewport is dangling until the next line replaces it.
    mWindow->removeAllViewports();
    m_Viewport = mWindow->addViewport(camera, 0, 0, 0, 1, 1);
    m_Viewport->setBackgroundColour(Ogre::ColourValue(0, 0, 0, 1));
}

// SetCamera itself stores the camera it replaces, so the remembered one is cleared afterwards. A
// second call in a row therefore does nothing instead of switching back.
void RuvoApp::RestoreCamera()
{
    if (m_RememberedCamera) {
        Ogre::Camera* camera = m_RememberedCamera;
        SetCamera(camera);
    }
    m_RememberedCamera = nullptr;
}

// Reports several of the conditions SetCursorPostition tests, together with the scene's own
// account of a pick at the last mouse position. It helps to find out why something cannot be
// hovered.
void RuvoApp::CurrentPickStateToXml(TiXmlElement* element)
{
    if (!element)
        return;
    element->SetAttribute("dialog", m_GameComponents->GetDialogSystem()->IsDialogActive() ? "active" : "inactive");
    element->SetAttribute("minigame", m_MinigameManager->IsGameActive() ? "active" : "inactive");
    element->SetAttribute("interact", m_SceneManager->MayInteract() ? "true" : "false");
    TiXmlElement* pick = new TiXmlElement("scenepick");
    // LinkEndChild takes over the new element without copying it, so the tree frees it and the
    // pointer can still be used to fill it in.
    element->LinkEndChild(pick);
    if (cl_Scene* scene = m_SceneManager->GetCurrentScene())
        scene->PickItemDebug(m_LastMouseX, m_LastMouseY, pick);
}

// False means there was nothing to photograph. True only says that the grid function was called;
// its outcome is not examined.
bool RuvoApp::SaveScreenshot(const std::string& prefix)
{
    if (!mWindow || !m_Viewport || !m_Viewport->getCamera())
        return false;
    SaveGridScreenshots(mWindow, m_Viewport->getCamera(), 1, prefix, ".png", true);
    return true;
}

// Escape has one effect per press, in this order: stop the movie, return from the menu to the
// game, leave a dialog, open the menu. Whatever Escape did, the key then still goes to the active
// minigame and the GUI.
bool RuvoApp::keyPressed(const OIS::KeyEvent& arg)
{
    if (arg.key == kKeyEscape) {
        cl_VideoPlayer* video = m_GameComponents->GetVideoPlayer();
        if (video->isPlaying()) {
            if (Ogre::LogManager* logs = Ogre::LogManager::getSingletonPtr())
                logs->logMessage("Escape stops the movie");
            video->StopMovie();
        } else if (m_State == RUVOSTATE_MAINMENU && m_SceneManager->GetCurrentScene()) {
            // Requires a scene, because without one there is no game to return to.
            GoToState(RUVOSTATE_INGAME);
        } else if (m_State == RUVOSTATE_INGAME) {
            // An active dialog takes Escape for itself. The menu opens only with no dialog, no
            // minigame and interaction allowed.
            cl_DialogSystem* dialogs = m_GameComponents->GetDialogSystem();
            if (dialogs->IsDialogActive())
                dialogs->AutoChooseExit();
            else if (!m_MinigameManager->IsGameActive() && m_GameComponents->MayInteract())
                GoToState(RUVOSTATE_MAINMENU);
        }
    }
    // Ctrl stands in for the Command key; the Super key works as well.
    if (mKeyboard && mKeyboard->isKeyDown(OIS::KeyCode(kKeyQ)) &&
        (mKeyboard->isKeyDown(OIS::KeyCode(kKeyLeftCommand)) || mKeyboard->isModifierDown(OIS::Keyboard::Ctrl)))
        Quit();
    if (cl_Minigame* game = m_MinigameManager->GetActiveGame())
        game->KeyPressed(arg.key);
    return m_GUISystem->KeyPressed(arg);
}

// The idle time is zeroed here and not in keyPressed, so it is the release of a key that ends the
// screensaver.
bool RuvoApp::keyReleased(const OIS::KeyEvent& arg)
{
    if (cl_Minigame* game = m_MinigameManager->GetActiveGame())
        game->KeyReleased(arg.key);
    m_IdleTime = 0.0f;
    return m_GUISystem->KeyReleased(arg);
}

bool RuvoApp::mouseMoved(const OIS::MouseEvent& arg)
{
    m_IdleTime = 0.0f;
    // Picking runs only over an active backdrop, so only there is the position kept.
    cl_Scene* scene = m_SceneManager->GetCurrentScene();
    // The size tests guard the divisions. Position 400 in a width of 1600 is kept as 0.25.
    if (scene && scene->HasActiveBackdrop() && arg.state.width > 0 && arg.state.height > 0) {
        m_LastMouseX = float(arg.state.X.abs) / float(arg.state.width);
        m_LastMouseY = float(arg.state.Y.abs) / float(arg.state.height);
    }
    return m_GUISystem->MouseMoved(arg);
}

// The press goes to the GUI alone; clicks in the scene and in minigames are handled on release.
bool RuvoApp::mousePressed(const OIS::MouseEvent& arg, OIS::MouseButtonID id)
{
    return m_GUISystem->MousePressed(arg, id);
}

bool RuvoApp::mouseReleased(const OIS::MouseEvent& arg, OIS::MouseButtonID id)
{
    m_IdleTime = 0.0f;
    // The menu is tested before the GUI hears of the release, so a click with which the GUI closes
    // the menu is not also taken as a click in the scene.
    if (!m_Paused && !m_GUISystem->GetMainMenu()->IsShown()) {
        // Computed from the event and not taken from m_LastMouseX and m_LastMouseY, which are not
        // updated when there is no active backdrop.
        float x = arg.state.width > 0 ? float(arg.state.X.abs) / float(arg.state.width) : 0.0f;
        float y = arg.state.height > 0 ? float(arg.state.Y.abs) / float(arg.state.height) : 0.0f;
        cl_Minigame* game = m_MinigameManager->GetActiveGame();
        // A running minigame gets the click exclusively, with 0 for left and 1 for right.
        // Otherwise Click has the first say, and the avatar walks only if that returned false and
        // no item is in hand.
        if (id == OIS::MB_Left) {
            if (game)
                game->MouseUp(x, y, 0);
            else if (!m_GameComponents->Click() && !m_GameComponents->GetHandItem())
                WalkTo(x, y);
        } else if (id == OIS::MB_Right) {
            if (game)
                game->MouseUp(x, y, 1);
            else
                m_GameComponents->RightClick();
        }
    }
    return m_GUISystem->MouseReleased(arg, id);
}

// The scene is offered the click first, and if it accepts, nobody walks. Otherwise the place hit
// becomes the avatar's goal.
void RuvoApp::WalkTo(float x, float y)
{
    cl_Scene* scene = m_SceneManager->GetCurrentScene();
    if (!scene || scene->Click(x, y))
        return;
    st_SceneHit hit = scene->HitTest(x, y, 4);
    cl_Character* avatar = m_GameComponents->GetAvatar();
    if (!hit.hit || !avatar)
        return;
    // The event goes out before MayInteract is asked, so the walk depends on whether interaction
    // is allowed at that later moment. Passing this makes OnDone the walk's callback, which sends
    // the matching "character.Moved".
    if (cl_AssetLogic* logic = CurrentCharacterLogic())
        logic->Send("character.Move", nullptr);
    if (m_GameComponents->MayInteract())
        avatar->MoveCloseToPosition(hit.position, this);
}

void RuvoApp::OnDone(en_ActionResult result)
{
    // Told whatever the walk's result, so the logic never waits for ever.
    if (cl_AssetLogic* logic = CurrentCharacterLogic())
        logic->Send("character.Moved", nullptr);
}

// The active flag follows visibility and not focus, so a visible window stays active when another
// one gets the focus.
void RuvoApp::windowFocusChange(Ogre::RenderWindow* rw)
{
    if (rw)
        rw->setActive(rw->isVisible());
}

// Changes marked as immediate are ignored, as are keys without a branch. "fpscap" and
// "screensaver" need none because they are read from the config where they are used.
void RuvoApp::OnPreferenceChanged(const std::string& key, const std::string& value, bool immediate)
{
    if (immediate)
        return;
    if (key == "resolution") {
        if (mRoot && mRoot->getRenderSystem()) {
            Ogre::RenderSystem* rs = mRoot->getRenderSystem();
            rs->setConfigOption("Video Mode", value);
            SaveOgreSettings(*mRoot, mOgreConfigFile);
            // The option is read back so that the log shows the value the render system holds, or
            // the requested one if the option does not exist.
            auto mode = rs->getConfigOptions().find("Video Mode");
            Ogre::LogManager::getSingleton().logMessage(
                "### changed video mode to " + (mode != rs->getConfigOptions().end() ? mode->second.currentValue : value));
        }
    } else if (key == "quality") {
        // "mid" gives 1, "high" gives 2 and any other text gives 0.
        m_SceneManager->SetQualityThreshold(value == "mid" ? 1 : value == "high" ? 2 : 0);
    } else if (key == "FSAA") {
        if (mRoot && mRoot->getRenderSystem()) {
            mRoot->getRenderSystem()->setConfigOption("FSAA", value);
            SaveOgreSettings(*mRoot, mOgreConfigFile);
        }
    } else if (key == "subtitle") {
        m_GUISystem->GetIngameMenu()->EnableSubtitles(value == "true");
    }
}

bool RuvoApp::ExecuteCmd(cl_Command* command)
{
    return s_Commands.Execute(*this, command);
}
