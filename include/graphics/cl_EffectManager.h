/*
 * Puts effects behind one shared instance with two entry points, ExecuteCmd for commands and
 * Update for the passing of game time in dt.
 */
#pragma once
#include "common/Interfaces/ICommandReceiver.h"
#include "common/Interfaces/IGameTimeListener.h"
#include "common/Interfaces/ISingleton.h"

// Owner of the loaded scene's effects.
class cl_EffectManager : public ISingleton<cl_EffectManager>, public ICommandReceiver, public IGameTimeListener {
public:
    cl_EffectManager();
    virtual ~cl_EffectManager();

    bool ExecuteCmd(cl_Command* command) override;
    void Update(float dt) override;
};
