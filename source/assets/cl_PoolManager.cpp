/*
 * Owns the ten asset pools, finds assets by id across them, and delivers events to asset logics at
 * once or after a delay. Look-ups use one merged index, rebuilt on demand when a pool's generation
 * has changed. A delayed send waits in m_DelayedSends until Update has counted it down, then takes
 * the same Deliver path as an immediate one. Saving writes that queue into the state tree and a
 * new game state reads it back. Script binding is switched off while pools are cleared or assets
 * de-initialised. Edited asset text changes the live asset and can be written back to its file.
 */
#include "assets/cl_PoolManager.h"
#include <array>
#include <cstdio>
#include <cstdlib>
#include <tinyxml.h>
#include "assets/AssetXml.h"
#include "assets/GameStateRegistration.h"
#include "assets/cl_AssetLogic.h"
#include "assets/cl_CharacterAsset.h"
#include "assets/cl_CutsceneAsset.h"
#include "assets/cl_GameState.h"
#include "assets/cl_ItemAsset.h"
#include "assets/cl_MinigameAsset.h"
#include "assets/cl_SceneAsset.h"
#include "assets/cl_SequencePool.h"
#include "assets/cl_SpokentextAsset.h"
#include "assets/cl_TaskAsset.h"
#include "assets/cl_TextAsset.h"
#include "assets/cl_TopicAsset.h"
#include "common/CommonIncludes.h"
#include "common/Interfaces/IDataLoadListener.h"
#include "common/Logger.h"
#include "common/XmlParse.h"
#include "common/Registration.h"
#include "statechart/cl_SCLuaDataBinding.h"
#include "statechart/cl_StateChartSystem.h"

namespace {

// Event data nested deeper than this is not written or read (a save game is outside input).
const int kMaxEventDataDepth = 32;

// Null when there is no state chart system, so callers test the result before use.
cl_SCLuaDataBinding* DataBinding()
{
    cl_StateChartSystem* system = cl_StateChartSystem::GetSingleton();
    return system ? system->GetDataBinding() : nullptr;
}

}  // namespace

cl_PoolManager::cl_PoolManager()
{
    // Creation order is the order the pools are cleared, loaded and notified in.
    auto Keep = [this](auto& slot, auto pool) {
        // The raw pointer is taken before the move, which leaves pool null. m_Pools only borrows;
        // the slot is the owner.
        m_Pools.push_back(pool.get());
        slot = std::move(pool);
    };
    Keep(m_ItemPool, std::make_unique<cl_ItemPool>("items"));
    Keep(m_TextPool, std::make_unique<cl_TextPool>("texts"));
    Keep(m_ScenePool, std::make_unique<cl_ScenePool>("scenes"));
    Keep(m_TopicPool, std::make_unique<cl_TopicPool>("topics"));
    Keep(m_CharacterPool, std::make_unique<cl_CharacterPool>("characters"));
    Keep(m_CutscenePool, std::make_unique<cl_CutscenePool>("cutscenes"));
    Keep(m_MinigamePool, std::make_unique<cl_MinigamePool>("minigames"));
    Keep(m_SequencePool, std::make_unique<cl_SequencePool>("sequences"));
    Keep(m_SpokentextPool, std::make_unique<cl_SpokentextPool>("spokentexts"));
    Keep(m_TaskPool, std::make_unique<cl_TaskPool>("tasks"));

    // Ids are resolved in this order, not in creation order: an id held by both a character and an
    // item gives the character. Filled after the Keep calls, since the slots are null until then.
    m_SearchOrder = {m_CharacterPool.get(), m_CutscenePool.get(), m_MinigamePool.get(), m_SequencePool.get(),
                     m_SpokentextPool.get(), m_TaskPool.get(),     m_TopicPool.get(),     m_TextPool.get(),
                     m_ItemPool.get(),       m_ScenePool.get()};
    // end() means that nothing is left to visit; the queue is still empty here.
    m_WalkNext = m_DelayedSends.end();

    // Registered once the pools exist, so that a callback finds them in place.
    RegisterGameStateListenerIfAny(this);
    RegisterCmdReceiverIfAny(this, "poolmanager");
    RegisterClockListenerIfAny(this, "default", 0);
    m_DeliveryDepth = 0;
    cl_Seam<IGameStatePools>::Install(this);
}

cl_PoolManager::~cl_PoolManager()
{
    // Undone in the reverse order of the constructor and before the pools go, so that no state,
    // clock or command call reaches a manager without pools.
    cl_Seam<IGameStatePools>::Uninstall(this);
    UnregisterClockListenerIfAny(this);
    UnRegisterCmdReceiverIfAny("poolmanager");
    UnregisterGameStateListenerIfAny(this);

    // Leaving the logics' states must run no scripts.
    SetBindingDisabled(true);
    // The index holds raw pointers to the pools' assets, which would dangle once the pools are
    // reset.
    m_IndexBuilt = false;
    m_Index.clear();
    // Deleted in look-up order.
    m_CharacterPool.reset();
    m_CutscenePool.reset();
    m_MinigamePool.reset();
    m_SequencePool.reset();
    m_SpokentextPool.reset();
    m_TaskPool.reset();
    m_TopicPool.reset();
    m_TextPool.reset();
    m_ItemPool.reset();
    m_ScenePool.reset();
    SetBindingDisabled(false);
    m_Pools.clear();

    m_TempArguments.clear();
    ClearDelayedSends();
}

// Used in pairs: each true is followed by a false once the pools are done. Without a binding it
// does nothing.
void cl_PoolManager::SetBindingDisabled(bool disabled)
{
    if (cl_SCLuaDataBinding* binding = DataBinding())
        binding->SetDisabled(disabled);
}

// ---- Lookup ----

bool cl_PoolManager::IsIndexCurrent() const
{
    if (!m_IndexBuilt)
        return false;
    // One pool that differs from the generation noted by RebuildIndex makes the whole index stale.
    // If a pool was noted at 7 and now reports 8, the next GetAsset rebuilds.
    for (size_t i = 0; i < POOL_COUNT; ++i) {
        if (m_SearchOrder[i]->GetGeneration() != m_IndexedGenerations[i])
            return false;
    }
    return true;
}

void cl_PoolManager::RebuildIndex() const
{
    // When pools share ids the sum is larger than needed. It sizes the map once, so filling it
    // causes no rehash.
    size_t total = 0;
    for (size_t i = 0; i < POOL_COUNT; ++i) {
        m_IndexedGenerations[i] = m_SearchOrder[i]->GetGeneration();
        total += m_SearchOrder[i]->GetAssetCount();
    }
    m_Index.clear();
    m_Index.reserve(total);
    // Filled in search order, so an id held by two pools keeps the earlier pool's asset.
    for (cl_AssetPool* pool : m_SearchOrder) {
        for (const auto& entry : pool->GetAssets())
            m_Index.emplace(entry.first, entry.second);
    }
    m_IndexBuilt = true;
}

// Gives null for an unknown id. The asset stays with its pool, so the pointer should not be kept
// across LoadChapter, which clears the pools.
cl_Asset* cl_PoolManager::GetAsset(const std::string& id) const
{
    if (!IsIndexCurrent())
        RebuildIndex();
    auto it = m_Index.find(id);
    return it == m_Index.end() ? nullptr : it->second;
}

// Asks the two pools directly instead of the index. An id found among the characters does not fall
// through to the items, even if the cast gives null.
cl_ItemAsset* cl_PoolManager::GetItemOrCharacter(const std::string& id) const
{
    if (cl_Asset* character = m_CharacterPool->GetAsset(id))
        return dynamic_cast<cl_CharacterAsset*>(character);
    return dynamic_cast<cl_ItemAsset*>(m_ItemPool->GetAsset(id));
}

cl_Asset* cl_PoolManager::CreateItemAsset(const std::string& id)
{
    cl_Asset* item = m_ItemPool->CreateTempAsset(id);
    if (!item)
        return nullptr;
    // The item is made outside NotifyNewGameState, so it has to be handed the current state here
    // or it would have none until the next state change.
    item->NotifyNewGamestate(cl_GameState::GetSingleton());
    return item;
}

void cl_PoolManager::AddThings(TiXmlElement* parent)
{
    if (!parent)
        return;
    for (cl_AssetPool* pool : m_Pools)
        pool->AddThings(parent);
}

void cl_PoolManager::GetTaggedAssets(const std::string& tags, std::vector<std::string>& result) const
{
    if (tags.empty())
        return;
    cl_Asset::TagList tagList;
    std::string rest = tags;
    // An empty return from string_split is taken to mean that no separator was left, so rest is
    // the last tag. "red big" gives "red" on the first pass and "big" on the second.
    for (;;) {
        std::string tag = string_split(rest, " ", rest);
        if (tag.empty()) {
            tagList.push_back(rest);
            break;
        }
        tagList.push_back(tag);
    }
    for (cl_AssetPool* pool : m_Pools)
        pool->GetTaggedAssets(tagList, result);
}

// ---- Chapters ----

std::string cl_PoolManager::GetTextById(const std::string& textId)
{
    return m_TextPool->GetTextById(textId);
}

void cl_PoolManager::LoadChapter(const std::string& commonFolder, const std::string& chapterFolder,
                                 IDataLoadListener* listener)
{
    SetBindingDisabled(true);
    // Dropped before the pools are cleared, since the index points at assets they are about to
    // give up.
    m_IndexBuilt = false;
    m_Index.clear();
    int poolCount = 0;
    // All pools are emptied before the first one loads, so nothing of the old chapter is still
    // there when new assets arrive.
    for (cl_AssetPool* pool : m_Pools) {
        pool->Clear();
        ++poolCount;
    }
    SetBindingDisabled(false);

    // The count lets the listener scale its progress: it is told 10 here and then gets ten step
    // calls, one after both folders of a pool are loaded.
    if (listener)
        listener->OnDataLoadStarted(poolCount);
    for (cl_AssetPool* pool : m_Pools) {
        pool->LoadAssets(chapterFolder);
        pool->LoadAssets(commonFolder);
        if (listener)
            listener->OnDataLoadStepDone();
    }
    if (listener)
        listener->OnDataLoadEnded();
}

// ---- Events ----

cl_Argument* cl_PoolManager::GetTempArgument(const cl_Argument& argument)
{
    // The copy keeps its address while it is in use: the container holds unique_ptrs, so growing
    // it moves the owners and not the arguments. Each call must be matched by one ReleaseArgument.
    m_TempArguments.push_back(std::make_unique<cl_Argument>(argument));
    ++m_DeliveryDepth;
    return m_TempArguments.back().get();
}

// The pointer is ignored, because copies are freed together when the outermost delivery ends. If a
// handler sends an event in turn, the depth goes 1, 2, 1, 0, and both copies live until it reaches
// 0.
void cl_PoolManager::ReleaseArgument(cl_Argument*)
{
    if (m_DeliveryDepth > 0)
        --m_DeliveryDepth;
    if (m_DeliveryDepth == 0)
        m_TempArguments.clear();
}

// An event for a null asset or one without logic is dropped silently; this is also how a delayed
// send ends when its receiver no longer exists.
void cl_PoolManager::Deliver(cl_Asset* asset, const std::string& event, const cl_Argument& argument)
{
    if (!asset || !asset->GetLogic())
        return;
    cl_Argument* copy = GetTempArgument(argument);
    asset->GetLogic()->Send(event, copy);
    ReleaseArgument(copy);
}

void cl_PoolManager::SendToAsset(cl_Asset* asset, const std::string& event, const cl_Argument& argument,
                                 float delay)
{
    if (!asset)
        return;
    // The queue keeps the id and not the pointer, so an asset deleted in the meantime is simply
    // not found when the time comes.
    if (delay > 0.0f) {
        SendToAsset(asset->GetId(), event, argument, delay);
        return;
    }
    Deliver(asset, event, argument);
}

void cl_PoolManager::SendToAsset(const std::string& receiverId, const std::string& event,
                                 const cl_Argument& argument, float delay)
{
    // A delay of zero or less is handled before this call returns; only a positive one is queued.
    if (delay <= 0.0f) {
        Deliver(GetAsset(receiverId), event, argument);
        return;
    }
    st_DelayedSendToAsset entry;
    entry.receiver = receiverId;
    entry.event = event;
    entry.argument = argument;
    entry.delay = delay;
    m_DelayedSends.push_back(std::move(entry));
    // An entry appended behind the tick's last visited one is still reached this tick.
    if (m_Walking && m_WalkNext == m_DelayedSends.end())
        m_WalkNext = std::prev(m_DelayedSends.end());
}

// Removes all matching entries, not just the first.
void cl_PoolManager::RemoveDelayedSendToAsset(const std::string& receiverId, const std::string& event)
{
    for (DelayedSendList::iterator it = m_DelayedSends.begin(); it != m_DelayedSends.end();) {
        if (it->receiver == receiverId && it->event == event) {
            // Update may be running further up the stack. Moving m_WalkNext off the entry before
            // the erase keeps its walk valid.
            if (m_Walking && it == m_WalkNext)
                ++m_WalkNext;
            it = m_DelayedSends.erase(it);
        } else {
            ++it;
        }
    }
}

void cl_PoolManager::ClearDelayedSends()
{
    m_DelayedSends.clear();
    // This also ends a walk in progress: Update finds end() when the handler returns, unless the
    // handler has queued something new since.
    m_WalkNext = m_DelayedSends.end();
}

void cl_PoolManager::Update(float dt)
{
    if (m_Walking)
        return;  // a nested tick would count the same entries twice
    m_Walking = true;
    m_WalkNext = m_DelayedSends.begin();
    while (m_WalkNext != m_DelayedSends.end()) {
        // The next position is kept in a member and advanced before the handler runs, so that
        // adding, removing or clearing sends can correct it.
        DelayedSendList::iterator current = m_WalkNext++;
        // With dt 0.1, an entry at 0.05 drops to -0.05 and is delivered, while one at 0.3 drops to
        // about 0.2 and waits. An entry queued by a handler during this walk loses the same dt.
        current->delay -= dt;
        if (current->delay > 0.0f)
            continue;
        // Off the queue before delivery: the handler may add or remove delayed sends.
        st_DelayedSendToAsset due = std::move(*current);
        m_DelayedSends.erase(current);
        // The receiver is looked up only now, so an id that was reloaded while waiting reaches the
        // new asset.
        Deliver(GetAsset(due.receiver), due.event, due.argument);
    }
    m_Walking = false;
}

// ---- Game state ----

namespace {

// Stores the value in eventdata and its kind in eventdatatype: the int 5 becomes "5" with type
// "int". Lists and tables recurse into child elements, one depth level at a time. A container at
// depth 32 is saved as nil, while a plain value at that depth is still written.
void WriteEventData(TiXmlElement* element, const cl_Argument& argument, int depth)
{
    const bool nested = argument.GetType() == cl_Argument::TYPE_LIST || argument.GetType() == cl_Argument::TYPE_TABLE;
    if (nested && depth >= kMaxEventDataDepth) {
        LOG_WARNING("Event data of a delayed event is nested too deeply; the inner part is saved as nil.");
        element->SetAttribute("eventdata", "");
        element->SetAttribute("eventdatatype", "nil");
        return;
    }
    switch (argument.GetType()) {
    case cl_Argument::TYPE_STRING:
        // Strings carry no type attribute; ReadEventData assumes a string when it is absent.
        element->SetAttribute("eventdata", argument.GetString());
        return;
    case cl_Argument::TYPE_INT:
        element->SetAttribute("eventdata", argument.GetInt());
        element->SetAttribute("eventdatatype", "int");
        return;
    case cl_Argument::TYPE_DOUBLE: {
        std::array<char, 64> text;
        // Seventeen significant digits are enough for strtod to give back the same finite double;
        // 0.1 is written as 0.10000000000000001.
        std::snprintf(text.data(), text.size(), "%.17g", argument.GetDouble());
        element->SetAttribute("eventdata", text.data());
        element->SetAttribute("eventdatatype", "double");
        return;
    }
    case cl_Argument::TYPE_BOOL:
        element->SetAttribute("eventdata", argument.GetBool() ? "true" : "false");
        element->SetAttribute("eventdatatype", "bool");
        return;
    case cl_Argument::TYPE_LIST: {
        element->SetAttribute("eventdata", "");
        element->SetAttribute("eventdatatype", "list");
        const cl_ArgList* list = argument.GetList();
        for (int i = 0; list && i < list->GetCount(); ++i)
            WriteEventData(AssetXml::AppendChild(element, "value"), *list->Get(i), depth + 1);
        return;
    }
    case cl_Argument::TYPE_TABLE: {
        element->SetAttribute("eventdata", "");
        element->SetAttribute("eventdatatype", "table");
        const cl_ArgTable* table = argument.GetTable();
        for (int i = 0; table && i < table->GetCount(); ++i) {
            // The pair element adds no depth of its own: for a table at depth 3, key and value are
            // both at depth 4.
            TiXmlElement* pair = AssetXml::AppendChild(element, "pair");
            WriteEventData(AssetXml::AppendChild(pair, "key"), table->Get(i)->first, depth + 1);
            WriteEventData(AssetXml::AppendChild(pair, "value"), table->Get(i)->second, depth + 1);
        }
        return;
    }
    case cl_Argument::TYPE_PTR:
        LOG_WARNING("A pointer argument of a delayed event cannot be saved; it is restored as nil.");
        [[fallthrough]];
    default:
        element->SetAttribute("eventdata", "");
        element->SetAttribute("eventdatatype", "nil");
        return;
    }
}

// Reverses WriteEventData. A type it does not know is read as a string, so the text is kept. The
// depth check bounds the recursion whatever the file holds.
cl_Argument ReadEventData(const TiXmlElement* element, int depth)
{
    cl_Argument argument;
    const std::string text = AssetXml::Attr(element, "eventdata");
    const std::string type = AssetXml::Attr(element, "eventdatatype", "string");
    if ((type == "list" || type == "table") && depth >= kMaxEventDataDepth) {
        LOG_WARNING("Event data of a saved delayed event is nested too deeply; the inner part reads as nil.");
        return argument;
    }
    if (type == "int") {
        // strtol and strtod give 0 for text that does not begin with a number, so bad data turns
        // into zero instead of stopping the load.
        argument.SetInt(static_cast<int>(std::strtol(text.c_str(), nullptr, 10)));
    } else if (type == "double") {
        argument.SetDouble(std::strtod(text.c_str(), nullptr));
    } else if (type == "bool") {
        // Anything but the exact text "true" reads as false.
        argument.SetBool(text == "true");
    } else if (type == "nil") {
        // stays nil
    } else if (type == "list") {
        argument.SetList();
        // Get(-1) serves as the append here: the loop relies on it to supply a new slot on each
        // pass.
        for (const TiXmlElement* value = element->FirstChildElement("value"); value;
             value = value->NextSiblingElement("value"))
            *argument.GetList()->Get(-1) = ReadEventData(value, depth + 1);
    } else if (type == "table") {
        argument.SetTable();
        for (const TiXmlElement* pair = element->FirstChildElement("pair"); pair;
             pair = pair->NextSiblingElement("pair")) {
            // Both are checked before a table slot is taken, so a pair that lacks its key or value
            // leaves no half-filled entry.
            const TiXmlElement* key = pair->FirstChildElement("key");
            const TiXmlElement* value = pair->FirstChildElement("value");
            if (!key || !value)
                continue;
            cl_ArgTable::Pair* entry = argument.GetTable()->Get(-1);
            entry->first = ReadEventData(key, depth + 1);
            entry->second = ReadEventData(value, depth + 1);
        }
    } else {
        argument.SetString(text);
    }
    return argument;
}

}  // namespace

// Starts the depth count at 0, so callers need not know about the limit.
void WriteDelayedEventData(TiXmlElement* element, const cl_Argument& argument)
{
    WriteEventData(element, argument, 0);
}

cl_Argument ReadDelayedEventData(const TiXmlElement* element)
{
    return ReadEventData(element, 0);
}

void cl_PoolManager::NotifyGameStateSaving(cl_GameState* state)
{
    if (!state)
        return;
    if (TiXmlElement* root = state->GetStateTree()) {
        // Entries of an earlier save go first; otherwise each save into the same tree would add
        // the whole queue again.
        while (TiXmlElement* old = root->FirstChildElement("delayedevent"))
            root->RemoveChild(old);
        for (const st_DelayedSendToAsset& entry : m_DelayedSends) {
            TiXmlElement* element = AssetXml::AppendChild(root, "delayedevent");
            element->SetAttribute("receiver", entry.receiver);
            element->SetAttribute("eventstring", entry.event);
            WriteDelayedEventData(element, entry.argument);
            // This is the time left, since Update counts the entry itself down: a send queued with
            // 5.0 and ticked by 2.0 in total is written as 3.
            element->SetDoubleAttribute("delay", entry.delay);
        }
    }
    // The pools are told even when the state has no tree; the script binding below needs one.
    for (cl_AssetPool* pool : m_Pools)
        pool->NotifyGameStateSaving(state);
    if (cl_SCLuaDataBinding* binding = DataBinding()) {
        if (state->GetStateTree())
            binding->NotifyGameStateSaving(state->GetDataBindingState());
    }
}

// Makes the assets let go of the current state without giving them another. Some keep pointers
// into its tree, as a scene does with m_SceneState.
void cl_PoolManager::NotifyInvalidGameState()
{
    for (cl_AssetPool* pool : m_Pools) {
        for (const auto& entry : pool->GetAssets()) {
            cl_Asset* asset = entry.second;
            // Characters are caught by this branch too, because cl_CharacterAsset derives from
            // cl_ItemAsset.
            if (cl_ItemAsset* item = dynamic_cast<cl_ItemAsset*>(asset))
                item->DropGameState();
            else if (cl_TopicAsset* topic = dynamic_cast<cl_TopicAsset*>(asset))
                topic->DropGameState();
            else if (cl_SceneAsset* scene = dynamic_cast<cl_SceneAsset*>(asset))
                scene->DropGameState();
            if (asset->GetLogic())
                asset->GetLogic()->NotifyNewGamestate(nullptr);
        }
    }
}

// The order of steps matters: the queue is read, assets are de-initialised with scripts off,
// script data is restored, and only then do assets receive the state, initialise and start. Each
// pass covers all pools before the next begins, so an asset that starts can count on the others
// being initialised. With a null state the passes still run, but no sends or script data are
// restored.
void cl_PoolManager::NotifyNewGameState(cl_GameState* state)
{
    SetBindingDisabled(true);
    ClearDelayedSends();
    TiXmlElement* root = state ? state->GetStateTree() : nullptr;
    if (root) {
        // Entries move out of the tree into the queue, and the next save writes back those still
        // pending. Taking the first child each time keeps their order, and removing it is what
        // ends the loop.
        while (TiXmlElement* element = root->FirstChildElement("delayedevent")) {
            st_DelayedSendToAsset entry;
            entry.receiver = AssetXml::Attr(element, "receiver");
            entry.event = AssetXml::Attr(element, "eventstring");
            entry.argument = ReadDelayedEventData(element);
            double delay = 0.0;
            // A missing or unreadable delay counts as 0, so the event goes out on the next Update.
            if (element->QueryDoubleAttribute("delay", &delay) != TIXML_SUCCESS)
                delay = 0.0;
            entry.delay = static_cast<float>(delay);
            m_DelayedSends.push_back(std::move(entry));
            root->RemoveChild(element);
        }
    }
    for (cl_AssetPool* pool : m_Pools)
        pool->DeInitAssets();
    SetBindingDisabled(false);

    // Done after the binding is enabled again and before the assets see the state, so that script
    // data is in place when their logic starts.
    if (cl_SCLuaDataBinding* binding = DataBinding()) {
        if (root)
            binding->NotifyNewGameState(state->GetDataBindingState());
    }
    for (cl_AssetPool* pool : m_Pools)
        pool->NotifyNewGamestate(state);
    for (cl_AssetPool* pool : m_Pools)
        pool->InitAssets();
    for (cl_AssetPool* pool : m_Pools)
        pool->StartAssets();
}

// ---- Live editing ----

bool cl_PoolManager::GetAssetAsString(const std::string& id, std::string& text)
{
    // Only sequences can be turned into text here; for another id the result is false and text
    // stays as it was.
    cl_Asset* asset = m_SequencePool->GetSequenceAsset(id);
    if (!asset)
        return false;
    text = m_SequencePool->GetAssetAsString(asset);
    return true;
}

// Shared by the set and save paths. element points into document, so the caller owns the document
// and must keep it alive while using the element. notFoundMessage is a format string with one %s
// for the id.
cl_Asset* cl_PoolManager::FindEditedAsset(TiXmlDocument& document, const std::string& text,
                                          const char* notFoundMessage, TiXmlElement*& element)
{
    ParseXml(document, text, "the edited asset text");
    element = document.FirstChildElement("asset");
    if (!element) {
        LOG_ERROR("Asset string is invalid. Asset node couln't be found.");
        return nullptr;
    }
    const char* id = element->Attribute("id");
    if (!id) {
        LOG_ERROR("Asset string is invalid. Asset id couln't be extracted.");
        return nullptr;
    }
    cl_Asset* asset = GetAsset(id);
    if (!asset)
        LOG_ERROR(notFoundMessage, id);
    return asset;
}

bool cl_PoolManager::SetAssetByString(const std::string& text)
{
    TiXmlDocument document;
    TiXmlElement* element = nullptr;
    cl_Asset* asset = FindEditedAsset(document, text,
                                      "asset with the id '%s' was not found and thus couldn't be changed.", element);
    if (!asset || !asset->GetPool())
        return false;
    // Changes the asset in memory only; SaveAssetByString also writes its file.
    asset->GetPool()->UpdateAsset(asset, element);
    return true;
}

bool cl_PoolManager::SaveAssetByString(const std::string& text)
{
    TiXmlDocument document;
    TiXmlElement* element = nullptr;
    cl_Asset* asset = FindEditedAsset(document, text,
                                      "Asset with the id '%s' was not found and thus couldn't be changed.", element);
    if (!asset || !asset->GetPool())
        return false;
    // The live asset changes before any file work, so after a failed write the edit is still in
    // effect even though the result is false.
    asset->GetPool()->UpdateAsset(asset, element);

    const std::string& id = asset->GetId();
    // Run-time and pool-file assets have no file of their own to write.
    if (asset->GetSourceFile().empty()) {
        LOG_ERROR("Saving asset with the id '%s' failed!", id.c_str());
        return false;
    }
    element->SetAttribute("hash", "123");
    if (!WriteToFile(asset->GetSourceFile(), document)) {
        LOG_ERROR("Saving asset with the id '%s' failed!", id.c_str());
        return false;
    }
    // Asked for only after the first write has succeeded. The result goes into the hash attribute,
    // which is part of document, and the second write stores it.
    const int hash = asset->GetCurrentHash();
    element->SetAttribute("hash", string_format("%i", hash));
    asset->SetFileHash(hash);
    if (!WriteToFile(asset->GetSourceFile(), document)) {
        LOG_ERROR("Saving asset with the id '%s' failed!", id.c_str());
        return false;
    }
    return true;
}

bool cl_PoolManager::WriteToFile(const std::string& path, TiXmlDocument& document)
{
    TiXmlPrinter printer;
    printer.SetIndent("  ");
    document.Accept(&printer);
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file)
        return false;
    const std::string& printed = printer.Str();
    const bool written = std::fwrite(printed.data(), 1, printed.size(), file) == printed.size();
    // fwrite may only fill a buffer, so an error such as a full disk can first show up on closing;
    // both results count. Closing in its own statement makes sure it also happens after a short
    // write.
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}
