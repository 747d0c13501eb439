#pragma once
#include <array>
#include <deque>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>
#include "assets/IGameStateListener.h"
#include "assets/IGameStatePools.h"
#include "common/Argument.h"
#include "common/Interfaces/ICommandReceiver.h"
#include "common/Interfaces/IGameTimeListener.h"
#include "common/Interfaces/ISingleton.h"

class cl_Asset;
class cl_AssetPool;
class cl_ItemAsset;
class cl_ItemPool;
class cl_TextPool;
class cl_ScenePool;
class cl_CharacterPool;
class cl_CutscenePool;
class cl_MinigamePool;
class cl_SequencePool;
class cl_SpokentextPool;
class cl_TaskPool;
class cl_TopicPool;
class IDataLoadListener;
class TiXmlDocument;
class TiXmlElement;

// An event waiting to be sent to an asset's logic. The receiver is looked up only
// when the event falls due, so it need not exist yet when the event is queued.
struct st_DelayedSendToAsset {
    std::string receiver;
    std::string event;
    cl_Argument argument;
    float delay = 0.0f;  // seconds left
};

// The asset database: owns the ten pools, reloads them with every chapter, finds any
// asset by id, and delivers events to asset logics at once or after a delay on the
// game clock. Pending delayed events travel with the game state. Receiver "poolmanager".
// It is the game state's IGameStatePools from construction to destruction.
class cl_PoolManager : public ISingleton<cl_PoolManager>, public cl_GameStateListenerBase,
                       public ICommandReceiver, public IGameTimeListener, public IGameStatePools {
public:
    typedef std::list<st_DelayedSendToAsset> DelayedSendList;

    cl_PoolManager();
    virtual ~cl_PoolManager();

    // Assets and logics drop their pointers into the deleted tree.
    void NotifyInvalidGameState() override;
    void NotifyNewGameState(cl_GameState* state) override;
    void NotifyGameStateSaving(cl_GameState* state) override;
    void Update(float dt) override;
    bool ExecuteCmd(cl_Command* command) override;

    cl_ItemPool* GetItemPool() const { return m_ItemPool.get(); }
    cl_TextPool* GetTextPool() const { return m_TextPool.get(); }
    cl_ScenePool* GetScenePool() const { return m_ScenePool.get(); }
    cl_CharacterPool* GetCharacterPool() const { return m_CharacterPool.get(); }
    cl_CutscenePool* GetCutscenePool() const { return m_CutscenePool.get(); }
    cl_MinigamePool* GetMinigamePool() const { return m_MinigamePool.get(); }
    cl_SequencePool* GetSequencePool() const { return m_SequencePool.get(); }
    cl_SpokentextPool* GetSpokentextPool() const { return m_SpokentextPool.get(); }
    cl_TaskPool* GetTaskPool() const { return m_TaskPool.get(); }
    cl_TopicPool* GetTopicPool() const { return m_TopicPool.get(); }
    // The ten pools in creation order.
    const std::vector<cl_AssetPool*>& GetPools() const { return m_Pools; }

    // Characters, cutscenes, minigames, sequences, spoken texts, tasks, topics, texts,
    // items, scenes: the first pool holding the id wins.
    cl_Asset* GetAsset(const std::string& id) const;
    cl_ItemAsset* GetItemOrCharacter(const std::string& id) const;
    // A run-time item bound to the current game state; null when the id is taken.
    cl_Asset* CreateItemAsset(const std::string& id);
    void AddThings(TiXmlElement* parent);
    // Appends the ids of the assets carrying every blank-separated tag, pool by pool.
    void GetTaggedAssets(const std::string& tags, std::vector<std::string>& result) const;

    void LoadChapter(const std::string& commonFolder, const std::string& chapterFolder,
                     IDataLoadListener* listener) override;
    // The text pool's text for the id.
    std::string GetTextById(const std::string& textId) override;

    // A delay above 0 queues the event under the asset's id; else it is delivered now.
    void SendToAsset(cl_Asset* asset, const std::string& event, const cl_Argument& argument, float delay);
    void SendToAsset(const std::string& receiverId, const std::string& event, const cl_Argument& argument,
                     float delay);
    void RemoveDelayedSendToAsset(const std::string& receiverId, const std::string& event);
    const DelayedSendList& GetDelayedSends() const { return m_DelayedSends; }

    // The bracket around one immediate delivery: argument copies live until the
    // outermost delivery has returned.
    cl_Argument* GetTempArgument(const cl_Argument& argument);
    void ReleaseArgument(cl_Argument* argument);

    // Live editing for the debug link.
    bool SetAssetByString(const std::string& text);
    bool SaveAssetByString(const std::string& text);
    bool GetAssetAsString(const std::string& id, std::string& text);
    bool WriteToFile(const std::string& path, TiXmlDocument& document);

private:
    static const size_t POOL_COUNT = 10;

    void Deliver(cl_Asset* asset, const std::string& event, const cl_Argument& argument);
    void ClearDelayedSends();
    void SetBindingDisabled(bool disabled);
    // The id index answers GetAsset while no pool has changed since it was built.
    bool IsIndexCurrent() const;
    void RebuildIndex() const;
    // Parses text and finds the asset its "asset" element names; logs and gives null on failure.
    cl_Asset* FindEditedAsset(TiXmlDocument& document, const std::string& text, const char* notFoundMessage,
                              TiXmlElement*& element);

    std::unique_ptr<cl_ItemPool> m_ItemPool;
    std::unique_ptr<cl_TextPool> m_TextPool;
    std::unique_ptr<cl_ScenePool> m_ScenePool;
    std::unique_ptr<cl_CharacterPool> m_CharacterPool;
    std::unique_ptr<cl_CutscenePool> m_CutscenePool;
    std::unique_ptr<cl_MinigamePool> m_MinigamePool;
    std::unique_ptr<cl_SequencePool> m_SequencePool;
    std::unique_ptr<cl_SpokentextPool> m_SpokentextPool;
    std::unique_ptr<cl_TaskPool> m_TaskPool;
    std::unique_ptr<cl_TopicPool> m_TopicPool;
    // The pools above in creation order, and in look-up order; not owning.
    std::vector<cl_AssetPool*> m_Pools;
    std::array<cl_AssetPool*, POOL_COUNT> m_SearchOrder = {};
    mutable std::unordered_map<std::string, cl_Asset*> m_Index;
    mutable std::array<unsigned long, POOL_COUNT> m_IndexedGenerations = {};
    mutable bool m_IndexBuilt = false;
    DelayedSendList m_DelayedSends;
    std::deque<std::unique_ptr<cl_Argument>> m_TempArguments;
    int m_DeliveryDepth = 0;

    // The tick's walk over the delayed sends: the entry it visits next. Removals and
    // appends made by delivered events keep it valid.
    bool m_Walking = false;
    DelayedSendList::iterator m_WalkNext;
};

// Writes an event argument into a "delayedevent" element and reads it back. Strings use
// "eventdata" alone, as older saves do; other kinds add "eventdatatype" so they keep
// their kind and value.
void WriteDelayedEventData(TiXmlElement* element, const cl_Argument& argument);
cl_Argument ReadDelayedEventData(const TiXmlElement* element);
