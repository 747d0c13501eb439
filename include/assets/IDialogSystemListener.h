#pragma once

// Hears the dialogue system's topic dialogues and choice queries (the choice panel).
class IDialogSystemListener {
public:
    virtual void OnQueryChoiceStarted() = 0;
    virtual void OnQueryChoosen() = 0;
    virtual void OnDialogStart() = 0;
    virtual void OnDialogExit() = 0;
    virtual void OnDialogChanged() = 0;

protected:
    ~IDialogSystemListener() = default;
};
