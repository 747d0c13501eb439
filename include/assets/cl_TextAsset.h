#pragma once
#include <string>
#include "assets/cl_Asset.h"
#include "assets/cl_AssetPool.h"

class TiXmlElement;

// A text with its authored content; shown through the localizer when it has the id as token.
class cl_TextAsset : public cl_Asset {
public:
    cl_TextAsset() = default;
    explicit cl_TextAsset(const std::string& id) : cl_Asset(id) {}

    std::string GetAssetType() const override { return "text"; }
    std::string GetThingType() const override { return "text"; }
    std::string GetThingContent() const override;

    const std::string& GetContent() const { return m_Content; }
    void SetContent(const std::string& content) { m_Content = content; }

protected:
    std::string m_Content;
};

// Reads the content of the "content" child, if there is one.
void ReadTextContent(cl_TextAsset* text, TiXmlElement* element);

// The localizer's text for the id, else the content of the text asset, else "".
std::string ResolveTextOf(const std::string& id, cl_TextAsset* asset);

// Pool "texts".
class cl_TextPool : public cl_AssetPool {
public:
    explicit cl_TextPool(const std::string& name = "texts") : cl_AssetPool(name) {}
    cl_Asset* CreateAsset(TiXmlElement* element) override;
    void UpdateAsset(cl_Asset* asset, TiXmlElement* element) override;
    std::string GetTextById(const std::string& id);
};
