#include "common/cl_ControllerManager.h"

cl_ControllerManager::cl_ControllerManager() = default;
cl_ControllerManager::~cl_ControllerManager() = default;
