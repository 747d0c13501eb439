#pragma once
#include <map>
#include <string>
#include <OgreMath.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>
#include "graphics/puppet/cl_PuppetControl.h"

namespace Ogre {
class SceneNode;
}

enum en_TurnType : int {
    TURNTYPE_STAND = 0,
    TURNTYPE_WALK = 1,
};

// Turns a character towards a point, optionally onto a spot, with authored turn animations:
// a stand turn blends the two stand turns whose angles bracket the needed one, a walk turn
// plays the nearest walk turn. What the animations leave over is morphed away at the end.
// Angles grow clockwise seen from above: from forward towards the node's -x side.
class cl_TurnControl : public cl_PuppetControl {
public:
    static const int PRIORITY = 3;
    static const int CHANNELS = 500;

    struct st_Turn {
        Ogre::Radian angle;
        std::string animation;
        float finalFeetPosition = 0.0f;
    };
    typedef std::multimap<en_TurnType, st_Turn> TurnList;

    cl_TurnControl();

    bool FromXml(TiXmlElement* element) override;
    void Reset() override;
    bool OnUpdate(float dt) override;
    void OnDeactivated() override;
    void OnActivated(const ActivationRequest& request) override;

    void TurnTo(const Ogre::Vector3& position, const Ogre::Vector3& direction, en_TurnType type,
                Ogre::Radian tolerance, float positionTolerance);
    void TurnTo(const Ogre::Vector3& lookTarget, en_TurnType type, Ogre::Radian tolerance);
    void AddTurn(en_TurnType type, Ogre::Radian angle, const std::string& animation, float finalFeetPosition);

    Ogre::Radian GetAngleToTarget(const Ogre::Vector3& point) const;
    Ogre::Radian GetAngleToTarget() const;
    Ogre::Quaternion GetRotationToTarget() const;
    bool IsAngleWithinTolerance(Ogre::Radian angle, Ogre::Radian tolerance) const;
    bool IsPosWithinTolerance(const Ogre::Vector3& position, float tolerance) const;
    bool IsWithinTolerance() const;
    bool IsTurnRequired() const;
    float GetRemainingTime() const;

    const TurnList& GetTurns() const { return m_Turns; }
    bool IsTurnPending() const { return m_TurnPending; }
    en_TurnType GetTurnType() const { return m_TurnType; }
    float GetFinalFeetPosition() const { return m_FinalFeetPosition; }
    float GetMorphDuration() const { return m_MorphDuration; }
    float GetExpectedDuration() const { return m_ExpectedDuration; }
    float GetElapsed() const { return m_Elapsed; }
    cl_PuppetAnimation* GetFirstAnimation() const { return m_FirstAnimation; }
    cl_PuppetAnimation* GetSecondAnimation() const { return m_SecondAnimation; }
    void SetWalkMode(int mode) { m_WalkMode = mode; }
    int GetWalkMode() const { return m_WalkMode; }
    // Below these a stand turn needs no animation, only the morph.
    void SetNoAnimationThresholds(Ogre::Radian angle, float distance)
    {
        m_NoAnimationAngle = angle;
        m_NoAnimationDistance = distance;
    }

protected:
    void ForceExactMatch();
    void Morph(float fraction);
    bool Finished(bool success);
    void StartStandTurn();
    void StartWalkTurn();
    void Override();

private:
    Ogre::SceneNode* GetNode() const;
    // A turn that cannot be played: logged, then reported as failed at the next update.
    void Fail(const char* reason);
    void ClearAnimations();

    TurnList m_Turns;
    Ogre::Radian m_AngleTolerance{0.0f};
    float m_PositionTolerance = 0.0f;
    float m_MorphDuration = 0.25f;
    float m_Elapsed = 0.0f;
    float m_ExpectedDuration = 0.0f;
    en_TurnType m_TurnType = TURNTYPE_STAND;
    bool m_TurnPending = false;
    bool m_PositionTargetSet = false;
    bool m_TurnFailed = false;
    Ogre::Vector3 m_LookTarget = Ogre::Vector3::ZERO;
    Ogre::Vector3 m_PositionTarget = Ogre::Vector3::ZERO;
    float m_FinalFeetPosition = 0.0f;
    cl_PuppetAnimation* m_FirstAnimation = nullptr;
    cl_PuppetAnimation* m_SecondAnimation = nullptr;
    int m_WalkMode = 2;
    Ogre::Radian m_NoAnimationAngle{0.0f};
    float m_NoAnimationDistance = 0.0f;
};
