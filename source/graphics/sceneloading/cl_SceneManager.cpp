#include "graphics/sceneloading/cl_SceneManager.h"
#include <list>
#include <OgreLight.h>
#include <OgreMaterial.h>
#include <OgrePass.h>
#include <OgreRenderSystem.h>
#include <OgreRenderable.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>
#include <Overlay/OgreOverlayManager.h>
#include <tinyxml.h>
#include "assets/GameStateRegistration.h"
#include "assets/IGameComponentsHub.h"
#include "assets/cl_CharacterAsset.h"
#include "assets/cl_GameState.h"
#include "assets/cl_ItemAsset.h"
#include "assets/cl_PoolManager.h"
#include "assets/cl_SceneAsset.h"
#include "common/Logger.h"
#include "common/Registration.h"
#include "common/Seam.h"
#include "graphics/sceneloading/IIngameHud.h"
#include "graphics/sceneloading/ISceneLoaderSteps.h"
#include "graphics/scene/cl_Camera.h"
#include "graphics/characters/cl_Character.h"
#include "graphics/characters/cl_CharacterManager.h"
#include "graphics/scene/cl_Curtain.h"
#include "graphics/visualstates/cl_SceneVisualStateWorld.h"

namespace {

const char* const kNoSuchScene = "Diese Szene gibt es noch nicht!";
const char* const kCookieAlias = "cookie_tex";
const char* const kNoCookie = "no_cookie.png";
// The foreground sequence channel.
const int kForegroundChannel = -1;

IIngameHud* Hud()
{
    return cl_Seam<IIngameHud>::Get();
}

IGameComponentsHub* Components()
{
    return cl_Seam<IGameComponentsHub>::Get();
}

cl_Character* Avatar()
{
    IGameComponentsHub* components = Components();
    return components ? components->GetAvatar() : nullptr;
}

void SetAvatar(const std::string& id)
{
    if (IGameComponentsHub* components = Components())
        components->SetAvatarById(id);
}

cl_Character* LoadedCharacter(const std::string& id)
{
    cl_CharacterManager* characters = cl_CharacterManager::GetSingleton();
    return characters && !id.empty() ? characters->GetCharacter(id) : nullptr;
}

std::string CurrentCharacterId()
{
    cl_GameState* state = cl_GameState::GetSingleton();
    return state ? state->GetCurrentCharacterId() : std::string();
}

// Delivered at once to the scene's logic.
void SendSceneEvent(cl_Scene* scene, const char* event, const std::string& sceneId)
{
    cl_PoolManager* pools = cl_PoolManager::GetSingleton();
    cl_SceneAsset* asset = scene ? scene->GetSceneAsset() : nullptr;
    if (!pools || !asset)
        return;
    cl_Argument argument;
    argument.SetString(sceneId);
    pools->SendToAsset(asset, event, argument, 0.0f);
}

} // namespace

cl_SceneManager::cl_SceneManager() : m_VisualStateWorld(new cl_SceneVisualStateWorld())
{
    cl_Seam<IVisualStateWorld>::Install(m_VisualStateWorld.get());
    RegisterDataParserIfAny("scene", this);
    RegisterCmdReceiverIfAny(this, "scenemanager");
    RegisterGameStateListenerIfAny(this);
}

cl_SceneManager::~cl_SceneManager()
{
    cl_Seam<IVisualStateWorld>::Uninstall(m_VisualStateWorld.get());
    UnregisterGameStateListenerIfAny(this);
    RemoveDataParserIfAny("scene", this);
    UnRegisterCmdReceiverIfAny("scenemanager");
    // A walk started for a change or a switch must not report to a manager that is gone.
    if (cl_CharacterManager* characters = cl_CharacterManager::GetSingleton()) {
        std::list<cl_Character*> active;
        characters->GetActiveCharacters(active);
        for (cl_Character* character : active)
            character->StopMyAction(this, false);
    }
    UnloadAll();
    UnregisterClockListenerIfAny(&m_CurtainWatch);
    if (m_Curtain)
        m_Curtain->RemoveListener(this);
    // The OGRE scene manager may be gone already when OGRE shut down first.
    Ogre::Root* root = Ogre::Root::getSingletonPtr();
    if (m_OgreSceneManager && root)
        for (const auto& entry : root->getSceneManagers())
            if (entry.second == m_OgreSceneManager)
                m_OgreSceneManager->removeRenderObjectListener(this);
}

void cl_SceneManager::Init(Ogre::SceneManager* sceneManager, Ogre::Camera* camera)
{
    m_OgreSceneManager = sceneManager;
    m_Camera = camera;
    if (!m_Curtain) {
        m_Curtain.reset(new cl_Curtain());
        // Without overlays (tools, tests) nothing is drawn, but the curtain keeps its timing.
        if (Ogre::OverlayManager::getSingletonPtr())
            m_Curtain->InitOverlay(true);
        else
            m_Curtain->SetUp();
        m_Curtain->AddListener(this);
        // After the curtain's own update.
        RegisterClockListenerIfAny(&m_CurtainWatch, "default", 1);
    }
    if (m_OgreSceneManager) {
        m_OgreSceneManager->_suppressRenderStateChanges(false);
        m_OgreSceneManager->removeRenderObjectListener(this);
        m_OgreSceneManager->addRenderObjectListener(this);
    }
}

ISceneLoaderSteps& cl_SceneManager::Steps()
{
    return m_LoaderSteps ? *m_LoaderSteps : static_cast<ISceneLoaderSteps&>(m_Loader);
}

// ---- Scenes ----

std::string cl_SceneManager::GetCurrentSceneName() const
{
    return m_Changing ? std::string() : m_CurrentSceneId;
}

cl_Scene* cl_SceneManager::GetScene(const std::string& id) const
{
    const auto it = m_Scenes.find(id);
    return it == m_Scenes.end() ? nullptr : it->second.get();
}

bool cl_SceneManager::MayInteract() const
{
    return !m_Changing && !m_Switching && !m_ScriptBlock && !m_TransitionBlock;
}

bool cl_SceneManager::MayFadeTo(const std::string& id) const
{
    cl_Scene* scene = GetScene(id);
    if (!scene)
        return false;
    // The flag is set only while the scene is loaded; its description says it always.
    TiXmlElement* description = scene->GetSceneDescription();
    const char* overlay = description ? description->Attribute("isOverlay") : nullptr;
    return !scene->IsOverlay() && !(overlay && std::string(overlay) == "true");
}

// ---- Curtain ----

void cl_SceneManager::CurtainDown(float seconds)
{
    if (m_Curtain)
        m_Curtain->Down(seconds);
    else
        OnCurtainDown();
}

void cl_SceneManager::CurtainUp(float seconds)
{
    if (m_Curtain)
        m_Curtain->Up(seconds);
    else
        OnCurtainUp();
}

void cl_SceneManager::FadeToBlack(float seconds)
{
    m_TargetSceneId.clear();
    CurtainDown(seconds);
}

void cl_SceneManager::FadeFromBlack(float seconds)
{
    m_TargetSceneId.clear();
    CurtainUp(seconds);
}

void cl_SceneManager::OnCurtainDown()
{
    // A script of the scene being loaded moved the curtain: the load's end raises it.
    if (m_Loading)
        return;
    // A switch that waited for this goes on below, or a change has taken it over.
    m_SwitchAwaitingCurtain = false;
    if (m_Changing) {
        m_AwaitingCurtain = false;
        m_TransitionBlock = true;
        if (IGameComponentsHub* components = Components())
            components->SetHandItem(nullptr);
        if (m_TargetSceneId.empty()) {
            // Nothing would ever end this change: the curtain stays for whoever let it fall.
            LOG_WARNING("A scene change without a target scene ends behind the curtain.");
            m_Changing = false;
            EndSwitchWithChange();
            return;
        }
        // A switch or "keep avatar" leaves the avatar where it is; both are used up here.
        const bool place = !m_Switching && !m_KeepAvatar;
        EndSwitchWithChange();
        m_KeepAvatar = false;
        const std::string target = m_TargetSceneId;
        m_TargetSceneId.clear();
        GoToScene(target, "default", true, place);
    } else if (m_Switching) {
        ImmediateSwitch();
        CurtainUp(1.0f);
    }
}

void cl_SceneManager::OnCurtainUp()
{
    if (m_SwitchAwaitingCurtain && !m_Loading) {
        // Someone raised the curtain the switch waits for: the switch is done in view.
        m_SwitchAwaitingCurtain = false;
        if (m_Switching && !m_Changing) {
            LOG_WARNING("The curtain rose while the avatar switch to '%s' waited for it; the switch is done at once.",
                        m_PendingAvatarId.c_str());
            ImmediateSwitch();
        }
    }
    if (m_AwaitingCurtain && !m_Loading) {
        // Someone raised the curtain the change waits for: it falls again, unless the change
        // has lost its target (FadeFromBlack), which ends it.
        if (!m_TargetSceneId.empty()) {
            LOG_WARNING("The curtain rose while the change to the scene '%s' waited for it; it falls again.",
                        m_TargetSceneId.c_str());
            CurtainDown(1.0f);
            return;
        }
        LOG_WARNING("A scene change without a target scene ends as the curtain rises.");
        m_AwaitingCurtain = false;
        m_Changing = false;
        m_LeaveRequested = false;
        EndSwitchWithChange();
    }
    m_TransitionBlock = false;
    if (IIngameHud* hud = Hud())
        hud->SetBusy(false);
    // Only from the curtain's notice: a change at once would chain loads on the stack.
    if (m_Curtain && !m_Changing && !m_Loading)
        StartQueuedChange();
}

void cl_SceneManager::WatchCurtain()
{
    if (!m_Curtain || m_Loading)
        return;
    if (m_HasQueuedLoad) {
        StartQueuedLoad();
        return;
    }
    if (m_Curtain->IsFading())
        return;
    if (m_AwaitingCurtain || m_SwitchAwaitingCurtain) {
        if (m_Curtain->IsUp()) {
            OnCurtainUp();
        } else {
            // Set black without a notice (a skipped fade to black).
            LOG_WARNING("The curtain went down without a notice while a scene change or an avatar switch "
                        "waited for it.");
            OnCurtainDown();
        }
    } else if (m_TransitionBlock && m_Curtain->IsUp()) {
        // Set clear without a notice (a skipped fade from black).
        OnCurtainUp();
    }
}

// ---- Scene changes ----

void cl_SceneManager::FadeToScene(const std::string& id)
{
    // Refused before anything changes: a change under way keeps its target.
    if (!MayFadeTo(id)) {
        LOG_ERROR("Cannot fade to the scene '%s': there is no such scene, or it is an overlay scene.", id.c_str());
        return;
    }
    if (m_Loading || m_HasQueuedLoad) {
        QueueChange(id, false);
        return;
    }
    m_LeaveRequested = false;
    m_TargetSceneId = id;
    StartChange();
}

void cl_SceneManager::StartChange()
{
    m_Changing = true;
    m_AwaitingCurtain = true;
    if (IIngameHud* hud = Hud())
        hud->SetBusy(true);
    if (!m_Curtain || !m_Curtain->IsUp()) {
        CurtainDown(0.0f);
        return;
    }
    Steps().NotifyOnLeavingSceneSoon(1.0f);
    CurtainDown(1.0f);
}

void cl_SceneManager::QueueChange(const std::string& id, bool leave)
{
    if (m_HasQueuedLoad) {
        LOG_WARNING("The change to the scene '%s' is dropped: a loaded game or a new chapter waits to be shown.",
                    id.c_str());
        m_KeepAvatar = false;
        m_LeaveRequested = false;
        return;
    }
    LOG_INFO("The change to the scene '%s' waits until the change to '%s' has ended.", id.c_str(),
             m_CurrentSceneId.c_str());
    m_HasQueuedChange = true;
    m_QueuedSceneId = id;
    m_QueuedLeave = leave;
    // "SwitchToScene" set it for this request, not for the change under way.
    m_QueuedKeepAvatar = m_KeepAvatar;
    m_KeepAvatar = false;
    m_LeaveRequested = false;
}

void cl_SceneManager::StartQueuedChange()
{
    if (!m_HasQueuedChange)
        return;
    m_HasQueuedChange = false;
    const std::string id = m_QueuedSceneId;
    m_QueuedSceneId.clear();
    const bool keepAvatar = m_QueuedKeepAvatar;
    m_QueuedKeepAvatar = false;
    // The scene asked for is shown already.
    if (id == m_CurrentSceneId && m_CurrentScene)
        return;
    m_KeepAvatar = keepAvatar;
    if (m_QueuedLeave)
        LeaveToScene(id);
    else
        FadeToScene(id);
}

void cl_SceneManager::StartQueuedLoad()
{
    m_HasQueuedLoad = false;
    const std::string id = m_QueuedSceneId;
    m_QueuedSceneId.clear();
    LoadScene(id, m_QueuedLoadBackdrop, m_QueuedLoadEvents);
}

void cl_SceneManager::LeaveToScene(const std::string& id)
{
    if (!MayFadeTo(id)) {
        // The walk would end in a change that never comes.
        LOG_ERROR("Cannot leave to the scene '%s': there is no such scene, or it is an overlay scene.", id.c_str());
        m_LeaveRequested = false;
        return;
    }
    if (m_Loading || m_HasQueuedLoad) {
        QueueChange(id, true);
        return;
    }
    cl_Character* avatar = Avatar();
    if (!avatar) {
        // No walk would ever end: the change starts at once.
        FadeToScene(id);
        return;
    }
    m_TargetSceneId = id;
    m_Changing = true;
    // The walk's end (or a click) fades to the target.
    m_LeaveRequested = true;
    avatar->LeaveScene(id, m_LeaveVisualisation, this);
}

void cl_SceneManager::VisualizeNextSceneChangeAsLeave(bool leave, const std::string& visualisation)
{
    m_LeaveRequested = leave;
    m_LeaveVisualisation = visualisation;
}

void cl_SceneManager::LoadScene(const std::string& id, const std::string& backdrop, bool sendEvents)
{
    if (m_Loading) {
        // Never inside a load: it follows once that one has ended, with the curtain kept closed.
        LOG_INFO("The load of the scene '%s' waits until the change to '%s' has ended.", id.c_str(),
                 m_CurrentSceneId.c_str());
        m_HasQueuedChange = false;
        m_HasQueuedLoad = true;
        m_QueuedSceneId = id;
        m_QueuedLoadBackdrop = backdrop;
        m_QueuedLoadEvents = sendEvents;
        return;
    }
    m_Switching = false;
    m_Changing = false;
    m_AwaitingCurtain = false;
    m_SwitchAwaitingCurtain = false;
    m_LeaveRequested = false;
    // A loaded game or a new chapter: changes asked for before do not apply to it.
    m_HasQueuedChange = false;
    m_HasQueuedLoad = false;
    m_QueuedSceneId.clear();
    CurtainDown(0.0f);
    m_Changing = true;
    m_TargetSceneId = id;
    GoToScene(m_TargetSceneId, backdrop, sendEvents, false);
}

void cl_SceneManager::GoToScene(const std::string& sceneId, const std::string& backdrop, bool sendEvents, bool place)
{
    // A copy: scripts run by the load may start the next change and set the target.
    const std::string id = sceneId;
    // Changes that the scripts run below ask for wait until this one has ended.
    m_Loading = true;
    m_AwaitingCurtain = false;
    IIngameHud* hud = Hud();
    cl_Scene* scene = GetScene(id);
    if (!scene) {
        LOG_ERROR("There is no scene '%s' to go to.", id.c_str());
        if (hud)
            hud->SetMouseOverText(kNoSuchScene);
    } else if (id != m_CurrentSceneId || !m_CurrentScene) {
        if (hud)
            hud->RemoveSpokenTexts();
        if (m_CurrentScene) {
            if (sendEvents)
                SendSceneEvent(m_CurrentScene, "scene.Leave", id);
            Steps().Unload(m_CurrentScene);
        }
        const std::string previous = m_CurrentSceneId;
        m_CurrentSceneId = id;
        m_CurrentScene = scene;
        Steps().Load(scene, m_OgreSceneManager, m_Camera, backdrop, m_Quality);
        ApplyShadowType(scene, true);
        if (cl_GameState* state = cl_GameState::GetSingleton())
            state->SetCurrentSceneId(id);
        cl_PoolManager* pools = cl_PoolManager::GetSingleton();
        if (cl_ItemAsset* character = pools ? pools->GetItemOrCharacter(CurrentCharacterId()) : nullptr)
            character->SetCurrentScene(id);
        if (cl_Character* avatar = Avatar())
            avatar->EnterScene(previous, m_LeaveVisualisation, place, nullptr);
        m_LeaveVisualisation = "undefined";
        if (sendEvents)
            SendSceneEvent(scene, "scene.Enter", previous);
    }
    // The long frame of the load does not count as game time.
    if (Ogre::Root* root = Ogre::Root::getSingletonPtr())
        root->clearEventTimes();
    m_Loading = false;
    if (m_HasQueuedLoad) {
        // The curtain stays closed; the watcher starts the load asked for on the next frame, or,
        // without a curtain (nothing watches the frames), it starts now.
        if (m_Curtain)
            m_Curtain->SetDown();
        else
            StartQueuedLoad();
        return;
    }
    m_Changing = false;
    CurtainUp(1.0f);
}

void cl_SceneManager::ReleaseCurrentScene()
{
    if (m_CurrentScene)
        Steps().Unload(m_CurrentScene);
    m_CurrentScene = nullptr;
    m_CurrentSceneId.clear();
}

void cl_SceneManager::NotifyOnLeavingSceneSoon(float seconds)
{
    Steps().NotifyOnLeavingSceneSoon(seconds);
}

void cl_SceneManager::OnClick()
{
    if (m_Changing) {
        if (m_LeaveRequested)
            FadeToScene(m_TargetSceneId);
    } else if (m_Switching) {
        FadeToSwitch();
    }
}

void cl_SceneManager::OnDone(en_ActionResult)
{
    if (m_Changing && m_LeaveRequested)
        FadeToScene(m_TargetSceneId);
    else if (!m_Changing && m_Switching)
        CompleteSwitchWalk();
    else
        LOG_WARNING("OnDone received and don't know what to do!");
}

// ---- Avatar switch ----

void cl_SceneManager::SwitchAvatar(const std::string& characterId)
{
    cl_Character* next = LoadedCharacter(characterId);
    cl_PoolManager* pools = cl_PoolManager::GetSingleton();
    cl_CharacterPool* pool = pools ? pools->GetCharacterPool() : nullptr;
    cl_ItemAsset* asset = pool ? dynamic_cast<cl_ItemAsset*>(pool->GetAsset(characterId)) : nullptr;
    cl_Character* avatar = Avatar();
    const std::string currentId = CurrentCharacterId();
    if ((avatar && avatar == next) || !asset)
        return;

    if (IGameComponentsHub* components = Components())
        components->CheckSequenceQueue(kForegroundChannel);
    if (!avatar) {
        SetAvatar(characterId);
        if (m_CurrentScene)
            m_CurrentScene->UpdateNavmesh();
        return;
    }

    std::string scene = asset->GetCurrentScene();
    if (scene.empty() || scene == "none")
        scene = m_CurrentSceneId;
    if (m_Changing) {
        SetAvatar(characterId);
        return;
    }
    if (scene != m_CurrentSceneId) {
        if (!MayFadeTo(scene)) {
            // Switching would leave the player with an avatar in a scene nobody can go to.
            LOG_ERROR("Cannot switch to '%s': its scene '%s' does not exist or is an overlay scene.",
                      characterId.c_str(), scene.c_str());
            return;
        }
        m_Switching = true;
        m_PendingAvatarId = characterId;
        SetAvatar(characterId);
        FadeToScene(scene);
        return;
    }

    m_Switching = true;
    m_PendingAvatarId = characterId;
    Ogre::SceneNode* node = m_CurrentScene ? m_CurrentScene->GetCharacterOffPositionTarget(currentId) : nullptr;
    avatar->MoveToSceneNode(node, 0.0f, Ogre::Degree(360.0f), this);
    // A walk that could not start has finished the switch already.
    if (m_Switching && next)
        avatar->Focus(next, false, Ogre::Degree(40.0f), Ogre::Degree(0.0f), nullptr);
}

void cl_SceneManager::CompleteSwitchWalk()
{
    m_Switching = false;
    const std::string currentId = CurrentCharacterId();
    cl_Character* avatar = Avatar();
    cl_Character* next = LoadedCharacter(m_PendingAvatarId);
    if (avatar && m_CurrentScene)
        if (Ogre::SceneNode* node = m_CurrentScene->GetCharacterOffPosition(currentId))
            avatar->MoveToSceneNode(node, 0.0f, Ogre::Degree(0.0f), nullptr);
    if (next) {
        if (m_CurrentScene)
            if (Ogre::SceneNode* node = m_CurrentScene->GetCharacterOffPositionTarget(m_PendingAvatarId))
                next->MoveToSceneNode(node, 0.0f, Ogre::Degree(360.0f), nullptr);
        if (avatar)
            avatar->Focus(next, false, Ogre::Degree(40.0f), Ogre::Degree(0.0f), nullptr);
        next->UnFocus();
    }
    const std::string pending = m_PendingAvatarId;
    m_PendingAvatarId.clear();
    SetAvatar(pending);
    if (m_CurrentScene)
        m_CurrentScene->UpdateNavmesh();
}

void cl_SceneManager::FadeToSwitch()
{
    if (!m_Switching)
        return;
    if (IIngameHud* hud = Hud())
        hud->SetBusy(true);
    // Without telling this manager: the walk's end must not finish the switch a second time.
    if (cl_Character* avatar = Avatar())
        avatar->Stop(false);
    if (cl_Character* next = LoadedCharacter(m_PendingAvatarId))
        next->Stop(false);
    m_SwitchAwaitingCurtain = true;
    FadeToBlack(1.0f);
}

void cl_SceneManager::EndSwitchWithChange()
{
    // A switch into another scene has set the avatar already; one in this scene is dropped.
    m_Switching = false;
    m_PendingAvatarId.clear();
}

void cl_SceneManager::ImmediateSwitch()
{
    if (!m_Switching || m_Changing)
        return;
    m_Switching = false;
    const std::string oldId = CurrentCharacterId();
    cl_Character* oldAvatar = Avatar();
    const std::string pending = m_PendingAvatarId;
    SetAvatar(pending);
    cl_Character* newAvatar = Avatar();
    if (oldAvatar) {
        oldAvatar->Stop(true);
        if (Ogre::SceneNode* node = m_CurrentScene ? m_CurrentScene->GetCharacterOffPosition(oldId) : nullptr)
            oldAvatar->SetLocation(static_cast<const Ogre::SceneNode*>(node));
    }
    if (newAvatar) {
        newAvatar->Stop(true);
        if (Ogre::SceneNode* node = m_CurrentScene ? m_CurrentScene->GetCharacterOffPositionTarget(pending) : nullptr)
            newAvatar->SetLocation(static_cast<const Ogre::SceneNode*>(node));
        if (oldAvatar && oldAvatar != newAvatar)
            oldAvatar->Focus(newAvatar, false, Ogre::Degree(40.0f), Ogre::Degree(0.0f), nullptr);
        newAvatar->UnFocus();
    }
    m_PendingAvatarId.clear();
    if (m_CurrentScene)
        m_CurrentScene->UpdateNavmesh();
}

// ---- Quality and shadows ----

void cl_SceneManager::ReloadCurrentScene(TiXmlElement* description)
{
    // The avatar stands where it was, in the state it had, in the reloaded scene.
    cl_Character* avatar = Avatar();
    const std::string visualState = avatar ? avatar->GetVisualState() : std::string();
    if (avatar)
        avatar->Reset();
    Steps().Reload(m_CurrentScene, description, m_Quality);
    if (avatar)
        avatar->SetVisualState(visualState);
    ApplyShadowType(m_CurrentScene, true);
}

void cl_SceneManager::ApplyShadowType(cl_Scene* scene, bool loaded)
{
    if (m_ShadowType == SHADOWTYPE_NONE) {
        scene->SetShadowType(SHADOWTYPE_NONE);
        return;
    }
    // Shadows come back only as the loader set them up for this scene: a level or a layout
    // without shadows keeps them off.
    if (!loaded)
        Steps().InitShadows();
    Ogre::SceneManager* ogre = scene->GetOgreSceneManager();
    if (ogre && ogre->getShadowTechnique() != Ogre::SHADOWTYPE_NONE)
        scene->SetShadowType(SHADOWTYPE_TEXTURE);
}

void cl_SceneManager::SetQualityThreshold(int level)
{
    if (level == m_Quality)
        return;
    m_Quality = level;
    if (m_CurrentScene)
        ReloadCurrentScene(nullptr);
}

void cl_SceneManager::SetShadowType(en_ShadowType type)
{
    if (type == m_ShadowType)
        return;
    m_ShadowType = type;
    if (m_CurrentScene)
        ApplyShadowType(m_CurrentScene, false);
}

// ---- Registry ----

void cl_SceneManager::LoadFromXml(TiXmlElement* element, const std::string&, bool)
{
    if (!element)
        return;
    const char* assetref = element->Attribute("assetref");
    if (!assetref || !*assetref) {
        LOG_ERROR("A scene without 'assetref' (row %i) is left out.", element->Row());
        return;
    }
    const std::string id = assetref;
    const auto it = m_Scenes.find(id);
    if (it == m_Scenes.end()) {
        std::unique_ptr<cl_Scene> scene(new cl_Scene());
        scene->SetSceneDescription(element);
        m_Scenes[id] = std::move(scene);
    } else if (m_CurrentScene && it->second.get() == m_CurrentScene) {
        // At the player's level, as every other load of the scene.
        ReloadCurrentScene(element);
    } else {
        it->second->SetSceneDescription(element);
    }
}

void cl_SceneManager::UnloadGroup(const std::string& resourceGroup)
{
    for (auto& entry : m_Scenes)
        entry.second->UnloadGroup(resourceGroup);
}

void cl_SceneManager::UnloadSceneNode(TiXmlElement* element)
{
    if (!element)
        return;
    for (TiXmlElement* child = element->FirstChildElement("scene"); child; child = child->NextSiblingElement("scene")) {
        const char* assetref = child->Attribute("assetref");
        const auto it = m_Scenes.find(assetref ? assetref : "");
        if (it == m_Scenes.end())
            continue;
        if (it->second.get() == m_CurrentScene)
            ReleaseCurrentScene();
        m_Scenes.erase(it);
    }
}

void cl_SceneManager::UnloadAll()
{
    // The scene shown is taken down before it goes, so nothing points into it.
    if (m_CurrentScene) {
        for (const auto& entry : m_Scenes)
            if (entry.second.get() == m_CurrentScene) {
                ReleaseCurrentScene();
                break;
            }
    }
    m_Scenes.clear();
}

// ---- Notifications ----

void cl_SceneManager::notifyRenderSingleObject(Ogre::Renderable* renderable, const Ogre::Pass* pass,
                                               const Ogre::AutoParamDataSource*, const Ogre::LightList* lights,
                                               bool)
{
    // Called for every object OGRE draws: everything but spot-light passes leaves at once.
    if (!pass || !pass->getIteratePerLight() || !pass->getRunOnlyForOneLightType() ||
        pass->getOnlyLightType() != Ogre::Light::LT_SPOTLIGHT)
        return;
    const size_t index = pass->getStartLight();
    if (!lights || index >= lights->size() || !renderable)
        return;
    Ogre::Light* light = (*lights)[index];
    if (!light)
        return;
    const Ogre::Any& value = light->getUserObjectBindings().getUserAny();
    const std::string* cookie = value.has_value() ? Ogre::any_cast<std::string>(&value) : nullptr;
    Ogre::AliasTextureNamePairList aliases;
    aliases[kCookieAlias] = cookie && !cookie->empty() ? *cookie : std::string(kNoCookie);
    const Ogre::MaterialPtr& material = renderable->getMaterial();
    if (!material)
        return;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // The game's materials name their cookie unit by the texture alias.
    material->applyTextureAliases(aliases, true);
    Ogre::RenderSystem* renderSystem = Ogre::Root::getSingletonPtr() ? Ogre::Root::getSingleton().getRenderSystem() : nullptr;
    if (!renderSystem)
        return;
    const unsigned short count = pass->getNumTextureUnitStates();
    for (unsigned short unit = 0; unit < count; ++unit) {
        Ogre::TextureUnitState* state = pass->getTextureUnitState(unit);
        if (state->getTextureNameAlias() == kCookieAlias)
            renderSystem->_setTextureUnitSettings(unit, *state);
    }
#pragma GCC diagnostic pop
}

void cl_SceneManager::NotifyGameStateSaving(cl_GameState* state)
{
    TiXmlElement* tree = state ? state->GetStateTree() : nullptr;
    cl_Camera* camera = cl_Camera::GetSingleton();
    if (!tree || !camera)
        return;
    // Replaced on every save.
    while (TiXmlElement* old = tree->FirstChildElement("scenemanager"))
        tree->RemoveChild(old);
    TiXmlElement section("scenemanager");
    TiXmlElement element("camera");
    camera->WriteCameraElement(&element);
    section.InsertEndChild(element);
    tree->InsertEndChild(section);
}

void cl_SceneManager::NotifyNewGameState(cl_GameState* state)
{
    TiXmlElement* tree = state ? state->GetStateTree() : nullptr;
    TiXmlElement* section = tree ? tree->FirstChildElement("scenemanager") : nullptr;
    if (cl_Camera* camera = cl_Camera::GetSingleton())
        camera->ReadCameraElement(section ? section->FirstChildElement("camera") : nullptr);
}

void cl_SceneManager::NotifyPreNewGameState()
{
    ReleaseCurrentScene();
    // A view kept for a scene of the old game (a scene game's way back) is not the new one's.
    if (cl_Camera* camera = cl_Camera::GetSingleton())
        camera->ActivateAfterLoad("");
    if (IIngameHud* hud = Hud())
        hud->Reset();
    if (m_Curtain)
        m_Curtain->SetDown();
}

void cl_SceneManager::NotifyNewChapter()
{
    ReleaseCurrentScene();
    if (IIngameHud* hud = Hud())
        hud->Reset();
    for (auto& entry : m_Scenes)
        entry.second->NullifyPointers();
}
