#pragma once
#include <string>

class TiXmlElement;
class cl_Puppet;
class cl_PuppetAnimWeight;

namespace Ogre {
class AnimationState;
}

// One OGRE animation state driven by a weight node of the blend tree. OGRE's own looping is
// off on every state driven here: wrapping happens in AdvanceInfinite, so events and root
// motion see both halves of a wrapping step.
class cl_PuppetAnimation {
public:
    cl_PuppetAnimation(cl_Puppet* puppet, cl_PuppetAnimWeight* node);
    virtual ~cl_PuppetAnimation() = default;
    cl_PuppetAnimation(const cl_PuppetAnimation&) = delete;
    cl_PuppetAnimation& operator=(const cl_PuppetAnimation&) = delete;

    virtual bool FromXml(TiXmlElement* element);
    virtual void CurrentStateToXml(TiXmlElement* element);
    virtual void Update(float dt);
    virtual void SetTime(float t);
    virtual void SetLooping(bool looping) { m_Looping = looping; }
    virtual bool SetAnimation(const std::string& name) = 0;
    virtual void OnAnimationStep(float from, float to) {}
    virtual void Activate();
    virtual void Deactivate();
    virtual void AdvanceInfinite(float dt);

    void RequestStop() { m_StopRequested = true; }
    bool IsStopRequested() const { return m_StopRequested; }
    float GetTime() const;
    float GetDuration() const;
    float GetPlaybackRatio() const;
    bool HasEnded() const;
    bool IsLooping() const { return m_Looping; }
    bool IsActive() const { return m_Active; }
    bool HasWeightChanged() const { return m_WeightChanged; }
    void SetWeightChanged() { m_WeightChanged = true; }
    Ogre::AnimationState* GetAnimationState() const { return m_State; }
    cl_PuppetAnimWeight* GetWeightNode() const { return m_Node; }
    cl_Puppet* GetPuppet() const { return m_Puppet; }

protected:
    // The synced time the node offers a starting animation, -1 for none.
    float GetStartTime() const;
    // Moves the state without any side effect.
    void MoveState(float t);

    cl_Puppet* m_Puppet;
    cl_PuppetAnimWeight* m_Node;
    Ogre::AnimationState* m_State = nullptr;
    bool m_Looping = false;
    bool m_Active = false;
    bool m_StopRequested = false;
    bool m_WeightChanged = true;
};
