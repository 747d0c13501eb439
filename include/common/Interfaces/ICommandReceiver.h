#pragma once

class cl_Command;

// A component that scripts may drive through "sendcmd". Returns true when the
// command was handled (callers such as sendcmd do not depend on it).
class ICommandReceiver {
public:
    virtual bool ExecuteCmd(cl_Command* command) = 0;

protected:
    // Receivers are never deleted through this interface.
    ~ICommandReceiver() = default;
};
