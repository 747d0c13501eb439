/*
 * Runs a two-part table puzzle of ten buttons, three discs and a cylinder, whose progress lives in
 * the stage's stored variables. ClassifyHit names what was hit, and Click lets the Can methods
 * allow or refuse it; an accepted button or disc click changes the stored value at once and then
 * queues an animation. Update moves the queued animations, and whenever one ends it calls
 * CheckGamestate, which judges the stored values as soon as no button or disc is moving. That same
 * call drives the transition between the parts step by step. OnSceneLoaded has to come first,
 * because it restores the state the other methods branch on.
 */
#include "minigames/cl_MGTableLogic.h"

#include "minigames/PuzzleSupport.h"

#include <algorithm>
#include <cstdio>

namespace {

const char* const kTopDark = "Altar_zylinder_top";
const char* const kTopGlow = "Altar_zylinder_top_glow";
const char* const kSideRust = "Atlar_Zylinder_Seite_rost";
const char* const kDiscLit = "scheibe_an";
const char* const kDiscDark = "scheibe_aus";

// Click objects in the order of the table of buttons: "co_button10" is button 6.
const char* const kClickObjects[10] = {"co_button01", "co_button02", "co_button03", "co_button04", "co_button05",
                                       "co_button10", "co_button06", "co_button07", "co_button08", "co_button09"};

// Part-one pattern (buttons 3 and 8 do not count) and part-two pattern, 1-based.
const int kPart1[11] = {0, 0, 1, -1, 0, 1, 0, 1, -1, 1, 1};
// Entry 0 is padding so that button numbers index directly. Part two wants buttons 4, 5, 7, 8 and
// 10 on and the other five off.
const int kPart2[11] = {0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 1};

// Time for one 40 degree step of the outer, middle and inner disc in part one. AnimateWheel turns
// these into 40, about 53 and 80 degrees per second.
const float kDiscSeconds[3] = {1.0f, 0.75f, 0.5f};

// Buttons 3 and 8 have frames of their own, never glow and cannot be clicked in part one. They
// must stay the same two that kPart1 marks with -1, or part one would demand a button the player
// cannot press.
bool NoGlow(int button)
{
    return button == 3 || button == 8;
}

// Puts one number into a short text, mostly to name a stored variable: Key("knopf_%i", 7) gives
// "knopf_7".
std::string Key(const char* format, int value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

const char* const cl_MGTableLogic::kCylinder = "ao_Spiegelzylinder";
const char* const cl_MGTableLogic::kDiscs[3] = {"ao_AltarScheibe_aussen", "ao_AltarScheibe_Mitte",
                                                "ao_AltarScheibe_innen"};
// The three disc sounds stand in disc order, and WheelClicked computes its sound as SOUND_WHEEL1 +
// disc - 1, so their enumerators have to stay consecutive.
const char* const cl_MGTableLogic::kSoundNames[SOUND_COUNT] = {
    "wheel1", "wheel2", "wheel3", "wheels", "button_on", "button_off", "button_switch", "cylinder"};

void cl_MGTableLogic::Play(en_Sound sound)
{
    m_Stage.PlaySound(m_Sounds[sound]);
}

// Changes the member and the stored value together, so a reloaded scene resumes in the state
// reached here.
void cl_MGTableLogic::SetGamestate(en_MGTableGamestate state)
{
    m_Gamestate = state;
    m_Stage.SetInt("gamestate", state);
    PuzzleSupport::LogMove(Key("Altar table enters part %i", state));
}

void cl_MGTableLogic::OnSceneLoaded()
{
    const int stored = m_Stage.GetInt("gamestate");
    // Values other than 1 and 2 open part one.
    m_Gamestate = stored == 1 ? MGTABLE_TRANSITION : stored == 2 ? MGTABLE_PART2 : MGTABLE_PART1;
    // Cleared on each load, so a table that was saved with part two solved sends "win" again from
    // the check below.
    m_WinSent = false;
    m_Stage.Send("start");
    m_Stage.InitClickObjects();
    InitButtons();
    InitWheels();
    InitCylinder();
    // Where a saved table stands, so a player's script can go on from there.
    std::string on;
    for (int i = 1; i <= 10; ++i)
        if (m_Stage.GetBool(Key("knopf_%i", i)))
            on += Key(" %i", i);
    PuzzleSupport::LogMove(Key("Altar table opens in part %i, discs at ", m_Stage.GetInt("gamestate")) +
                           std::to_string(m_Stage.GetInt("wheels")) + ", buttons on:" + on);
    // Needed even though nothing has moved yet: a table saved during the transition refuses
    // clicks, and this call is what sets its steps going.
    CheckGamestate(true);
}

// Resting frames of a button. Ordinary buttons rest at 0 or 6 in part one and at 10 or 15
// afterwards; buttons 3 and 8 rest at 0, later at 4 or 9. The transition state already uses the
// part-two frames.
int cl_MGTableLogic::GetCurentFrameByButtonId(int button, bool on) const
{
    if (m_Gamestate == MGTABLE_PART1)
        return NoGlow(button) ? 0 : (on ? 6 : 0);
    if (NoGlow(button))
        return on ? 9 : 4;
    return on ? 15 : 10;
}

void cl_MGTableLogic::SetGlow(int button, bool on)
{
    if (!NoGlow(button))
        m_Stage.SetGlow(button, on);
}

// Ties the glow to the flip in part one: turning on from 0 to 6 lights the button at frame 3,
// turning off from 6 to 0 darkens it at frame 2.
void cl_MGTableLogic::UpdateGlow(int button, int frame)
{
    if (m_Gamestate == MGTABLE_PART1)
        SetGlow(button, frame > 2);
}

void cl_MGTableLogic::InitButtons()
{
    for (int i = 1; i <= 10; ++i) {
        const bool on = m_Stage.GetBool(Key("knopf_%i", i));
        m_Stage.SetButtonFrame(i, GetCurentFrameByButtonId(i, on));
        SetGlow(i, m_Gamestate == MGTABLE_PART1 && on);
    }
    // Remembers a pattern that was already right when the scene opened, so CheckGamestate does not
    // send "juhuu" for it a second time.
    if (m_Gamestate == MGTABLE_PART1)
        m_PartOneReported = CheckButtonsPart1();
}

// TurnDisc adds to the present angle, so this expects discs that have not been turned yet. Nine
// positions of 40 degrees make a full circle; position 4 gives 160 degrees. The transition needs
// no turning, since part one ends only with the three discs at position 0.
void cl_MGTableLogic::InitWheels()
{
    if (m_Gamestate == MGTABLE_PART1) {
        for (int d = 1; d <= 3; ++d)
            m_Stage.TurnDisc(d, float(m_Stage.GetInt(Key("wheel_%i", d))) * 40.0f);
    } else if (m_Gamestate == MGTABLE_PART2) {
        const int wheels = m_Stage.GetInt("wheels");
        for (int d = 1; d <= 3; ++d)
            m_Stage.TurnDisc(d, float(wheels) * 40.0f);
        SetDiscs(true, true, true);
    }
}

void cl_MGTableLogic::InitCylinder()
{
    // MoveCylinder is relative as well. This repeats the lift that the transition animates, for a
    // scene that opens in part two.
    if (m_Gamestate == MGTABLE_PART2)
        m_Stage.MoveCylinder(Ogre::Vector3::UNIT_Y * kCylinderLift);
    if (m_Stage.TaskItemInState("no1"))
        m_Stage.SetMaterial(kCylinder, kSideRust, 0);
    else if (m_Gamestate == MGTABLE_PART2)
        m_Stage.SetReflectionScroll(Ogre::Vector2(float(m_Stage.GetInt("wheels")) / 9.0f, 0.0f));
    if (!m_Stage.TaskItemInState("tisch"))
        m_Stage.SetCylinderVisible(false);
}

bool cl_MGTableLogic::CheckButtonsPart1()
{
    // A pattern value of -1 skips the button, whatever is stored for it.
    for (int i = 1; i <= 10; ++i)
        if (kPart1[i] >= 0 && m_Stage.GetBool(Key("knopf_%i", i)) != (kPart1[i] == 1))
            return false;
    return true;
}

// Unlike part one, this compares all ten buttons, since 3 and 8 can be clicked by now.
bool cl_MGTableLogic::CheckButtonsPart2()
{
    for (int i = 1; i <= 10; ++i)
        if (m_Stage.GetBool(Key("knopf_%i", i)) != (kPart2[i] == 1))
            return false;
    return true;
}

void cl_MGTableLogic::SetDiscs(bool outer, bool middle, bool inner)
{
    const bool lit[3] = {outer, middle, inner};
    for (int d = 0; d < 3; ++d)
        m_Stage.SetMaterial(kDiscs[d], lit[d] ? kDiscLit : kDiscDark, 0);
}

// Looks at the discs from the outside in and stops at the first that is not at position 0.
// Difficulty 0 shows how far the player has come: with positions 0, 4, 0 just the outer disc
// lights and "wheel1" is sent, although the inner disc is right too. Other difficulties give no
// sign until the three are right.
bool cl_MGTableLogic::CheckWheels()
{
    const bool easy = m_Stage.GetDifficulty() == 0;
    if (m_Stage.GetInt("wheel_1") != 0) {
        if (easy)
            SetDiscs(false, false, false);
        return false;
    }
    if (m_Stage.GetInt("wheel_2") != 0) {
        if (easy) {
            SetDiscs(true, false, false);
            m_Stage.Send("wheel1");
        }
        return false;
    }
    if (m_Stage.GetInt("wheel_3") != 0) {
        if (easy) {
            SetDiscs(true, true, false);
            m_Stage.Send("wheel2");
        }
        return false;
    }
    SetDiscs(true, true, true);
    return true;
}

void cl_MGTableLogic::CheckGamestate(bool atSceneLoad)
{
    // While a button or disc still moves, the check is left to the animation that ends last. This
    // also makes both buttons of a transition pair finish before the next pair starts.
    if (!m_Buttons.empty() || !m_Wheels.empty())
        return;
    switch (m_Gamestate) {
    case MGTABLE_PART1:
        if (CheckButtonsPart1()) {
            m_Stage.SetMaterial(kCylinder, kTopGlow, 1);
            m_Stage.Send("buttons");
            // "juhuu" goes out once per solving; the flag falls again when the pattern is broken,
            // whereas "buttons" is sent at each check that finds it right.
            if (!m_PartOneReported) {
                m_Stage.Send("juhuu");
                m_PartOneReported = true;
            }
            if (CheckWheels()) {
                // Part two reads the same ten variables, so they are cleared here to let it begin
                // with its buttons off.
                for (int i = 1; i <= 10; ++i)
                    m_Stage.SetBool(Key("knopf_%i", i), false);
                SetGamestate(MGTABLE_TRANSITION);
                m_TransitionStep = 0;
                // No animation is left to trigger the next check at this point, so the first
                // transition step is started directly.
                CheckGamestate(false);
            }
        } else {
            m_PartOneReported = false;
            m_Stage.SetMaterial(kCylinder, kTopDark, 1);
            if (atSceneLoad)
                m_Stage.Send("wrong_buttons");
            SetDiscs(false, false, false);
        }
        break;
    case MGTABLE_TRANSITION:
        TransitionStep();
        break;
    case MGTABLE_PART2:
        if (CheckButtonsPart2() && !m_WinSent) {
            m_WinSent = true;
            m_Stage.Send("win");
        }
        break;
    }
}

// Performs one step per call and counts on: steps 0 to 4 flip a pair of buttons, step 5 lifts the
// cylinder, and the call after that opens part two. The end of each animation brings the next call
// through CheckGamestate.
void cl_MGTableLogic::TransitionStep()
{
    static const int kPairs[5][2] = {{1, 6}, {2, 7}, {3, 8}, {4, 9}, {5, 10}};
    if (m_TransitionStep < 5) {
        for (int button : kPairs[m_TransitionStep]) {
            if (NoGlow(button)) {
                // The flips end at 4 and 10, exactly the "off" frames that
                // GetCurentFrameByButtonId gives for part two, so the next click continues without
                // a jump.
                AnimateButton(button, 1, 4);
            } else {
                AnimateButton(button, 7, 10);
                SetGlow(button, false);
            }
        }
        Play(SOUND_BUTTON_SWITCH);
        ++m_TransitionStep;
    } else if (m_TransitionStep == 5) {
        AnimateCylinder(1.0f, Ogre::Vector3::UNIT_Y, kCylinderLift);
        AnimateReflection(1.0f, Ogre::Vector2(0.0f, -1.0f), 1.0f);
        Play(SOUND_CYLINDER);
        ++m_TransitionStep;
    } else {
        // Reached once the cylinder has stopped. Until here the stored state is still the
        // transition, so leaving earlier replays it on the next load.
        m_Stage.Send("part2");
        m_Stage.Send("juhuu");
        SetGamestate(MGTABLE_PART2);
    }
}

// The direction follows from the two frames, and Update needs it to know on which side of the
// target the flip has ended. From 9 to 4 the rate is negative and the end is any frame at or below
// 4.
void cl_MGTableLogic::AnimateButton(int button, int from, int to)
{
    m_Stage.StartButtonFlip(button, from, from < to ? 14.0f : -14.0f);
    st_MGTableAniButton entry;
    entry.button = button;
    entry.ascending = from < to;
    entry.target = to;
    m_Buttons.push_back(entry);
}

void cl_MGTableLogic::AnimateWheel(int disc, bool forward, float seconds)
{
    st_MGTableAniWheel entry;
    entry.disc = disc;
    entry.forward = forward;
    entry.speed = 40.0f / seconds;
    m_Wheels.push_back(entry);
}

// Replaces a movement still under way. The direction should have length 1, because speed and
// distance are measured along it.
void cl_MGTableLogic::AnimateCylinder(float seconds, const Ogre::Vector3& direction, float distance)
{
    m_Cylinder = std::make_unique<st_MGTableAniCylinder>();
    m_Cylinder->direction = direction;
    m_Cylinder->speed = distance / seconds;
    m_Cylinder->distance = distance;
}

void cl_MGTableLogic::AnimateReflection(float seconds, const Ogre::Vector2& direction, float amount)
{
    // In this state InitCylinder gives the cylinder the rust material and sets no scroll, so the
    // animation is left out as well.
    if (m_Stage.TaskItemInState("no1"))
        return;
    m_Reflection = std::make_unique<st_MGTableAniReflection>();
    m_Reflection->direction = direction;
    m_Reflection->speed = amount / seconds;
    m_Reflection->amount = amount;
}

bool cl_MGTableLogic::IsAnimating() const
{
    return !m_Buttons.empty() || !m_Wheels.empty() || m_Cylinder || m_Reflection;
}

// Drops the movements where they stand: nothing is brought to its end position and no check runs,
// while the stored values keep what the clicks wrote.
void cl_MGTableLogic::CancelAnimations()
{
    m_Buttons.clear();
    m_Wheels.clear();
    m_Cylinder.reset();
    m_Reflection.reset();
}

// Moves buttons, discs, cylinder and reflection in this order. A cylinder lift started by the last
// button's check is therefore already moved by the same call.
void cl_MGTableLogic::Update(float dt)
{
    // By index: a check run here may append entries, which this walk still visits.
    for (size_t i = 0; i < m_Buttons.size();) {
        // Copied, because the entry's target is still needed while the list changes below.
        const st_MGTableAniButton entry = m_Buttons[i];
        int ahead = 0, current = 0;
        m_Stage.ReadButton(entry.button, dt, ahead, current);
        UpdateGlow(entry.button, ahead);
        const bool finished = entry.ascending ? current >= entry.target : current <= entry.target;
        if (!finished) {
            ++i;
            continue;
        }
        // A long time step can carry the flip past its target, so the button is set to the exact
        // frame. Erasing before the check matters, as CheckGamestate refuses to act while the list
        // holds an entry.
        m_Stage.StopButton(entry.button, entry.target);
        m_Buttons.erase(m_Buttons.begin() + i);
        CheckGamestate(false);
    }
    for (size_t i = 0; i < m_Wheels.size();) {
        st_MGTableAniWheel& entry = m_Wheels[i];
        const float left = 40.0f - entry.turned;
        // The last step is cut to what is left, so a disc turns 40 degrees in sum and no error
        // builds up. At 80 degrees per second and steps of 0.3 seconds it turns 24, then 16.
        const float step = std::min(dt * entry.speed, left);
        const bool finished = dt * entry.speed >= left;
        m_Stage.TurnDisc(entry.disc, entry.forward ? step : -step);
        entry.turned += step;
        if (!finished) {
            ++i;
            continue;
        }
        // The reference "entry" is no longer valid after this. The index stays, since the next
        // disc moves into this place.
        m_Wheels.erase(m_Wheels.begin() + i);
        CheckGamestate(false);
    }
    if (m_Cylinder) {
        const float left = m_Cylinder->distance - m_Cylinder->done;
        const float step = std::min(dt * m_Cylinder->speed, left);
        m_Stage.MoveCylinder(m_Cylinder->direction * step);
        m_Cylinder->done += step;
        if (dt * m_Cylinder->speed >= left) {
            m_Cylinder.reset();
            CheckGamestate(false);
        }
    }
    if (m_Reflection) {
        const float left = m_Reflection->amount - m_Reflection->done;
        const float step = std::min(dt * m_Reflection->speed, left);
        m_Stage.ScrollReflection(m_Reflection->direction * step);
        m_Reflection->done += step;
        if (dt * m_Reflection->speed >= left) {
            m_Reflection.reset();
            CheckGamestate(false);
        }
    }
}

// Discs and buttons are numbered from 1 as in the stored variables, and index is 0 for the other
// targets. "co_button10" gives 6 and "co_button06" gives 7.
cl_MGTableLogic::en_Target cl_MGTableLogic::ClassifyHit(const std::string& entityName, int& index)
{
    index = 0;
    if (entityName == kCylinder)
        return TARGET_CYLINDER;
    for (int d = 0; d < 3; ++d)
        if (entityName == kDiscs[d]) {
            index = d + 1;
            return TARGET_DISC;
        }
    for (int b = 0; b < 10; ++b)
        if (entityName == kClickObjects[b]) {
            index = b + 1;
            return TARGET_BUTTON;
        }
    return TARGET_OTHER;
}

bool cl_MGTableLogic::CanClickButton(int button) const
{
    if (m_Gamestate == MGTABLE_TRANSITION)
        return false;
    if (m_Gamestate == MGTABLE_PART1 && NoGlow(button))
        return false;
    // Just the button that is flipping is locked; the others may be clicked meanwhile, and the
    // pattern is judged when the last one rests.
    return std::none_of(m_Buttons.begin(), m_Buttons.end(),
                        [&](const st_MGTableAniButton& entry) { return entry.button == button; });
}

// In part one this locks a single disc. In part two a click queues the three discs together, so it
// blocks a click on each of them until they stop.
bool cl_MGTableLogic::CanClickWheel(int disc) const
{
    if (m_Gamestate == MGTABLE_TRANSITION)
        return false;
    return std::none_of(m_Wheels.begin(), m_Wheels.end(),
                        [&](const st_MGTableAniWheel& entry) { return entry.disc == disc; });
}

bool cl_MGTableLogic::CanTakeCylinder()
{
    return m_Gamestate == MGTABLE_PART2 && m_Stage.TaskItemInState("no1") && m_Stage.TaskItemInState("tisch");
}

bool cl_MGTableLogic::CanUseCylinder()
{
    return m_Gamestate == MGTABLE_PART2 && m_Stage.TaskItemInState("yes1") && m_Stage.TaskItemInState("tisch");
}

// Asks the same conditions as Click, so the cursor promises what a click will do. For the
// cylinder, taking comes before using.
cl_MGTableLogic::st_Cursor cl_MGTableLogic::Hover(en_Target target, int index, bool inExitArea)
{
    st_Cursor cursor;
    switch (target) {
    case TARGET_NONE:
        cursor.exit = inExitArea;
        break;
    case TARGET_CYLINDER:
        cursor.take = CanTakeCylinder();
        if (!cursor.take)
            cursor.use = CanUseCylinder();
        break;
    case TARGET_DISC:
        cursor.use = CanClickWheel(index);
        break;
    case TARGET_BUTTON:
        cursor.use = CanClickButton(index);
        break;
    case TARGET_OTHER:
        break;
    }
    return cursor;
}

void cl_MGTableLogic::Click(en_Target target, int index, bool inExitArea)
{
    switch (target) {
    case TARGET_NONE:
        if (inExitArea)
            m_Stage.Send("lose");
        break;
    case TARGET_CYLINDER:
        if (CanTakeCylinder() || CanUseCylinder())
            CylinderClicked();
        break;
    case TARGET_DISC:
        if (CanClickWheel(index))
            WheelClicked(index);
        break;
    case TARGET_BUTTON:
        if (CanClickButton(index))
            ButtonClicked(index);
        break;
    case TARGET_OTHER:
        break;
    }
}

// The stored value changes before the flip is seen, so a save during the animation already holds
// the new state.
void cl_MGTableLogic::ButtonClicked(int button)
{
    const std::string key = Key("knopf_%i", button);
    const bool on = m_Stage.GetBool(key);
    m_Stage.SetBool(key, !on);
    PuzzleSupport::LogMove(Key("Altar button %i switches ", button) + (on ? "off" : "on"));
    Play(on ? SOUND_BUTTON_OFF : SOUND_BUTTON_ON);
    AnimateButton(button, GetCurentFrameByButtonId(button, on), GetCurentFrameByButtonId(button, !on));
}

void cl_MGTableLogic::WheelClicked(int disc)
{
    if (m_Gamestate == MGTABLE_PART1) {
        if (disc < 1 || disc > 3)
            return;
        const std::string key = Key("wheel_%i", disc);
        // The middle disc runs against the other two. Positions stay in 0 to 8: from 8 one step up
        // gives 0, from 0 one step down gives 8.
        int position = m_Stage.GetInt(key) + (disc == 2 ? -1 : 1);
        if (position >= 9)
            position = 0;
        if (position < 0)
            position = 8;
        m_Stage.SetInt(key, position);
        AnimateWheel(disc, disc != 2, kDiscSeconds[disc - 1]);
        Play(static_cast<en_Sound>(SOUND_WHEEL1 + disc - 1));
    } else if (m_Gamestate == MGTABLE_PART2) {
        // Part two has one shared position for the three discs, separate from the "wheel_" values
        // of part one.
        int wheels = m_Stage.GetInt("wheels") + 1;
        if (wheels >= 9)
            wheels = 0;
        m_Stage.SetInt("wheels", wheels);
        PuzzleSupport::LogMove(Key("Altar discs turn to %i", wheels));
        Play(SOUND_WHEELS);
        for (int d = 1; d <= 3; ++d)
            AnimateWheel(d, true, 1.0f);
        AnimateReflection(1.0f, Ogre::Vector2(1.0f, 0.0f), 1.0f / 9.0f);
    }
}

void cl_MGTableLogic::CylinderClicked()
{
    if (m_Stage.TaskItemInState("no1")) {
        m_Stage.Send("zylinder");
        m_Stage.SetCylinderVisible(false);
    } else {
        m_Stage.Send("zylinder_use");
    }
}

// Jumps between the parts by setting the member without the stored "gamestate". Only the
// transition, once it has run through, stores its result by way of SetGamestate.
void cl_MGTableLogic::JumpKey(int key)
{
    if (key == 2) {
        m_Gamestate = MGTABLE_PART1;
    } else if (key == 3) {
        m_TransitionStep = 0;
        m_Gamestate = MGTABLE_TRANSITION;
        CheckGamestate(false);
    } else if (key == 4) {
        m_Gamestate = MGTABLE_PART2;
        InitButtons();
    }
}
