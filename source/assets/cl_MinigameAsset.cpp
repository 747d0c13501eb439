/*
 * Builds minigame assets from XML; creation and later updates share UpdateAsset, so both read the
 * possibleevent children in the same way.
 */
#include "assets/cl_MinigameAsset.h"
#include "assets/AssetXml.h"

cl_Asset* cl_MinigamePool::CreateAsset(TiXmlElement* element)
{
    cl_MinigameAsset* minigame = new cl_MinigameAsset();
    UpdateAsset(minigame, element);
    return minigame;
}

void cl_MinigamePool::UpdateAsset(cl_Asset* asset, TiXmlElement* element)
{
    cl_MinigameAsset* minigame = dynamic_cast<cl_MinigameAsset*>(asset);
    if (!minigame || !element)
        return;
    // Cleared first, so updating an existing asset replaces its events instead of adding to them.
    minigame->ClearPossibleEvents();
    for (TiXmlElement* event = element->FirstChildElement("possibleevent"); event;
         event = event->NextSiblingElement("possibleevent")) {
        const std::string name = AssetXml::Text(event);
        if (!name.empty())
            minigame->AddPossibleEvent(name);
    }
}
