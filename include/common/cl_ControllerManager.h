#pragma once
#include <map>
#include <memory>
#include <string>
#include "common/Interfaces/ISingleton.h"

namespace Ogre {
class SceneManager;
}
class TiXmlElement;
class cl_Controller;

// Owns the named controllers that scenes (and the main menu) attach to their OGRE scene.
class cl_ControllerManager : public ISingleton<cl_ControllerManager> {
public:
    cl_ControllerManager();
    virtual ~cl_ControllerManager();

    // Takes ownership in every case; a refused controller (null or name in use) is deleted.
    bool AddController(const std::string& name, std::unique_ptr<cl_Controller> controller);
    cl_Controller* GetController(const std::string& name) const;
    void DeleteController(const std::string& name);
    void DeleteAll();
    // Forgets every entry holding the controller without deleting it.
    void RemoveController(cl_Controller* controller);

    // The scene description's "controller" element: lights, then scene-object tags,
    // then scripts, each kind in document order.
    void LoadFromXml(TiXmlElement* element, Ogre::SceneManager* sceneManager);
    void RemoveByXml(TiXmlElement* element);

    std::unique_ptr<cl_Controller> CreateLightController(TiXmlElement* element, Ogre::SceneManager* sceneManager);
    std::unique_ptr<cl_Controller> CreateSceneObjectTagController(TiXmlElement* element,
                                                                  Ogre::SceneManager* sceneManager);
    std::unique_ptr<cl_Controller> CreateScriptController(TiXmlElement* element);

    std::size_t GetCount() const { return m_Controllers.size(); }

private:
    std::map<std::string, cl_Controller*> m_Controllers;
};
