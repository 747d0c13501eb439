/*
 * Owns a set of controllers under unique names and builds them from XML. LoadFromXml picks a
 * Create method by element name and hands the result to AddController, which takes ownership and
 * links the controller to this manager. The link works both ways: a controller's destructor calls
 * RemoveController, so deleting one from outside leaves no stale entry, and DeleteController has
 * to allow for that call coming back into the map. RemoveByXml undoes a load by going through the
 * names again.
 */
#include "common/cl_ControllerManager.h"
#include <OgreSceneManager.h>
#include <tinyxml.h>
#include "common/Logger.h"
#include "common/cl_Controller.h"
#include "common/cl_LightController.h"
#include "common/cl_SceneObjectTagController.h"
#include "common/cl_ScriptController.h"

namespace {

std::string AttributeOrEmpty(TiXmlElement* element, const char* name)
{
    const char* value = element->Attribute(name);
    return value ? value : "";
}

} // namespace

cl_ControllerManager::cl_ControllerManager() = default;

cl_ControllerManager::~cl_ControllerManager()
{
    DeleteAll();
}

// Takes ownership whether or not it succeeds; a refused controller is destroyed on return. The
// first holder of a name keeps it. Elements without a name share the empty one, so a second
// nameless controller is refused.
bool cl_ControllerManager::AddController(const std::string& name, std::unique_ptr<cl_Controller> controller)
{
    if (!controller) {
        LOG_ERROR("Controller with the name '%s' cant be added. Pointer is NULL!", name.c_str());
        return false;
    }
    if (m_Controllers.count(name)) {
        // Deleting the refused one also takes it off the clock and its value source.
        LOG_ERROR("Controller with the name '%s' does allready exist!", name.c_str());
        return false;
    }
    // Must come before the insertion: SetManager first removes the controller from its present
    // manager, and if that were this one, it would erase the entry just made.
    controller->SetManager(this);
    m_Controllers[name] = controller.release();
    return true;
}

// The pointer is only lent and becomes invalid once the controller is deleted. Unknown names give
// null.
cl_Controller* cl_ControllerManager::GetController(const std::string& name) const
{
    auto it = m_Controllers.find(name);
    return it == m_Controllers.end() ? nullptr : it->second;
}

void cl_ControllerManager::DeleteController(const std::string& name)
{
    auto it = m_Controllers.find(name);
    if (it == m_Controllers.end())
        return;
    cl_Controller* controller = it->second;
    // Its destructor removes it from the map; erase first in case it was unregistered.
    m_Controllers.erase(it);
    // The name may be a reference to the key just erased, as it is when DeleteAll calls, so it
    // must not be read from here on.
    RemoveController(controller);
    delete controller;
}

void cl_ControllerManager::DeleteAll()
{
    // Starts again from the first entry each time, because deleting a controller changes the map
    // and would invalidate a running iterator. Each pass erases at least one entry, so the loop
    // ends.
    while (!m_Controllers.empty())
        DeleteController(m_Controllers.begin()->first);
}

// Unregisters without deleting. The pointer is compared but not followed, since this also runs
// from within the controller's destructor. The search goes by pointer because a controller is not
// asked for its name.
void cl_ControllerManager::RemoveController(cl_Controller* controller)
{
    if (!controller) {
        LOG_ERROR("Controller-Pointer can't be removed, because it is NULL.");
        return;
    }
    for (auto it = m_Controllers.begin(); it != m_Controllers.end();) {
        if (it->second == controller)
            it = m_Controllers.erase(it);
        else
            ++it;
    }
}

// Lights come first, then scene object tags, then scripts, whatever their order in the XML. This
// decides clashes: a light wins over a script of the same name written above it.
void cl_ControllerManager::LoadFromXml(TiXmlElement* element, Ogre::SceneManager* sceneManager)
{
    if (!element)
        return;
    for (TiXmlElement* child = element->FirstChildElement("light"); child;
         child = child->NextSiblingElement("light"))
        AddController(AttributeOrEmpty(child, "name"), CreateLightController(child, sceneManager));
    for (TiXmlElement* child = element->FirstChildElement("sceneobjecttag"); child;
         child = child->NextSiblingElement("sceneobjecttag"))
        AddController(AttributeOrEmpty(child, "name"), CreateSceneObjectTagController(child, sceneManager));
    for (TiXmlElement* child = element->FirstChildElement("script"); child;
         child = child->NextSiblingElement("script"))
        AddController(AttributeOrEmpty(child, "name"), CreateScriptController(child));
}

// Element names do not matter here, just the "name" attribute. Elements without one are skipped,
// and names with no controller have no effect.
void cl_ControllerManager::RemoveByXml(TiXmlElement* element)
{
    if (!element)
        return;
    for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
        if (const char* name = child->Attribute("name"))
            DeleteController(name);
}

std::unique_ptr<cl_Controller> cl_ControllerManager::CreateLightController(TiXmlElement* element,
                                                                           Ogre::SceneManager* sceneManager)
{
    std::unique_ptr<cl_LightController> controller(new cl_LightController());
    if (!element)
        return std::move(controller);
    const std::string name = AttributeOrEmpty(element, "name");
    // Asks first because Ogre's getLight throws on an unknown name. Without a light the controller
    // is still returned and registered, but has nothing to colour.
    if (sceneManager && sceneManager->hasLight(name))
        controller->SetLight(sceneManager->getLight(name));
    if (TiXmlElement* intensity = element->FirstChildElement("intensity"))
        if (const char* source = intensity->Attribute("src"))
            controller->SetIntensitySource(source);
    return std::move(controller);
}

std::unique_ptr<cl_Controller> cl_ControllerManager::CreateSceneObjectTagController(TiXmlElement* element,
                                                                                    Ogre::SceneManager* sceneManager)
{
    std::unique_ptr<cl_SceneObjectTagController> controller(new cl_SceneObjectTagController());
    if (!element)
        return std::move(controller);
    const std::string node = AttributeOrEmpty(element, "scenenode");
    // A missing node is logged, yet the remaining attributes are still read and the controller is
    // returned without a node.
    if (sceneManager && sceneManager->hasSceneNode(node))
        controller->SetSceneNode(sceneManager->getSceneNode(node));
    else
        LOG_ERROR("Controller '%s': scene node '%s' does not exist", AttributeOrEmpty(element, "name").c_str(),
                  node.c_str());
    controller->SetBoneName(AttributeOrEmpty(element, "bone"));
    controller->SetSceneObjectName(AttributeOrEmpty(element, "sceneobject"));
    controller->SetSlaveObjectName(AttributeOrEmpty(element, "slave"));
    return std::move(controller);
}

std::unique_ptr<cl_Controller> cl_ControllerManager::CreateScriptController(TiXmlElement* element)
{
    std::unique_ptr<cl_ScriptController> controller(new cl_ScriptController());
    // GetText returns null for an empty element; the update script is then left as it was
    // constructed.
    if (element && element->GetText())
        controller->SetUpdateScript(element->GetText());
    return std::move(controller);
}
