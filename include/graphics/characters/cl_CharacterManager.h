/*
 * Holds characters in two stages: XML definitions stored by id beside their resource group, and
 * live objects created from a definition when needed. Definitions enter through LoadFromXml, while
 * the live side is driven by commands and the Load, Add, Move and Remove calls. Ownership stays in
 * the maps although lookups hand out raw pointers, so a caller must not keep one past an unload.
 * Init has to supply the scene manager before it is used.
 */
#pragma once
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include "assets/IGameStateListener.h"
#include "common/Interfaces/ICommandReceiver.h"
#include "common/Interfaces/IRuvodataParser.h"
#include "common/Interfaces/ISingleton.h"
#include "graphics/characters/cl_CharacterLoader.h"

#include <tinyxml.h>
class cl_Character;
class cl_Navmesh;

namespace Ogre {
class SceneManager;
}

// Owns the characters of the running chapter: their definitions from the game data, the live
// characters made from them on demand, who speaks for which speaker id, and their saved state.
class cl_CharacterManager : public ISingleton<cl_CharacterManager>, public ICommandReceiver,
                            public IRuvodataParser, public cl_GameStateListenerBase {
public:
    cl_CharacterManager();
    // Not defaulted in this header: m_Characters holds unique_ptr to cl_Character, which is only
    // forward-declared here, and destroying it needs the complete type.
    virtual ~cl_CharacterManager();

    void Init(Ogre::SceneManager* sceneManager) { m_SceneManager = sceneManager; }
    Ogre::SceneManager* GetOgreSceneManager() const { return m_SceneManager; }

    bool ExecuteCmd(cl_Command* command) override;
    void LoadFromXml(TiXmlElement* element, const std::string& resourceGroup, bool reload) override;
    void UnloadGroup(const std::string& resourceGroup) override;
    // Drops the raw pointer so that no later code follows it into a state that is no longer valid.
    void NotifyInvalidGameState() override { m_StateSection = nullptr; }
    void NotifyNewGameState(cl_GameState* state) override;
    void NotifyGameStateSaving(cl_GameState* state) override;

    void UnloadCharacterNode(TiXmlElement* element);
    void LoadAllCharacters();
    void UnloadAllCharacters();

    cl_Character* GetCharacter(const std::string& id) const;
    cl_Character* GetSpeaker(const std::string& speakerId) const;
    int GetActiveCharacters(std::list<cl_Character*>& characters) const;

    cl_Character* LoadCharacter(const std::string& id);
    void UnloadCharacter(const std::string& id);

    void AddCharacter(const std::string& id, const std::string& location);
    void MoveCharacter(const std::string& id, const std::string& location);
    void RemoveCharacter(const std::string& id);
    void RemoveAll();
    void ApplyNavmeshToAll(cl_Navmesh* navmesh);
    void LoadSceneIncludes(TiXmlElement* element);

    // The same id on both sides removes the speaker's entry.
    void MapSpeaker(const std::string& speakerId, const std::string& characterId);
    // A reference to the live map, not a copy, so later MapSpeaker calls show through it.
    const std::map<std::string, std::string>& GetSpeakerMap() const { return m_SpeakerMap; }
    TiXmlElement* GetDefinition(const std::string& id) const;
    const std::string* GetDefinitionGroup(const std::string& id) const;

private:
    void ForgetDefinition(const std::string& id);
    cl_Character* CreateCharacter(const std::string& id, TiXmlElement* definition);
    void UnloadLive(const std::string& id);

    Ogre::SceneManager* m_SceneManager = nullptr;
    std::map<std::string, std::unique_ptr<TiXmlElement>> m_Definitions;
    std::map<std::string, std::string> m_DefinitionGroups;
    // Declared after m_Definitions, so implicit member destruction removes the characters first,
    // while their definitions still exist.
    std::map<std::string, std::unique_ptr<cl_Character>> m_Characters;
    std::map<std::string, std::string> m_SpeakerMap;
    cl_CharacterLoader m_Loader;
    TiXmlElement* m_StateSection = nullptr;
    // Ids being created right now, to refuse puppets that name each other as external.
    std::set<std::string> m_Creating;
};
