/*
 * Runs a puzzle of turnable wheels whose symbols must match a code read from XML. FromXml builds
 * the wheels and codes, OnStart opens the view and ties the wheels to scene nodes, and a click in
 * MouseUp turns a wheel or presses the check button. A turn changes the wheel's symbol at once,
 * while Update moves the node over the following frames until it rests. The check ends in
 * checkCombination, which sends the matching code's event to the caller. OnAbort stores symbols
 * and angles in a script table, from which the next start reads the symbols.
 */
#include "minigames/cl_MGStoneWheels.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <tinyxml.h>
#include "GUI/hud/cl_IngameMenu.h"
#include "common/Argument.h"
#include "common/CommonIncludes.h"
#include "common/Logger.h"
#include "graphics/items/cl_ItemManager.h"
#include "graphics/items/cl_PatchItem.h"
#include "graphics/scene/cl_Patch.h"
#include "graphics/scene/cl_Scene.h"
#include "minigames/PuzzleSupport.h"

using namespace PuzzleSupport;

namespace {

const char* const kType = "stonewheel";
const char* const kCheckButtonItem = "ao_mg_check_button";
const std::string kSaveTable = "_globals.mg_stonewheels";

// TinyXML answers null for a missing attribute or text, and a std::string must not be built from
// null, so such values become empty strings here.
std::string Text(const char* text)
{
    return text ? text : "";
}

std::string ChildText(TiXmlElement* parent, const char* name)
{
    TiXmlElement* child = parent ? parent->FirstChildElement(name) : nullptr;
    return Text(child ? child->GetText() : nullptr);
}

}  // namespace

cl_MGStoneWheels::~cl_MGStoneWheels()
{
    // The button's patch item must not report to a game that is gone.
    cl_ItemManager* items = cl_ItemManager::GetSingleton();
    if (cl_PatchItem* button = items ? items->GetPatchItem(kCheckButtonItem) : nullptr)
        button->ForgetInitiator(this);
}

void cl_MGStoneWheels::FromXml(TiXmlElement* element)
{
    if (!element)
        return;
    // Cleared first, so that reading an element a second time replaces the wheels and codes
    // instead of adding to them.
    m_Wheels.clear();
    m_Combinations.clear();
    const char* speed = RequiredAttribute(element, "wheelRotSpeed", kType);
    double rotSpeed = 1.0;
    // A missing attribute leaves the default of 1. Written as !(rotSpeed > 0.0), the test refuses
    // a NaN along with zero and negative values; values above 1000 are refused too.
    if (speed && (element->QueryDoubleAttribute("wheelRotSpeed", &rotSpeed) != TIXML_SUCCESS || !(rotSpeed > 0.0) ||
                  rotSpeed > 1000.0)) {
        // A turn must end: it takes 1 / speed seconds.
        LOG_ERROR("Minigame of type '%s' (row %i): 'wheelRotSpeed' \"%s\" is no positive number; 1 is used.", kType,
                  element->Row(), speed);
        rotSpeed = 1.0;
    }
    m_TurnSpeed = static_cast<float>(rotSpeed);
    m_TurnSound = Text(RequiredAttribute(element, "turnsound", kType));
    m_ButtonSound = Text(RequiredAttribute(element, "buttonsound", kType));
    m_Backdrop = Text(RequiredAttribute(element, "backdrop", kType));
    m_Shot = Text(RequiredAttribute(element, "shot", kType));
    m_CheckClickObject = Text(RequiredAttribute(element, "co_check", kType));
    TiXmlElement* help = element->FirstChildElement("help");
    m_HelpPatch = ChildText(help, "patch");
    m_HelpCondition = ChildText(help, "condition");

    for (TiXmlElement* w = element->FirstChildElement("wheel"); w; w = w->NextSiblingElement("wheel")) {
        auto wheel = std::make_unique<stonewheel>();
        wheel->id = Text(w->Attribute("id"));
        wheel->nodeName = Text(RequiredAttribute(w, "nodename", kType));
        wheel->turnLeftClickObject = Text(RequiredAttribute(w, "co_turn_left", kType));
        wheel->turnRightClickObject = Text(RequiredAttribute(w, "co_turn_right", kType));
        wheel->referenceSymbol = ReadInteger(RequiredAttribute(w, "startsymbol", kType));
        wheel->symbol = wheel->referenceSymbol;
        wheel->symbols = ReadIntegers(ChildText(w, "symbols").c_str());
        // Without symbols the step angle below would be a division by zero, so the wheel is
        // dropped before it gets into m_Wheels.
        if (wheel->symbols.empty()) {
            LOG_ERROR("Minigame of type '%s': the wheel '%s' (row %i) has no symbols; it is left out.", kType,
                      wheel->id.c_str(), w->Row());
            continue;
        }
        if (LastIndexOf(wheel->symbols, wheel->referenceSymbol) < 0)
            LOG_WARNING("Minigame of type '%s': the wheel '%s' (row %i) starts on %i, which is not among its symbols.",
                        kType, wheel->id.c_str(), w->Row(), wheel->referenceSymbol);
        // One step is the full circle shared out evenly: 8 symbols give 2 * pi / 8, about 0.785
        // radians or 45 degrees.
        wheel->stepAngle = Ogre::Math::TWO_PI / static_cast<float>(wheel->symbols.size());
        m_Wheels.push_back(std::move(wheel));
    }

    TiXmlElement* codes = element->FirstChildElement("codes");
    for (TiXmlElement* c = codes ? codes->FirstChildElement("combination") : nullptr; c;
         c = c->NextSiblingElement("combination")) {
        auto entry = std::make_unique<combination>();
        entry->condition = Text(c->Attribute("condition"));
        entry->event = Text(c->Attribute("event"));
        for (TiXmlElement* w = c->FirstChildElement("wheel"); w; w = w->NextSiblingElement("wheel"))
            entry->entries.emplace_back(Text(w->Attribute("id")), ReadInteger(w->GetText()));
        m_Combinations.push_back(std::move(entry));
    }
}

void cl_MGStoneWheels::ShowHelp(bool show)
{
    cl_Scene* scene = CurrentScene();
    cl_Patch* patch = scene && !m_HelpPatch.empty() ? scene->GetPatchByName(m_HelpPatch) : nullptr;
    if (!patch)
        return;
    if (show)
        patch->Show();
    else
        patch->Hide();
}

void cl_MGStoneWheels::OnStart(const std::string& name)
{
    m_PreviousView = ShowView(m_Backdrop, m_Shot);
    ShowHelp(!m_HelpCondition.empty() && FirstBool(RunScriptForResults(m_HelpCondition)));
    // Each run starts with every wheel at rest.
    m_TurningWheels.clear();
    InitStoneWheels();
}

// Ties the wheels to the nodes of the current scene and settles their symbols. On a first run the
// nil guard in the query makes the script return nothing instead of indexing a missing table, and
// the wheel then takes its reference symbol.
void cl_MGStoneWheels::InitStoneWheels()
{
    cl_Scene* scene = CurrentScene();
    m_OgreSceneManager = scene ? scene->GetOgreSceneManager() : nullptr;
    for (auto& wheel : m_Wheels) {
        wheel->node = FindNode(m_OgreSceneManager, wheel->nodeName, kType, "the wheel '" + wheel->id + "'");
        // Orientation and reference symbol form a pair: the orientation the node has now is taken
        // to show the reference symbol settled below, and RestOrientation measures from there.
        wheel->baseOrientation = wheel->node ? wheel->node->getOrientation() : Ogre::Quaternion::IDENTITY;
        wheel->turned = 0.0f;
        // A wheel the saved table lacks is a logged script error.
        if (SavedInteger("if " + kSaveTable + " ~= nil then return " + SavedKey(kSaveTable, wheel->id) + ".symbol end",
                         wheel->symbol)) {
            wheel->referenceSymbol = wheel->symbol;
        } else {
            wheel->symbol = wheel->referenceSymbol;
        }
    }
}

// Works from positions in the symbol list, not from the node, so a turn cut short still has a
// definite end. With 8 symbols, the reference at index 2 and the shown symbol at index 3, the
// result is (2 - 3) * 45, a yaw of -45 degrees from the base. If either symbol is not in the list,
// the base orientation is returned.
Ogre::Quaternion cl_MGStoneWheels::RestOrientation(const stonewheel& wheel) const
{
    const int reference = LastIndexOf(wheel.symbols, wheel.referenceSymbol);
    const int shown = LastIndexOf(wheel.symbols, wheel.symbol);
    if (reference < 0 || shown < 0)
        return wheel.baseOrientation;
    return YawRotation(static_cast<float>(reference - shown) * wheel.stepAngle) * wheel.baseOrientation;
}

bool cl_MGStoneWheels::Update(float seconds)
{
    cl_Minigame::Update(seconds);
    if (cl_IngameMenu* hud = Hud())
        hud->SetBusy(IsRotating());
    // The loop head has no increment: erasing moves the next entry into slot i, so i advances only
    // past a wheel that is still turning.
    for (size_t i = 0; i < m_TurningWheels.size();) {
        const int index = m_TurningWheels[i];
        if (index < 0 || index >= static_cast<int>(m_Wheels.size())) {
            m_TurningWheels.erase(m_TurningWheels.begin() + static_cast<long>(i));
            continue;
        }
        stonewheel& wheel = *m_Wheels[static_cast<size_t>(index)];
        if (!TurnByStep(wheel.node, wheel.turned, wheel.stepAngle, m_TurnSpeed, seconds, wheel.direction == kTurnLeft)) {
            ++i;
            continue;
        }
        // The turn is over, and the node is set to the computed orientation so that rounding in
        // the frame steps cannot add up over many turns.
        if (wheel.node)
            wheel.node->setOrientation(RestOrientation(wheel));
        m_TurningWheels.erase(m_TurningWheels.begin() + static_cast<long>(i));
    }
    return true;
}

// The symbol takes its new value before the node has moved, so a check, a save or an abort during
// the turn works with the target. If TurnStoneWheel reports failure, the old symbol stays.
void cl_MGStoneWheels::RotateOneWheel(int index, int direction)
{
    if (index < 0 || index >= static_cast<int>(m_Wheels.size()))
        return;
    stonewheel& wheel = *m_Wheels[static_cast<size_t>(index)];
    PlayEffect(m_TurnSound);
    wheel.direction = direction;
    m_TurningWheels.push_back(index);
    int turned = wheel.symbol;
    if (TurnStoneWheel(wheel.symbols, wheel.symbol, direction, turned))
        wheel.symbol = turned;
    LogMove(string_format("Stone wheel '%s' turns to symbol %i", wheel.id.c_str(), wheel.symbol));
}

void cl_MGStoneWheels::MouseUp(float x, float y, int button)
{
    // Clicks are dropped during a turn, even in the exit area, so a second turn is not started on
    // top of the first.
    if (IsRotating())
        return;
    if (cl_Scene::IsWithinExitArea(x, y)) {
        SendToCaller("exit");
        return;
    }
    cl_Scene* scene = CurrentScene();
    if (!scene)
        return;
    const st_SceneHit hit = scene->HitTest(x, y, kQueryMask);
    if (!hit.hit || !hit.entity)
        return;
    const std::string& name = hit.entity->getName();
    if (name == m_CheckClickObject) {
        cl_ItemManager* items = cl_ItemManager::GetSingleton();
        if (cl_PatchItem* button = items ? items->GetPatchItem(kCheckButtonItem) : nullptr) {
            // This object is handed over to be told when the animation is done, and OnDone then
            // makes the check. The symbols are therefore read at that moment, not at the click.
            button->PlayAnimation("in", this);
        } else {
            // Without the animated button the press is checked at once.
            LOG_WARNING("Minigame of type '%s': there is no patch item '%s'; the wheels are checked at once.", kType,
                        kCheckButtonItem);
            checkCombination();
        }
        PlayEffect(m_ButtonSound);
        return;
    }
    for (size_t i = 0; i < m_Wheels.size(); ++i) {
        if (name == m_Wheels[i]->turnLeftClickObject) {
            RotateOneWheel(static_cast<int>(i), kTurnLeft);
            return;
        }
        if (name == m_Wheels[i]->turnRightClickObject) {
            RotateOneWheel(static_cast<int>(i), kTurnRight);
            return;
        }
    }
}

void cl_MGStoneWheels::OnDone(en_ActionResult result)
{
    checkCombination();
}

void cl_MGStoneWheels::checkCombination()
{
    std::vector<std::pair<std::string, int>> shown;
    for (const auto& wheel : m_Wheels)
        shown.emplace_back(wheel->id, wheel->symbol);
    // MatchCombination gets plain values while m_Combinations holds pointers, so copies are made.
    // 'found' refers into this local list, which keeps the event string alive until SendToCaller
    // has returned.
    std::vector<combination> codes;
    for (const auto& c : m_Combinations)
        codes.push_back(*c);
    const int match = MatchCombination(codes, shown);
    if (match < 0)
        return;
    const combination& found = codes[static_cast<size_t>(match)];
    // A matching code is not enough: its condition script must also answer true, or nothing is
    // sent.
    if (FirstBool(RunScriptForResults(found.condition)))
        SendToCaller(found.event);
}

void cl_MGStoneWheels::MouseMoved(float x, float y)
{
    cl_IngameMenu* hud = Hud();
    if (!hud)
        return;
    hud->SetExit(cl_Scene::IsWithinExitArea(x, y));
    cl_Scene* scene = CurrentScene();
    const st_SceneHit hit = scene ? scene->HitTest(x, y, kQueryMask) : st_SceneHit();
    bool selected = false;
    if (hit.hit && hit.entity) {
        const std::string& name = hit.entity->getName();
        selected = name == m_CheckClickObject;
        for (const auto& wheel : m_Wheels)
            selected = selected || name == wheel->turnLeftClickObject || name == wheel->turnRightClickObject;
    }
    hud->SetSelected(selected);
}

void cl_MGStoneWheels::KeyPressed(int key)
{
    if (key == kKeyEscape && !IsRotating())
        SendToCaller("exit");
}

void cl_MGStoneWheels::FillHotSpots(std::vector<st_HotSpotEntry>& hotSpots)
{
    FillClickObjectHotSpot(hotSpots, m_CheckClickObject, "use", "mg_stonewheels_startbutton");
}

void cl_MGStoneWheels::OnAbort()
{
    ShowHelp(false);
    // A turn cut short puts its wheel at rest on its new symbol, so the next run starts from there.
    for (const int index : m_TurningWheels) {
        if (index >= 0 && index < static_cast<int>(m_Wheels.size()) && m_Wheels[static_cast<size_t>(index)]->node)
            m_Wheels[static_cast<size_t>(index)]->node->setOrientation(RestOrientation(*m_Wheels[static_cast<size_t>(index)]));
    }
    m_TurningWheels.clear();
    std::vector<st_SavedCircle> saved;
    for (auto& wheel : m_Wheels) {
        wheel->turned = 0.0f;
        // The angle is computed from the symbol, so even a wheel caught in mid-turn is saved with
        // its final angle.
        saved.push_back({wheel->id, YawDegrees(RestOrientation(*wheel)), wheel->symbol});
    }
    SaveCircles(kSaveTable, saved);
    ReleaseHud();
    RestoreView(m_PreviousView);
}
