#pragma once
#include <string>
#include "assets/cl_Asset.h"
#include "assets/cl_AssetPool.h"

// A task: only the common asset data (its logic carries the story).
class cl_TaskAsset : public cl_Asset {
public:
    cl_TaskAsset() = default;
    explicit cl_TaskAsset(const std::string& id) : cl_Asset(id) {}
    std::string GetAssetType() const override { return "task"; }
};

// Pool "tasks".
class cl_TaskPool : public cl_AssetPool {
public:
    explicit cl_TaskPool(const std::string& name = "tasks") : cl_AssetPool(name) {}
    cl_Asset* CreateAsset(TiXmlElement*) override { return new cl_TaskAsset(); }
    void UpdateAsset(cl_Asset*, TiXmlElement*) override {}
};
