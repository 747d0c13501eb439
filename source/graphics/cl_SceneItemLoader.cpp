/*
 * Creates scene items from "item" XML and applies their settings. Load requires an "assetref",
 * which becomes the item's id, then lets LoadFromXml fill in the rest; the caller owns the result
 * until Unload.
 */
#include "graphics/cl_SceneItemLoader.h"
#include <OgreStringConverter.h>
#include <tinyxml.h>
#include "common/Logger.h"
#include "graphics/cl_SceneItem.h"
#include "graphics/puppet/cl_ControlledPuppet.h"

cl_SceneItem* cl_SceneItemLoader::Load(Ogre::SceneManager* sceneManager, TiXmlElement* element)
{
    if (!element || element->ValueStr() != "item" || !element->Attribute("assetref")) {
        LOG_ERROR("Couldn't load sceneitem from xml - item node including 'assetref' expected.");
        return nullptr;
    }
    if (!sceneManager)
        return nullptr;
    auto* item = new cl_SceneItem(sceneManager, element->Attribute("assetref"));
    if (!LoadFromXml(item, element, false)) {
        LOG_ERROR("Loading SceneItem failed!");
        delete item;
        return nullptr;
    }
    return item;
}

bool cl_SceneItemLoader::LoadFromXml(cl_SceneItem* item, TiXmlElement* element, bool reload)
{
    if (!item || !element)
        return false;
    // Only "true" has an effect; any other value leaves the item's persistence as it was.
    const char* persistent = element->Attribute("persistent");
    if (persistent && std::string(persistent) == "true")
        item->SetPersistent(true);
    // Puppet settings are read on the first load only, so a reload does not apply them again.
    if (!reload)
        if (TiXmlElement* puppet = element->FirstChildElement("puppet"))
            item->GetControlledPuppet()->FromXml(puppet);
    const char* pickable = element->Attribute("pickable");
    // Unlike persistence, this is written each time: a missing "pickable" clears the flags.
    item->SetQueryFlags(pickable && std::string(pickable) == "true" ? 1u : 0u);
    // The cast drops the fraction, so "2.7" becomes 2.
    if (TiXmlElement* distance = element->FirstChildElement("examinedistance"))
        item->SetExamineDistance(static_cast<int>(Ogre::StringConverter::parseReal(distance->GetText() ? distance->GetText() : "")));
    if (TiXmlElement* states = element->FirstChildElement("visualstates"))
        item->LoadVisualStatesFromXml(states);
    return true;
}

void cl_SceneItemLoader::Unload(cl_SceneItem* item) { delete item; }
