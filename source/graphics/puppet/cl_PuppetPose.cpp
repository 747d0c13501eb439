/*
 * Drives one named pose of a puppet by writing its influence into vertex pose key frames.
 * Construction and ExtendPose look the name up in the puppet's own meshes or in one slave object
 * and store the matching key frame and pose index in m_MeshPoses. SetWeight only sets up a fade or
 * a new weight; Update moves the weight on and writes it to every stored key frame.
 * cl_Puppet::UpdatePoses calls Update and then marks the animation states dirty, without which
 * OGRE would not show the change.
 */
#include "graphics/puppet/cl_PuppetPose.h"
#include <cmath>
#include <OgreAnimation.h>
#include <OgreAnimationTrack.h>
#include <OgreEntity.h>
#include <OgreKeyFrame.h>
#include <OgreMesh.h>
#include <OgrePose.h>
#include <tinyxml.h>
#include "common/Logger.h"
#include "graphics/puppet/cl_Puppet.h"

cl_PuppetPose::cl_PuppetPose(TiXmlElement* element, cl_Puppet* puppet) : m_Puppet(puppet)
{
    ExtendPose(element);
}

void cl_PuppetPose::ExtendPose(TiXmlElement* element)
{
    const char* poseName = element ? element->Attribute("posename") : nullptr;
    if (!poseName)
        return;
    if (const char* slave = element->Attribute("slave"))
        AddPuppetPose(poseName, slave);
    else
        AddPuppetPose(poseName);
}

bool cl_PuppetPose::AddPuppetPose(const std::string& poseName)
{
    std::list<st_SubMesh> subMeshes;
    m_Puppet->GetSubMeshList(subMeshes);
    // The first submesh that accepts the pose ends the search, so one call binds at most one key
    // frame.
    for (const st_SubMesh& s : subMeshes)
        if (s.entity && AddPuppetPose(s.entity, poseName))
            return true;
    return false;
}

bool cl_PuppetPose::AddPuppetPose(const std::string& poseName, const std::string& slaveId)
{
    const st_SlaveObject* slave = m_Puppet->FindSlaveObject(slaveId);
    return slave && slave->entity && AddPuppetPose(slave->entity, poseName);
}

bool cl_PuppetPose::AddPuppetPose(Ogre::Entity* entity, const std::string& poseName)
{
    const Ogre::MeshPtr& mesh = entity->getMesh();
    if (!mesh || !mesh->hasAnimation(cl_Puppet::POSE_ANIMATION))
        return false;
    Ogre::Animation* animation = mesh->getAnimation(cl_Puppet::POSE_ANIMATION);
    const Ogre::PoseList& poses = mesh->getPoseList();
    for (size_t i = 0; i < poses.size(); ++i) {
        const Ogre::Pose* pose = poses[i];
        if (pose->getName() != poseName || !animation->hasVertexTrack(pose->getTarget()))
            continue;
        Ogre::VertexAnimationTrack* track = animation->getVertexTrack(pose->getTarget());
        if (track->getNumKeyFrames() == 0)
            continue;
        st_MeshPose record;
        // The key frame belongs to the mesh: the record only borrows it, and entities sharing the
        // mesh share the influence.
        record.keyFrame = track->getVertexPoseKeyFrame(0);
        record.poseIndex = static_cast<unsigned short>(i);
        // Creates the reference at influence 0 if the key frame lacks it, so binding a pose shows
        // nothing yet.
        record.keyFrame->updatePoseReference(record.poseIndex, 0.0f);
        if (std::find(m_MeshPoses.begin(), m_MeshPoses.end(), record) == m_MeshPoses.end())
            m_MeshPoses.push_back(record);
        return true;
    }
    return false;
}

void cl_PuppetPose::SetWeight(float weight, float time)
{
    // An endless fade would never arrive; NaN is not above 0 and sets at once as well.
    if (std::isinf(time) && time > 0.0f) {
        LOG_WARNING("A pose fade over %f seconds is done at once.", double(time));
        time = 0.0f;
    }
    if (time > 0.0f) {
        // Starting from the current weight lets a new fade take over a running one without a jump.
        m_FadeStart = m_Weight;
        m_FadeTarget = weight;
        m_FadeElapsed = 0.0f;
        m_FadeDuration = time;
        m_Fading = true;
    } else {
        m_Weight = weight;
        m_FadeTarget = weight;
        m_Fading = false;
    }
}

bool cl_PuppetPose::Update(float dt)
{
    if (m_Fading) {
        m_FadeElapsed += dt;
        // Halfway through a 0.5 second fade from 0.2 to 1.0 the weight is 0.2 + 0.8 * 0.25 / 0.5 =
        // 0.6.
        if (m_FadeElapsed < m_FadeDuration)
            m_Weight = m_FadeStart + (m_FadeTarget - m_FadeStart) * m_FadeElapsed / m_FadeDuration;
        else
            m_Fading = false;
    } else {
        m_Weight = m_FadeTarget;
    }
    const float influence = m_Weight + m_BaseWeight;
    for (const st_MeshPose& p : m_MeshPoses)
        p.keyFrame->updatePoseReference(p.poseIndex, influence);
    return true;
}
