#pragma once
#include <string>
#include "graphics/shots/cl_TrackingShotGenerator.h"

// Blends two shots by how far the followed object has come along the line between two helper
// points: at helper0 (or before it) shot0, at helper1 (or beyond it) shot1.
class cl_MixedShotGenerator : public cl_TrackingShotGenerator {
public:
    // Reads "helper0", "helper1", "shot0" and "shot1" besides the tracking attributes.
    explicit cl_MixedShotGenerator(const TiXmlElement* element);

    st_Shot GetShot() override;

    const std::string& GetHelper0() const { return m_Helper0; }
    const std::string& GetHelper1() const { return m_Helper1; }
    const std::string& GetShot0() const { return m_Shot0; }
    const std::string& GetShot1() const { return m_Shot1; }

private:
    std::string m_Helper0;
    std::string m_Helper1;
    std::string m_Shot0;
    std::string m_Shot1;
};
