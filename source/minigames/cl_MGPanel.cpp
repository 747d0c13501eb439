/*
 * Runs a puzzle of rotating circles, each showing one of its symbols, with a button that has the
 * combination scored and lamps that show the score. A click changes a circle's index at once,
 * while Update turns its node over the following frames. A button press runs its time in Update,
 * then chkSymbols compares shown and right symbols and sets the lamp targets and a pending result.
 * Update walks the lamps towards their targets and sends the result to the caller when they have
 * settled. FromXml must have filled the circles before OnStart, and OnAbort saves their positions
 * for the next start.
 */
#include "minigames/cl_MGPanel.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <tinyxml.h>
#include "GUI/hud/cl_IngameMenu.h"
#include "common/Argument.h"
#include "common/CommonIncludes.h"
#include "common/Logger.h"
#include "graphics/items/cl_ItemManager.h"
#include "graphics/scene/cl_Scene.h"
#include "minigames/PuzzleRules.h"
#include "minigames/PuzzleSupport.h"

using namespace PuzzleSupport;

namespace {

const char* const kType = "panel";
// InitCircles reads from this table and OnAbort writes to it, so both must use the same name or
// the circles lose their positions.
const std::string kSaveTable = "_globals.mg_mastermind";

std::string ScriptText(TiXmlElement* scripts, const char* name)
{
    TiXmlElement* child = scripts ? scripts->FirstChildElement(name) : nullptr;
    const char* text = child ? child->GetText() : nullptr;
    return text ? text : "";
}

// Constructing a std::string from a null pointer is undefined, so a missing attribute becomes an
// empty text here.
std::string Text(const char* text)
{
    return text ? text : "";
}

}  // namespace

void cl_MGPanel::FromXml(TiXmlElement* element)
{
    if (!element)
        return;
    m_Circles.clear();
    m_Lamps.clear();
    m_Backdrop = Text(RequiredAttribute(element, "backdrop", kType));
    m_Shot = Text(RequiredAttribute(element, "shot", kType));
    m_ButtonClickObject = Text(RequiredAttribute(element, "clickobject", kType));
    m_ButtonNodeName = Text(RequiredAttribute(element, "buttonnode", kType));
    m_TurnSound = Text(RequiredAttribute(element, "turnsound", kType));
    m_ButtonSound = Text(RequiredAttribute(element, "buttonsound", kType));

    for (TiXmlElement* c = element->FirstChildElement("circle"); c; c = c->NextSiblingElement("circle")) {
        auto entry = std::make_unique<circle>();
        entry->id = Text(RequiredAttribute(c, "id", kType));
        entry->rightSymbol = ReadInteger(RequiredAttribute(c, "rightsymbol", kType));
        entry->nodeName = Text(RequiredAttribute(c, "node", kType));
        entry->clickObject = Text(RequiredAttribute(c, "clickobject", kType));
        TiXmlElement* symbols = c->FirstChildElement("symbols");
        entry->symbols = ReadIntegers(symbols ? symbols->GetText() : nullptr);
        if (entry->symbols.empty()) {
            // A circle needs a symbol to show; without one no turn has a size.
            LOG_ERROR("Minigame of type '%s': the circle '%s' (row %i) has no symbols; it is left out.", kType,
                      entry->id.c_str(), c->Row());
            continue;
        }
        // One symbol takes an equal share of the full turn: 8 symbols give 45 degrees, held in
        // radians.
        entry->stepAngle = Ogre::Math::TWO_PI / static_cast<float>(entry->symbols.size());
        TiXmlElement* scripts = c->FirstChildElement("scripts");
        entry->rotateCW = ScriptText(scripts, "rotateCW");
        entry->rotateCCW = ScriptText(scripts, "rotateCCW");
        m_Circles.push_back(std::move(entry));
    }

    TiXmlElement* board = element->FirstChildElement("scoreboard");
    // Without lamps the puzzle can still be played: Update finds nothing to wait for and sends the
    // result in the frame that produces it.
    if (!board) {
        LOG_ERROR("Minigame of type '%s' (row %i) has no 'scoreboard'; its lamps stay dark.", kType, element->Row());
        m_ScoreboardSound.clear();
        return;
    }
    m_ScoreboardSound = Text(RequiredAttribute(board, "sound", kType));
    for (TiXmlElement* i = board->FirstChildElement("item"); i; i = i->NextSiblingElement("item")) {
        auto lamp = std::make_unique<scoreboard>();
        lamp->id = Text(RequiredAttribute(i, "id", kType));
        lamp->patchItemId = Text(RequiredAttribute(i, "patchitemid", kType));
        TiXmlElement* scripts = i->FirstChildElement("scripts");
        lamp->rotateCW = ScriptText(scripts, "rotateCW");
        lamp->rotateCCW = ScriptText(scripts, "rotateCCW");
        m_Lamps.push_back(std::move(lamp));
    }
    if (m_Lamps.size() < m_Circles.size())
        LOG_WARNING("Minigame of type '%s' (row %i) has %i lamps for %i circles; the last results are not shown.",
                    kType, element->Row(), static_cast<int>(m_Lamps.size()), static_cast<int>(m_Circles.size()));
}

void cl_MGPanel::OnStart(const std::string& name)
{
    m_Results.clear();
    // The returned view is kept because OnAbort hands it to RestoreView.
    m_PreviousView = ShowView(m_Backdrop, m_Shot);
    m_Result.clear();
    m_ButtonTimeLeft = 0.0f;
    InitCircles();
}

void cl_MGPanel::InitCircles()
{
    cl_Scene* scene = CurrentScene();
    m_OgreSceneManager = scene ? scene->GetOgreSceneManager() : nullptr;
    for (auto& c : m_Circles) {
        c->node = FindNode(m_OgreSceneManager, c->nodeName, kType);
        c->turned = 0.0f;
        c->current = 0;
        c->rotating = false;
        const Ogre::Quaternion present = c->node ? c->node->getOrientation() : Ogre::Quaternion::IDENTITY;
        c->baseOrientation = present;
        // A first start has nothing saved: asked without an error.
        const std::string key = SavedKey(kSaveTable, c->id);
        int saved = 0;
        if (SavedInteger("if " + kSaveTable + " ~= nil and " + key + " ~= nil then return " + key + ".symbol end", saved)) {
            // baseOrientation stands for index 0, and every later resting pose is computed from
            // it. With 8 symbols and saved index 2 the base lies 90 degrees from the present pose;
            // Update's opposite turn for index 2 leads back to exactly that pose.
            const int count = static_cast<int>(c->symbols.size());
            // A saved index from another definition is brought into range.
            c->current = WrapIndex(saved, 0, count);
            // The node already shows the saved symbol: its base is that many steps back.
            c->baseOrientation = YawRotation(c->current * c->stepAngle) * present;
        }
    }
    m_Results.clear();
    // The lamps must have their starting colour before chkSymbols, which at once begins to move
    // them from it. The silent call lights them for the opening position without leaving a result
    // for the caller.
    for (auto& lamp : m_Lamps)
        lamp->colour = RED;
    chkSymbols(true);
    m_ButtonNode = FindNode(m_OgreSceneManager, m_ButtonNodeName, kType);
    m_ButtonRest = m_ButtonNode ? m_ButtonNode->getPosition() : Ogre::Vector3::ZERO;
}

bool cl_MGPanel::Update(float seconds)
{
    cl_Minigame::Update(seconds);

    if (IsPressing()) {
        m_ButtonTimeLeft -= seconds;
        bool over = false;
        if (m_ButtonTimeLeft <= 0.0f) {
            m_ButtonTimeLeft = 0.0f;
            over = true;
        }
        // The remaining time is folded into a way down and back. For a press of 0.4 seconds, 0.3
        // left gives 1.5 and so 0.5 on the way down, 0.2 left gives 1 at the lowest point, and 0
        // left gives 0 at rest.
        float t = m_ButtonTimeLeft * 2.0f / m_ButtonPressDuration;
        if (t > 1.0f)
            t = 2.0f - t;
        if (m_ButtonNode)
            m_ButtonNode->setPosition(m_ButtonRest + Ogre::Vector3(0.0f, -1.0f, 0.0f) * EaseInEaseOut(t) * 2.0f);
        // Scoring waits for the end of the press. A circle that is still turning does no harm to
        // it, because its index already names the symbol it will stop at.
        if (over)
            chkSymbols(false);
    }

    for (auto& c : m_Circles) {
        if (!c->rotating || !TurnByStep(c->node, c->turned, c->stepAngle, m_TurnSpeed, seconds, c->counterClockwise))
            continue;
        c->rotating = false;
        // The final pose is set from the index instead of the summed frame steps, so rounding
        // errors cannot build up over many turns.
        if (c->node)
            c->node->setOrientation(YawRotation(-c->current * c->stepAngle) * c->baseOrientation);
    }

    // A lamp takes one colour step at a time, so this is repeated each frame until it reaches its
    // target. It has to come before the settled test below, or a lamp resting between two steps
    // would pass for finished.
    for (size_t i = 0; i < m_Results.size(); ++i)
        moveScoreboardToColor(static_cast<int>(i), m_Results[i]);

    if (!m_Result.empty()) {
        bool settled = true;
        // Both bounds are needed: results beyond the last lamp have nothing to wait for.
        for (size_t i = 0; i < m_Results.size() && i < m_Lamps.size(); ++i)
            settled = settled && !m_Lamps[i]->IsAnimating();
        if (settled) {
            // The pending result is copied and cleared before sending, so it goes out once even if
            // the caller's reaction leads back into this panel.
            const std::string result = m_Result;
            m_Result.clear();
            SendToCaller(result);
        }
    }
    return true;
}

void cl_MGPanel::moveScoreboardToColor(int index, int target)
{
    if (index < 0 || index >= static_cast<int>(m_Lamps.size()))
        return;
    scoreboard& lamp = *m_Lamps[static_cast<size_t>(index)];
    // A running animation is left to finish; Update asks again in later frames.
    if (lamp.colour == target || lamp.IsAnimating())
        return;
    // The colour is recorded when its step begins, not when the animation ends, so the colour
    // alone does not tell whether a lamp is at rest.
    lamp.colour = NextLampColour(lamp.colour);
    cl_ItemManager* items = cl_ItemManager::GetSingleton();
    if (items && items->GetPatchItem(lamp.patchItemId)) {
        lamp.animated = true;
        lamp.animation.PlayPatchAnimation(lamp.patchItemId, LampAnimation(lamp.colour));
    } else {
        // Without its patch item a lamp would never report an ended step, and the result
        // would never reach the caller: it changes colour unseen instead.
        LOG_WARNING("Minigame of type '%s': the lamp '%s' has no patch item '%s'.", kType, lamp.id.c_str(),
                    lamp.patchItemId.c_str());
    }
    PlayEffect(m_ScoreboardSound);
    if (!lamp.rotateCCW.empty())
        RunScript(lamp.rotateCCW);
}

void cl_MGPanel::chkSymbols(bool silent)
{
    std::vector<int> right;
    std::vector<int> shown;
    for (const auto& c : m_Circles) {
        right.push_back(c->rightSymbol);
        // The index is valid because FromXml leaves out circles without symbols and every change
        // of current goes through WrapIndex.
        shown.push_back(c->symbols[static_cast<size_t>(c->current)]);
    }
    const st_PanelScore score = ScorePanel(right, shown);
    m_Results = score.lamps;
    // Winning takes as many green lamps in the score as there are circles; anything less is
    // "wrong", and the panel stays playable.
    if (!silent)
        m_Result = score.green == static_cast<int>(m_Circles.size()) ? "win" : "wrong";
    for (size_t i = 0; i < m_Results.size(); ++i)
        moveScoreboardToColor(static_cast<int>(i), m_Results[i]);
}

void cl_MGPanel::rotateCircle(int index, int direction)
{
    if (index < 0 || index >= static_cast<int>(m_Circles.size()))
        return;
    circle& c = *m_Circles[static_cast<size_t>(index)];
    PlayEffect(m_TurnSound);
    // Until Update clears this flag, MouseUp ignores further clicks on the circle, so one turn
    // cannot overlap the next.
    c.rotating = true;
    const int count = static_cast<int>(c.symbols.size());
    // Only -1 means counterclockwise; any other value turns clockwise. The index wraps at both
    // ends: with 8 symbols, -1 leads from 0 to 7 and 1 from 7 to 0.
    if (direction == -1) {
        c.counterClockwise = true;
        c.current = WrapIndex(c.current, -1, count);
        if (!c.rotateCCW.empty())
            RunScriptForResults(c.rotateCCW);
    } else {
        c.counterClockwise = false;
        c.current = WrapIndex(c.current, 1, count);
        if (!c.rotateCW.empty())
            RunScriptForResults(c.rotateCW);
    }
    const bool shown = c.current >= 0 && c.current < count;
    LogMove(string_format("Panel circle '%s' turns to symbol %i", c.id.c_str(),
                          shown ? c.symbols[static_cast<size_t>(c.current)] : 0));
}

void cl_MGPanel::MouseMoved(float x, float y)
{
    cl_IngameMenu* hud = Hud();
    if (hud && cl_Scene::IsWithinExitArea(x, y))
        hud->SetExit(true);
    cl_Scene* scene = CurrentScene();
    if (!scene || !hud)
        return;
    const st_SceneHit hit = scene->HitTest(x, y, kQueryMask);
    bool selected = false;
    if (hit.hit && hit.entity) {
        const std::string& name = hit.entity->getName();
        selected = name == m_ButtonClickObject;
        // A turning circle is not highlighted, in line with MouseUp, which would ignore a click on
        // it.
        for (const auto& c : m_Circles)
            selected = selected || (name == c->clickObject && !c->rotating);
    }
    hud->SetSelected(selected);
}

void cl_MGPanel::MouseUp(float x, float y, int button)
{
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
    if (name == m_ButtonClickObject) {
        // Clicks during a press are swallowed, so the press time is not restarted and a press is
        // scored once.
        if (!IsPressing()) {
            m_ButtonTimeLeft = m_ButtonPressDuration;
            PlayEffect(m_ButtonSound);
        }
        return;
    }
    // The circles are locked during a press, so the combination scored at its end is the one that
    // was set when the button was clicked.
    if (IsPressing())
        return;
    // OIS numbers the right button 1.
    const bool right = button == 1;
    // The loop does not stop at the first match: circles that share a click object turn together.
    for (size_t i = 0; i < m_Circles.size(); ++i) {
        if (m_Circles[i]->clickObject == name && !m_Circles[i]->rotating)
            rotateCircle(static_cast<int>(i), right ? 1 : -1);
    }
}

void cl_MGPanel::KeyPressed(int key)
{
    if (key == kKeyEscape)
        SendToCaller("exit");
}

void cl_MGPanel::FillHotSpots(std::vector<st_HotSpotEntry>& hotSpots)
{
    FillClickObjectHotSpot(hotSpots, m_ButtonClickObject, "use", "mg_stonewheels_startbutton");
}

void cl_MGPanel::OnAbort()
{
    ReleaseHud();
    std::vector<st_SavedCircle> saved;
    for (auto& c : m_Circles) {
        c->turned = 0.0f;
        // The index into symbols is saved, not the symbol's own number, because InitCircles takes
        // the value back as an index. A circle without a node is saved with angle 0.
        saved.push_back({c->id, c->node ? YawDegrees(c->node->getOrientation()) : 0, c->current});
    }
    SaveCircles(kSaveTable, saved);
    RestoreView(m_PreviousView);
}
