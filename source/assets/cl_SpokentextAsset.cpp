/*
 * Handles texts that have a speaker: it loads them from XML, finds their words by id and labels
 * them with the speaker's name. Reading the content and the localized lookup are shared with the
 * plain text assets through ReadTextContent() and ResolveTextOf().
 */
#include "assets/cl_SpokentextAsset.h"
#include <tinyxml.h>
#include "assets/cl_CharacterAsset.h"
#include "assets/cl_PoolManager.h"
#include "common/Logger.h"

std::string cl_SpokentextAsset::GetThingContent() const
{
    std::string speaker = m_Speaker;
    if (cl_PoolManager* pools = cl_PoolManager::GetSingleton()) {
        // The raw speaker id stays when no such character exists: an id "bob" with the display
        // name "Bob" gives "Bob: Hello", otherwise "bob: Hello".
        if (cl_Asset* character = pools->GetCharacterPool()->GetAsset(m_Speaker))
            speaker = character->GetDisplayName();
    }
    return ShortenThingText(speaker + ": " + m_Content);
}

cl_Asset* cl_SpokentextPool::CreateAsset(TiXmlElement* element)
{
    cl_SpokentextAsset* text = new cl_SpokentextAsset();
    UpdateAsset(text, element);
    return text;
}

void cl_SpokentextPool::UpdateAsset(cl_Asset* asset, TiXmlElement* element)
{
    cl_SpokentextAsset* text = dynamic_cast<cl_SpokentextAsset*>(asset);
    if (!text || !element)
        return;
    // A missing attribute keeps the speaker from an earlier read.
    if (const char* speaker = element->Attribute("speakerref"))
        text->SetSpeaker(speaker);
    ReadTextContent(text, element);
}

std::string cl_SpokentextPool::GetTextById(const std::string& id)
{
    // An unknown id casts to null, which ResolveTextOf() accepts.
    return ResolveTextOf(id, dynamic_cast<cl_SpokentextAsset*>(GetAsset(id)));
}

void cl_SpokentextPool::SetLeafId(const std::string& id, const std::string& leafId)
{
    cl_SpokentextAsset* text = dynamic_cast<cl_SpokentextAsset*>(GetAsset(id));
    if (!text) {
        LOG_ERROR("Spokentext's leafid could not be set: Spokenttext '%s' not found.", id.c_str());
        return;
    }
    text->SetLeafId(leafId);
}
