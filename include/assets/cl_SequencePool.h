#pragma once
#include <string>
#include "assets/cl_Asset.h"
#include "assets/cl_AssetPool.h"

// Pool "sequences". Until sequences get their own asset class it holds plain assets
// (id, name, tags and logic), so lookups, tags and logics work already.
class cl_SequencePool : public cl_AssetPool {
public:
    explicit cl_SequencePool(const std::string& name = "sequences") : cl_AssetPool(name) {}
    cl_Asset* CreateAsset(TiXmlElement*) override { return new cl_Asset(); }
    void UpdateAsset(cl_Asset*, TiXmlElement*) override {}
    cl_Asset* GetSequenceAsset(const std::string& id) { return GetAsset(id); }
};
