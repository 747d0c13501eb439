/*
 * Keeps the sound definitions read from XML and creates the playback objects that play them.
 * Definitions sit in a tree of folders under m_Root, addressed by ids whose parts are separated by
 * backslashes; loading and lookup both walk it through GetSoundNode. CreatePlaybackObject chooses
 * the playback class from the definition. The pool owns the objects it creates: they stay in
 * m_Playbacks until DestroyPlaybackObject or the pool's destructor deletes them.
 */
#include "sound/SoundPool.h"
#include <algorithm>
#include <cstdlib>
#include <OgreMath.h>
#include <OgreResourceGroupManager.h>
#include <tinyxml.h>
#include "common/CommonIncludes.h"
#include "common/Logger.h"
#include "sound/ManualPlaybackObject.h"
#include "sound/MultiFilePlaybackObject.h"
#include "sound/PlaybackObject.h"
#include "sound/SingleFilePlaybackObject.h"
#include "sound/SoundLoader.h"
#include "sound/SpokentextPlaybackObject.h"
#include "sound/StreamedPlaybackObject.h"

namespace {

// Applied to file paths only; in sound ids the backslash stays, as it separates folders.
std::string Slashes(std::string file)
{
    std::replace(file.begin(), file.end(), '\\', '/');
    return file;
}

} // namespace

cl_SoundPool::cl_SoundPool() = default;

cl_SoundPool::~cl_SoundPool()
{
    std::list<cl_PlaybackObject*> playbacks;
    // The list is moved out before deleting, so a call back into DestroyPlaybackObject from a
    // destructor would not alter the list being walked.
    playbacks.swap(m_Playbacks);
    for (cl_PlaybackObject* playback : playbacks)
        delete playback;
}

// Walks down one folder per id part and strips those parts from id, so the caller is left with the
// bare sound name. With create set, absent folders are added. Otherwise the walk stops: for
// "a\x\c" with no folder x in a, it returns a and leaves "c" in id.
st_SoundNode* cl_SoundPool::GetSoundNode(st_SoundNode* folder, std::string& id, bool create)
{
    while (folder) {
        std::string rest;
        std::string before = string_split(id, "\\", rest);
        id = rest;
        if (before.empty())
            return folder;
        auto it = folder->folders.find(before);
        if (it != folder->folders.end()) {
            folder = &it->second;
        } else if (create) {
            folder = &folder->folders[before];
        } else {
            // A folder that does not exist: the rest of the id is looked up where we are.
            return folder;
        }
    }
    return folder;
}

SoundDefinition cl_SoundPool::ParseSoundDefinition(TiXmlElement* element)
{
    SoundDefinition definition;
    if (const char* id = element->Attribute("id"))
        definition.id = id;
    // The src attribute goes in before the src child elements, so it is the first file when both
    // are present.
    if (const char* src = element->Attribute("src"))
        definition.files.push_back(Slashes(src));
    for (TiXmlElement* src = element->FirstChildElement("src"); src; src = src->NextSiblingElement("src")) {
        if (src->GetText())
            definition.files.push_back(Slashes(src->GetText()));
    }
    for (TiXmlElement* param = element->FirstChildElement("param"); param;
         param = param->NextSiblingElement("param")) {
        const char* name = param->Attribute("name");
        if (name)
            definition.params[name] = param->GetText() ? param->GetText() : "";
    }
    // "true" becomes -1 for endless looping and "3" becomes 3. Text that is not a number makes
    // atoi return 0, which is raised to 1 so the sound plays once.
    if (const char* loop = element->Attribute("loopcount")) {
        if (std::string(loop) == "true") {
            definition.loopCount = -1;
        } else {
            definition.loopCount = std::atoi(loop);
            if (definition.loopCount == 0)
                definition.loopCount = 1;
        }
    }
    const char* streamed = element->Attribute("streamed");
    definition.streamed = streamed && std::string(streamed) == "true";
    return definition;
}

// Ids are relative to the given folder, and nested nodes recurse with their own folder as the new
// starting point.
void cl_SoundPool::LoadChilds(TiXmlElement* element, st_SoundNode* folder)
{
    for (TiXmlElement* sound = element->FirstChildElement("sound"); sound;
         sound = sound->NextSiblingElement("sound")) {
        SoundDefinition definition = ParseSoundDefinition(sound);
        if (definition.id.empty())
            continue;
        std::string id = definition.id;
        st_SoundNode* target = GetSoundNode(folder, id, true);
        if (id.empty())
            continue;  // an id ending in a backslash names a folder, not a sound
        // The stored definition keeps only the last part of the id, which is also its key in the
        // folder. A later definition with the same path replaces the earlier one.
        definition.id = id;
        target->sounds[id] = definition;
    }
    for (TiXmlElement* node = element->FirstChildElement("node"); node; node = node->NextSiblingElement("node")) {
        const char* nodeId = node->Attribute("id");
        if (!nodeId)
            continue;
        std::string id = nodeId;
        // The trailing backslash makes GetSoundNode treat every part as a folder: "a\b" becomes
        // "a\b\", and the node's sounds land in b inside a.
        if (id.empty() || id.back() != '\\')
            id += "\\";
        st_SoundNode* target = GetSoundNode(folder, id, true);
        LoadChilds(node, target);
    }
}

bool cl_SoundPool::LoadFromXml(TiXmlElement* element)
{
    if (!element || element->ValueStr() != "sounds")
        return false;
    // Loads into the existing tree, so several XML files add up and later ones override equal ids.
    LoadChilds(element, &m_Root);
    return true;
}

bool cl_SoundPool::UnloadByXml(TiXmlElement* element)
{
    return element && element->ValueStr() == "sounds";
}

const SoundDefinition* cl_SoundPool::FindDefinition(const std::string& soundId)
{
    // GetSoundNode consumes the id it is given, so it works on a copy. The returned pointer leads
    // into the tree and is not the caller's to delete.
    std::string id = soundId;
    st_SoundNode* folder = GetSoundNode(&m_Root, id, false);
    if (!folder)
        return nullptr;
    auto it = folder->sounds.find(id);
    return it == folder->sounds.end() ? nullptr : &it->second;
}

bool cl_SoundPool::GetSoundDefinition(const std::string& id, SoundDefinition& definition)
{
    const SoundDefinition* found = FindDefinition(id);
    if (!found) {
        LOG_ERROR("Sound Definition '%s' not found.", id.c_str());
        return false;
    }
    definition = *found;
    return true;
}

// Unlike GetSoundDefinition this logs nothing when the id is unknown, which makes it suitable for
// merely asking.
bool cl_SoundPool::HasSound(const std::string& id)
{
    return FindDefinition(id) != nullptr;
}

// Spoken lines need no definition: a wav file named after the leaf id is enough.
// UpdateSpokentextPlaybackObject makes the same choice when it sets the file.
bool cl_SoundPool::HasSpeachSound(const std::string& leafId)
{
    return HasSound(leafId) || cl_SoundLoader::FileExists(leafId + ".wav");
}

bool cl_SoundPool::IsSoundInfinite(const std::string& id)
{
    const SoundDefinition* found = FindDefinition(id);
    if (!found) {
        LOG_ERROR("Sound Definition '%s' not found.", id.c_str());
        return false;
    }
    return found->loopCount == -1;
}

std::string cl_SoundPool::GetSoundFilename(const std::string& id)
{
    const SoundDefinition* found = FindDefinition(id);
    if (!found) {
        LOG_ERROR("Sound Definition '%s' not found.", id.c_str());
        return "";
    }
    if (found->files.empty())
        return "";
    const int count = static_cast<int>(found->files.size());
    // Picks one of the files at random: with 3 files, a random value of 0.7 gives 2.1 and so index
    // 2. A value of exactly 1 would give 3, which the clamp on the next line brings back to 2.
    int index = static_cast<int>(count * Ogre::Math::UnitRandom());
    index = std::max(0, std::min(index, count - 1));
    return found->files[static_cast<size_t>(index)];
}

// Streaming is tested first, then several files or repeated looping, and the plain single-file
// playback is what remains. Returns null for an unknown id, a streamed file missing from its
// resource group, or a non-streamed, non-looping sound without files.
cl_PlaybackObject* cl_SoundPool::CreatePlaybackObject(const std::string& id)
{
    SoundDefinition definition;
    if (!GetSoundDefinition(id, definition))
        return nullptr;
    cl_PlaybackObject* playback = nullptr;
    if (definition.streamed) {
        std::string file = GetSoundFilename(id);
        if (!cl_SoundLoader::GroupHolds("GAMEDATA", file)) {
            LOG_ERROR("Unable to open file '%s'. File not found.", file.c_str());
            return nullptr;
        }
        // Only the file chosen above is passed on, so the definition's loop count does not reach a
        // streamed playback; the mixer sets looping on music itself.
        playback = new cl_StreamedPlaybackObject(file);
    } else if (definition.files.size() > 1 || definition.loopCount > 1 || definition.loopCount < 0) {
        playback = new cl_MultiFilePlaybackObject(definition);
    } else {
        if (definition.files.empty())
            return nullptr;
        playback = new cl_SingleFilePlaybackObject(definition.files.front());
    }
    m_Playbacks.push_back(playback);
    return playback;
}

cl_SpokentextPlaybackObject* cl_SoundPool::CreateSpokenttextPlaybackObject(const std::string& speakerId)
{
    // Created for a speaker without any file; the spoken line is set on it later, which lets one
    // object serve many lines.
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

// The object is deleted whether or not it was in the list; the result only says whether the pool
// owned it. The pointer is dead after either result, so it must not be passed in twice.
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
    // The file is drawn anew on each call, so a sound with several files can change from one call
    // to the next.
    if (playback)
        playback->SetFileId(GetSoundFilename(id));
}

void cl_SoundPool::UpdateSpokentextPlaybackObject(const std::string& leafId, cl_SpokentextPlaybackObject* playback)
{
    if (!playback)
        return;
    // A definition takes precedence over a wav file of the same name.
    if (HasSound(leafId))
        UpdatePlaybackObject(leafId, playback);
    else
        playback->SetFileId(leafId + ".wav");
}

// Rebuilds full ids by joining folder names with backslashes, so sound c in folder b of folder a
// is listed as "a\b\c", the form FindDefinition accepts. A folder's own sounds come before those
// of its subfolders.
void cl_SoundPool::AddThingsOf(const st_SoundNode& folder, const std::string& path, TiXmlElement* element)
{
    for (const auto& sound : folder.sounds) {
        TiXmlElement thing("thing");
        thing.SetAttribute("name", path + sound.first);
        thing.SetAttribute("type", "sound");
        // InsertEndChild adds a copy, so the local element may go out of scope.
        element->InsertEndChild(thing);
    }
    for (const auto& sub : folder.folders)
        AddThingsOf(sub.second, path + sub.first + "\\", element);
}

void cl_SoundPool::AddThings(TiXmlElement* element)
{
    if (element)
        AddThingsOf(m_Root, "", element);
}
