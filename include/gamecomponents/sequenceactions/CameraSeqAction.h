#pragma once
#include <string>
#include "assets/cl_SeqAction.h"
#include "common/Easing.h"
#include "graphics/shots/cl_ShotGenerator.h"

class TiXmlElement;

// Blends the camera from one shot to another, with its own easing for look-at, zoom and
// rotation, then activates the second shot; without a duration it cuts at once.
class cl_CameraControlAction : public cl_SeqAction {
public:
    explicit cl_CameraControlAction(TiXmlElement* element);
    static std::string GetStaticType() { return "CameraControlAction"; }
    std::string GetType() override { return GetStaticType(); }
    void Start() override;
    void Update(float dt) override;
    void Skip() override;
    // A blend cut off by the sequence's end jumps to its second shot.
    void OnSequenceStop(bool aborted) override;
    void ToXml(TiXmlElement* element) override;

    bool IsBlending() const { return m_Blending; }

private:
    // Activates the second shot and ends the blend.
    void Finish();

    float m_Duration = 0.0f;
    float m_Elapsed = 0.0f;
    std::string m_FocusTween;
    Easing m_FocusEasing;
    std::string m_ZoomTween;
    Easing m_ZoomEasing;
    std::string m_RotationTween;
    Easing m_RotationEasing;
    std::string m_Shot1Name;
    st_Shot m_Shot1;
    std::string m_Shot2Name;
    st_Shot m_Shot2;
    bool m_Skippable = false;
    bool m_Blending = false;
};
