#pragma once
#include <string>
#include <vector>
#include "assets/cl_Asset.h"
#include "assets/cl_AssetPool.h"

// A minigame's story side: the result events it may send to its logic.
class cl_MinigameAsset : public cl_Asset {
public:
    cl_MinigameAsset() = default;
    explicit cl_MinigameAsset(const std::string& id) : cl_Asset(id) {}

    std::string GetAssetType() const override { return "minigame"; }
    virtual void AddPossibleEvent(const std::string& eventName) { m_PossibleEvents.push_back(eventName); }
    void ClearPossibleEvents() { m_PossibleEvents.clear(); }
    const std::vector<std::string>& GetPossibleEventsList() const { return m_PossibleEvents; }

private:
    std::vector<std::string> m_PossibleEvents;
};

// Pool "minigames": reads the "possibleevent" children.
class cl_MinigamePool : public cl_AssetPool {
public:
    explicit cl_MinigamePool(const std::string& name = "minigames") : cl_AssetPool(name) {}
    cl_Asset* CreateAsset(TiXmlElement* element) override;
    void UpdateAsset(cl_Asset* asset, TiXmlElement* element) override;
};
