/*
 * Defines an asset kind that adds only its type name and a default pool name to the base classes.
 */
#pragma once
#include <string>
#include "assets/cl_Asset.h"
#include "assets/cl_AssetPool.h"

// A cutscene: only the common asset data.
class cl_CutsceneAsset : public cl_Asset {
public:
    cl_CutsceneAsset() = default;
    explicit cl_CutsceneAsset(const std::string& id) : cl_Asset(id) {}
    std::string GetAssetType() const override { return "cutscene"; }
};

// Pool "cutscenes".
class cl_CutscenePool : public cl_AssetPool {
public:
    explicit cl_CutscenePool(const std::string& name = "cutscenes") : cl_AssetPool(name) {}
    // The element is not read, so the null passed for temporary assets works too.
    cl_Asset* CreateAsset(TiXmlElement*) override { return new cl_CutsceneAsset(); }
    void UpdateAsset(cl_Asset*, TiXmlElement*) override {}
};
