/*
 * Implements the sequence actions that steer a sequence: conditions, scripts, markers and jumps,
 * waiting, joining branches and triggering interactions. Each reads its settings from an XML
 * element and writes them back in ToXml. Starting announces the start to the listeners and ends,
 * at once or after some updates, in SetDone, whose success flag is what the success and failure
 * triggers go by. Scripts and conditions run in the context of the asset logic that called the
 * owning sequence, except for the global variants, which can use the script system directly.
 */
#include "assets/FlowSeqActions.h"
#include <cstdlib>
#include <tinyxml.h>
#include "assets/ActionTrigger.h"
#include "assets/AssetXml.h"
#include "assets/ISequenceHost.h"
#include "assets/cl_AssetLogic.h"
#include "assets/cl_ItemAsset.h"
#include "assets/cl_PoolManager.h"
#include "assets/cl_SequenceAsset.h"
#include "common/Argument.h"
#include "common/Logger.h"
#include "common/ScriptSystem.h"
#include "statechart/cl_SCLuaDataBinding.h"
#include "statechart/cl_StateChartSystem.h"

namespace {

using AssetXml::Attr;

// The element's own text. Written-back actions put their "condition" child
// before the text, so the text need not be the first child.
std::string Text(const TiXmlElement* element)
{
    if (!element)
        return "";
    for (const TiXmlNode* child = element->FirstChild(); child; child = child->NextSibling()) {
        if (const TiXmlText* text = child->ToText())
            return text->Value();
    }
    return "";
}

// Null without a state chart system; callers treat that like a missing caller.
cl_SCLuaDataBinding* Binding()
{
    cl_StateChartSystem* charts = cl_StateChartSystem::GetSingleton();
    return charts ? charts->GetDataBinding() : nullptr;
}

cl_AssetLogic* CallerOf(const cl_SeqAction* action)
{
    return action->GetOwner() ? action->GetOwner()->GetCaller() : nullptr;
}

// Nil, or the hand item's id as a string.
cl_Argument HandItemArgument(const std::string& handItemId)
{
    cl_Argument argument;
    if (!handItemId.empty())
        argument.SetString(handItemId);
    return argument;
}

}  // namespace

// ---- condition ----

cl_ConditionSeqAction::cl_ConditionSeqAction(TiXmlElement* element, bool global)
    : cl_SeqAction(element), m_Condition(Attr(element, "condition")), m_Global(global)
{
}

// Evaluates the condition within the activation itself, so the action is already done when this
// returns. Listeners hear of the start first and then of the result. If no result could be found,
// the action still ends, as failed, and the method returns false.
bool cl_ConditionSeqAction::Activate()
{
    if (!MayActivate())
        return false;
    MarkActivated(false);
    NotifyOnStart();

    if (m_Global) {
        // An author's leading "return" is kept as it is.
        const std::string text = m_Condition.find("return") == 0 ? m_Condition : "return " + m_Condition;
        // Stays empty if there is no script system, so the search below finds no bool and the
        // condition counts as failed.
        cl_ArgList results;
        cl_ScriptSystem* scripts = cl_ScriptSystem::GetSingleton();
        if (scripts)
            scripts->ExecuteString(text, results);
        // The first bool of the result list (the script's results last-to-first), the rule
        // state-chart conditions follow too.
        for (int index = 0; index < results.GetCount(); ++index) {
            const cl_Argument* result = results.Get(index);
            if (result && result->GetType() == cl_Argument::TYPE_BOOL) {
                // Values that are not bools are passed over: a number followed by true in the list
                // gives true.
                SetDone(result->GetBool());
                return true;
            }
        }
        // Done is reported even on this error; otherwise the triggers behind the condition would
        // never hear of an outcome.
        SetDone(false);
        LOG_ERROR("A condition could not be evaluated: %s. Assuming a 'failed'!", m_Condition.c_str());
        return false;
    }

    cl_AssetLogic* caller = CallerOf(this);
    cl_SCLuaDataBinding* binding = Binding();
    if (!caller || !binding) {
        SetDone(false);
        LOG_ERROR("Condition Actions may not be called without an active Caller. Pliv PlayButton not supported! "
                  "Assuming a 'failed'!");
        return false;
    }
    // Evaluated under the caller's id, which is why a caller was required above.
    SetDone(binding->EvaluateCondition(m_Condition, nullptr, caller->GetId()));
    return true;
}

void cl_ConditionSeqAction::ToXml(TiXmlElement* element)
{
    cl_SeqAction::ToXml(element);
    if (!element)
        return;
    element->SetAttribute("type", m_Global ? "RuvoConditionAction" : "ConditionAction");
    if (!m_Condition.empty())
        element->SetAttribute("condition", m_Condition);
}

// ---- script ----

cl_ScriptSeqAction::cl_ScriptSeqAction(TiXmlElement* element, bool global)
    : cl_SeqAction(element), m_Script(Text(element)), m_Global(global)
{
}

void cl_ScriptSeqAction::Start()
{
    NotifyOnStart();
    cl_AssetLogic* caller = CallerOf(this);
    cl_SCLuaDataBinding* binding = Binding();
    // The caller's context is preferred even for a global script. Only without a caller or binding
    // does a global script run in the plain script system, while an ordinary one logs an error. In
    // each case the action ends as successful.
    if (caller && binding) {
        binding->ExecuteScript(m_Script, caller->GetId());
    } else if (m_Global && cl_ScriptSystem::GetSingleton()) {
        cl_ScriptSystem::GetSingleton()->ExecuteString(m_Script);
    } else {
        LOG_ERROR("ScriptSeqAction '%s' failed to execute!", GetId().c_str());
    }
    // Script errors are the script system's to report; the sequence goes on.
    SetDone(true);
}

void cl_ScriptSeqAction::ToXml(TiXmlElement* element)
{
    cl_SeqAction::ToXml(element);
    if (!element)
        return;
    element->SetAttribute("type", m_Global ? "RuvoScriptAction" : "ScriptAction");
    // The script is stored as the element's text, which is where the constructor looks for it.
    element->InsertEndChild(TiXmlText(m_Script));
}

// ---- marker and go-to ----

cl_MarkerSeqAction::cl_MarkerSeqAction(TiXmlElement* element)
    : cl_SeqAction(element), m_Marker(Attr(element, "marker"))
{
}

// Does nothing itself; it is a named place that JumpToMarker can be pointed at.
void cl_MarkerSeqAction::Start()
{
    NotifyOnStart();
    SetDone(true);
}

void cl_MarkerSeqAction::ToXml(TiXmlElement* element)
{
    cl_SeqAction::ToXml(element);
    if (element)
        element->SetAttribute("marker", m_Marker);
}

cl_GoToSeqAction::cl_GoToSeqAction(TiXmlElement* element)
    : cl_SeqAction(element), m_TargetMarker(Attr(element, "targetmarker"))
{
}

void cl_GoToSeqAction::Start()
{
    NotifyOnStart();
    // The jump is requested before the action reports that it is done. Without an owner there is
    // nothing to jump in, and the action simply ends.
    if (GetOwner())
        GetOwner()->JumpToMarker(m_TargetMarker);
    SetDone(true);
}

void cl_GoToSeqAction::ToXml(TiXmlElement* element)
{
    cl_SeqAction::ToXml(element);
    if (element)
        element->SetAttribute("targetmarker", m_TargetMarker);
}

// ---- wait ----

cl_WaitAction::cl_WaitAction(TiXmlElement* element) : cl_SeqAction(element), m_Condition(Text(element))
{
    double duration = 0.0;
    // A missing or malformed duration leaves m_Duration at its initial value.
    if (element && element->QueryDoubleAttribute("duration", &duration) == TIXML_SUCCESS)
        m_Duration = static_cast<float>(duration);
}

// Both must hold: the time has run out and the condition is met. A condition that becomes true
// early does not shorten the wait.
bool cl_WaitAction::IsFeelingDone() const
{
    return m_Remaining <= 0.0f && IsConditionMet(m_Condition);
}

// The time is loaded anew at each start, so the action can be repeated. With a duration of 0 and a
// condition already met it ends here, without waiting for an update.
void cl_WaitAction::Start()
{
    NotifyOnStart();
    m_Remaining = m_Duration;
    if (IsFeelingDone())
        SetDone(true);
}

void cl_WaitAction::Update(float dt)
{
    // Keeps falling below zero while the condition is still open, so the action ends in the first
    // update that finds it met.
    m_Remaining -= dt;
    if (IsFeelingDone())
        SetDone(true);
}

void cl_WaitAction::ToXml(TiXmlElement* element)
{
    cl_SeqAction::ToXml(element);
    if (!element)
        return;
    element->SetDoubleAttribute("duration", m_Duration);
    if (!m_Condition.empty())
        element->InsertEndChild(TiXmlText(m_Condition));
}

// ---- logical and ----

void cl_LogicalAndSeqAction::OnActivated(IActionListener*)
{
    // Counts activations, not distinct triggers: the same trigger activating twice counts as two.
    ++m_Count;
    cl_SequenceAsset* owner = GetOwner();
    if (!owner)
        return;
    // Counted afresh on each activation, so triggers connected or removed in the meantime are
    // taken into account.
    int incoming = 0;
    for (cl_BaseActionTrigger* trigger : owner->GetTriggers()) {
        if (trigger->HasOutput(this))
            ++incoming;
    }
    // Tests for equality so that the action starts once. With three incoming triggers the first
    // two calls only count, the third activates, and a fourth does nothing.
    if (m_Count == incoming)
        owner->Activate(this);
}

void cl_LogicalAndSeqAction::Start()
{
    NotifyOnStart();
    SetDone(true);
}

void cl_LogicalAndSeqAction::Reset()
{
    cl_SeqAction::Reset();
    // Without this a second run would go on from 3 to 4 and never match the three triggers again.
    m_Count = 0;
}

// ---- stub ----

cl_StubSeqAction::cl_StubSeqAction(TiXmlElement* element)
    : cl_SeqAction(element), m_StubType(Attr(element, "stubtype")), m_Text(Text(element))
{
}

void cl_StubSeqAction::Start()
{
    NotifyOnStart();
    SetDone(true);
}

// Takes the "hint" text off the HUD, if there is a host, before the action is marked as skipped.
void cl_StubSeqAction::Skip()
{
    if (ISequenceHost* host = cl_Seam<ISequenceHost>::Get())
        host->RemoveHudText("hint");
    SetSkipped(true);
}

void cl_StubSeqAction::ToXml(TiXmlElement* element)
{
    cl_SeqAction::ToXml(element);
    if (!element)
        return;
    element->SetAttribute("stubtype", m_StubType);
    element->InsertEndChild(TiXmlText(m_Text));
}

// ---- interactions ----

void cl_AutoInteractionSeqAction::Start()
{
    NotifyOnStart();
    cl_SequenceAsset* owner = GetOwner();
    cl_PoolManager* pools = cl_PoolManager::GetSingleton();
    // Needs an owner with an interaction target and the pools. If one is missing nothing is sent,
    // yet the action still ends as successful and the sequence goes on.
    if (owner && owner->GetInteractionTarget() && pools) {
        const cl_Argument argument =
            HandItemArgument(owner->GetHandItem() ? owner->GetHandItem()->GetId() : std::string());
        pools->SendToAsset(owner->GetInteractionTarget(), owner->GetInteractionEvent(), argument, 0.0f);
    }
    SetDone(true);
}

cl_InteractSeqAction::cl_InteractSeqAction(TiXmlElement* element)
    : cl_SeqAction(element),
      m_ItemRef(Attr(element, "itemref")),
      m_HandItemRef(Attr(element, "handitemref")),
      m_InteractionMode(Attr(element, "interactionmode"))
{
}

void cl_InteractSeqAction::Start()
{
    NotifyOnStart();
    cl_PoolManager* pools = cl_PoolManager::GetSingleton();
    cl_Asset* item = pools && pools->GetItemPool() ? pools->GetItemPool()->GetAsset(m_ItemRef) : nullptr;
    // A found item implies that the pools exist, so they need no second test. An unknown item
    // reference sends nothing and does not count as a failure.
    if (item)
        pools->SendToAsset(item, m_InteractionMode, HandItemArgument(m_HandItemRef), 0.0f);
    SetDone(true);
}

void cl_InteractSeqAction::ToXml(TiXmlElement* element)
{
    cl_SeqAction::ToXml(element);
    if (!element)
        return;
    element->SetAttribute("itemref", m_ItemRef);
    element->SetAttribute("handitemref", m_HandItemRef);
    element->SetAttribute("interactionmode", m_InteractionMode);
}

// ---- stand-in for kinds not built yet ----

cl_UnavailableSeqAction::cl_UnavailableSeqAction(TiXmlElement* element, const std::string& type,
                                                 bool keepsInteractive)
    : cl_SeqAction(element), m_Type(type)
{
    m_KeepsInteractive = keepsInteractive;
    // A deep copy, so ToXml does not depend on the document it was read from still being there.
    if (element)
        m_Element = std::make_unique<TiXmlElement>(*element);
}

// Defined here because unique_ptr needs the complete TiXmlElement type to delete it.
cl_UnavailableSeqAction::~cl_UnavailableSeqAction() = default;

// Ends at once as successful, so a sequence containing such an action runs on past it.
void cl_UnavailableSeqAction::Start()
{
    NotifyOnStart();
    SetDone(true);
}

void cl_UnavailableSeqAction::ToXml(TiXmlElement* element)
{
    if (!element)
        return;
    // Without a stored element only the base class's attributes can be written. With one the base
    // class is left out, since the copy already holds everything that was read.
    if (!m_Element) {
        cl_SeqAction::ToXml(element);
        return;
    }
    // Written back as it was read, so saving loses none of its attributes.
    for (const TiXmlAttribute* attribute = m_Element->FirstAttribute(); attribute; attribute = attribute->Next())
        element->SetAttribute(attribute->Name(), attribute->Value());
    // InsertEndChild clones the node, so the stored element stays whole and can be written again.
    for (const TiXmlNode* child = m_Element->FirstChild(); child; child = child->NextSibling())
        element->InsertEndChild(*child);
}
