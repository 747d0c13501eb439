#pragma once
#include <string>
#include "graphics/shots/cl_ShotGenerator.h"

class TiXmlElement;

// Shakes another shot for earthquakes and blasts: its look-at moves by the values of named
// float sources, in picture pixels (type "shake2d") or along the world axes (any other type).
class cl_ShakingShotGenerator : public cl_ShotGenerator {
public:
    explicit cl_ShakingShotGenerator(const TiXmlElement* element);

    st_Shot GetShot() override;

    void SetSourceShot(const std::string& name);
    void SetShakeSourceX(const std::string& name) { m_SourceX = name; }
    void SetShakeSourceY(const std::string& name) { m_SourceY = name; }
    void SetShakeSourceZ(const std::string& name) { m_SourceZ = name; }

    bool Is2D() const { return m_2D; }
    const std::string& GetSourceShot() const { return m_SourceShot; }

private:
    float SourceValue(const std::string& name);
    // What the camera shows when there is nothing to shake.
    static st_Shot Unshaken();

    bool m_2D = false;
    std::string m_SourceShot;
    std::string m_SourceX;
    std::string m_SourceY;
    std::string m_SourceZ;
    // Set while this generator asks for its source shot; asked again meanwhile, the source
    // leads back here.
    bool m_Busy = false;
    bool m_LoopFound = false;
    bool m_SourceRefused = false;
    // Each problem is logged once, not every frame.
    bool m_NoBackdropReported = false;
    bool m_BadValueReported = false;
    bool m_BadSourceReported = false;
};
