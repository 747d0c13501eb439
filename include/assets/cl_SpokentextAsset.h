#pragma once
#include <string>
#include "assets/cl_TextAsset.h"

// A spoken line: a text with its speaker and the key of its voice file.
class cl_SpokentextAsset : public cl_TextAsset {
public:
    cl_SpokentextAsset() = default;
    explicit cl_SpokentextAsset(const std::string& id) : cl_TextAsset(id) {}

    std::string GetAssetType() const override { return "spokentext"; }
    std::string GetThingType() const override { return "spokentext"; }
    // "Speaker: content", shortened; a speaker that is no loaded character shows its id.
    std::string GetThingContent() const override;

    const std::string& GetSpeaker() const { return m_Speaker; }
    void SetSpeaker(const std::string& speaker) { m_Speaker = speaker; }
    const std::string& GetLeafId() const { return m_LeafId; }
    void SetLeafId(const std::string& leafId) { m_LeafId = leafId; }

private:
    std::string m_Speaker;
    std::string m_LeafId;
};

// Pool "spokentexts".
class cl_SpokentextPool : public cl_AssetPool {
public:
    explicit cl_SpokentextPool(const std::string& name = "spokentexts") : cl_AssetPool(name) {}
    cl_Asset* CreateAsset(TiXmlElement* element) override;
    void UpdateAsset(cl_Asset* asset, TiXmlElement* element) override;
    std::string GetTextById(const std::string& id);
    void SetLeafId(const std::string& id, const std::string& leafId);
};
