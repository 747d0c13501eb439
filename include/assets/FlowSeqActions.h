#pragma once
#include <memory>
#include <string>
#include "assets/cl_SeqAction.h"

class TiXmlElement;

// Tests a condition and completes with its value; success triggers branch on it.
// Global ("RuvoConditionAction") evaluates in the global script state; otherwise
// in the context of the logic that started the sequence.
class cl_ConditionSeqAction : public cl_SeqAction {
public:
    cl_ConditionSeqAction(TiXmlElement* element, bool global);
    static std::string GetStaticType() { return "ConditionAction"; }
    std::string GetType() override { return GetStaticType(); }
    bool Activate() override;
    void ToXml(TiXmlElement* element) override;

    const std::string& GetCondition() const { return m_Condition; }
    bool IsGlobal() const { return m_Global; }

private:
    std::string m_Condition;
    bool m_Global;
};

// Runs a Lua script; always completes with success.
class cl_ScriptSeqAction : public cl_SeqAction {
public:
    cl_ScriptSeqAction(TiXmlElement* element, bool global);
    static std::string GetStaticType() { return "ScriptAction"; }
    std::string GetType() override { return GetStaticType(); }
    void Start() override;
    void ToXml(TiXmlElement* element) override;

    const std::string& GetScript() const { return m_Script; }

private:
    std::string m_Script;
    bool m_Global;
};

// A named place a go-to action can jump to.
class cl_MarkerSeqAction : public cl_SeqAction {
public:
    explicit cl_MarkerSeqAction(TiXmlElement* element);
    static std::string GetStaticType() { return "MarkerAction"; }
    std::string GetType() override { return GetStaticType(); }
    void Start() override;
    void ToXml(TiXmlElement* element) override;

    const std::string& GetMarker() const { return m_Marker; }

private:
    std::string m_Marker;
};

// Activates the marker of its target name ("random N" picks one of 0..N-1).
class cl_GoToSeqAction : public cl_SeqAction {
public:
    explicit cl_GoToSeqAction(TiXmlElement* element);
    static std::string GetStaticType() { return "GoToAction"; }
    std::string GetType() override { return GetStaticType(); }
    void Start() override;
    void ToXml(TiXmlElement* element) override;

    const std::string& GetTargetMarker() const { return m_TargetMarker; }

private:
    std::string m_TargetMarker;
};

// Waits its duration, then until its condition holds. Skipping does not shorten it.
class cl_WaitAction : public cl_SeqAction {
public:
    explicit cl_WaitAction(TiXmlElement* element);
    static std::string GetStaticType() { return "WaitAction"; }
    std::string GetType() override { return GetStaticType(); }
    void Start() override;
    void Update(float dt) override;
    void Skip() override {}
    void ToXml(TiXmlElement* element) override;

    bool IsFeelingDone() const;
    float GetDuration() const { return m_Duration; }
    float GetRemaining() const { return m_Remaining; }

private:
    float m_Duration = 0.0f;
    float m_Remaining = 0.0f;
    std::string m_Condition;
};

// Activates once every trigger that leads to it has fired.
class cl_LogicalAndSeqAction : public cl_SeqAction {
public:
    explicit cl_LogicalAndSeqAction(TiXmlElement* element) : cl_SeqAction(element) {}
    static std::string GetStaticType() { return "LogicalAndAction"; }
    std::string GetType() override { return GetStaticType(); }
    void OnActivated(IActionListener* trigger) override;
    void Start() override;
    void Reset() override;

    int GetCount() const { return m_Count; }

private:
    int m_Count = 0;
};

// A placeholder step left by the authoring tool; its type and text are kept.
// Skipping it clears the hint text from the HUD.
class cl_StubSeqAction : public cl_SeqAction {
public:
    explicit cl_StubSeqAction(TiXmlElement* element);
    static std::string GetStaticType() { return "StubAction"; }
    std::string GetType() override { return GetStaticType(); }
    void Start() override;
    void Skip() override;
    void ToXml(TiXmlElement* element) override;

    const std::string& GetStubType() const { return m_StubType; }
    const std::string& GetText() const { return m_Text; }

private:
    std::string m_StubType;
    std::string m_Text;
};

// The interaction step of an interaction sequence: sends the sequence's
// interaction event to the clicked thing, with the hand item's id.
class cl_AutoInteractionSeqAction : public cl_SeqAction {
public:
    explicit cl_AutoInteractionSeqAction(TiXmlElement* element) : cl_SeqAction(element) {}
    static std::string GetStaticType() { return "AutoInteractionAction"; }
    std::string GetType() override { return GetStaticType(); }
    void Start() override;
};

// Sends an interaction event (named by the mode) to an item of the item pool.
class cl_InteractSeqAction : public cl_SeqAction {
public:
    explicit cl_InteractSeqAction(TiXmlElement* element);
    static std::string GetStaticType() { return "InteractAction"; }
    std::string GetType() override { return GetStaticType(); }
    void Start() override;
    void ToXml(TiXmlElement* element) override;

private:
    std::string m_ItemRef;
    std::string m_HandItemRef;
    std::string m_InteractionMode;
};

// Stands in for an action kind this build cannot carry out yet: it keeps its
// element to write it back unchanged and completes at once, so the sequence
// goes on.
class cl_UnavailableSeqAction : public cl_SeqAction {
public:
    // The element may be null.
    cl_UnavailableSeqAction(TiXmlElement* element, const std::string& type, bool keepsInteractive);
    virtual ~cl_UnavailableSeqAction();
    std::string GetType() override { return m_Type; }
    void Start() override;
    void ToXml(TiXmlElement* element) override;

private:
    std::string m_Type;
    std::unique_ptr<TiXmlElement> m_Element;
};
