#pragma once
#include <map>
#include <string>
#include "graphics/shots/cl_TrackingShotGenerator.h"

// Picks, of several weighted shots, the one whose look-at lies nearest the followed object's
// image on the picture; the weight favours a shot. On equal ratings the name that sorts first
// wins.
class cl_MultiShotGenerator : public cl_TrackingShotGenerator {
public:
    // Reads the tracking attributes and one entry per child "shot" ("name", "weight").
    explicit cl_MultiShotGenerator(const TiXmlElement* element);

    st_Shot GetShot() override;
    void AddShot(const std::string& name, float weight) { m_Weights[name] = weight; }
    const std::map<std::string, float>& GetWeights() const { return m_Weights; }

private:
    std::map<std::string, float> m_Weights;
};
