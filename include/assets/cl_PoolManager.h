#pragma once
#include "assets/IGameStateListener.h"
#include "common/Interfaces/ICommandReceiver.h"
#include "common/Interfaces/ISingleton.h"

// Owner of the asset pools; finds any asset by id.
class cl_PoolManager : public ISingleton<cl_PoolManager>, public ICommandReceiver, public cl_GameStateListenerBase {
public:
    cl_PoolManager();
    virtual ~cl_PoolManager();

    bool ExecuteCmd(cl_Command* command) override;
};
