#pragma once
#include <map>
#include <string>
#include "common/Interfaces/ISingleton.h"

class cl_Controller;

// Owns the named controllers that scenes attach to their OGRE scene.
class cl_ControllerManager : public ISingleton<cl_ControllerManager> {
public:
    cl_ControllerManager();
    virtual ~cl_ControllerManager();

private:
    std::map<std::string, cl_Controller*> m_Controllers;
};
