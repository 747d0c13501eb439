#pragma once
#include "common/Interfaces/ISingleton.h"

class cl_SCLuaDataBinding;

// Owns the one Lua data binding that every state chart, asset-logic trigger,
// sequence condition and minigame recipe runs through.
class cl_StateChartSystem : public ISingleton<cl_StateChartSystem> {
public:
    // Needs the script system: the binding sets two script globals.
    cl_StateChartSystem();
    virtual ~cl_StateChartSystem();

    cl_SCLuaDataBinding* GetDataBinding() const { return m_Binding; }

private:
    cl_SCLuaDataBinding* m_Binding;
};
