/*
 * Takes a controller out of its manager's map when it is destroyed or given another manager.
 */
#include "common/cl_Controller.h"
#include "common/cl_ControllerManager.h"

cl_Controller::~cl_Controller()
{
    if (m_Manager)
        m_Manager->RemoveController(this);
}

void cl_Controller::SetManager(cl_ControllerManager* manager)
{
    if (m_Manager)
        m_Manager->RemoveController(this);
    m_Manager = manager;
}
