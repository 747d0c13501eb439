#pragma once
#include "common/Interfaces/ICommandReceiver.h"
#include "common/Interfaces/IGameTimeListener.h"
#include "common/Interfaces/ISingleton.h"

// Owner of the named float signals that animate scenes.
class cl_ValueSourceManager : public ISingleton<cl_ValueSourceManager>, public IGameTimeListener, public ICommandReceiver {
public:
    cl_ValueSourceManager();
    virtual ~cl_ValueSourceManager();

    void Update(float dt) override;
    bool ExecuteCmd(cl_Command* command) override;
};
