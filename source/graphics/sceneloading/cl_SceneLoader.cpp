/*
 * Builds a scene from its XML description and takes it down again. LoadScene resets the loader,
 * sends the description's sections to the loaders and managers in a fixed order, then places the
 * character, sets up shadows and runs the init script; UnloadScene runs the exit script first and
 * removes things by the same description. The current scene, quality level, quality limits and
 * shadow settings are shared between the steps, so PrepareLoad has to come before the others.
 * Reload is an unload and a load that keeps characters and items and puts back the camera and
 * backdrop.
 */
#include "graphics/sceneloading/cl_SceneLoader.h"
#include <climits>
#include <list>
#include <vector>
#include <utility>
#include <OgreEntity.h>
#include <OgreException.h>
#include <OgreAnimation.h>
#include <OgreLight.h>
#include <OgreLogManager.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>
#include <OgreTechnique.h>
#include <tinyxml.h>
#include "assets/IGameComponentsHub.h"
#include "assets/cl_GameState.h"
#include "assets/cl_SceneAsset.h"
#include "common/CommonIncludes.h"
#include "common/GameTime.h"
#include "common/Logger.h"
#include "common/ScriptSystem.h"
#include "common/Seam.h"
#include "common/ValueSourceManager.h"
#include "common/cl_ControllerManager.h"
#include "graphics/scene/cl_Backdrop.h"
#include "graphics/scene/cl_Camera.h"
#include "graphics/characters/cl_CharacterManager.h"
#include "graphics/effects/cl_EffectManager.h"
#include "graphics/items/cl_ItemManager.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/triggers/cl_TriggerManager.h"
#include "graphics/shots/cl_MixedShotGenerator.h"
#include "graphics/shots/cl_MultiShotGenerator.h"
#include "graphics/shots/cl_PanShotGenerator.h"
#include "graphics/shots/cl_RectangleShotGenerator.h"
#include "graphics/shots/cl_ShakingShotGenerator.h"
#include "graphics/shots/cl_SplineShotGenerator.h"
#include "sound/Sound.h"
#include "sound/SoundMixer.h"

// Clears what the previous scene left in the loader. The shadow settings have to be zero at this
// point because InitShadows reads them late in the load and would otherwise give a scene without
// shadows those of its predecessor. Light bits start again at 1.
void cl_SceneLoader::PrepareLoad(cl_Scene* scene, int qualityLevel)
{
    m_QualityLevel = qualityLevel;
    m_Scene = scene;
    m_DepthShadowTechnique = false;
    m_DepthShadowTechniqueEx = false;
    m_ShadowTextureSize = 0;
    m_ShadowTextureCount = 0;
    m_NextLightBit = 1;
    m_LayoutSource.clear();
    m_OpenIncludes.clear();
}

namespace {

// Passes a null element on as null, so sections of a missing description are simply absent to the
// loaders.
TiXmlElement* Child(TiXmlElement* element, const char* name)
{
    return element ? element->FirstChildElement(name) : nullptr;
}

std::string Text(const char* text)
{
    return text ? text : "";
}

// For log messages: "id" wins, "assetref" is used where it is absent, and a scene without either
// or without a description gives an empty name.
std::string SceneId(cl_Scene* scene)
{
    TiXmlElement* description = scene ? scene->GetSceneDescription() : nullptr;
    const char* id = description ? description->Attribute("id") : nullptr;
    if (!id && description)
        id = description->Attribute("assetref");
    return id ? id : "";
}

int NowMs()
{
    cl_GameTime* time = cl_GameTime::GetSingleton();
    return time ? time->GetTimeNow() : 0;
}

bool IsPatchElement(const std::string& tag)
{
    return tag == "patch" || tag == "animatedpatch" || tag == "foregroundpatch" || tag == "scenepatch" ||
           tag == "lightpatch";
}

}  // namespace

// ---- Loading ----

void cl_SceneLoader::Load(cl_Scene* scene, Ogre::SceneManager* sceneManager, Ogre::Camera* camera,
                          const std::string& backdrop, int qualityLevel)
{
    if (!scene) {
        LOG_ERROR("No scene to load.");
        return;
    }
    // LoadScene reads the scene manager and camera from the scene, so they are stored there first.
    scene->SetOgreSceneManager(sceneManager);
    scene->SetCamera(camera);
    LoadScene(scene, false, qualityLevel, backdrop);
}

void cl_SceneLoader::Reload(cl_Scene* scene, TiXmlElement* description, int qualityLevel)
{
    if (!scene) {
        LOG_ERROR("No scene to reload.");
        return;
    }
    // UnloadScene sets both to null in the scene, so they are kept here and put back before the
    // load.
    Ogre::SceneManager* sceneManager = scene->GetOgreSceneManager();
    Ogre::Camera* camera = scene->GetCamera();
    // Taken before the teardown forgets it: the reloaded scene shows the same backdrop.
    const std::string backdrop = scene->GetBackdropName(nullptr);
    UnloadScene(scene, true);
    // The new description goes in after the unload, which needs the old one to find the value
    // sources, controllers, triggers and effects it has to remove.
    if (description && description != scene->GetSceneDescription())
        scene->SetSceneDescription(description);
    scene->SetOgreSceneManager(sceneManager);
    scene->SetCamera(camera);
    LoadScene(scene, true, qualityLevel, backdrop);
}

void cl_SceneLoader::Unload(cl_Scene* scene)
{
    UnloadScene(scene, false);
}

void cl_SceneLoader::LoadScene(cl_Scene* scene, bool reload, int qualityLevel, const std::string& backdrop)
{
    if (!scene) {
        LOG_ERROR("No scene to load.");
        return;
    }
    const int start = NowMs();
    PrepareLoad(scene, qualityLevel);
    createDefaultMaterials();
    TiXmlElement* description = scene->GetSceneDescription();
    Ogre::SceneManager* sceneManager = scene->GetOgreSceneManager();
    if (!description)
        LOG_ERROR("Scene '%s' has no description; it is shown empty.", SceneId(scene).c_str());

    // Child gives null for each section of a missing description; loadNavEnvironment then sets its
    // defaults and loadQualityMap just empties the map.
    loadMisc(description);
    loadCOMappings(Child(description, "clickobjects"));
    loadNavEnvironment(Child(description, "environment"));
    // The limits must be known before the effects are loaded, since their callback asks
    // CheckQualityReq.
    loadQualityMap(Child(description, "quality"));
    if (TiXmlElement* sources = Child(description, "valuesources"))
        if (cl_ValueSourceManager* manager = cl_ValueSourceManager::GetSingleton())
            manager->LoadFromXml(sources);
    if (TiXmlElement* triggers = Child(description, "triggers"))
        if (cl_TriggerManager* manager = cl_TriggerManager::GetSingleton())
            manager->LoadFromXml(triggers);
    loadBackdrops(description);
    Ogre::SceneNode* sceneRoot = nullptr;
    if (sceneManager) {
        sceneRoot = sceneManager->hasSceneNode("_game") ? sceneManager->getSceneNode("_game") : nullptr;
        if (!sceneRoot)
            LOG_ERROR("Scene '%s': the scene root node '_game' is missing; the layout is left out.",
                      SceneId(scene).c_str());
    }
    loadOSMData(Child(description, "osmdata"), sceneRoot);
    loadScrollTargets(Child(description, "shots"));
    if (TiXmlElement* controllers = Child(description, "controller"))
        if (cl_ControllerManager* manager = cl_ControllerManager::GetSingleton())
            manager->LoadFromXml(controllers, sceneManager);
    if (TiXmlElement* effects = Child(description, "effects"))
        if (cl_EffectManager* manager = cl_EffectManager::GetSingleton())
            manager->LoadFromXml(effects, sceneManager, [this](const std::string& id) { return CheckQualityReq(id); });
    loadSound(Child(description, "sound"));
    scene->ActivateBackdrop(backdrop);
    if (cl_Camera* camera = cl_Camera::GetSingleton())
        camera->Init(scene->GetCamera());
    // A reload leaves the characters in place, as UnloadScene removes them only on a real unload,
    // so none is placed again.
    if (!reload) {
        cl_GameState* state = cl_GameState::GetSingleton();
        cl_CharacterManager* characters = cl_CharacterManager::GetSingleton();
        const std::string id = state ? state->GetCurrentCharacterId() : std::string();
        if (id.empty()) {
            LOG_WARNING("Scene '%s': there is no current character to place.", SceneId(scene).c_str());
        } else if (characters) {
            cl_SceneAsset* asset = scene->GetSceneAsset();
            // Without an asset the location is empty. The avatar is fetched back from the manager,
            // so the character has to be added first.
            characters->AddCharacter(id, asset ? asset->GetLocation(id) : std::string());
            if (IGameComponentsHub* components = cl_Seam<IGameComponentsHub>::Get())
                components->SetAvatar(characters->GetCharacter(id));
        }
    }
    // Reads the shadow settings gathered since PrepareLoad, so whatever sets them has to run
    // before this.
    InitShadows();
    scene->Init();
    LOG_INFO("Loading Scene took %i ms", NowMs() - start);
    // Runs after the set-up steps, so the script finds the scene built and initialised.
    runScript(description, "initscript");
    // Always in the log file: a player's script follows the scene changes by this line.
    if (Ogre::LogManager* logs = Ogre::LogManager::getSingletonPtr())
        logs->logMessage(string_format("Scene '%s' loaded", SceneId(scene).c_str()));
}

void cl_SceneLoader::createDefaultMaterials()
{
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    // The group doubles as the mark that the materials were made: later loads stop here, also when
    // a material failed the first time.
    if (groups.resourceGroupExists("debug"))
        return;
    groups.createResourceGroup("debug", true);
    const std::pair<const char*, Ogre::ColourValue> materials[] = {
        {"clickObjectMat", Ogre::ColourValue(1.0f, 0.0f, 0.0f)},
        {"clickMeshMat", Ogre::ColourValue(0.5f, 0.0f, 0.0f)}};
    for (const auto& entry : materials) {
        try {
            Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create(entry.first, "debug");
            Ogre::Technique* technique =
                material->getNumTechniques() > 0 ? material->getTechnique(0) : material->createTechnique();
            Ogre::Pass* pass = technique->getNumPasses() > 0 ? technique->getPass(0) : technique->createPass();
            pass->setAmbient(entry.second);
        } catch (const Ogre::Exception& e) {
            LOG_ERROR("Debug material '%s' could not be made: %s", entry.first, e.getDescription().c_str());
        }
    }
}

void cl_SceneLoader::loadMisc(TiXmlElement* element)
{
    if (!element || !m_Scene)
        return;
    m_Scene->SetOverlay(Text(element->Attribute("isOverlay")) == "true");
    TiXmlElement* exit = element->FirstChildElement("exit");
    // An exit of another type than "border" is treated as none, and the old exit is cleared.
    if (exit && Text(exit->Attribute("type")) == "border")
        m_Scene->SetExit(true, Text(exit->Attribute("target")));
    else
        m_Scene->SetExit(false, "");
}

void cl_SceneLoader::loadCOMappings(TiXmlElement* element)
{
    if (!element || !m_Scene)
        return;
    for (TiXmlElement* mapping = element->FirstChildElement("clickobject"); mapping;
         mapping = mapping->NextSiblingElement("clickobject")) {
        const char* name = mapping->Attribute("name");
        const char* position = mapping->Attribute("position");
        const char* asset = mapping->Attribute("asset");
        if (!name || !position || !asset) {
            LOG_WARNING("Scene '%s', %s: a click object needs 'name', 'position' and 'asset'; it is skipped.",
                        SceneId(m_Scene).c_str(), Where(mapping).c_str());
            continue;
        }
        // The key is asset and position joined without a separator: asset "door_" with position
        // "left" is stored as "door_left".
        m_Scene->AddClickObjectName(std::string(asset) + position, name);
    }
}

void cl_SceneLoader::loadNavEnvironment(TiXmlElement* element)
{
    if (!m_Scene)
        return;
    // These defaults are also set without an environment element, so the scene keeps nothing from
    // an earlier one: type 2, no rim, surface 0, running allowed. "narrow" gives 1, "tight" 0, and
    // other kinds stay at 2.
    int type = 2;
    float rim = 0.0f;
    int surface = 0;
    bool running = true;
    if (element) {
        const std::string kind = Text(element->Attribute("type"));
        if (kind == "narrow")
            type = 1;
        else if (kind == "tight")
            type = 0;
        rim = ReadReal(element, "navmeshrim", 0.0f);
        // A real truncated to an int; one beyond the int range has no int.
        const char* surfaceText = element->Attribute("surface");
        if (surfaceText && !ParseFiniteInt(surfaceText, surface))
            LOG_WARNING("%s: attribute 'surface' is no int ('%s'); 0 is used.", Where(element).c_str(), surfaceText);
        const char* runningText = element->Attribute("running");
        // Running is on when the attribute is missing and off for any text but "true".
        if (runningText && std::string(runningText) != "true")
            running = false;
    }
    m_Scene->SetEnvironment(type, rim, running ? 1.0f : 0.0f, surface);
}

void cl_SceneLoader::loadBackdrops(TiXmlElement* element)
{
    if (!element || !m_Scene)
        return;
    for (TiXmlElement* backdrop = element->FirstChildElement("backdrop"); backdrop;
         backdrop = backdrop->NextSiblingElement("backdrop")) {
        const std::string name = Text(backdrop->Attribute("name"));
        if (cl_Backdrop* made = createBackdrop(m_Scene->GetCamera(), backdrop, name))
            m_Scene->AddBackdrop(made, name);
    }
}

cl_Backdrop* cl_SceneLoader::createBackdrop(Ogre::Camera* camera, TiXmlElement* element, const std::string& name)
{
    if (!element || !m_Scene)
        return nullptr;
    const Ogre::Vector2 size(ReadReal(element, "width", 0.0f), ReadReal(element, "height", 0.0f));
    // Written as a negated comparison so that a NaN size is reported too. The backdrop is made all
    // the same.
    if (!(size.x > 0.0f) || !(size.y > 0.0f))
        LOG_WARNING("Scene '%s', %s: the backdrop's picture has no size (%g x %g).", SceneId(m_Scene).c_str(),
                    Where(element).c_str(), double(size.x), double(size.y));
    auto* backdrop = new cl_Backdrop(size, name);
    const bool horizontal = Text(element->Attribute("fov")) == "horizontal";
    Ogre::SceneManager* sceneManager = m_Scene->GetOgreSceneManager();
    Ogre::SceneNode* sceneRoot =
        sceneManager && sceneManager->hasSceneNode("_game") ? sceneManager->getSceneNode("_game") : nullptr;
    backdrop->Init(sceneManager, sceneRoot, Text(element->Attribute("cam")), horizontal);
    backdrop->SetNearClipDistance(ReadReal(element, "nearClipDistance", 5.0f));
    backdrop->SetFarClipDistance(ReadReal(element, "farClipDistance", 100000.0f));
    cl_GameTime* time = cl_GameTime::GetSingleton();
    for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const std::string& tag = child->ValueStr();
        const char* event = child->Attribute("event");
        const char* script = child->GetText();
        // A script needs both an event and a text; one lacking either ends in the warning below
        // like an unknown tag.
        if (tag == "script" && event && script) {
            backdrop->SetScript(event, script);
        } else if (IsPatchElement(tag)) {
            cl_Patch* patch = backdrop->AddPatch(child);
            const char* id = child->Attribute("id");
            if (patch && id)
                m_Scene->AddPatch(id, patch);
        } else {
            LOG_WARNING("Backdrop contains unknown childs!");
            LOG_WARNING("Scene '%s', %s: skipped.", SceneId(m_Scene).c_str(), Where(child).c_str());
        }
        // Keeps the sound going through long loads.
        if (time)
            time->TriggerCriticalUpdates();
    }
    return backdrop;
}

void cl_SceneLoader::loadScrollTargets(TiXmlElement* element)
{
    cl_Camera* camera = cl_Camera::GetSingleton();
    if (!element || !camera)
        return;
    // Other tags are passed over without a warning. A shot without a zoom gets 1, and one without
    // a backdrop belongs to "default".
    for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const std::string& tag = child->ValueStr();
        if (tag == "shot") {
            const Ogre::Vector3 lookAt(ReadReal(child, "x", 0.0f), ReadReal(child, "y", 0.0f),
                                       ReadReal(child, "z", 0.0f));
            const char* backdrop = child->Attribute("backdrop");
            camera->AddShot(Text(child->Attribute("name")), lookAt, ReadReal(child, "zoom", 1.0f),
                            backdrop ? backdrop : "default", ReadReal(child, "rotation", 0.0f));
        } else if (tag == "shotactivator") {
            const std::string type = Text(child->Attribute("type"));
            if (cl_ShotGenerator* generator = createShotGenerator(type, child))
                camera->AddShotGenerator(Text(child->Attribute("name")), generator);
            else
                LOG_WARNING("Scene '%s', %s: no shot generator of type '%s'; it is skipped.",
                            SceneId(m_Scene).c_str(), Where(child).c_str(), type.c_str());
        }
    }
}

// Returns a new generator, which the caller passes to the camera, or null for an unknown type,
// which the caller reports and skips. The spline generator alone also gets the scene.
cl_ShotGenerator* cl_SceneLoader::createShotGenerator(const std::string& type, TiXmlElement* element)
{
    if (type == "mixed")
        return new cl_MixedShotGenerator(element);
    if (type == "spline")
        return new cl_SplineShotGenerator(element, m_Scene);
    if (type == "rectangle")
        return new cl_RectangleShotGenerator(element);
    if (type == "shake" || type == "shake2d" || type == "shake3d")
        return new cl_ShakingShotGenerator(element);
    if (type == "multi")
        return new cl_MultiShotGenerator(element);
    if (type == "pan")
        return new cl_PanShotGenerator(element);
    return nullptr;
}

void cl_SceneLoader::loadSound(TiXmlElement* element)
{
    // No sound section at all leaves the current music playing, unlike a section without a music
    // element, which still reaches PlayMusic.
    if (!element)
        return;
    cl_Sound* sound = cl_Sound::GetSingleton();
    cl_SoundMixer* mixer = sound ? sound->GetSoundMixer() : nullptr;
    if (!mixer)
        return;
    // Without a named piece the music fades out and stops.
    TiXmlElement* music = element->FirstChildElement("music");
    const std::string name = music ? Text(music->Attribute("name")) : std::string();
    const bool loop = music && Text(music->Attribute("loop")) == "true";
    mixer->PlayMusic(name, 1.0f, true, loop);
}

// Runs the text of the named child element; the name also serves the log messages. m_Scene has to
// be the scene at hand, since the messages take their id from it.
void cl_SceneLoader::runScript(TiXmlElement* description, const char* name)
{
    TiXmlElement* element = Child(description, name);
    const char* text = element ? element->GetText() : nullptr;
    if (!text)
        return;
    cl_ScriptSystem* scripts = cl_ScriptSystem::GetSingleton();
    if (!scripts) {
        LOG_WARNING("Scene '%s': no script system runs its %s.", SceneId(m_Scene).c_str(), name);
        return;
    }
    if (!scripts->ExecuteString(text))
        LOG_ERROR("Scene '%s': its %s failed.", SceneId(m_Scene).c_str(), name);
}

// ---- Shadows ----

void cl_SceneLoader::InitShadows()
{
    Ogre::SceneManager* sceneManager = m_Scene ? m_Scene->GetOgreSceneManager() : nullptr;
    if (!sceneManager)
        return;
    try {
        // Switched off first, so each early return below leaves the scene without shadows rather
        // than with the previous technique.
        sceneManager->setShadowTechnique(Ogre::SHADOWTYPE_NONE);
        // The two techniques use different caster materials, and one caster material is set for
        // the whole scene, so a scene asking for both gets no shadows.
        if (m_DepthShadowTechnique && m_DepthShadowTechniqueEx) {
            LOG_ERROR("Mix of old and new shadow technique not supported!");
            return;
        }
        if (m_ShadowTextureCount < 1)
            return;
        const char* caster = m_DepthShadowTechnique     ? "Ruvo/DepthShadowmap/Caster"
                             : m_DepthShadowTechniqueEx ? "Ruvo/DepthShadowMapEx/Caster"
                                                        : nullptr;
        if (!caster)
            return;
        if (m_ShadowTextureSize < 1) {
            LOG_WARNING("Scene '%s': shadow textures without a size ('tex_size'); the scene has no shadows.",
                        SceneId(m_Scene).c_str());
            return;
        }
        Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(caster);
        if (!material) {
            LOG_ERROR("InitShadows failed: the shadow caster material '%s' is missing; the scene has no shadows.",
                      caster);
            return;
        }
        // The settings are made before the technique is switched on at the end.
        sceneManager->setShadowTextureCasterMaterial(material);
        sceneManager->setShadowTextureSelfShadow(false);
        // Casting from back faces keeps lit front faces from shadowing themselves through depth
        // rounding.
        sceneManager->setShadowCasterRenderBackFaces(true);
        sceneManager->setShadowTextureSettings(static_cast<Ogre::uint16>(m_ShadowTextureSize),
                                               static_cast<Ogre::uint16>(m_ShadowTextureCount), Ogre::PF_FLOAT32_R);
        // With the integrated type the receivers' own materials sample the shadow textures; Ogre
        // adds no receiver pass.
        sceneManager->setShadowTechnique(Ogre::SHADOWTYPE_TEXTURE_ADDITIVE_INTEGRATED);
    } catch (const Ogre::Exception& e) {
        LOG_ERROR("InitShadows failed. Exception: '%s'", e.getDescription().c_str());
        // The exception may come after part of the settings were made; shadows are then turned
        // off.
        sceneManager->setShadowTechnique(Ogre::SHADOWTYPE_NONE);
    }
}

void cl_SceneLoader::DeInitShadows()
{
    if (Ogre::SceneManager* sceneManager = m_Scene ? m_Scene->GetOgreSceneManager() : nullptr)
        sceneManager->setShadowTechnique(Ogre::SHADOWTYPE_NONE);
}

void cl_SceneLoader::NotifyOnLeavingSceneSoon(float seconds)
{
    if (cl_EffectManager* effects = cl_EffectManager::GetSingleton())
        effects->NotifyLeavingSceneSoon(seconds);
}

// ---- Unloading ----

void cl_SceneLoader::UnloadScene(cl_Scene* scene, bool reload)
{
    if (!scene) {
        LOG_ERROR("No scene to unload.");
        return;
    }
    // runScript and destroyLayout work on m_Scene, which may still be another scene or null here.
    m_Scene = scene;
    TiXmlElement* description = scene->GetSceneDescription();
    Ogre::SceneManager* sceneManager = scene->GetOgreSceneManager();
    // The exit script runs while everything it may refer to is still there.
    runScript(description, "exitscript");
    if (sceneManager)
        sceneManager->setShadowTechnique(Ogre::SHADOWTYPE_NONE);
    // Characters go while the scene still stands: ending their running actions lets sequences
    // start their next ones, which may still walk or look on the scene's navmeshes.
    if (!reload)
        if (cl_CharacterManager* characters = cl_CharacterManager::GetSingleton())
            characters->RemoveAll();
    scene->DeInit();
    cl_Camera* camera = cl_Camera::GetSingleton();
    if (reload) {
        // Has to be asked before DeInit: the camera is handed the name of the current shot or,
        // while it follows a generator, that generator's name, for use after the load.
        if (camera)
            camera->ActivateAfterLoad(camera->IsFollowing() ? camera->GetGeneratorName() : camera->GetShotName());
    } else {
        if (cl_ItemManager* items = cl_ItemManager::GetSingleton())
            items->RemoveAll();
    }
    if (camera)
        camera->DeInit();
    scene->ClearClickObjectNames();
    scene->ClearBackdrops();
    scene->ClearPatches();
    if (sceneManager)
        sceneManager->setFog(Ogre::FOG_NONE, Ogre::ColourValue::White, 0.001f, 0.0f, 1.0f);
    // The nodes the layout made for its lights and their targets go with the scene as well.
    std::vector<std::string> layoutNodes;
    if (sceneManager)
        for (Ogre::Light* light : scene->GetLights()) {
            // Names are collected instead of pointers: several lights may share a target, and
            // destroyLayout skips a name whose node is already gone.
            if (Ogre::SceneNode* node = light->getParentSceneNode()) {
                layoutNodes.push_back(node->getName());
                if (node->getAutoTrackTarget())
                    layoutNodes.push_back(node->getAutoTrackTarget()->getName());
            }
            sceneManager->destroyLight(light);
        }
    scene->ClearLights();
    if (TiXmlElement* sources = Child(description, "valuesources"))
        if (cl_ValueSourceManager* manager = cl_ValueSourceManager::GetSingleton())
            manager->RemoveByXml(sources);
    if (TiXmlElement* controllers = Child(description, "controller"))
        if (cl_ControllerManager* manager = cl_ControllerManager::GetSingleton())
            manager->RemoveByXml(controllers);
    if (TiXmlElement* triggers = Child(description, "triggers"))
        if (cl_TriggerManager* manager = cl_TriggerManager::GetSingleton())
            manager->RemoveByXml(triggers);
    if (TiXmlElement* effects = Child(description, "effects"))
        if (cl_EffectManager* manager = cl_EffectManager::GetSingleton())
            manager->RemoveByXml(effects, sceneManager);
    destroyLayout(sceneManager, layoutNodes);
    scene->SetOgreSceneManager(nullptr);
    scene->SetCamera(nullptr);
    scene->SetOverlay(false);
    scene->SetExit(false, "");
    // Type and rim go back to their defaults, while running and surface keep their values until
    // the next load sets them.
    scene->SetEnvironment(2, 0.0f, scene->GetRunningAllowed(), scene->GetSurfaceId());
}

// Removes the layout's entities first and then their nodes by name. layoutNodes is a copy that
// starts with the light nodes from UnloadScene and grows by the entities' nodes. Without a scene
// manager only the scene's lists are cleared.
void cl_SceneLoader::destroyLayout(Ogre::SceneManager* sceneManager, std::vector<std::string> layoutNodes)
{
    cl_Scene* scene = m_Scene;
    if (sceneManager) {
        // An entity may appear in just one of the three lists, since it is destroyed while walking
        // them.
        for (const auto* list : {&scene->GetShadowReceivers(), &scene->GetClickEntities(), &scene->GetVisibleEntities()})
            for (Ogre::Entity* entity : *list) {
                // The nodes made for the entities: otherwise the next scene would reuse them with
                // this one's transforms.
                if (Ogre::SceneNode* node = entity->getParentSceneNode())
                    layoutNodes.push_back(node->getName());
                // The name is read before the entity is destroyed, as it is a reference into it.
                // "co_door" and "cm_door" both add the node "co_positions_door".
                const std::string& name = entity->getName();
                if (name.compare(0, 3, "co_") == 0 || name.compare(0, 3, "cm_") == 0)
                    layoutNodes.push_back("co_positions_" + name.substr(3));
                sceneManager->destroyEntity(entity);
            }
    }
    scene->ClearLayoutEntities();
    // The scene root outlives every scene, whatever the data calls its nodes.
    auto destroyNode = [&](const std::string& name) {
        // The result is false if the node was refused or not there, which lets callers pass names
        // that may not exist or come up twice.
        if (name == "_game") {
            LOG_WARNING("Scene '%s': a node of the scene is named '_game'; the scene root stays.",
                        SceneId(scene).c_str());
            return false;
        }
        if (name.empty() || !sceneManager->hasSceneNode(name))
            return false;
        Ogre::SceneNode* node = sceneManager->getSceneNode(name);
        // A node animation would go on moving the node after it is gone.
        for (const auto& animation : sceneManager->getAnimations()) {
            // Handles are gathered first, because destroying a track changes the list being
            // walked.
            std::vector<unsigned short> tracks;
            for (const auto& track : animation.second->_getNodeTrackList())
                if (track.second->getAssociatedNode() == node)
                    tracks.push_back(track.first);
            for (unsigned short handle : tracks)
                animation.second->destroyNodeTrack(handle);
        }
        sceneManager->destroySceneNode(node);
        return true;
    };
    if (!sceneManager) {
        scene->ClearHelpers();
        return;
    }
    // Helpers go before layoutNodes: a name in both would otherwise be gone already and set off
    // this warning. "_game" is left out here because destroyNode has reported it.
    for (const auto& helper : scene->GetHelpers())
        if (!destroyNode(helper.first) && helper.first != "_game")
            LOG_WARNING("Scene '%s': helper node '%s' was gone before the scene was unloaded.",
                        SceneId(scene).c_str(), helper.first.c_str());
    scene->ClearHelpers();
    // An entity or light attached straight to the scene root puts "_game" in this list, which is
    // normal and needs no warning.
    for (const std::string& name : layoutNodes)
        if (name != "_game")
            destroyNode(name);
    cl_SceneAsset* asset = scene->GetSceneAsset();
    if (!asset)
        return;
    std::list<TiXmlElement*> objects;
    // Scene objects name their locations; the node itself and its "co_" twin are removed where
    // they exist.
    asset->GetSceneObjects(objects);
    for (TiXmlElement* object : objects) {
        const char* location = object->Attribute("locationref");
        if (!location)
            continue;
        for (const std::string& name : {std::string(location), "co_" + std::string(location)})
            destroyNode(name);
    }
}

// ---- Quality ----

void cl_SceneLoader::loadQualityMap(TiXmlElement* element)
{
    // Emptied even without a quality section, so the limits of the previous scene do not apply to
    // this one.
    m_QualityRequirements.clear();
    if (!element)
        return;
    for (TiXmlElement* constraint = element->FirstChildElement("constraint"); constraint;
         constraint = constraint->NextSiblingElement("constraint")) {
        const char* name = constraint->Attribute("name");
        if (!name)
            continue;
        // A bound that is missing or no int is left open: the thing shows rather than vanishing
        // at every level but 0.
        st_QualityRequirement requirement{INT_MIN, INT_MAX};
        // Each side is read by itself: min "1" without a max gives 1 to INT_MAX, which hides the
        // thing at level 0 and shows it from level 1 up.
        for (auto bound : {std::make_pair("min", &requirement.min), std::make_pair("max", &requirement.max)}) {
            const char* text = constraint->Attribute(bound.first);
            if (!text || !ParseFiniteInt(text, *bound.second))
                LOG_WARNING("Quality constraint '%s': '%s' is no int ('%s'); that side is left open.", name,
                            bound.first, text ? text : "missing");
        }
        // A later constraint of the same name replaces the earlier one.
        m_QualityRequirements[name] = requirement;
    }
}

bool cl_SceneLoader::HasQualityReq(const std::string& name) const
{
    return m_QualityRequirements.count(name) != 0;
}

// Names without a constraint pass. Both bounds are inclusive: with 1 and 2, levels 1 and 2 pass
// and 0 and 3 fail.
bool cl_SceneLoader::CheckQualityReq(const std::string& name) const
{
    const auto it = m_QualityRequirements.find(name);
    if (it == m_QualityRequirements.end())
        return true;
    return it->second.min <= m_QualityLevel && m_QualityLevel <= it->second.max;
}

// Decides whether a light is wanted at the current quality level. A constraint on its name settles
// it; without one, level 0 allows no shadow lights, level 1 allows one, and other levels allow
// all. Elements that are no light or have no name pass.
bool cl_SceneLoader::CheckLightQualityReq(TiXmlElement* light, bool shadowLight) const
{
    if (!light || light->ValueStr() != "light")
        return true;
    const char* name = light->Attribute("name");
    if (!name)
        return true;
    if (HasQualityReq(name))
        return CheckQualityReq(name);
    if (m_QualityLevel == 0)
        return !shadowLight;
    // Looks at the lights already in the scene, so a light has to be added there before the next
    // one is checked, and the order of loading decides which shadow light stays.
    if (m_QualityLevel == 1) {
        if (!shadowLight)
            return true;
        // The first shadow light of the scene wins.
        if (m_Scene)
            for (Ogre::Light* existing : m_Scene->GetLights())
                if (existing && existing->getCastShadows())
                    return false;
        return true;
    }
    return true;
}
