/*
 * Groups poses from one or more meshes under a single fading weight, so that separate entities of
 * a puppet change shape together. Each entry points at a keyframe and names a pose in it, and the
 * pose is moved by writing its influence there. The base weight is kept apart from the fading one.
 */
#pragma once
#include <string>
#include <vector>

class TiXmlElement;
class cl_Puppet;

namespace Ogre {
class Entity;
class VertexPoseKeyFrame;
}

// A named set of mesh poses moved by one weight (plus a base weight the face sets).
class cl_PuppetPose {
public:
    struct st_MeshPose {
        // Plain pointer, not owned: the keyframe has to outlive this entry.
        Ogre::VertexPoseKeyFrame* keyFrame = nullptr;
        unsigned short poseIndex = 0;
        bool operator==(const st_MeshPose& o) const { return keyFrame == o.keyFrame && poseIndex == o.poseIndex; }
    };

    cl_PuppetPose(TiXmlElement* element, cl_Puppet* puppet);

    void ExtendPose(TiXmlElement* element);
    bool AddPuppetPose(const std::string& poseName);
    bool AddPuppetPose(const std::string& poseName, const std::string& slaveId);
    bool AddPuppetPose(Ogre::Entity* entity, const std::string& poseName);
    void SetWeight(float weight, float time);
    bool Update(float dt);

    float GetWeight() const { return m_Weight; }
    float GetBaseWeight() const { return m_BaseWeight; }
    // Takes effect as a plain store with no fade, and leaves a running fade of m_Weight untouched.
    void SetBaseWeight(float w) { m_BaseWeight = w; }
    bool IsFading() const { return m_Fading; }
    float GetFadeTarget() const { return m_FadeTarget; }
    const std::vector<st_MeshPose>& GetMeshPoses() const { return m_MeshPoses; }

private:
    std::vector<st_MeshPose> m_MeshPoses;
    cl_Puppet* m_Puppet;
    float m_Weight = 0.0f;
    float m_BaseWeight = 0.0f;
    float m_FadeStart = 0.0f;
    float m_FadeTarget = 0.0f;
    float m_FadeElapsed = 0.0f;
    float m_FadeDuration = 0.0f;
    bool m_Fading = false;
};
