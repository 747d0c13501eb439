#include "sound/SoundPool.h"
#include <algorithm>
#include <tinyxml.h>
#include "common/Logger.h"
#include "sound/ManualPlaybackObject.h"
#include "sound/PlaybackObject.h"
#include "sound/SingleFilePlaybackObject.h"
#include "sound/SoundLoader.h"
#include "sound/SpokentextPlaybackObject.h"

// The catalogue of sounds.xml is not read yet: every id lookup misses. The pool already
// owns the playback objects it makes.

cl_SoundPool::cl_SoundPool() = default;

cl_SoundPool::~cl_SoundPool()
{
    std::list<cl_PlaybackObject*> playbacks;
    playbacks.swap(m_Playbacks);
    for (cl_PlaybackObject* playback : playbacks)
        delete playback;
}

bool cl_SoundPool::LoadFromXml(TiXmlElement* element)
{
    if (!element || element->ValueStr() != "sounds")
        return false;
    LOG_WARNING("The sound catalogue is not read yet; its sounds cannot be played.");
    return true;
}

bool cl_SoundPool::UnloadByXml(TiXmlElement* element)
{
    return element && element->ValueStr() == "sounds";
}

bool cl_SoundPool::GetSoundDefinition(const std::string& id, SoundDefinition&)
{
    LOG_ERROR("Sound Definition '%s' not found.", id.c_str());
    return false;
}

bool cl_SoundPool::HasSound(const std::string&)
{
    return false;
}

bool cl_SoundPool::HasSpeachSound(const std::string& leafId)
{
    return HasSound(leafId) || cl_SoundLoader::FileExists(leafId + ".wav");
}

bool cl_SoundPool::IsSoundInfinite(const std::string& id)
{
    SoundDefinition definition;
    return GetSoundDefinition(id, definition) && definition.loopCount == -1;
}

std::string cl_SoundPool::GetSoundFilename(const std::string& id)
{
    SoundDefinition definition;
    if (!GetSoundDefinition(id, definition) || definition.files.empty())
        return "";
    return definition.files.front();
}

cl_PlaybackObject* cl_SoundPool::CreatePlaybackObject(const std::string& id)
{
    SoundDefinition definition;
    if (!GetSoundDefinition(id, definition) || definition.files.empty())
        return nullptr;
    cl_PlaybackObject* playback = new cl_SingleFilePlaybackObject(definition.files.front());
    m_Playbacks.push_back(playback);
    return playback;
}

cl_SpokentextPlaybackObject* cl_SoundPool::CreateSpokenttextPlaybackObject(const std::string& speakerId)
{
    cl_SpokentextPlaybackObject* playback = new cl_SpokentextPlaybackObject(speakerId);
    m_Playbacks.push_back(playback);
    return playback;
}

cl_ManualPlaybackObject* cl_SoundPool::CreateManualPlaybackObject(int channels, int rate)
{
    cl_ManualPlaybackObject* playback = new cl_ManualPlaybackObject(channels, rate);
    m_Playbacks.push_back(playback);
    return playback;
}

bool cl_SoundPool::DestroyPlaybackObject(cl_PlaybackObject* playback)
{
    if (!playback)
        return false;
    auto it = std::find(m_Playbacks.begin(), m_Playbacks.end(), playback);
    bool owned = it != m_Playbacks.end();
    if (owned)
        m_Playbacks.erase(it);
    delete playback;
    return owned;
}

void cl_SoundPool::UpdatePlaybackObject(const std::string& id, cl_SingleFilePlaybackObject* playback)
{
    if (playback)
        playback->SetFileId(GetSoundFilename(id));
}

void cl_SoundPool::UpdateSpokentextPlaybackObject(const std::string& leafId, cl_SpokentextPlaybackObject* playback)
{
    if (!playback)
        return;
    if (HasSound(leafId))
        UpdatePlaybackObject(leafId, playback);
    else
        playback->SetFileId(leafId + ".wav");
}

void cl_SoundPool::AddThings(TiXmlElement*)
{
}
