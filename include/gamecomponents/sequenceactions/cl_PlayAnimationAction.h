#pragma once
#include <string>
#include <OgreQuaternion.h>
#include <OgreVector.h>
#include "assets/cl_SeqAction.h"
#include "gamecomponents/sequenceactions/SeqActionWorld.h"

// Plays a named animation on a character, a 3D item or a 2D patch item ("item", else "character",
// the avatar by default), optionally placed at a node ("parent") with an offset and a rotation
// (children "offset" and "rotation" with an axis and an "angle" in degrees). Completes when the
// animation ends, however it ends; a skippable animation ("skip" "true") is stopped by a skip,
// and a skip that comes before the animation has started is held until it starts.
class cl_PlayAnimationAction : public cl_NonInstantSeqAction {
public:
    enum en_TargetKind : int {
        TARGET_ITEM = 1,
        TARGET_CHARACTER = 2,
    };

    explicit cl_PlayAnimationAction(TiXmlElement* element);
    static std::string GetStaticType() { return "PlayAnimationAction"; }
    std::string GetType() override { return GetStaticType(); }
    void Reset() override;
    void Skip() override;
    // Stops the animation if it is still this action's, without a report coming back.
    void OnSequenceStop(bool aborted) override;
    void ToXml(TiXmlElement* element) override;
    void Start() override;
    void OnDone(en_ActionResult result) override;
    void OnStart() override;
    void CheckSkip();

    bool IsSkippable() const { return m_Skippable; }
    const std::string& GetAnimationName() const { return m_AnimationName; }
    const std::string& GetTargetId() const { return m_TargetId; }
    int GetTargetKind() const { return m_TargetKind; }
    const std::string& GetParentNodeName() const { return m_ParentNodeName; }
    const Ogre::Vector3& GetOffset() const { return m_Offset; }
    const Ogre::Quaternion& GetRotation() const { return m_Rotation; }
    bool IsWaiting() const { return m_Waiting != PLAYING_NONE; }

private:
    // What the animation was handed to, while it has not reported its end.
    enum en_Playing : int { PLAYING_NONE, PLAYING_SCENEOBJECT, PLAYING_PATCH };

    bool m_Skippable = false;
    std::string m_AnimationName;
    std::string m_TargetId = "avatar";
    int m_TargetKind = TARGET_CHARACTER;
    std::string m_ParentNodeName;
    Ogre::Vector3 m_Offset = Ogre::Vector3::ZERO;
    Ogre::Quaternion m_Rotation = Ogre::Quaternion::IDENTITY;
    bool m_Started = false;
    bool m_SkipRequested = false;
    en_Playing m_Waiting = PLAYING_NONE;
    cl_SeqInitiatorHolder m_Holder{this};
};
