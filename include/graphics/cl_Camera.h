/*
 * Gives the camera one shared instance that is steered by commands through ExecuteCmd and moved on
 * with game time through Update.
 */
#pragma once
#include "common/Interfaces/ICommandReceiver.h"
#include "common/Interfaces/IGameTimeListener.h"
#include "common/Interfaces/ISingleton.h"

// The game camera with its named shots.
class cl_Camera : public ISingleton<cl_Camera>, public ICommandReceiver, public IGameTimeListener {
public:
    cl_Camera();
    virtual ~cl_Camera();

    bool ExecuteCmd(cl_Command* command) override;
    void Update(float dt) override;
};
