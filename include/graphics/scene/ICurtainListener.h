#pragma once

// Hears when a curtain fade has ended.
class ICurtainListener {
public:
    virtual void OnCurtainDown() = 0;
    virtual void OnCurtainUp() = 0;

protected:
    ~ICurtainListener() = default;
};
