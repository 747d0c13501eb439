#pragma once
#include <map>
#include <string>
#include <vector>
#include "assets/cl_Asset.h"

class TiXmlElement;
class cl_GameState;

// An id-keyed pool of one asset kind, named after its data folder and pool
// file. Owns its assets.
class cl_AssetPool {
public:
    typedef std::map<std::string, cl_Asset*> AssetMap;
    typedef std::vector<cl_Asset*> AssetList;
    typedef std::vector<std::string> IdList;

    // Elements between two calls of the game clock's critical updates while loading.
    static const int CRITICAL_UPDATE_INTERVAL = 101;

    explicit cl_AssetPool(const std::string& name);

    // Writes the asset's current content back into its element; nothing here.
    virtual void AssetToNode(TiXmlElement* element, cl_Asset* asset);
    // A new asset of the pool's kind with its type-specific content read from
    // the element (which is null for temporary assets).
    virtual cl_Asset* CreateAsset(TiXmlElement* element) = 0;
    virtual ~cl_AssetPool();
    // (Re)reads the type-specific content of an existing asset.
    virtual void UpdateAsset(cl_Asset* asset, TiXmlElement* element) = 0;
    // Debug listing: one "thing" per asset that is a global thing.
    virtual void AddThings(TiXmlElement* parent);
    virtual void AddThing(TiXmlElement* parent, const std::string& id, cl_Asset* asset);
    virtual void NotifyGameStateSaving(cl_GameState* state);

    cl_AssetPool(const cl_AssetPool&) = delete;
    cl_AssetPool& operator=(const cl_AssetPool&) = delete;

    const std::string& GetName() const { return m_Name; }
    cl_Asset* GetAsset(const std::string& id) const;
    // Clears the list, then appends every asset in id order.
    void GetAllAssets(AssetList& assets) const;
    // Appends (without clearing) the ids of the assets that carry every tag.
    void GetTaggedAssets(const cl_Asset::TagList& tags, IdList& ids) const;
    const AssetMap& GetAssets() const { return m_Assets; }
    size_t GetAssetCount() const { return m_Assets.size(); }
    // Changes with every asset added, replaced or removed, so indexes built over the pool
    // can tell that they are out of date.
    unsigned long GetGeneration() const { return m_Generation; }

    // Loads the pool's asset files and its pool file from one data folder
    // (path ending with "/"); ids already held are skipped.
    void LoadAssets(const std::string& dataFolder);
    void LoadAssets(const std::vector<std::string>& files);
    void LoadPackedAssets(const std::string& file);
    // A new asset from one "asset" element, or null (no id, id taken, or the
    // pool refuses the element). The caller sets source file and pool and adds it.
    cl_Asset* LoadAsset(TiXmlElement* element);
    void AddAsset(cl_Asset* asset);
    // A run-time asset with no file behind it; null when the id is taken.
    cl_Asset* CreateTempAsset(const std::string& id);
    void Clear();

    void InitAssets();
    void DeInitAssets();
    void NotifyNewGamestate(cl_GameState* state);
    // Sends "game.Started" to every asset logic.
    void StartAssets();

    // The asset's file printed on one line, its element refreshed through
    // AssetToNode and without its "hash" attribute; "" without a source file.
    std::string GetAssetAsString(cl_Asset* asset);

protected:
    AssetMap m_Assets;
    std::string m_Name;

private:
    // Counts asset elements while loading and runs the critical updates.
    void CountLoadedElement();
    int m_CriticalCounter = 0;
    unsigned long m_Generation = 0;
};
