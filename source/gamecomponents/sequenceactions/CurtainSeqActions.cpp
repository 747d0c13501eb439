#include "gamecomponents/sequenceactions/CurtainSeqActions.h"
#include <tinyxml.h>
#include "common/Logger.h"
#include "common/Seam.h"
#include "graphics/scene/cl_Curtain.h"
#include "graphics/sceneloading/cl_SceneManager.h"

cl_Curtain* GetSceneCurtain()
{
    // A curtain installed on its own (a scene manager that lends its curtain, or a stand-in)
    // comes first.
    if (cl_Curtain* curtain = cl_Seam<cl_Curtain>::Get())
        return curtain;
    cl_SceneManager* scenes = cl_SceneManager::GetSingleton();
    return scenes ? scenes->GetCurtain() : nullptr;
}

cl_CurtainSeqAction::cl_CurtainSeqAction(TiXmlElement* element) : cl_SeqAction(element)
{
    double duration = 0.0;
    if (element && element->QueryDoubleAttribute("duration", &duration) == TIXML_SUCCESS)
        m_Duration = static_cast<float>(duration);
}

cl_CurtainSeqAction::~cl_CurtainSeqAction()
{
    StopListening();
}

bool cl_CurtainSeqAction::StopListening()
{
    if (!m_Curtain)
        return false;
    // The curtain may have gone with its scene manager; only a live one is told.
    if (m_Curtain == GetSceneCurtain())
        m_Curtain->RemoveListener(this);
    m_Curtain = nullptr;
    return true;
}

void cl_CurtainSeqAction::Start()
{
    NotifyOnStart();
    StopListening();
    cl_Curtain* curtain = GetSceneCurtain();
    if (!curtain) {
        LOG_WARNING("The %s '%s' found no curtain; it completes at once.", GetType().c_str(), GetId().c_str());
        SetDone(true);
        return;
    }
    m_Curtain = curtain;
    curtain->AddListener(this);
    // Not above 0 moves it at once, and the notice arrives inside the call.
    if (FadesToBlack())
        curtain->Down(m_Duration);
    else
        curtain->Up(m_Duration);
}

void cl_CurtainSeqAction::Arrived()
{
    if (!StopListening())
        return;
    SetDone(true);
}

void cl_CurtainSeqAction::JumpToEnd()
{
    cl_Curtain* curtain = GetSceneCurtain();
    if (!curtain)
        return;
    if (FadesToBlack())
        curtain->SetDown();
    else
        curtain->SetUp();
}

void cl_CurtainSeqAction::OnSequenceStop(bool)
{
    if (StopListening())
        JumpToEnd();
}

void cl_CurtainSeqAction::ToXml(TiXmlElement* element)
{
    cl_SeqAction::ToXml(element);
    if (element)
        element->SetDoubleAttribute("duration", m_Duration);
}

// Only a fade still under way is cut short: one that has ended may be followed by another
// fade that a jump would spoil.
void cl_FadeToBlackAction::Skip()
{
    if (StopListening())
        JumpToEnd();
    SetSkipped(true);
}

void cl_FadeFromBlackAction::Skip()
{
    if (StopListening())
        JumpToEnd();
    if (!IsDone())
        SetDone(true);
}
