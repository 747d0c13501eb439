#pragma once
#include <list>
#include <memory>
#include <string>
#include "assets/IGameStateListener.h"
#include "common/Interfaces/ISingleton.h"
#include "common/cl_ListenerList.h"

class IDataLoadListener;
class TiXmlElement;
class TiXmlNode;

// The whole mutable state of a running game as one XML tree (root
// "gamestate"); stateful components keep pointers into their sections and
// hear through IGameStateListener when the tree goes, comes or is saved.
class cl_GameState : public ISingleton<cl_GameState> {
public:
    cl_GameState();
    virtual ~cl_GameState();

    void RegisterListener(IGameStateListener* listener);
    // Removes every occurrence; an unknown listener is ignored.
    void UnregisterListener(IGameStateListener* listener);

    // Reloads the pools unless the chapter folder is the one already loaded.
    void LoadChapter(const std::string& commonFolder, const std::string& chapterFolder,
                     IDataLoadListener* listener);
    const std::string& GetChapterFolder() const { return m_ChapterFolder; }

    // Installs a deep copy of the "gamestate" element and announces it in two
    // passes; the old tree is deleted last. A missing or malformed element is
    // logged and gives an empty state. False in that case.
    bool LoadGameState(const TiXmlElement* element);
    void UnloadGameState();
    // Lets every listener write its section, then appends a copy of the tree.
    void ToXml(TiXmlNode* parent);
    // Debugging aid: ToXml into a file.
    bool Save(const std::string& path);

    // The "gamestate" root; null while no game is loaded.
    TiXmlElement* GetStateTree() const { return m_Tree; }
    bool IsLoaded() const { return m_Tree != nullptr; }

    // Sections, created at the end of the root when missing (null without a tree).
    TiXmlElement* GetQuestlogState();
    TiXmlElement* GetInventoryState();
    TiXmlElement* GetPartyState();
    TiXmlElement* GetDataBindingState();
    TiXmlElement* GetLogicState(const std::string& assetId);
    TiXmlElement* GetTopicState(const std::string& topicId);
    TiXmlElement* GetItemState(const std::string& itemId);
    // Never creates anything.
    TiXmlElement* GetSceneState(const std::string& sceneId);

    std::string GetCurrentCharacterId() const;
    void SetCurrentCharacterId(const std::string& id);
    std::string GetCurrentSceneId() const;
    void SetCurrentSceneId(const std::string& id);
    // "default" when none is stored.
    std::string GetCurrentBackdropName() const;
    void SetCurrentBackdropName(const std::string& name);
    std::string GetCurrentSection() const;
    void SetCurrentSection(const std::string& id);
    void SetCurrentHint(const std::string& textId, const std::string& characterId);
    // The text of the current character's hint (not its id); "" when none.
    std::string GetCurrentHint();

private:
    template <class F>
    void NotifyAll(F notify);
    // The root's child of that name, appended when missing (null without a tree).
    TiXmlElement* GetOrCreateSection(const char* name);
    TiXmlElement* FindSection(const char* name) const;
    TiXmlElement* GetOrCreateEntry(const char* section, const char* entry, const std::string& id, bool& created);
    bool CheckTree(const char* what) const;

    std::string m_ChapterFolder;
    TiXmlElement* m_Tree = nullptr;
    cl_ListenerList<IGameStateListener> m_Listeners;
};
