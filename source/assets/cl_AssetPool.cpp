/*
 * Keeps assets in a map from id to owned pointer, fills that map from XML and passes life-cycle
 * events on to them. LoadAssets reads the files of a folder first and the packed pool file second;
 * both send each element through LoadAsset and then AddAsset. LoadAsset refuses an id the pool
 * already holds, so the source read first wins. The concrete object comes from CreateAsset. Walks
 * that may start logics go over a snapshot of ids and look each id up again, because the map can
 * change under them.
 */
#include "assets/cl_AssetPool.h"
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <tinyxml.h>
#include "assets/cl_AssetLogic.h"
#include "assets/cl_GameState.h"
#include "common/CommonIncludes.h"
#include "common/GameTime.h"
#include "common/Logger.h"
#include "common/XmlParse.h"
#include "statechart/cl_SCXMLImporter.h"

namespace {

// Only the difference between two results means anything, as the steady clock used without a game
// clock counts from an arbitrary point.
int NowMs()
{
    if (cl_GameTime* clock = cl_GameTime::GetSingleton())
        return clock->GetTimeNow();
    using namespace std::chrono;
    return static_cast<int>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Parses a file; false (and an error naming the path) when it cannot be opened or parsed.
bool LoadAssetDocument(TiXmlDocument& document, const std::string& path)
{
    if (ParseXmlFile(document, path))
        return true;
    if (document.ErrorId() == TiXmlBase::TIXML_ERROR_OPENING_FILE)
        LOG_ERROR("Asset file '%s' cannot be opened.", path.c_str());
    return false;
}

// Ids of the assets in id order: callers walk this snapshot, because logics
// that start or hear events may add assets to the pool meanwhile.
std::vector<std::string> SnapshotIds(const cl_AssetPool::AssetMap& assets)
{
    std::vector<std::string> ids;
    ids.reserve(assets.size());
    for (const auto& entry : assets)
        ids.push_back(entry.first);
    return ids;
}

}  // namespace

cl_AssetPool::cl_AssetPool(const std::string& name) : m_Name(name) {}

cl_AssetPool::~cl_AssetPool()
{
    // The pool owns its assets, so they go with it.
    Clear();
}

// A hook with an empty body: GetAssetAsString calls it on the matching element before printing, so
// without an override the element keeps what the file says.
void cl_AssetPool::AssetToNode(TiXmlElement* element, cl_Asset* asset) {}

void cl_AssetPool::AddThings(TiXmlElement* parent)
{
    if (!parent)
        return;
    for (const auto& entry : m_Assets)
        if (entry.second->IsGlobalThing())
            AddThing(parent, entry.first, entry.second);
}

void cl_AssetPool::AddThing(TiXmlElement* parent, const std::string& id, cl_Asset* asset)
{
    if (!parent || !asset)
        return;
    // InsertEndChild stores a copy, so the element can be built on the stack and dropped at the
    // end.
    TiXmlElement thing("thing");
    thing.SetAttribute("name", id);
    thing.SetAttribute("type", asset->GetThingType());
    const std::string content = asset->GetThingContent();
    if (!content.empty()) {
        TiXmlText text(string_xml_encode(content));
        thing.InsertEndChild(text);
    }
    parent->InsertEndChild(thing);
}

// Walks the map itself and not a snapshot, so no asset may be removed from this pool while the
// handlers run.
void cl_AssetPool::NotifyGameStateSaving(cl_GameState* state)
{
    for (const auto& entry : m_Assets)
        entry.second->NotifyGameStateSaving(state);
}

// The pool keeps ownership: the pointer dangles after Clear or after AddAsset has replaced the
// asset.
cl_Asset* cl_AssetPool::GetAsset(const std::string& id) const
{
    AssetMap::const_iterator it = m_Assets.find(id);
    return it == m_Assets.end() ? nullptr : it->second;
}

void cl_AssetPool::GetAllAssets(AssetList& assets) const
{
    assets.clear();
    assets.reserve(m_Assets.size());
    for (const auto& entry : m_Assets)
        assets.push_back(entry.second);
}

// Appends to ids without clearing it, unlike GetAllAssets. An empty tag list matches nothing
// rather than everything.
void cl_AssetPool::GetTaggedAssets(const cl_Asset::TagList& tags, IdList& ids) const
{
    if (tags.empty())
        return;
    for (const auto& entry : m_Assets)
        if (entry.second->HasTags(tags))
            ids.push_back(entry.first);
}

void cl_AssetPool::LoadAssets(const std::string& dataFolder)
{
    const int start = NowMs();

    std::vector<std::string> files;
    GetFilenames(files, dataFolder + m_Name + "/", ".xml");
    // Directory order differs between file systems; sorted paths make the
    // earlier-file-wins rule the same everywhere.
    std::sort(files.begin(), files.end());
    LoadAssets(files);

    // Read last, so a single file hides a packed asset of the same id: with "sword" in both,
    // LoadAsset finds it stored already and returns null for the packed one.
    LoadPackedAssets(dataFolder + m_Name + ".xml");

    LOG_INFO("%i %s loaded in %i ms.", static_cast<int>(m_Assets.size()), m_Name.c_str(), NowMs() - start);
}

void cl_AssetPool::LoadAssets(const std::vector<std::string>& files)
{
    // Restarted so that a count left over from an earlier load does not bring the first update
    // forward.
    m_CriticalCounter = 0;
    for (const std::string& path : files) {
        TiXmlDocument document;
        // A file that fails is skipped and the remaining ones still load.
        if (!LoadAssetDocument(document, path))
            continue;
        for (TiXmlElement* element = document.FirstChildElement("asset"); element;
             element = element->NextSiblingElement("asset")) {
            if (cl_Asset* asset = LoadAsset(element)) {
                // GetAssetAsString opens this path again to print the asset.
                asset->SetSourceFile(path);
                asset->SetPool(this);
                AddAsset(asset);
            }
            // Refused elements count too, so a long run of duplicates still triggers the updates.
            CountLoadedElement();
        }
    }
}

void cl_AssetPool::LoadPackedAssets(const std::string& file)
{
    // Most folders have no pool file: its absence is no error.
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        return;
    TiXmlDocument document;
    if (!LoadAssetDocument(document, file))
        return;
    TiXmlElement* pool = document.FirstChildElement("assetpool");
    if (!pool)
        return;
    m_CriticalCounter = 0;
    for (TiXmlElement* element = pool->FirstChildElement("asset"); element;
         element = element->NextSiblingElement("asset")) {
        if (cl_Asset* asset = LoadAsset(element)) {
            // An empty path marks an asset without a file of its own; GetAssetAsString returns an
            // empty string for it.
            asset->SetSourceFile("");
            asset->SetPool(this);
            AddAsset(asset);
        }
        CountLoadedElement();
    }
}

// Triggers the critical updates once per CRITICAL_UPDATE_INTERVAL elements during a long load.
// With an interval of N, calls 1 to N-1 only count, and call N resets the counter and triggers.
void cl_AssetPool::CountLoadedElement()
{
    if (++m_CriticalCounter < CRITICAL_UPDATE_INTERVAL)
        return;
    m_CriticalCounter = 0;
    if (cl_GameTime* clock = cl_GameTime::GetSingleton())
        clock->TriggerCriticalUpdates();
}

// Returns null when the id is missing or taken, or when CreateAsset yields nothing. The caller
// owns the result until AddAsset stores it, and must set the source file and the pool itself.
cl_Asset* cl_AssetPool::LoadAsset(TiXmlElement* element)
{
    if (!element)
        return nullptr;
    const char* id = element->Attribute("id");
    // Checked before anything is created, so a refused element leaves nothing to delete.
    if (!id || GetAsset(id))
        return nullptr;

    cl_Asset* asset = CreateAsset(element);
    if (!asset)
        return nullptr;
    asset->SetId(id);
    if (const char* name = element->Attribute("name"))
        asset->SetName(name);

    // Tags are separated by single blanks; see AddTag for duplicates.
    if (TiXmlElement* tags = element->FirstChildElement("tags")) {
        const char* text = tags->GetText();
        if (text && *text) {
            std::string rest;
            std::string piece = string_split(text, " ", rest);
            while (!piece.empty()) {
                asset->AddTag(piece);
                piece = string_split(rest, " ", rest);
            }
            // The last tag has no blank behind it, so it remains in rest when the loop ends: for
            // "red blue" the loop adds "red" and this line adds "blue".
            asset->AddTag(rest);
        }
    }

    if (TiXmlElement* logicElement = element->FirstChildElement("logic")) {
        std::unique_ptr<StateChartTemplate> chart;
        if (const char* file = logicElement->Attribute("statechart")) {
            // State charts are found in the chapter folder, for common assets too.
            cl_GameState* state = cl_GameState::GetSingleton();
            const std::string folder = state ? state->GetChapterFolder() : std::string();
            chart = cl_SCXMLImporter::FromFile(folder + file);
        }
        // The chart is null when the element names no state chart; the logic is created all the
        // same.
        cl_AssetLogic* logic = new cl_AssetLogic(std::move(chart), id);
        logic->FromXml(logicElement);
        asset->SetLogic(logic);
    }
    return asset;
}

// Takes ownership and files the asset under its id, so SetId must have been called before.
void cl_AssetPool::AddAsset(cl_Asset* asset)
{
    if (!asset)
        return;
    ++m_Generation;
    // A new id gets a null slot here, hence the null test below. Adding the same pointer again
    // neither logs nor deletes it.
    cl_Asset*& slot = m_Assets[asset->GetId()];
    // Callers check the id first; never leak an asset that is displaced anyway.
    if (slot && slot != asset) {
        LOG_ERROR("Asset '%s' is already in the pool '%s'; the new one replaces it.", asset->GetId().c_str(),
                  m_Name.c_str());
        delete slot;
    }
    slot = asset;
}

cl_Asset* cl_AssetPool::CreateTempAsset(const std::string& id)
{
    if (GetAsset(id))
        return nullptr;
    // There is no element for a temporary asset, so every CreateAsset must cope with null, as
    // cl_CharacterPool does by returning early from UpdateAsset.
    cl_Asset* asset = CreateAsset(nullptr);
    if (!asset)
        return nullptr;
    asset->SetTemporary(true);
    asset->SetId(id);
    asset->SetSourceFile("");
    asset->SetPool(this);
    AddAsset(asset);
    return asset;
}

void cl_AssetPool::Clear()
{
    // Emptied first, so a logic stopping during deletion finds no dangling asset.
    AssetMap assets;
    // From here on GetAsset finds nothing, even for assets that are still waiting to be deleted.
    assets.swap(m_Assets);
    ++m_Generation;
    for (auto& entry : assets)
        delete entry.second;
}

void cl_AssetPool::InitAssets()
{
    // The second lookup skips an asset that has gone since the snapshot was taken. One added
    // during the walk is not initialised here.
    for (const std::string& id : SnapshotIds(m_Assets))
        if (cl_Asset* asset = GetAsset(id))
            asset->Init();
}

void cl_AssetPool::DeInitAssets()
{
    for (const std::string& id : SnapshotIds(m_Assets))
        if (cl_Asset* asset = GetAsset(id))
            asset->DeInit();
}

void cl_AssetPool::NotifyNewGamestate(cl_GameState* state)
{
    for (const std::string& id : SnapshotIds(m_Assets))
        if (cl_Asset* asset = GetAsset(id))
            asset->NotifyNewGamestate(state);
}

void cl_AssetPool::StartAssets()
{
    for (const std::string& id : SnapshotIds(m_Assets)) {
        cl_Asset* asset = GetAsset(id);
        if (asset && asset->GetLogic())
            asset->GetLogic()->Send("game.Started", nullptr);
    }
}

// Prints the whole source file, read afresh from disk, with the element of this asset updated by
// AssetToNode. Nothing is written back to the file.
std::string cl_AssetPool::GetAssetAsString(cl_Asset* asset)
{
    if (!asset || asset->GetSourceFile().empty())
        return "";
    TiXmlDocument document;
    if (!LoadAssetDocument(document, asset->GetSourceFile()))
        return "";
    for (TiXmlElement* element = document.FirstChildElement("asset"); element;
         element = element->NextSiblingElement("asset")) {
        const char* id = element->Attribute("id");
        if (id && asset->GetId() == id) {
            AssetToNode(element, asset);
            element->RemoveAttribute("hash");
            break;
        }
    }
    TiXmlPrinter printer;
    // Without indent and line breaks the printer adds no white space between the elements.
    printer.SetIndent("");
    printer.SetLineBreak("");
    document.Accept(&printer);
    return printer.CStr();
}
