/*
 * Creates the Lua data binding along with the state-chart system and deletes it with it.
 */
#include "statechart/cl_StateChartSystem.h"
#include "statechart/cl_SCLuaDataBinding.h"

cl_StateChartSystem::cl_StateChartSystem() : m_Binding(new cl_SCLuaDataBinding()) {}

cl_StateChartSystem::~cl_StateChartSystem()
{
    delete m_Binding;
}
