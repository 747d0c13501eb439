#pragma once
#include <string>
#include <OgreVector.h>
#include "assets/cl_SeqAction.h"
#include "gamecomponents/sequenceactions/SeqActionWorld.h"

class cl_Character;

// Sets a facial emotion on a character ("charref", the avatar by default), for good or, with
// "temp" "true", for a while; completes at once.
class cl_EmotionSeqAction : public cl_SeqAction {
public:
    explicit cl_EmotionSeqAction(TiXmlElement* element);
    static std::string GetStaticType() { return "EmotionAction"; }
    std::string GetType() override { return GetStaticType(); }
    void ToXml(TiXmlElement* element) override;
    void Start() override;

    const std::string& GetCharacterId() const { return m_CharacterId; }
    const std::string& GetEmotion() const { return m_Emotion; }
    float GetStrength() const { return m_Strength; }
    float GetFadeIn() const { return m_FadeIn; }
    bool IsTemporary() const { return m_Temporary; }
    float GetFadeOut() const { return m_FadeOut; }
    float GetDuration() const { return m_Duration; }

private:
    std::string m_CharacterId;
    std::string m_Emotion;
    float m_Strength = 1.0f;
    float m_FadeIn = 0.5f;
    bool m_Temporary = false;
    float m_FadeOut = 0.5f;
    float m_Duration = 0.0f;
};

// Makes a character look at a target ("targetref": a scene object, a placed thing, a node, or
// "camera") and completes when the character reports the look settled, failed or replaced. A
// sequence may stay interactive during it. An aborted sequence takes the look back.
class cl_FocusSeqAction : public cl_NonInstantSeqAction {
public:
    explicit cl_FocusSeqAction(TiXmlElement* element);
    static std::string GetStaticType() { return "FocusAction"; }
    std::string GetType() override { return GetStaticType(); }
    void Reset() override;
    void OnSequenceStop(bool aborted) override;
    void ToXml(TiXmlElement* element) override;
    void Start() override;
    void OnDone(en_ActionResult result) override;
    void OnStart() override;

    const std::string& GetCharacterId() const { return m_CharacterId; }
    const std::string& GetTargetId() const { return m_TargetId; }
    bool IsTurning() const { return m_Turn; }
    float GetTurnTolerance() const { return m_TurnTolerance; }
    float GetSweepAngle() const { return m_SweepAngle; }

private:
    void FocusOn(cl_Character* character, const Ogre::Vector3& point);

    std::string m_CharacterId;
    std::string m_TargetId;
    bool m_Turn = false;
    float m_TurnTolerance = 0.0f;
    float m_SweepAngle = 0.0f;
    // The character was told to look, and no newer look or unfocus has replaced it.
    bool m_FocusHeld = false;
    // Between handing the look to the character and its report.
    bool m_Waiting = false;
    cl_SeqInitiatorHolder m_Holder{this};
};

// Makes a character stop looking at anything; completes at once.
class cl_UnFocusSeqAction : public cl_SeqAction {
public:
    explicit cl_UnFocusSeqAction(TiXmlElement* element);
    static std::string GetStaticType() { return "UnFocusAction"; }
    std::string GetType() override { return GetStaticType(); }
    void ToXml(TiXmlElement* element) override;
    void Start() override;

    const std::string& GetCharacterId() const { return m_CharacterId; }

private:
    std::string m_CharacterId;
};

// Turns a character toward a target ("targetref": "camera", a scene object's focus node, or a
// node) and completes when the character reports; a skip does not cut the turn short.
class cl_TurnToSeqAction : public cl_NonInstantSeqAction {
public:
    explicit cl_TurnToSeqAction(TiXmlElement* element);
    static std::string GetStaticType() { return "TurnToAction"; }
    std::string GetType() override { return GetStaticType(); }
    void Reset() override;
    void Skip() override {}
    void OnSequenceStop(bool aborted) override;
    void ToXml(TiXmlElement* element) override;
    void Start() override;
    void OnDone(en_ActionResult result) override;
    void OnStart() override;

    const std::string& GetCharacterId() const { return m_CharacterId; }
    const std::string& GetTargetId() const { return m_TargetId; }
    float GetTurnTolerance() const { return m_TurnTolerance; }

private:
    std::string m_CharacterId;
    std::string m_TargetId;
    float m_TurnTolerance = 0.0f;
    bool m_Waiting = false;
    cl_SeqInitiatorHolder m_Holder{this};
};
