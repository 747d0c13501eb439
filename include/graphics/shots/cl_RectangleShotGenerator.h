#pragma once
#include "graphics/shots/cl_TrackingShotGenerator.h"

// Follows the image of a scene object's focus node on the backdrop picture at a fixed zoom;
// the view is drawn towards the picture's centre so that it never leaves the picture.
class cl_RectangleShotGenerator : public cl_TrackingShotGenerator {
public:
    // Reads "zoom" besides the tracking attributes; "targetname" is not used.
    explicit cl_RectangleShotGenerator(const TiXmlElement* element);

    st_Shot GetShot() override;
    // Zoom must be above 0; other values are refused.
    void SetZoom(float zoom);
    float GetZoom() const { return m_Zoom; }

private:
    float m_Zoom = 1.0f;
};
