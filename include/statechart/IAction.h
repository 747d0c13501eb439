#pragma once

// Executable content of a state chart (entry, exit and transition content).
class IAction {
public:
    virtual ~IAction() = default;
};
