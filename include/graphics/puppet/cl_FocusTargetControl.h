#pragma once
#include <functional>
#include <memory>
#include <string>
#include <OgreMath.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>
#include "graphics/puppet/cl_PuppetControl.h"

namespace Ogre {
class Bone;
class SceneNode;
class Skeleton;
}

// Makes a puppet look at a point: turns the neck so that the head faces it, turns each eye
// toward it within per-bone limits, and lets the eyes wander a little while looking. The
// neck and the eyes are driven by hand, outside the blend tree.
class cl_FocusTargetControl : public cl_PuppetControl {
public:
    static const int PRIORITY = 8;
    static const int CHANNELS = HEAD_CHANNELS;

    // A limit for a bone's turn.
    class IConstraint {
    public:
        virtual ~IConstraint() = default;
        // Limits q to the allowed turn scaled by factor; true when q changed.
        virtual bool Constrain(Ogre::Quaternion& q, float factor) = 0;
        virtual void SetSpace(const Ogre::Quaternion& space) {}
    };

    // One limit for the angle of the turn, whatever its axis.
    class cl_Constraint : public IConstraint {
    public:
        explicit cl_Constraint(float maxAngle) : m_MaxAngle(maxAngle) {}
        bool Constrain(Ogre::Quaternion& q, float factor) override;
        float GetMaxAngle() const { return m_MaxAngle; }

    private:
        float m_MaxAngle;
    };

    // Limits for the turn around x (right and left) and around y (up and down).
    class cl_ConstraintEx : public IConstraint {
    public:
        cl_ConstraintEx(float right, float left, float up, float down)
            : m_Right(right), m_Left(left), m_Up(up), m_Down(down)
        {
        }
        bool Constrain(Ogre::Quaternion& q, float factor) override;
        void SetSpace(const Ogre::Quaternion& space) override { m_Space = space; }
        const Ogre::Quaternion& GetSpace() const { return m_Space; }
        float GetRight() const { return m_Right; }
        float GetLeft() const { return m_Left; }
        float GetUp() const { return m_Up; }
        float GetDown() const { return m_Down; }

    private:
        float m_Right, m_Left, m_Up, m_Down;
        Ogre::Quaternion m_Space = Ogre::Quaternion::IDENTITY;
    };

    // A bone of the puppet's skeleton (or of one of its slaves) taken out of the animations
    // and driven by hand, with its parent.
    class cl_ManualBone {
    public:
        explicit cl_ManualBone(const std::string& boneName) : m_BoneName(boneName) {}
        cl_ManualBone(const std::string& boneName, const std::string& slaveName)
            : m_BoneName(boneName), m_SlaveName(slaveName)
        {
        }
        virtual ~cl_ManualBone() { Release(); }
        cl_ManualBone(const cl_ManualBone&) = delete;
        cl_ManualBone& operator=(const cl_ManualBone&) = delete;

        // Parent mode drives the bone's parent, otherwise the bone itself.
        void Seize(const cl_ControlledPuppet* puppet, bool parentMode);
        void SeizeParent(Ogre::Skeleton* skeleton);
        void SeizeBone(Ogre::Skeleton* skeleton);
        void KillAnimations(unsigned short handle, Ogre::Skeleton* skeleton);
        void Release();
        void SetBoneName(const std::string& name);

        const std::string& GetBoneName() const { return m_BoneName; }
        const std::string& GetSlaveName() const { return m_SlaveName; }
        Ogre::Bone* GetBone() const { return m_Bone; }
        Ogre::Bone* GetParent() const { return m_Parent; }
        bool IsSeized() const { return m_Bone && m_Parent; }

    private:
        std::string m_BoneName;
        std::string m_SlaveName;
        Ogre::Bone* m_Bone = nullptr;
        Ogre::Bone* m_Parent = nullptr;
        int m_RootMotionBone = -1;  // its tracks move the puppet's node and stay
    };

    struct st_ConstrainedManualBone {
        std::unique_ptr<IConstraint> constraint;
        std::unique_ptr<cl_ManualBone> bone;
        void FreeMemory()
        {
            bone.reset();
            constraint.reset();
        }
    };

    // Gives a non-negative pseudo-random integer; std::rand unless replaced.
    using RandomSource = std::function<int()>;

    cl_FocusTargetControl();
    ~cl_FocusTargetControl() override;

    void CurrentStateToXml(TiXmlElement* element) override;
    bool FromXml(TiXmlElement* element) override;
    void Reset() override;
    void OnNewOwner(const cl_ControlledPuppet* owner) override;
    bool OnUpdate(float seconds) override;
    void OnDeactivated() override;
    void OnActivated(const ActivationRequest& request) override;

    void SetFocusTarget(const Ogre::Vector3& point, Ogre::Degree sweep);
    Ogre::Vector3 GetFocusTarget() const;
    void ClearFocusTarget() { m_TargetSet = false; }
    bool IsFocusTargetSet() const { return m_TargetSet; }
    bool IsFocused() const;
    void SetDefaultSweepAngle(Ogre::Degree angle) { m_DefaultSweepAngle = angle; }

    // The orientation q turned so that the x axis of q x correction^-1 points from position
    // at target: first around that frame's y axis, then around its z axis.
    static Ogre::Quaternion GearTowards(const Ogre::Quaternion& orientation, const Ogre::Vector3& position,
                                        const Ogre::Vector3& target, const Ogre::Quaternion& correction);
    // Turns the -z axis of a head bone into the x axis GearTowards aims.
    static const Ogre::Quaternion HEAD_CORRECTION;

    void SetRandomSource(RandomSource source);

    const st_ConstrainedManualBone& GetHead() const { return m_Head; }
    const st_ConstrainedManualBone& GetLeftEye() const { return m_LeftEye; }
    const st_ConstrainedManualBone& GetRightEye() const { return m_RightEye; }
    bool IsHeadBeyondLimit() const { return m_HeadBeyondLimit; }
    Ogre::Radian GetHeadAngle() const { return m_HeadAngle; }
    float GetHeadSpeed() const { return m_HeadSpeed; }
    const Ogre::Quaternion& GetHeadOrientation() const { return m_HeadOrientation; }
    Ogre::Degree GetSweepAngle() const { return m_SweepAngle; }
    Ogre::Degree GetDefaultSweepAngle() const { return m_DefaultSweepAngle; }
    const Ogre::Quaternion& GetSweepTo() const { return m_SweepTo; }
    float GetSweepInterval() const { return m_SweepInterval; }

protected:
    void UpdateHeadOrientation(float seconds);
    void UpdateEyeOrientation(st_ConstrainedManualBone& eye, float seconds);
    void ApplyEyeSweep(Ogre::Quaternion& q, float factor) const;
    void UpdateEyeSweep(float seconds);
    void FreeBoneMappings();
    static std::unique_ptr<IConstraint> ConstraintFromXml(TiXmlElement* element, const char* name);
    static std::unique_ptr<cl_ManualBone> BoneFromXml(TiXmlElement* element, const char* name);

private:
    Ogre::SceneNode* GetPuppetNode() const;

    Ogre::Vector3 m_FocusTarget = Ogre::Vector3::ZERO;
    bool m_TargetSet = false;
    bool m_HeadBeyondLimit = false;
    Ogre::Radian m_HeadAngle{0.0f};
    float m_HeadSpeed = 0.0f;
    st_ConstrainedManualBone m_Head;
    st_ConstrainedManualBone m_LeftEye;
    st_ConstrainedManualBone m_RightEye;
    Ogre::Quaternion m_HeadOrientation = Ogre::Quaternion::IDENTITY;
    Ogre::Degree m_SweepAngle{0.0f};
    Ogre::Degree m_DefaultSweepAngle{0.0f};
    Ogre::Quaternion m_SweepFrom = Ogre::Quaternion::IDENTITY;
    Ogre::Quaternion m_SweepTo = Ogre::Quaternion::IDENTITY;
    float m_SweepTimer = 0.0f;
    float m_SweepInterval = 0.0f;
    RandomSource m_Random;
};
