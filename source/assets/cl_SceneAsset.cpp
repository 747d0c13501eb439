/*
 * Keeps what a scene holds, such as placed items, puppets, atmo objects and its navmesh, as child
 * elements of the scene's node in the game state, so that saving the tree saves them too.
 * m_SceneState points at that node and is null while there is no state; edits then do nothing.
 * Placements and removals change the tree first and then, if asked, tell the listeners that show
 * the scene.
 */
#include "assets/cl_SceneAsset.h"
#include "assets/AssetXml.h"
#include "assets/cl_GameState.h"

using AssetXml::Attr;

void cl_SceneAsset::NotifyGameStateSaving(cl_GameState* state)
{
    cl_Asset::NotifyGameStateSaving(state);
    TellListeners([](ISceneStateListener* listener) { listener->SavingScene(); });
}

void cl_SceneAsset::NotifyNewGamestate(cl_GameState* state)
{
    // Listeners drop their objects while the old node is still set and spawn again only when the
    // new one is in place. With a null state they are still asked to spawn, but the object lists
    // come back empty.
    TellListeners([](ISceneStateListener* listener) { listener->RemoveAllObjects(); });
    m_SceneState = state ? state->GetSceneState(GetId()) : nullptr;
    cl_Asset::NotifyNewGamestate(state);
    TellListeners([](ISceneStateListener* listener) { listener->SpawnAllObjects(); });
}

void cl_SceneAsset::AddListener(ISceneStateListener* listener)
{
    // Registering again moves the listener to the end.
    m_Listeners.Remove(listener);
    m_Listeners.Add(listener);
}

void cl_SceneAsset::RemoveListener(ISceneStateListener* listener)
{
    m_Listeners.Remove(listener);
}

void cl_SceneAsset::Collect(const char* childName, std::list<TiXmlElement*>& elements)
{
    // Matches are added to the list without emptying it first. The elements still belong to the
    // tree, so they must not be used once removed or once the state is replaced.
    if (!m_SceneState)
        return;
    for (TiXmlElement* child = m_SceneState->FirstChildElement(childName); child;
         child = child->NextSiblingElement(childName))
        elements.push_back(child);
}

void cl_SceneAsset::GetSceneObjects(std::list<TiXmlElement*>& elements) { Collect("sceneobject", elements); }
void cl_SceneAsset::GetPuppets(std::list<TiXmlElement*>& elements) { Collect("puppet", elements); }
void cl_SceneAsset::GetAtmoObjects(std::list<TiXmlElement*>& elements) { Collect("atmoobject", elements); }

std::string cl_SceneAsset::GetLocation(const std::string& id)
{
    // Items are tried before puppets; the empty string at the end means that the id is placed as
    // neither.
    if (TiXmlElement* object = AssetXml::FindChild(m_SceneState, "sceneobject", "itemref", id))
        return Attr(object, "locationref");
    if (TiXmlElement* puppet = AssetXml::FindChild(m_SceneState, "puppet", "characterref", id))
        return Attr(puppet, "locationref");
    return std::string();
}

void cl_SceneAsset::AddSceneObject(const std::string& itemId, const std::string& locationId, bool notify)
{
    if (!m_SceneState)
        return;
    // No search for an existing element is made here; SetLocationOfItem does that before it calls
    // this. Both attributes are set before the listeners are told, so they see a complete element.
    TiXmlElement* object = AssetXml::AppendChild(m_SceneState, "sceneobject");
    object->SetAttribute("itemref", itemId);
    object->SetAttribute("locationref", locationId);
    if (notify)
        TellListeners([object](ISceneStateListener* listener) { listener->SceneObjectAdded(object); });
}

void cl_SceneAsset::AddPuppet(const std::string& characterId, const std::string& locationId, bool notify)
{
    if (!m_SceneState)
        return;
    TiXmlElement* puppet = AssetXml::AppendChild(m_SceneState, "puppet");
    puppet->SetAttribute("characterref", characterId);
    puppet->SetAttribute("locationref", locationId);
    if (notify)
        TellListeners([puppet](ISceneStateListener* listener) { listener->PuppetAdded(puppet); });
}

void cl_SceneAsset::SetLocationOfItem(const std::string& itemId, const std::string& locationId, bool notify)
{
    if (!m_SceneState)
        return;
    TiXmlElement* object = AssetXml::FindChild(m_SceneState, "sceneobject", "itemref", itemId);
    if (!object) {
        // A new placement is always announced, so the scene shows the item.
        AddSceneObject(itemId, locationId, true);
        return;
    }
    // Copied before the attribute is overwritten, because listeners get both ends: moving "lamp"
    // from "desk" to "shelf" reports all three names.
    const std::string oldLocation = Attr(object, "locationref");
    object->SetAttribute("locationref", locationId);
    if (notify)
        TellListeners([&](ISceneStateListener* listener) { listener->MoveSceneObject(itemId, oldLocation, locationId); });
}

void cl_SceneAsset::SetLocationOfCharacter(const std::string& characterId, const std::string& locationId,
                                           bool notify)
{
    if (!m_SceneState)
        return;
    TiXmlElement* puppet = AssetXml::FindChild(m_SceneState, "puppet", "characterref", characterId);
    if (!puppet) {
        // As with items, notify is not consulted when the puppet is new.
        AddPuppet(characterId, locationId, true);
        return;
    }
    const std::string oldLocation = Attr(puppet, "locationref");
    puppet->SetAttribute("locationref", locationId);
    if (notify)
        TellListeners([&](ISceneStateListener* listener) { listener->MovePuppet(characterId, oldLocation, locationId); });
}

void cl_SceneAsset::RemoveSceneObject(const std::string& itemId, bool notify)
{
    TiXmlElement* object = AssetXml::FindChild(m_SceneState, "sceneobject", "itemref", itemId);
    if (!object)
        return;
    // RemoveChild deletes the element, so listeners are given a copy. It lives on the stack: the
    // pointer is good only during the callback, and the tree no longer holds the object by then.
    TiXmlElement copy(*object);
    m_SceneState->RemoveChild(object);
    if (notify)
        TellListeners([&copy](ISceneStateListener* listener) { listener->SceneObjectRemoved(&copy); });
}

void cl_SceneAsset::RemovePuppet(const std::string& characterId, bool notify)
{
    TiXmlElement* puppet = AssetXml::FindChild(m_SceneState, "puppet", "characterref", characterId);
    if (!puppet)
        return;
    TiXmlElement copy(*puppet);
    m_SceneState->RemoveChild(puppet);
    if (notify)
        TellListeners([&copy](ISceneStateListener* listener) { listener->PuppetRemoved(&copy); });
}

TiXmlElement* cl_SceneAsset::GetAtmoObject(const std::string& itemId)
{
    if (!m_SceneState)
        return nullptr;
    // The element is created on first request, so merely asking for one can change what is saved.
    TiXmlElement* object = AssetXml::FindChild(m_SceneState, "atmoobject", "itemref", itemId);
    if (!object) {
        object = AssetXml::AppendChild(m_SceneState, "atmoobject");
        object->SetAttribute("itemref", itemId);
    }
    return object;
}

void cl_SceneAsset::ClearAtmoObjects()
{
    if (!m_SceneState)
        return;
    // Starts from the first child each time, since a removed element is deleted and cannot lead to
    // its sibling. Listeners are not told.
    while (TiXmlElement* object = m_SceneState->FirstChildElement("atmoobject"))
        m_SceneState->RemoveChild(object);
}

std::string cl_SceneAsset::GetNavmeshId()
{
    return Attr(m_SceneState ? m_SceneState->FirstChildElement("navmesh") : nullptr, "navmeshref");
}

void cl_SceneAsset::SetNavmeshId(const std::string& id)
{
    if (!m_SceneState)
        return;
    // The existing child is reused because GetNavmeshId reads only the first one.
    TiXmlElement* navmesh = m_SceneState->FirstChildElement("navmesh");
    if (!navmesh)
        navmesh = AssetXml::AppendChild(m_SceneState, "navmesh");
    navmesh->SetAttribute("navmeshref", id);
}

cl_Asset* cl_ScenePool::CreateAsset(TiXmlElement* element)
{
    cl_SceneAsset* scene = new cl_SceneAsset();
    // Without an element or the attribute, the parent id stays as the constructor left it.
    if (element) {
        if (const char* parent = element->Attribute("parentScene"))
            scene->SetParentSceneId(parent);
    }
    return scene;
}
