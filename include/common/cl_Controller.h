#pragma once

class cl_ControllerManager;

// A small named driver a scene attaches to its OGRE scene; deleting one always
// removes it from its manager.
class cl_Controller {
public:
    cl_Controller() = default;
    cl_Controller(const cl_Controller&) = delete;
    cl_Controller& operator=(const cl_Controller&) = delete;
    virtual ~cl_Controller();

    void SetManager(cl_ControllerManager* manager);
    cl_ControllerManager* GetManager() const { return m_Manager; }

private:
    cl_ControllerManager* m_Manager = nullptr;
};
