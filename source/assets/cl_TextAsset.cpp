/*
 * Loads text assets and resolves a text id to its words, with the localizer's version taking
 * precedence over the content stored in the asset.
 */
#include "assets/cl_TextAsset.h"
#include "assets/AssetXml.h"
#include "common/cl_Localizer.h"

std::string cl_TextAsset::GetThingContent() const
{
    return ShortenThingText(m_Content);
}

void ReadTextContent(cl_TextAsset* text, TiXmlElement* element)
{
    if (!text || !element)
        return;
    // Without a content element the earlier content stays.
    if (TiXmlElement* content = element->FirstChildElement("content"))
        text->SetContent(AssetXml::Text(content));
}

std::string ResolveTextOf(const std::string& id, cl_TextAsset* asset)
{
    if (cl_Localizer* localizer = cl_Localizer::GetSingleton()) {
        std::string localized = localizer->ResolveToken(id);
        // Getting the id back counts as no translation, and the asset's own content is used
        // instead.
        if (localized != id)
            return localized;
    }
    // An unknown id with no translation ends as an empty string.
    return asset ? asset->GetContent() : std::string();
}

cl_Asset* cl_TextPool::CreateAsset(TiXmlElement* element)
{
    cl_TextAsset* text = new cl_TextAsset();
    UpdateAsset(text, element);
    return text;
}

void cl_TextPool::UpdateAsset(cl_Asset* asset, TiXmlElement* element)
{
    ReadTextContent(dynamic_cast<cl_TextAsset*>(asset), element);
}

std::string cl_TextPool::GetTextById(const std::string& id)
{
    return ResolveTextOf(id, dynamic_cast<cl_TextAsset*>(GetAsset(id)));
}
