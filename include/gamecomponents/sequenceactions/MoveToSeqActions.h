#pragma once
#include <string>
#include "assets/cl_SeqAction.h"
#include "gamecomponents/sequenceactions/SeqActionWorld.h"

namespace Ogre {
class SceneNode;
}

// A walk of a character ("movingcharacter", the avatar by default) that ends when the character
// reports. Whatever the walk's outcome (arrived, failed, superseded, stopped) the action completes
// with success, so a sequence never stalls on a walk; skipping does not cut a walk short.
class cl_BaseMoveToSeqAction : public cl_NonInstantSeqAction {
public:
    explicit cl_BaseMoveToSeqAction(TiXmlElement* element);
    void Reset() override;
    void Skip() override {}
    // Stops the walk if it is still this action's, without a report coming back.
    void OnSequenceStop(bool aborted) override;
    void ToXml(TiXmlElement* element) override;
    void OnStart() override;
    void OnDone(en_ActionResult result) override;

    const std::string& GetMovingCharacterId() const { return m_MovingCharacterId; }
    bool IsWaiting() const { return m_Waiting; }

protected:
    // "op" is the moving character's off-position in the current scene; else a scene node by name.
    Ogre::SceneNode* GetTarget(const std::string& name);
    void MoveTo(const std::string& target, float positionTolerance, float rotationTolerance);
    // A distance not above 0 lets the character use its own examine distance.
    void Examine(const std::string& target, const std::string& targetId, float distance);
    void Examine(Ogre::SceneNode* node, const std::string& targetId, float distance);
    // The error a failed walk logs.
    virtual void LogWalkFailed() = 0;

private:
    std::string m_MovingCharacterId;
    // Between handing the walk to the character and its report; reports outside it are stale.
    bool m_Waiting = false;
    cl_SeqInitiatorHolder m_Holder{this};
};

// Walks to where the item "itemref" can be examined.
class cl_MoveToSeqAction : public cl_BaseMoveToSeqAction {
public:
    explicit cl_MoveToSeqAction(TiXmlElement* element);
    static std::string GetStaticType() { return "MoveToAction"; }
    std::string GetType() override { return GetStaticType(); }
    void ToXml(TiXmlElement* element) override;
    void Start() override;

    const std::string& GetItemId() const { return m_ItemId; }

protected:
    void LogWalkFailed() override;

private:
    std::string m_ItemId;
};

// Walks to a named node ("locationref"; "op" the off-position) within the tolerances; a
// rotation tolerance of 360 degrees leaves out the final turn.
class cl_MoveToPositionSeqAction : public cl_BaseMoveToSeqAction {
public:
    explicit cl_MoveToPositionSeqAction(TiXmlElement* element);
    static std::string GetStaticType() { return "MoveToPositionAction"; }
    std::string GetType() override { return GetStaticType(); }
    void ToXml(TiXmlElement* element) override;
    void Start() override;

    const std::string& GetLocationId() const { return m_LocationId; }
    float GetRotationTolerance() const { return m_RotationTolerance; }
    float GetPositionTolerance() const { return m_PositionTolerance; }

protected:
    void LogWalkFailed() override;

private:
    std::string m_LocationId;
    float m_RotationTolerance = 0.0f;
    float m_PositionTolerance = 0.0f;
};

// Walks to the place the scene description gives the character "characterref".
class cl_MoveToCharacterSeqAction : public cl_BaseMoveToSeqAction {
public:
    explicit cl_MoveToCharacterSeqAction(TiXmlElement* element);
    static std::string GetStaticType() { return "MoveToCharacterAction"; }
    std::string GetType() override { return GetStaticType(); }
    void ToXml(TiXmlElement* element) override;
    void Start() override;

    const std::string& GetCharacterId() const { return m_CharacterId; }

protected:
    void LogWalkFailed() override;

private:
    std::string m_CharacterId;
};

// Walks to the thing that was clicked (the owner sequence's interaction target), unless the
// current character carries it.
class cl_MoveToInteractionTargetSeqAction : public cl_BaseMoveToSeqAction {
public:
    explicit cl_MoveToInteractionTargetSeqAction(TiXmlElement* element);
    static std::string GetStaticType() { return "MoveToInteractionTargetAction"; }
    std::string GetType() override { return GetStaticType(); }
    void Start() override;

protected:
    void LogWalkFailed() override;
};

// Walks a character ("movingchar") to the origin of an animation, exactly or nearly.
class cl_MoveToAnimoSeqAction : public cl_NonInstantSeqAction {
public:
    explicit cl_MoveToAnimoSeqAction(TiXmlElement* element);
    static std::string GetStaticType() { return "MoveToAnimoAction"; }
    std::string GetType() override { return GetStaticType(); }
    void Reset() override;
    void Skip() override {}
    void OnSequenceStop(bool aborted) override;
    void ToXml(TiXmlElement* element) override;
    void Start() override;
    void OnStart() override;
    void OnDone(en_ActionResult result) override;

    const std::string& GetAnimationName() const { return m_AnimationName; }
    const std::string& GetMovingCharacterId() const { return m_MovingCharacterId; }
    bool IsExactMatch() const { return m_ExactMatch; }

private:
    std::string m_AnimationName;
    std::string m_MovingCharacterId;
    bool m_ExactMatch = true;
    bool m_Waiting = false;
    cl_SeqInitiatorHolder m_Holder{this};
};

// Logs, with the action's id, an engine action that ended without arriving (failed or
// superseded); the action still completes.
void LogSeqEngineActionCut(cl_SeqAction* action, en_ActionResult result);
