#pragma once
#include <string>
#include <vector>
#include "common/Command.h"
#include "common/Interfaces/ICommandReceiver.h"

// Stands in for a receiver a test does not build (the application's "ruvo", say): takes every
// command and keeps their ids in order.
class cl_RecordingReceiver : public ICommandReceiver {
public:
    bool ExecuteCmd(cl_Command* command) override
    {
        commands.push_back(command->GetId());
        return true;
    }
    std::vector<std::string> commands;
};
