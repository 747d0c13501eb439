/*
 * Adds named events and root motion to the common animation base, both fed by the time steps that
 * the base reports through OnAnimationStep. Listeners register per event name, and the last root
 * transform is kept between steps so that motion can be taken as a difference. The skeleton
 * animation and root track are cached pointers that belong to OGRE.
 */
#pragma once
#include <map>
#include <string>
#include <OgreQuaternion.h>
#include <OgreVector.h>
#include "common/cl_ListenerList.h"
#include "graphics/puppet/IPuppetAnimationEventListener.h"
#include "graphics/puppet/cl_PuppetAnimation.h"

namespace Ogre {
class Animation;
class NodeAnimationTrack;
class TransformKeyFrame;
}

// A skeletal animation of the puppet's shared skeleton: authored events and root motion.
class cl_PuppetMainAnimation : public cl_PuppetAnimation {
public:
    cl_PuppetMainAnimation(cl_Puppet* puppet, cl_PuppetAnimWeight* node);

    bool FromXml(TiXmlElement* element) override;
    void SetTime(float t) override;
    bool SetAnimation(const std::string& name) override;
    // A wrapping step arrives in two halves: in a looping 2 second animation, going from 1.9 to
    // 0.1 is seen as 1.9 to 2.0 and then 0 to 0.1.
    void OnAnimationStep(float from, float to) override;
    void Activate() override;
    void Deactivate() override;

    void AddEvent(const std::string& name, float time);
    void RemoveEvent(const std::string& name);
    void AddEventListener(IPuppetAnimationEventListener* listener, const std::string& event);
    void RemoveEventListener(IPuppetAnimationEventListener* listener, const std::string& event);
    void RemoveEventListener(IPuppetAnimationEventListener* listener);
    void SetChangeFlags(bool rotation, bool scale, bool translation);
    void InitAnimResults();
    void NotifyEvent(const std::string& name);
    void CheckEvents(float from, float to);
    bool GetSceneNodeTransforms(Ogre::TransformKeyFrame& keyFrame);
    void SetAnimResults();
    void ApplyChange();

    const std::multimap<std::string, float>& GetEvents() const { return m_Events; }
    // The node track of the root-motion bone, null when the animation has none.
    Ogre::NodeAnimationTrack* GetRootTrack();

private:
    std::map<std::string, cl_ListenerList<IPuppetAnimationEventListener>> m_Listeners;
    // A multimap, so one event name can occur at several times, such as 0.2 and 0.7 for two
    // footsteps.
    std::multimap<std::string, float> m_Events;
    Ogre::Vector3 m_LastTranslation = Ogre::Vector3::ZERO;
    Ogre::Quaternion m_LastRotation = Ogre::Quaternion::IDENTITY;
    Ogre::Vector3 m_LastScale = Ogre::Vector3::UNIT_SCALE;
    bool m_ApplyRotation = true;
    bool m_ApplyScale = true;
    bool m_ApplyTranslation = true;
    // Looked up once per state: the skeleton animation and its root-motion track.
    bool m_TrackResolved = false;
    int m_TrackRevision = 0;
    Ogre::Animation* m_SkeletonAnimation = nullptr;
    // Null before the lookup and also when there is no such track; m_TrackResolved tells the two
    // apart.
    Ogre::NodeAnimationTrack* m_RootTrack = nullptr;
};
