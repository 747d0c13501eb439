#pragma once

// Hears the progress of a long game-data load (for loading screens).
class IDataLoadListener {
public:
    virtual void OnDataLoadStarted(int stepCount) = 0;
    virtual void OnDataLoadStepDone() = 0;
    virtual void OnDataLoadEnded() = 0;

protected:
    ~IDataLoadListener() = default;
};
