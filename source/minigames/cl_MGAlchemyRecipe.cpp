// The cauldron's recipe: a fixed row of steps, each waiting for a drop, a turn of the liquid,
// a calm or fast swirl, a run of stirring in one direction, or its timer.
#include <cmath>
#include <Ogre.h>
#include <Overlay/OgreOverlayContainer.h>
#include "assets/cl_PoolManager.h"
#include "assets/cl_SpokentextAsset.h"
#include "common/CommonIncludes.h"
#include "common/Logger.h"
#include "common/cl_Localizer.h"
#include "graphics/scene/cl_Backdrop.h"
#include "minigames/cl_MGAlchemy.h"
#include "minigames/cl_Mixture.h"
#include "sound/Sound.h"
#include "sound/SoundMixer.h"

namespace {

// The angle is signed, so a turn to the negative side passes no positive limit however far it
// goes; a caller that accepts both sides asks again with the angle negated.
bool Beyond(const Ogre::Radian& angle, float degrees)
{
    return angle.valueRadians() > degrees * Ogre::Math::fDeg2Rad;
}

}  // namespace

// A new step starts with the failure latch open, so it can report a failure of its own even if the
// step before had just failed.
void cl_MGAlchemy::SetStep(int step)
{
    // Players' reports and the end-to-end test follow the brew in the log.
    if (step != m_Step) {
        if (Ogre::LogManager* logs = Ogre::LogManager::getSingletonPtr())
            logs->logMessage(string_format("Cauldron step %i", step));
    }
    m_Step = step;
    m_Failing = false;
}

// Turns the move from the current sector to a new one into swirl and into a run length. Both
// counters rest at -1, and a move one way puts the other way's counter back there, so a count of k
// stands for k + 1 single sectors without a reversal. With 8 sectors, 7 to 0 is (7 + 1) % 8, one
// clockwise step, and 0 to 7 is (0 + 8 - 1) % 8, one step back. A skipped sector counts double; a
// longer jump changes neither speed nor counts.
void cl_MGAlchemy::SetNewSector(int sector)
{
    const int n = m_SectorCount;
    const int c = m_CurrentSector;
    if (sector == (c + 1) % n) {
        m_Mixture->AddVortexSpeed(-0.07f);
        m_ClockwiseSteps += 1;
        m_CounterClockwiseSteps = -1;
    } else if (sector == (c + 2) % n) {
        m_Mixture->AddVortexSpeed(-0.14f);
        m_ClockwiseSteps += 2;
        m_CounterClockwiseSteps = -1;
    } else if (sector == (c + n - 1) % n) {
        m_Mixture->AddVortexSpeed(0.07f);
        m_ClockwiseSteps = -1;
        m_CounterClockwiseSteps += 1;
    } else if (sector == (c + n - 2) % n) {
        m_Mixture->AddVortexSpeed(0.14f);
        m_ClockwiseSteps = -1;
        m_CounterClockwiseSteps += 2;
    }
    m_CurrentSector = sector;
}

// With a caller, the caller decides what a mistake costs and the brew stays as it is; without one
// the recipe starts over here.
void cl_MGAlchemy::Fail()
{
    if (GetCaller())
        SendToCaller("wrong");
    else
        Restart();
}

void cl_MGAlchemy::FailWhile(bool failing)
{
    // A condition that stays true over many checks fails the brew once, when it begins. The latch
    // is stored before Fail because Fail may restart the brew, and SetStep then opens the latch;
    // stored afterwards, it would be shut again in step 0.
    const bool begins = failing && !m_Failing;
    m_Failing = failing;
    if (begins)
        Fail();
}

void cl_MGAlchemy::Restart()
{
    SetStep(0);
    m_SplashTimer = 0.0f;
    m_Dropped.clear();
    m_Grabbed.clear();
    m_Expected = ING_GEISTERPILZE;
    if (m_Mixture) {
        m_Mixture->SetColor(Ogre::ColourValue(0, 0.8f, 1, 1));
        m_Mixture->SetCurrentAngle(Ogre::Radian(0));
        m_Mixture->SetBoilingStrength(0);
    }
    SetStepTexts(1, STEP1);
    m_ClockwiseSteps = -1;
    m_CounterClockwiseSteps = -1;
    for (st_Ingredient& ingredient : m_Ingredients) {
        ingredient.state = IS_NORMAL;
        ingredient.visible = true;
        if (ingredient.icon)
            ingredient.icon->show();
    }
}

void cl_MGAlchemy::SetStepTexts(int n, const std::string& spokenTextId)
{
    cl_Localizer* localizer = cl_Localizer::GetSingleton();
    // For n = 3 the title ends in " 3:". Without a localizer or a text pool the strings become
    // empty, so the previous step's text does not linger.
    m_StepTitleText = (localizer ? localizer->ResolveToken("mg_alchemy_step") : std::string()) + string_format(" %i:", n);
    cl_PoolManager* pools = cl_PoolManager::GetSingleton();
    cl_SpokentextPool* spoken = pools ? pools->GetSpokentextPool() : nullptr;
    m_StepTextText = spoken ? spoken->GetTextById(spokenTextId) : std::string();
    if (m_StepTitle)
        m_StepTitle->setCaption(m_StepTitleText);
    if (m_StepText)
        m_StepText->setCaption(m_StepTextText);
    auto* asset = spoken ? dynamic_cast<cl_SpokentextAsset*>(spoken->GetAsset(spokenTextId)) : nullptr;
    cl_Sound* sound = cl_Sound::GetSingleton();
    if (!asset) {
        // The instruction still shows whatever text there is; only the speech is skipped.
        LOG_WARNING("The cauldron's instruction '%s' has no spoken text", spokenTextId.c_str());
        return;
    }
    if (sound && sound->GetSoundMixer())
        sound->GetSoundMixer()->PlaySpokenText(asset, nullptr);
}

void cl_MGAlchemy::CheckList()
{
    if (!m_Mixture)
        return;
    cl_Mixture& mixture = *m_Mixture;
    const int n = m_SectorCount;
    // Both conditions are read once, before the switch, so a timer or an ingredient set by one
    // case is first judged on the next call. The test for an empty m_Expected keeps two cleared
    // values from counting as a match.
    const bool timeUp = m_StepTimer <= 0.0f;
    const bool dropped = !m_Expected.empty() && m_Dropped == m_Expected;
    auto clear = [this]() {
        m_Dropped.clear();
        m_Expected.clear();
    };
    auto colour = [&mixture](float r, float g, float b) { mixture.SetColor(Ogre::ColourValue(r, g, b, 1)); };

    switch (m_Step) {
    case -2:
        if (!timeUp) {
            const float f = EaseInEaseOut(m_StepTimer / 3.0f);
            // f weighs the two zooms: 1 gives 1.2, 0.5 gives 1.07 and 0 gives 0.94.
            if (m_Backdrop)
                m_Backdrop->SetZoom(1.2f * f + 0.94f * (1.0f - f));
        } else {
            m_StepTimer = 1.0f;
            SetStep(-1);
        }
        break;
    case -1:
        if (!timeUp) {
            const float f = EaseInEaseOut(m_StepTimer);
            MovePanels(m_PanelStartX * f + m_PanelEndX * (1.0f - f));
        } else {
            SetStep(0);
        }
        break;
    case 0:
        if (dropped) {
            clear();
            mixture.SetCurrentAngle(Ogre::Radian(0));
            SetStep(1);
        }
        break;
    case 1:
        if (Beyond(mixture.GetCurrentAngle(), 120) || Beyond(-mixture.GetCurrentAngle(), 120)) {
            colour(0, 1, 0);
            SetStep(2);
        }
        break;
    case 2:
        if (std::fabs(mixture.GetVortexSpeed()) < 0.2f) {
            m_Expected = ING_SCHIMMELSCHLEIM;
            SetStepTexts(2, STEP2);
            SetStep(3);
        }
        break;
    case 3:
        if (dropped) {
            clear();
            mixture.SetCurrentAngle(Ogre::Radian(0));
            SetStep(4);
        }
        break;
    case 4:
    case 5:
        // Steps 4, 5 and 6 each ask for 60 degrees towards positive angles. Without the reset to
        // zero, step 5 would pass on the very next check.
        if (Beyond(mixture.GetCurrentAngle(), 60)) {
            mixture.SetCurrentAngle(Ogre::Radian(0));
            if (m_Step == 4)
                colour(0.25f, 0.2f, 0.15f);
            else
                colour(1, 1, 0);
            SetStep(m_Step + 1);
        }
        break;
    case 6:
        if (Beyond(mixture.GetCurrentAngle(), 60)) {
            colour(1, 0.4f, 1);
            m_Expected = ING_SCHWEISSAXERLN;
            SetStepTexts(3, STEP3);
            SetStep(7);
        }
        break;
    case 7:
        if (dropped) {
            clear();
            m_StepTimer = 5.0f;
            SetStep(8);
        }
        break;
    case 8:
        if (timeUp) {
            colour(1, 0, 0);
            mixture.SetBoilingStrength(20);
            m_StepTimer = 5.0f;
            SetStep(9);
        }
        break;
    case 9:
        // Speed is tested before time, so reaching it on the check when the five seconds run out
        // still succeeds.
        if (std::fabs(mixture.GetVortexSpeed()) >= 1.0f) {
            mixture.SetBoilingStrength(0);
            m_StepTimer = 4.0f;
            SetStep(10);
        } else {
            FailWhile(timeUp);
        }
        break;
    case 10:
        if (timeUp) {
            colour(0.8f, 0.6f, 0.5f);
            SetStepTexts(4, STEP4);
            m_Expected = ING_GEWEIHPULVER;
            SetStep(11);
        }
        break;
    case 11:
        if (dropped) {
            clear();
            m_StepTimer = 5.0f;
            SetStep(12);
        }
        break;
    case 12: case 13: case 14: case 15: case 16: case 17: case 18: case 19: {
        // Blue for 4 s, then one second each of green, red, blue, green, red, green; then the
        // last blue, during which the bone worms may go in.
        typedef Ogre::ColourValue C;
        static const C kShow[] = {C(0, 0, 1), C(0, 1, 0), C(1, 0, 0), C(0, 0, 1),
                                  C(0, 1, 0), C(1, 0, 0), C(0, 1, 0), C(0, 0, 1)};
        // A step's colour appears as that step ends and stays through the next one. After the
        // drop, step 12 waits 5 s, step 13 shows blue for 4 s and steps 14 to 19 take 1 s each, so
        // the last blue comes about 15 s after the drop and fills the 3 s that step 20 allows.
        if (timeUp) {
            const Ogre::ColourValue& c = kShow[m_Step - 12];
            colour(c.r, c.g, c.b);
            m_StepTimer = m_Step == 12 ? 4.0f : m_Step == 19 ? 3.0f : 1.0f;
            if (m_Step == 19)
                m_Expected = ING_KNOCHENWUERMER;
            SetStep(m_Step + 1);
        }
        break;
    }
    case 20:
        if (dropped) {
            SetStepTexts(5, STEP5);
            m_Dropped.clear();
            m_Expected = ING_SPECKMADEN;
            SetStep(21);
        } else {
            FailWhile(timeUp);
        }
        break;
    case 21:
        if (dropped) {
            clear();
            // The run starts afresh, so stirring done before the drop does not count.
            m_ClockwiseSteps = m_CounterClockwiseSteps = -1;
            SetStep(22);
        }
        break;
    case 22:
        // Counting from -1, 4 * n - 2 is reached after 4 * n - 1 single sectors: with 8 sectors
        // that is 31, one short of four turns. Steps 23 and 24 subtract 1 and need whole turns, 16
        // and 24 sectors. The wrong way's counter passes 2 after four single sectors, which leaves
        // room for overshooting when the direction changes.
        if (m_ClockwiseSteps >= 4 * n - 2) {
            m_ClockwiseSteps = m_CounterClockwiseSteps = -1;
            colour(0.8f, 1, 0.8f);
            SetStep(23);
        } else {
            FailWhile(m_CounterClockwiseSteps > 2);
        }
        break;
    case 23:
        if (m_CounterClockwiseSteps >= 2 * n - 1) {
            m_ClockwiseSteps = m_CounterClockwiseSteps = -1;
            colour(0.5f, 1, 0.5f);
            mixture.SetBoilingStrength(5);
            SetStep(24);
        } else {
            FailWhile(m_ClockwiseSteps > 2);
        }
        break;
    case 24:
        if (m_ClockwiseSteps >= 3 * n - 1) {
            SetStepTexts(6, STEP6);
            colour(0, 1, 0);
            mixture.SetBoilingStrength(20);
            m_Dropped.clear();
            m_Expected = ING_PFEFFERMINZE;
            SetStep(25);
        } else {
            FailWhile(m_CounterClockwiseSteps > 2);
        }
        break;
    case 25:
        if (dropped) {
            clear();
            mixture.SetCurrentAngle(Ogre::Radian(0));
            SetStep(26);
        }
        break;
    case 26:
        if (std::fabs(mixture.GetCurrentAngle().valueDegrees()) > 120.0f) {
            SetStepTexts(7, STEP7);
            colour(1, 0.88f, 0);
            m_StepTimer = 6.0f;
            SetStep(27);
        }
        break;
    case 27:
        if (timeUp)
            SetStep(28);
        break;
    default:
        break;
    }
}
