/*
 * Holds the shared life cycle of one step in a sequence: it is activated, started, and ends as
 * done or skipped, and listeners are told of its activation and its end. A trigger's call to
 * OnActivated() goes through the owner's queue and comes back as Activate(), which tests the
 * condition, announces the action and then starts it. The flags m_Activated and m_Done carry the
 * state until Reset() clears them for another run. The engine-driven variant adds a sync token,
 * taken when the sequence starts and given back when it stops.
 */
#include "assets/cl_SeqAction.h"
#include <tinyxml.h>
#include "assets/IGameComponentsHub.h"
#include "assets/ISequenceHost.h"
#include "assets/cl_SequenceAsset.h"
#include "common/Argument.h"
#include "common/Logger.h"
#include "common/ScriptSystem.h"

cl_SeqAction::cl_SeqAction(TiXmlElement* element)
{
    // A null element is allowed and leaves the id and the condition empty; the pool builds its
    // default sequences that way.
    if (!element)
        return;
    if (const char* id = element->Attribute("id"))
        m_Id = id;
    if (TiXmlElement* condition = element->FirstChildElement("condition")) {
        if (const char* text = condition->GetText())
            m_StartCondition = text;
    }
}

cl_SeqAction::~cl_SeqAction()
{
    m_Listeners.Clear();
}

void cl_SeqAction::OnActivated(IActionListener*)
{
    // Going through the owner lets it queue the request while another action is still being
    // activated.
    if (m_Owner)
        m_Owner->Activate(this);
}

void cl_SeqAction::Reset()
{
    m_Done = false;
    m_Activated = false;
}

bool cl_SeqAction::MayActivate() const
{
    // A second activation within the same run is refused until Reset() clears the flag.
    if (m_Activated || (m_Owner && m_Owner->IsDone()))
        return false;
    return IsStartConditionMet();
}

void cl_SeqAction::MarkActivated(bool clearDone)
{
    if (clearDone)
        m_Done = false;
    m_Activated = true;
    m_Listeners.NotifyListenersOnActivated(this);
}

bool cl_SeqAction::Activate()
{
    if (!MayActivate())
        return false;
    // Announce before Start(): an action that finishes inside Start() must already be in the
    // owner's active list.
    MarkActivated(true);
    Start();
    return true;
}

void cl_SeqAction::Skip()
{
    SetSkipped(true);
}

void cl_SeqAction::Start()
{
    NotifyOnStart();
}

void cl_SeqAction::ToXml(TiXmlElement* element)
{
    if (!element)
        return;
    element->SetAttribute("id", m_Id);
    element->SetAttribute("type", GetType());
    if (!m_StartCondition.empty()) {
        TiXmlElement condition("condition");
        condition.InsertEndChild(TiXmlText(m_StartCondition));
        element->InsertEndChild(condition);
    }
}

void cl_SeqAction::SetDone(bool success)
{
    m_Done = true;
    m_Listeners.NotifyListenersOnDone(this, success);
}

void cl_SeqAction::SetSkipped(bool skipped)
{
    // A skipped action counts as done too, so that the owner's CheckActions() drops it and the
    // sequence can move on.
    m_Done = true;
    m_Listeners.NotifyListenersOnAborted(this, skipped);
}

void cl_SeqAction::SetActive()
{
    // Neither tests the condition nor calls Start(), and unlike Activate() it leaves m_Done as it
    // is.
    m_Activated = true;
    m_Listeners.NotifyListenersOnActivated(this);
}

bool cl_SeqAction::IsConditionMet(const std::string& condition)
{
    if (condition.empty())
        return true;
    cl_ScriptSystem* scripts = cl_ScriptSystem::GetSingleton();
    if (!scripts) {
        LOG_ERROR("No script system to evaluate the condition '%s'", condition.c_str());
        return false;
    }
    // A bare expression gets a return put before it: "x > 1" is run as "return x > 1".
    const std::string text = condition.find("return") == 0 ? condition : "return " + condition;
    cl_ArgList results;
    if (!scripts->ExecuteString(text, results) || results.GetCount() == 0)
        return false;
    // The first entry of the result list, which holds the script's results last-to-first,
    // as state-chart conditions read it.
    const cl_Argument* first = results.Get(0);
    // Only a real boolean true counts; a script that returns the number 1 leaves the condition
    // unmet.
    return first && first->GetType() == cl_Argument::TYPE_BOOL && first->GetBool();
}

cl_Character* cl_SeqAction::GetCharacter(const std::string& id)
{
    if (id.empty() || id == "avatar") {
        IGameComponentsHub* components = cl_Seam<IGameComponentsHub>::Get();
        return components ? components->GetAvatar() : nullptr;
    }
    ISequenceHost* host = cl_Seam<ISequenceHost>::Get();
    return host ? host->GetCharacter(id) : nullptr;
}

// ---- engine-driven actions ----

cl_NonInstantSeqAction::cl_NonInstantSeqAction(TiXmlElement* element) : cl_SeqAction(element)
{
    if (element) {
        if (const char* group = element->Attribute("syncgroup"))
            m_SyncGroup = group;
    }
}

void cl_NonInstantSeqAction::TimeOut(float seconds)
{
    if (seconds == 0.0f)
        LOG_WARNING("The '%s' Action with the Id '%s' suffered a TimeOut.", GetType().c_str(), GetId().c_str());
    else
        LOG_WARNING("The '%s' Action with the Id '%s' suffered a TimeOut after %f seconds.", GetType().c_str(),
                    GetId().c_str(), seconds);
    OnDone(ACTIONRESULT_INTERRUPTED);
}

void cl_NonInstantSeqAction::OnSequenceStart()
{
    if (m_SyncGroup.empty())
        return;
    // A run that was reset without being stopped still holds its token; a
    // token never returned would keep the group from ever getting ready.
    m_SyncToken.SetDone();
    m_SyncToken = st_SyncToken(m_SyncGroup);
}

void cl_NonInstantSeqAction::OnSequenceStop(bool)
{
    m_SyncToken.SetDone();
}

void cl_NonInstantSeqAction::ToXml(TiXmlElement* element)
{
    cl_SeqAction::ToXml(element);
    if (element && !m_SyncGroup.empty())
        element->SetAttribute("syncgroup", m_SyncGroup);
}
