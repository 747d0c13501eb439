/*
 * Helpers through which the minigames reach the scene, camera, HUD, sound and scripts, and parse
 * their XML values. Where a singleton is missing, the helpers skip the work or return a null or
 * neutral result. ShowView hands back the view it replaces, which the caller keeps for
 * RestoreView. Saved progress lives in script tables: SaveCircles writes them by running Lua
 * assignments, and SavedInteger reads single values back through a query.
 */
#include "minigames/PuzzleSupport.h"

#include <cstdlib>
#include <OgreLogManager.h>
#include <sstream>
#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <tinyxml.h>
#include "GUI/cl_GUISystem.h"
#include "GUI/hud/cl_IngameMenu.h"
#include "common/Argument.h"
#include "common/Logger.h"
#include "common/ScriptSystem.h"
#include "minigames/PuzzleRules.h"
#include "graphics/scene/cl_Camera.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "sound/Sound.h"
#include "sound/SoundMixer.h"

namespace PuzzleSupport {

cl_Scene* CurrentScene()
{
    cl_SceneManager* scenes = cl_SceneManager::GetSingleton();
    return scenes ? scenes->GetCurrentScene() : nullptr;
}

cl_IngameMenu* Hud()
{
    cl_GUISystem* gui = cl_GUISystem::GetSingleton();
    return gui ? gui->GetIngameMenu() : nullptr;
}

int PlayEffect(const std::string& soundId, IMixerCallback* callback)
{
    cl_Sound* sound = cl_Sound::GetSingleton();
    cl_SoundMixer* mixer = sound ? sound->GetSoundMixer() : nullptr;
    // 0 is returned when there is no mixer to play the sound.
    return mixer ? mixer->PlaySoundEffect(soundId, callback, CHANNEL_EFFECTS, 1.0f) : 0;
}

void RunScript(const std::string& script)
{
    if (cl_ScriptSystem* scripts = cl_ScriptSystem::GetSingleton())
        scripts->ExecuteString(script);
}

cl_ArgList RunScriptForResults(const std::string& script)
{
    cl_ArgList results;
    cl_ScriptSystem* scripts = cl_ScriptSystem::GetSingleton();
    // Clearing drops whatever a failed script had already delivered. The caller sees an empty
    // list, the same as from a script that returns nothing.
    if (!scripts || !scripts->ExecuteString(script, results))
        results.Clear();
    return results;
}

bool FirstBool(const cl_ArgList& results)
{
    // Values of other types are passed over, so the first boolean counts wherever it stands;
    // without one the answer is false.
    for (int i = 0; i < results.GetCount(); ++i) {
        const cl_Argument* value = results.Get(i);
        if (value && value->GetType() == cl_Argument::TYPE_BOOL)
            return value->GetBool();
    }
    return false;
}

const char* RequiredAttribute(TiXmlElement* element, const char* name, const char* gameType)
{
    const char* value = element ? element->Attribute(name) : nullptr;
    // Only a missing attribute is logged. A null element gives null silently, as there is no name
    // or row to report.
    if (!value && element)
        LOG_ERROR("Minigame of type '%s': the element '%s' (row %i) lacks its attribute '%s'.", gameType,
                  element->Value(), element->Row(), name);
    return value;
}

std::vector<int> ReadIntegers(const char* text)
{
    std::vector<int> values;
    if (!text)
        return values;
    std::istringstream pieces(text);
    std::string piece;
    // A piece that is no number is stored as 0 and not skipped, so later values keep their
    // positions: "3 x 7" gives 3, 0, 7.
    while (pieces >> piece)
        values.push_back(ReadInteger(piece.c_str()));
    return values;
}

int ReadInteger(const char* text)
{
    if (!text)
        return 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // Text without leading digits gives 0, so callers cannot tell it from a real 0. Trailing text
    // is ignored: "12px" gives 12.
    if (end == text)
        return 0;
    // Keeps the cast to int within range. An overflowing number, which strtol turns into its
    // largest or smallest long, ends up here too and becomes 0.
    if (value > 1000000000L || value < -1000000000L)
        return 0;
    return static_cast<int>(value);
}

Ogre::Quaternion YawRotation(float radians)
{
    return Ogre::Quaternion(Ogre::Radian(radians), Ogre::Vector3::UNIT_Y);
}

int YawDegrees(const Ogre::Quaternion& orientation)
{
    // The cast cuts towards zero and does not round: 89.9 gives 89 and -89.9 gives -89.
    return static_cast<int>(orientation.getYaw(true).valueDegrees());
}

st_SceneView ShowView(const std::string& backdrop, const std::string& shot)
{
    cl_Scene* scene = CurrentScene();
    cl_Camera* camera = cl_Camera::GetSingleton();
    st_SceneView previous;
    // The old backdrop and shot must be read before anything is activated, or the new view would
    // be stored as the previous one.
    previous.backdrop = scene ? scene->GetBackdropName() : "";
    previous.shot = camera ? camera->GetShot("current") : st_Shot();
    if (scene)
        scene->ActivateBackdrop(backdrop);
    if (camera)
        camera->Activate(shot);
    return previous;
}

void RestoreView(const st_SceneView& previous)
{
    if (cl_Scene* scene = CurrentScene())
        scene->ActivateBackdrop(previous.backdrop);
    if (cl_Camera* camera = cl_Camera::GetSingleton())
        camera->SetShot(previous.shot);
}

void ReleaseHud()
{
    if (cl_IngameMenu* hud = Hud()) {
        hud->Show();
        hud->SetSelected(false);
        hud->SetExit(false);
    }
}

Ogre::SceneNode* FindNode(Ogre::SceneManager* manager, const std::string& name, const char* gameType,
                          const std::string& owner)
{
    // Ogre's getSceneNode throws for an unknown name, so the check comes first. A null manager or
    // an empty name is logged like a missing node.
    if (manager && !name.empty() && manager->hasSceneNode(name))
        return manager->getSceneNode(name);
    if (owner.empty())
        LOG_ERROR("Minigame of type '%s': the scene has no scene node '%s'.", gameType, name.c_str());
    else
        LOG_ERROR("Minigame of type '%s': the scene has no scene node '%s' for %s.", gameType, name.c_str(),
                  owner.c_str());
    return nullptr;
}

bool TurnByStep(Ogre::SceneNode* node, float& turned, float stepAngle, float stepsPerSecond, float seconds,
                bool counterClockwise)
{
    // The share of one step due in this frame: 0.1 seconds at 2 steps per second with a step angle
    // of 0.5 gives 0.1.
    float d = seconds * stepsPerSecond * stepAngle;
    bool ended = false;
    if (turned + d >= stepAngle) {
        // The last frame turns only what is left, so a step adds up to stepAngle at any frame
        // rate: with 0.45 of 0.5 turned, 0.1 is cut to 0.05. Resetting turned prepares the next
        // step.
        d = stepAngle - turned;
        turned = 0.0f;
        ended = true;
    } else {
        turned += d;
    }
    // Without a node the step is still timed and still ends. Positive yaw turns counter-clockwise
    // seen from above.
    if (node && d > 0.0f)
        node->yaw(Ogre::Radian(counterClockwise ? d : -d), Ogre::Node::TS_LOCAL);
    return ended;
}

void FillClickObjectHotSpot(std::vector<st_HotSpotEntry>& hotSpots, const std::string& clickObject,
                            const char* interactionMode, const char* id)
{
    // Emptied first, so a missing scene, entity or node leaves no hot spot from an earlier call.
    hotSpots.clear();
    cl_Scene* scene = CurrentScene();
    Ogre::Entity* button = scene ? scene->GetClickEntity(clickObject) : nullptr;
    Ogre::SceneNode* node = button ? button->getParentSceneNode() : nullptr;
    if (!node)
        return;
    st_HotSpotEntry entry;
    scene->GetScreenspaceCoords(node->getPosition(), entry.position, true);
    entry.interactionMode = interactionMode;
    entry.id = id;
    hotSpots.push_back(entry);
}

std::string SavedKey(const std::string& table, const std::string& id)
{
    // Quoting keeps any id a single string key, even one that contains quotes or backslashes.
    return table + "[" + LuaQuote(id) + "]";
}

void SaveCircles(const std::string& table, const std::vector<st_SavedCircle>& circles)
{
    // Starting from an empty table removes circles left from an earlier save.
    RunScript(table + " = {}");
    for (const st_SavedCircle& circle : circles) {
        const std::string key = SavedKey(table, circle.id);
        // The entry must be a table before its fields are assigned, since Lua raises an error on
        // indexing nil.
        RunScript(key + " = {}");
        RunScript(key + ".degree = " + std::to_string(circle.degrees));
        RunScript(key + ".symbol = " + std::to_string(circle.symbol));
    }
}

bool SavedInteger(const std::string& query, int& value)
{
    const cl_ArgList saved = RunScriptForResults(query);
    // No result or nil means nothing was saved; value is then untouched, so the caller's default
    // survives.
    if (saved.GetCount() == 0 || saved.Get(0)->IsNil())
        return false;
    value = saved.Get(0)->GetInt();
    return true;
}

void LogMove(const std::string& line)
{
    if (Ogre::LogManager* logs = Ogre::LogManager::getSingletonPtr())
        logs->logMessage(line);
}

}  // namespace PuzzleSupport
