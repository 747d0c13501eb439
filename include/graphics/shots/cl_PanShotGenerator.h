#pragma once
#include <string>
#include "common/Interfaces/IGameTimeListener.h"
#include "graphics/shots/cl_ShotGenerator.h"

class TiXmlElement;

// Follows another shot (possibly a moving generator's) at a limited angular speed, so the
// camera pans instead of jumping; the zoom changes in proportion, the rotation on arrival.
class cl_PanShotGenerator : public cl_ShotGenerator, public IGameTimeListener {
public:
    explicit cl_PanShotGenerator(const TiXmlElement* element);
    ~cl_PanShotGenerator() override;

    st_Shot GetShot() override;
    void Update(float dt) override;

    const std::string& GetTargetName() const { return m_TargetName; }
    float GetSpeed() const { return m_Speed; }
    bool IsStarted() const { return m_Started; }

private:
    // The target shot, or where to stay when it cannot be had (no name, no camera, a name
    // that leads back here, a shot that is not finite).
    st_Shot Target();
    st_Shot Fallback() const;

    st_Shot m_Current;
    std::string m_TargetName;
    float m_Speed = 1.0f;  // radians per second
    bool m_Started = false;
    bool m_Busy = false;
    bool m_LoopFound = false;
    bool m_TargetRefused = false;
    bool m_NoBackdropReported = false;
    bool m_BadTargetReported = false;
};
