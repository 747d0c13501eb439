/*
 * Spins a wheel of coloured fields to the answer that the story's script holds for the current
 * round, then sends "gameDone" to the caller. FromXml reads and checks the wheel, OnStart looks up
 * its scene node and asks the script, startWheel works out how many fields must pass, and Update
 * turns the wheel frame by frame until EndSpin. The selected colour is read from m_Angle, while
 * the scene node merely shows the turning, so the game also runs without a node. Settings that
 * fail a check leave m_Playable false, and a start then ends at once.
 */
#include "minigames/cl_MGFortune.h"

#include <cmath>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <tinyxml.h>
#include "common/Argument.h"
#include "common/Logger.h"
#include "graphics/scene/cl_Scene.h"
#include "minigames/PuzzleSupport.h"
#include "minigames/cl_MinigameManager.h"

using namespace PuzzleSupport;

namespace {

const char* const kType = "wheeloffortune";
const char* const kClickSound = "chapter2\\part2\\gluecksrad_drehen";

// A missing, unreadable or infinite value becomes 0. FromXml demands a speed and a field speed
// above 0, so such a wheel is turned down there.
float RealAttribute(TiXmlElement* element, const char* name)
{
    double value = 0.0;
    if (RequiredAttribute(element, name, kType) && element->QueryDoubleAttribute(name, &value) != TIXML_SUCCESS)
        LOG_ERROR("Minigame of type '%s' (row %i): '%s' is no number.", kType, element->Row(), name);
    return std::isfinite(value) ? static_cast<float>(value) : 0.0f;
}

int ChildInteger(TiXmlElement* element, const char* name)
{
    TiXmlElement* child = element->FirstChildElement(name);
    if (!child)
        LOG_ERROR("Minigame of type '%s': 'wheelnode' (row %i) lacks '%s'.", kType, element->Row(), name);
    return ReadInteger(child ? child->GetText() : nullptr);
}

}  // namespace

void cl_MGFortune::FromXml(TiXmlElement* element)
{
    if (!element)
        return;
    // Stays false until the last check has passed, so each early return below leaves the wheel
    // unplayable.
    m_Playable = false;
    TiXmlElement* wheel = element->FirstChildElement("wheelnode");
    if (!wheel) {
        LOG_ERROR("Minigame of type '%s' (row %i) has no 'wheelnode'; it ends as soon as it starts.", kType,
                  element->Row());
        return;
    }
    const char* node = RequiredAttribute(wheel, "nodename", kType);
    m_NodeName = node ? node : "";
    m_Rounds = ReadInteger(RequiredAttribute(wheel, "rounds", kType));
    m_Speed = RealAttribute(wheel, "speed");
    m_StartField = ReadInteger(RequiredAttribute(wheel, "startfield", kType));
    m_MaxFieldSpeed = RealAttribute(wheel, "maxfieldspeed");
    m_Colours = ChildInteger(wheel, "colors");
    m_ColourRepeats = ChildInteger(wheel, "repeatcolors");
    const long fields = static_cast<long>(m_Colours) * m_ColourRepeats;
    if (m_Colours <= 0 || m_ColourRepeats <= 0 || fields > 100000) {
        LOG_ERROR("Minigame of type '%s' (row %i): %i colours repeated %i times make no wheel; it ends as soon as it starts.",
                  kType, wheel->Row(), m_Colours, m_ColourRepeats);
        m_FieldAngle = 0.0f;
        return;
    }
    // The whole colour sequence is repeated round the wheel: 4 colours repeated 3 times make 12
    // fields of 30 degrees each, held in radians.
    m_FieldAngle = Ogre::Math::TWO_PI / static_cast<float>(fields);
    // Written as negated comparisons, so that a NaN would be turned down as well.
    if (!(m_Speed > 0.0f) || !(m_MaxFieldSpeed > 0.0f) || m_Rounds < 0 || m_Rounds > 10000) {
        LOG_ERROR("Minigame of type '%s' (row %i): speed %g, maxfieldspeed %g and %i rounds never bring the wheel "
                  "to rest; it ends as soon as it starts.",
                  kType, wheel->Row(), m_Speed, m_MaxFieldSpeed, m_Rounds);
        return;
    }
    m_Playable = true;
}

void cl_MGFortune::OnStart(const std::string& name)
{
    InitFortune();
    const cl_ArgList answer = RunScriptForResults("return _globals.gluecksrad.answers[_globals.gluecksrad.round]");
    int colour = 0;
    // The script counts colours from 1 and the wheel from 0, so answer 3 becomes colour 2. A nil
    // or absent answer leaves colour 0.
    if (answer.GetCount() > 0 && !answer.Get(0)->IsNil())
        colour = answer.Get(0)->GetInt() - 1;
    else
        LOG_ERROR("Minigame '%s': _globals.gluecksrad gives no answer for this round; the wheel spins to the first colour.",
                  name.c_str());
    startWheel(colour);
}

// Has to run before startWheel, which derives the distance to spin from the m_Angle set here.
void cl_MGFortune::InitFortune()
{
    m_Spin.spinning = false;
    cl_Scene* scene = CurrentScene();
    m_OgreSceneManager = scene ? scene->GetOgreSceneManager() : nullptr;
    m_Node = nullptr;
    if (m_OgreSceneManager && m_OgreSceneManager->hasSceneNode(m_NodeName))
        m_Node = m_OgreSceneManager->getSceneNode(m_NodeName);
    else
        LOG_ERROR("Minigame of type '%s': the scene has no scene node '%s'; the wheel turns unseen.", kType,
                  m_NodeName.c_str());
    // Taken only while the flag is set; otherwise a later start could take an already turned wheel
    // for the rest position.
    if (m_TakeOrientation && m_Node) {
        m_RestOrientation = m_Node->getOrientation();
        m_TakeOrientation = false;
    }
    // The half puts the angle in the middle of the start field, away from the borders where
    // rounding could pick a neighbour. With 30-degree fields, start field 2 gives 75 degrees.
    m_Angle = (static_cast<float>(m_StartField) + 0.5f) * m_FieldAngle;
}

int cl_MGFortune::getWheelSelectedColor() const
{
    return FortuneSelectedColour(m_Angle, m_FieldAngle, m_Colours);
}

void cl_MGFortune::startWheel(int colour)
{
    if (!m_Playable) {
        // A wheel that cannot stop by itself must not hold the story up.
        EndSpin();
        return;
    }
    // The count starts from the colour selected now, so m_Angle must be up to date at this point.
    m_Spin.fieldsToGo = FortuneFieldsToGo(m_Colours, m_Rounds, m_ColourRepeats, colour, getWheelSelectedColor());
    // Numbered from 1, as the story's answers are.
    LogMove(string_format("Wheel of fortune spins to colour %i", colour + 1));
    m_Spin.inFieldAngle = 0.0f;
    m_Spin.spinning = true;
    if (m_Node)
        m_Node->setOrientation(m_RestOrientation);
    // Update ignores a spin with no fields to go and would never end it, so it is ended here.
    if (m_Spin.fieldsToGo <= 0)
        EndSpin();
}

void cl_MGFortune::EndSpin()
{
    m_Spin.spinning = false;
    m_Spin.fieldsToGo = 0;
    m_Angle = (static_cast<float>(m_StartField) + 0.5f) * m_FieldAngle;
    SendToCaller("gameDone");
}

bool cl_MGFortune::Update(float seconds)
{
    // The base update stands before the early return, so it also runs while the wheel is at rest.
    cl_Minigame::Update(seconds);
    if (!m_Spin.spinning || m_Spin.fieldsToGo <= 0)
        return true;
    const st_FortuneFrame frame = FortuneAdvance(m_Spin, m_FieldAngle, m_MaxFieldSpeed, m_Speed, seconds);
    if (frame.clicked)
        PlayEffect(kClickSound);
    if (frame.ended)
        EndSpin();
    if (frame.step > 0.0f) {
        m_Angle += frame.step;
        // One subtraction is enough as long as a frame turns the wheel by less than a full circle:
        // 350 degrees plus 15 becomes 5.
        if (m_Angle >= Ogre::Math::TWO_PI)
            m_Angle -= Ogre::Math::TWO_PI;
        // Turns about the node's own Y axis, so a wheel tilted by its rest orientation keeps
        // turning in its own plane.
        if (m_Node)
            m_Node->yaw(Ogre::Radian(frame.step), Ogre::Node::TS_LOCAL);
    }
    return true;
}

void cl_MGFortune::KeyPressed(int key)
{
    if (key == kKeyEscape) {
        if (cl_MinigameManager* manager = cl_MinigameManager::GetSingleton())
            manager->StopMinigame();
        return;
    }
    // Relies on the four key codes being consecutive: the second key gives colour 1, the fourth
    // colour 3.
    if (key >= kKeyOne && key <= kKeyFour)
        startWheel(key - kKeyOne);
}
