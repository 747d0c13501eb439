#include "minigames/PuzzleSupport.h"

#include <cstdlib>
#include <OgreLogManager.h>
#include <sstream>
#include <tinyxml.h>
#include "GUI/cl_GUISystem.h"
#include "GUI/hud/cl_IngameMenu.h"
#include "common/Argument.h"
#include "common/Logger.h"
#include "common/ScriptSystem.h"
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
    if (!scripts || !scripts->ExecuteString(script, results))
        results.Clear();
    return results;
}

bool FirstBool(const cl_ArgList& results)
{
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
    if (end == text)
        return 0;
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
    return static_cast<int>(orientation.getYaw(true).valueDegrees());
}

void LogMove(const std::string& line)
{
    if (Ogre::LogManager* logs = Ogre::LogManager::getSingletonPtr())
        logs->logMessage(line);
}

}  // namespace PuzzleSupport
