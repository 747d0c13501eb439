/*
 * Serves triggers from one shared instance that reacts to commands in ExecuteCmd and gets elapsed
 * game time as dt in Update.
 */
#pragma once
#include "common/Interfaces/ICommandReceiver.h"
#include "common/Interfaces/IGameTimeListener.h"
#include "common/Interfaces/ISingleton.h"

// Owner of the scene triggers.
class cl_TriggerManager : public ISingleton<cl_TriggerManager>, public ICommandReceiver, public IGameTimeListener {
public:
    cl_TriggerManager();
    virtual ~cl_TriggerManager();

    bool ExecuteCmd(cl_Command* command) override;
    void Update(float dt) override;
};
