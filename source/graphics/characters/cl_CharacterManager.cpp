/*
 * Keeps two sets under the same ids: XML definitions, and the live characters built from them on
 * demand. LoadFromXml stores a definition, LoadCharacter creates the character through
 * cl_CharacterLoader, and the placement methods then put it into the scene or take it out without
 * destroying it. A character may borrow the puppet of another one, so owners are created before
 * their sharers and destroyed after them. While a game state is present, m_StateSection points
 * into its XML tree; characters read their state from there and saving writes it back.
 */
#include "graphics/characters/cl_CharacterManager.h"
#include <vector>
#include "assets/GameStateRegistration.h"
#include "assets/IGameComponentsHub.h"
#include "assets/cl_GameState.h"
#include "assets/cl_ItemAsset.h"
#include "assets/cl_PoolManager.h"
#include "assets/cl_SceneAsset.h"
#include "common/CommonIncludes.h"
#include "common/GameTime.h"
#include "common/Logger.h"
#include "common/Registration.h"
#include "common/Seam.h"
#include "common/XmlParse.h"
#include "common/cl_CommandTable.h"
#include "graphics/characters/cl_Character.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "graphics/puppet/cl_ControlledPuppet.h"
#include "sound/SpokentextPlaybackObject.h"

namespace {
// The pick class of characters.
const unsigned kCharacterQueryFlags = 2;

// Passing a null parent through as null lets lookups be nested without a test at each level.
TiXmlElement* FirstChildNamed(TiXmlElement* parent, const std::string& name)
{
    return parent ? parent->FirstChildElement(name.c_str()) : nullptr;
}
} // namespace

cl_CharacterManager::cl_CharacterManager()
{
    RegisterCmdReceiverIfAny(this, "charactermanager");
    RegisterDataParserIfAny("character", this);
    RegisterGameStateListenerIfAny(this);
    // The loudness of a speech line moves the lips of whoever speaks for its speaker id.
    cl_SpokentextPlaybackObject::SetTalkLevelHandler([](const std::string& speakerId, float level) {
        // The handler captures nothing and looks up the manager on each call, so it holds no
        // pointer that could outlive it.
        if (cl_CharacterManager* manager = cl_CharacterManager::GetSingleton())
            if (cl_Character* speaker = manager->GetSpeaker(speakerId))
                speaker->SetTalkLevel(level);
    });
}

cl_CharacterManager::~cl_CharacterManager()
{
    // The talk handler and the registrations are taken back before the characters are destroyed,
    // so no call arrives through them while the map is being emptied.
    cl_SpokentextPlaybackObject::SetTalkLevelHandler(nullptr);
    UnregisterGameStateListenerIfAny(this);
    UnRegisterCmdReceiverIfAny("charactermanager");
    RemoveDataParserIfAny("character", this);
    // Characters still live at the end go the way a chapter unload takes them.
    std::vector<std::string> ids;
    // The ids are copied because UnloadLive erases from the map, and may erase several entries at
    // once. An id that has already gone with its puppet's owner is simply not found later.
    for (const auto& live : m_Characters)
        ids.push_back(live.first);
    for (const std::string& id : ids)
        UnloadLive(id);
}

// A speaker mapped to itself needs no entry, since GetSpeaker falls back to the speaker id.
// Mapping "narrator" to "guard" makes the guard's lips move; mapping "narrator" to "narrator"
// undoes that.
void cl_CharacterManager::MapSpeaker(const std::string& speakerId, const std::string& characterId)
{
    if (speakerId == characterId)
        m_SpeakerMap.erase(speakerId);
    else
        m_SpeakerMap[speakerId] = characterId;
}

// ---- Definitions ----

void cl_CharacterManager::LoadFromXml(TiXmlElement* element, const std::string& resourceGroup, bool reload)
{
    const char* assetRef = element ? element->Attribute("assetref") : nullptr;
    if (!assetRef)
        return;
    const std::string id = assetRef;
    // NotifyGameStateSaving uses the id as the tag of the character's element, so an id that is no
    // valid element name is refused before it is stored.
    if (!IsXmlElementName(id)) {
        LOG_ERROR("Character id '%s' (%s) cannot name an element of the saved game; the character is refused.",
                  id.c_str(), XmlSourceOf(element).c_str());
        return;
    }
    // The clone belongs to the manager, so the definition remains usable after the caller's
    // document is destroyed.
    TiXmlNode* copy = element->Clone();
    TiXmlElement* definition = copy ? copy->ToElement() : nullptr;
    if (!definition) {
        delete copy;
        return;
    }
    // Replaces and frees an earlier definition of this id. Pointers that GetDefinition returned
    // for it are invalid from here on.
    m_Definitions[id].reset(definition);
    m_DefinitionGroups[id] = resourceGroup;
    // Without the reload flag a live character keeps running on what it was built from, and the
    // new definition takes effect at its next creation.
    if (reload)
        if (cl_Character* character = GetCharacter(id)) {
            character->Reset();
            m_Loader.Reload(character, definition);
        }
}

// The two maps are kept in step by erasing from both. A live character of this id is not affected.
void cl_CharacterManager::ForgetDefinition(const std::string& id)
{
    m_Definitions.erase(id);
    m_DefinitionGroups.erase(id);
}

void cl_CharacterManager::UnloadGroup(const std::string& resourceGroup)
{
    // Collected first, because ForgetDefinition erases from the very map that is searched here.
    std::vector<std::string> ids;
    for (const auto& entry : m_DefinitionGroups)
        if (entry.second == resourceGroup)
            ids.push_back(entry.first);
    for (const std::string& id : ids) {
        // Unloading an owner also takes the characters that share its puppet, even when their
        // definitions belong to another group.
        UnloadCharacter(id);
        ForgetDefinition(id);
    }
}

// Drops the definitions only; characters already created from them stay live.
void cl_CharacterManager::UnloadCharacterNode(TiXmlElement* element)
{
    for (TiXmlElement* e = element ? element->FirstChildElement("character") : nullptr; e;
         e = e->NextSiblingElement("character"))
        if (const char* assetRef = e->Attribute("assetref"))
            ForgetDefinition(assetRef);
}

// The map keeps ownership. The pointer is good until the definition is replaced or forgotten.
TiXmlElement* cl_CharacterManager::GetDefinition(const std::string& id) const
{
    const auto it = m_Definitions.find(id);
    return it == m_Definitions.end() ? nullptr : it->second.get();
}

// Returns a pointer so that an unknown id, which gives null, differs from a definition stored with
// an empty group name.
const std::string* cl_CharacterManager::GetDefinitionGroup(const std::string& id) const
{
    const auto it = m_DefinitionGroups.find(id);
    return it == m_DefinitionGroups.end() ? nullptr : &it->second;
}

void cl_CharacterManager::LoadAllCharacters()
{
    // Works on a copy of the ids so that changes to the definitions during loading cannot
    // invalidate the loop. One character that fails does not stop the others.
    std::vector<std::string> ids;
    for (const auto& entry : m_Definitions)
        ids.push_back(entry.first);
    for (const std::string& id : ids)
        LoadCharacter(id);
}

// Goes by the definitions, so a live character whose definition was forgotten is not visited
// itself.
void cl_CharacterManager::UnloadAllCharacters()
{
    std::vector<std::string> ids;
    for (const auto& entry : m_Definitions)
        ids.push_back(entry.first);
    for (const std::string& id : ids)
        UnloadCharacter(id);
}

// ---- Lookup ----

cl_Character* cl_CharacterManager::GetCharacter(const std::string& id) const
{
    const auto it = m_Characters.find(id);
    return it == m_Characters.end() ? nullptr : it->second.get();
}

// The map is followed for one step only. With "a" mapped to "b" and "b" to "c", speaker "a" yields
// character "b". The result is null if that character is not live.
cl_Character* cl_CharacterManager::GetSpeaker(const std::string& speakerId) const
{
    const auto mapped = m_SpeakerMap.find(speakerId);
    return GetCharacter(mapped == m_SpeakerMap.end() ? speakerId : mapped->second);
}

// The list is emptied first, and the returned count equals its length.
int cl_CharacterManager::GetActiveCharacters(std::list<cl_Character*>& characters) const
{
    characters.clear();
    int count = 0;
    for (const auto& live : m_Characters)
        if (live.second->IsActive()) {
            characters.push_back(live.second.get());
            ++count;
        }
    return count;
}

// ---- Creation and removal ----

cl_Character* cl_CharacterManager::LoadCharacter(const std::string& id)
{
    if (cl_Character* live = GetCharacter(id))
        return live;
    RUVO_LOG(LOGTYPE_CHARACTER | LOGTYPE_INFO, "Loading character '%s'...", id.c_str());
    if (cl_GameTime* clock = cl_GameTime::GetSingleton())
        clock->TriggerCriticalUpdates();
    TiXmlElement* definition = GetDefinition(id);
    if (!definition)
        return nullptr;
    if (definition->ValueStr() != "character" || !definition->Attribute("assetref")) {
        LOG_ERROR("Couldn't load character from xml - character node including 'assetref' expected.");
        return nullptr;
    }
    // The set holds the ids whose creation is still in progress further up the call chain. If "a"
    // borrows from "b" and "b" from "a", the second request for "a" finds its id here and returns
    // null, which makes both creations fail instead of recursing without end.
    if (!m_Creating.insert(id).second) {
        LOG_ERROR("The external puppets of character '%s' lead back to it.", id.c_str());
        return nullptr;
    }
    cl_Character* character = CreateCharacter(id, definition);
    // Erased after a failure as well, so that a later attempt is not mistaken for a cycle.
    m_Creating.erase(id);
    return character;
}

cl_Character* cl_CharacterManager::CreateCharacter(const std::string& id, TiXmlElement* definition)
{
    // LoadCharacter has already made sure that the attribute exists; a null here could not be
    // turned into a string.
    const std::string assetRef = definition->Attribute("assetref");
    std::unique_ptr<cl_Character> character;
    TiXmlElement* puppet = definition->FirstChildElement("puppet");
    if (const char* external = puppet ? puppet->Attribute("external") : nullptr) {
        // The owner must be live first because the new character is built on its puppet. This can
        // recurse through several owners, and an owner loaded this way stays live even if the
        // borrower fails afterwards.
        cl_Character* owner = LoadCharacter(external);
        // The owner's creation may have gone through the definitions; take this one afresh.
        if (!owner || !GetDefinition(id)) {
            LOG_ERROR("Couldn't retrieve external puppet.");
            return nullptr;
        }
        definition = GetDefinition(id);
        character = std::make_unique<cl_Character>(m_SceneManager, owner->GetControlledPuppet(), assetRef);
    } else {
        character = std::make_unique<cl_Character>(m_SceneManager, assetRef);
        if (puppet)
            if (cl_Puppet* body = character->GetPuppet())
                body->FromXml(puppet);
    }
    // On failure the unique_ptr destroys the character, which has not entered the map yet.
    if (!m_Loader.Load(character.get(), definition)) {
        LOG_ERROR("Loading Character failed!");
        return nullptr;
    }
    cl_Character* created = character.get();
    // Registered after loading, so GetCharacter does not find the character while the loader is
    // still filling it.
    m_Characters[id] = std::move(character);
    created->SetQueryFlags(kCharacterQueryFlags);
    // Lets a character created in the middle of a game pick up its saved state. LoadState receives
    // null if the section has no element for this id.
    if (m_StateSection)
        created->LoadState(FirstChildNamed(m_StateSection, id));
    return created;
}

void cl_CharacterManager::UnloadCharacter(const std::string& id)
{
    if (GetCharacter(id))
        UnloadLive(id);
}

void cl_CharacterManager::UnloadLive(const std::string& id)
{
    cl_Character* character = GetCharacter(id);
    if (!character)
        return;
    // Whoever shares this character's puppet goes first: the puppet goes with its owner.
    if (!character->SharesPuppet()) {
        // Gathered before the recursion, since each nested call erases from the map that is being
        // searched.
        std::vector<std::string> sharers;
        for (const auto& live : m_Characters)
            if (live.second.get() != character && live.second->GetControlledPuppet() == character->GetControlledPuppet())
                sharers.push_back(live.first);
        for (const std::string& sharer : sharers)
            UnloadLive(sharer);
    }
    // The hub must let go of the avatar before the object is destroyed, or it would be left with a
    // dangling pointer.
    if (IGameComponentsHub* components = cl_Seam<IGameComponentsHub>::Get())
        if (components->GetAvatar() == character)
            components->SetAvatar(nullptr);
    m_Characters.erase(id);
}

// ---- Placement ----

void cl_CharacterManager::AddCharacter(const std::string& id, const std::string& location)
{
    cl_Character* character = LoadCharacter(id);
    cl_SceneManager* scenes = cl_SceneManager::GetSingleton();
    cl_Scene* scene = scenes ? scenes->GetCurrentScene() : nullptr;
    if (!character || !scene)
        return;
    cl_PoolManager* pools = cl_PoolManager::GetSingleton();
    if (cl_ItemAsset* asset = pools ? pools->GetItemOrCharacter(id) : nullptr) {
        character->SetVisualState(asset->GetVisualState());
        const std::string current = asset->GetCurrentScene();
        // The current scene is recorded only for an asset that has none yet, so an existing entry
        // is not overwritten.
        if (current.empty() || current == "none")
            if (cl_SceneAsset* sceneAsset = scene->GetSceneAsset())
                asset->SetCurrentScene(sceneAsset->GetId());
    }
    // An active character keeps its place. MoveCharacter is the call that relocates it.
    if (!character->IsActive()) {
        character->SetLocation(location);
        character->SetActive(true);
    }
}

// Affects live characters only and loads nothing, but it does activate one that was inactive.
void cl_CharacterManager::MoveCharacter(const std::string& id, const std::string& location)
{
    if (cl_Character* character = GetCharacter(id)) {
        character->SetLocation(location);
        character->SetActive(true);
    }
}

// Takes the character out of the scene by giving it an empty location and switching it off. It
// stays in the map, so AddCharacter can bring it back without a new load.
void cl_CharacterManager::RemoveCharacter(const std::string& id)
{
    if (cl_Character* character = GetCharacter(id)) {
        character->SetLocation(st_SceneObjectLocation());
        character->SetActive(false);
    }
}

void cl_CharacterManager::RemoveAll()
{
    for (const auto& live : m_Characters) {
        live.second->SetLocation(st_SceneObjectLocation());
        live.second->SetActive(false);
    }
}

// Reaches the characters live at this moment; one created later is not covered by this call.
void cl_CharacterManager::ApplyNavmeshToAll(cl_Navmesh* navmesh)
{
    for (const auto& live : m_Characters)
        live.second->SetNavmesh(navmesh);
}

void cl_CharacterManager::LoadSceneIncludes(TiXmlElement* element)
{
    for (TiXmlElement* include = element ? element->FirstChildElement("include") : nullptr; include;
         include = include->NextSiblingElement("include")) {
        const char* charFile = include->Attribute("charfile");
        if (!charFile)
            continue;
        // The document lives for one pass of the loop, so root and assetRef must not be kept
        // beyond it. The id is copied for use as a map key.
        TiXmlDocument document;
        LoadXmlDoc(document, charFile);
        TiXmlElement* root = document.FirstChildElement("character");
        const char* assetRef = root ? root->Attribute("assetref") : nullptr;
        if (!assetRef)
            continue;
        const std::string id = assetRef;
        cl_GameTime* clock = cl_GameTime::GetSingleton();
        const int start = clock ? clock->GetTimeNow() : 0;
        // The included file adds to a character and does not define one. If none is live it is
        // first created from its stored definition, and without such a definition the include has
        // no effect.
        if (cl_Character* live = GetCharacter(id))
            m_Loader.Extend(live, root);
        else if (cl_Character* created = LoadCharacter(id))
            m_Loader.Extend(created, root);
        const int elapsed = (clock ? clock->GetTimeNow() : 0) - start;
        LOG_INFO("Loading skeleton for %s took %i ms", id.c_str(), elapsed);
    }
}

// ---- Game state ----

void cl_CharacterManager::NotifyGameStateSaving(cl_GameState*)
{
    if (!m_StateSection) {
        LOG_ERROR("CharacterManager could not save because it has no gamestate to save to.");
        return;
    }
    // Only live characters are written. The element of one that was unloaded keeps what it held
    // before, and an existing element is reused so that an id does not appear twice.
    for (const auto& live : m_Characters) {
        TiXmlElement* element = FirstChildNamed(m_StateSection, live.first);
        // TinyXML inserts a copy of the temporary, so the element to fill is the one returned and
        // not the argument.
        if (!element)
            element = m_StateSection->InsertEndChild(TiXmlElement(live.first.c_str()))->ToElement();
        live.second->SaveState(element);
    }
    // The old map is removed and written anew, otherwise mappings erased since the last save would
    // come back on loading.
    if (TiXmlElement* old = m_StateSection->FirstChildElement("speakermap"))
        m_StateSection->RemoveChild(old);
    TiXmlElement* map = m_StateSection->InsertEndChild(TiXmlElement("speakermap"))->ToElement();
    for (const auto& pair : m_SpeakerMap) {
        TiXmlElement entry("entry");
        entry.SetAttribute("speaker", pair.first.c_str());
        entry.SetAttribute("char", pair.second.c_str());
        map->InsertEndChild(entry);
    }
}

void cl_CharacterManager::NotifyNewGameState(cl_GameState* state)
{
    TiXmlElement* root = state ? state->GetStateTree() : nullptr;
    if (!root) {
        // The section belongs to the tree of the game state, so the pointer is dropped once there
        // is no tree. Saving then reports an error, and new characters skip LoadState.
        m_StateSection = nullptr;
        return;
    }
    m_StateSection = root->FirstChildElement("charactermanager");
    if (!m_StateSection)
        m_StateSection = root->InsertEndChild(TiXmlElement("charactermanager"))->ToElement();
    cl_PoolManager* pools = cl_PoolManager::GetSingleton();
    for (const auto& live : m_Characters) {
        cl_Character* character = live.second.get();
        // Brings characters that are already live to the new state. Those created later read
        // theirs in CreateCharacter.
        character->LoadState(FirstChildNamed(m_StateSection, live.first));
        if (character->IsActive())
            if (cl_ItemAsset* asset = pools ? pools->GetItemOrCharacter(live.first) : nullptr)
                character->SetVisualState(asset->GetVisualState());
    }
    // Cleared even when the section has no speakermap, so mappings of the previous game do not
    // carry over.
    m_SpeakerMap.clear();
    for (TiXmlElement* entry = FirstChildNamed(FirstChildNamed(m_StateSection, "speakermap"), "entry"); entry;
         entry = entry->NextSiblingElement("entry")) {
        const char* character = entry->Attribute("char");
        const char* speaker = entry->Attribute("speaker");
        if (character && speaker)
            m_SpeakerMap[speaker] = character;
    }
}
