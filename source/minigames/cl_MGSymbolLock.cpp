/*
 * Runs a lock of three rollers that are turned by clicks. The roller positions live in script
 * globals and not in the object, so they outlast it; OnStart turns the roller nodes to match them
 * and puts the click objects in place. MouseDown stores the new position first and then starts the
 * turn, which Update carries out before stopRotation has the solution tested. A solved lock plays
 * its opening sound, and PlaybackFinished sends the win when that ends. A note at the lock can be
 * taken as long as m_NoteAvailable holds.
 */
#include "minigames/cl_MGSymbolLock.h"

#include <OgreEntity.h>
#include <OgreSceneNode.h>
#include <tinyxml.h>
#include "GUI/hud/cl_IngameMenu.h"
#include "assets/cl_Asset.h"
#include "assets/cl_AssetLogic.h"
#include "assets/cl_PoolManager.h"
#include "common/Argument.h"
#include "common/Logger.h"
#include "gamecomponents/cl_GameComponents.h"
#include "gamecomponents/sequenceplayer/cl_SequencePlayer.h"
#include "graphics/scene/cl_Patch.h"
#include "graphics/scene/cl_Scene.h"
#include "minigames/PuzzleRules.h"
#include "minigames/PuzzleSupport.h"
#include "sound/Sound.h"
#include "sound/SoundMixer.h"

using namespace PuzzleSupport;

namespace {

const char* const kType = "symbollock";
// These keys are part of the names of script globals, scene nodes and click objects, and their
// order is the order in which IsLockSolution gets the positions.
const char* const kRollerKeys[] = {"links", "mitte", "rechts"};
const char* const kNoteItem = "items_notizzettel";
const char* const kNotePatch = "zettel";

std::string UpObject(const std::string& key)
{
    return "walze_" + key + "_hoch";
}

std::string DownObject(const std::string& key)
{
    return "walze_" + key + "_runter";
}

cl_SequencePlayer* Sequences()
{
    cl_GameComponents* components = cl_GameComponents::GetSingleton();
    return components ? components->GetSequencePlayer() : nullptr;
}

bool SequenceRuns()
{
    cl_SequencePlayer* sequences = Sequences();
    return sequences && sequences->IsSequenceActive();
}

}  // namespace

cl_MGSymbolLock::~cl_MGSymbolLock()
{
    // The mixer must not report the opening sound's end to a lock that is gone.
    cl_Sound* sound = cl_Sound::GetSingleton();
    cl_SoundMixer* mixer = sound ? sound->GetSoundMixer() : nullptr;
    if (mixer && m_OpenPlayback != 0 && mixer->HasPlayback(m_OpenPlayback))
        mixer->SetSoundCallback(m_OpenPlayback, nullptr);
}

void cl_MGSymbolLock::FromXml(TiXmlElement* element)
{
    if (!element)
        return;
    TiXmlElement* sounds = element->FirstChildElement("sounds");
    if (!sounds)
        LOG_ERROR("Minigame of type '%s' (row %i) has no 'sounds'; the lock turns silently.", kType, element->Row());
    auto read = [&](const char* name) {
        TiXmlElement* child = sounds ? sounds->FirstChildElement(name) : nullptr;
        const char* text = child ? child->GetText() : nullptr;
        if (sounds && !text)
            LOG_ERROR("Minigame of type '%s': 'sounds' (row %i) lacks the sound '%s'.", kType, sounds->Row(), name);
        return std::string(text ? text : "");
    };
    m_UpSound = read("up");
    m_DownSound = read("down");
    m_OpenSound = read("open");
}

// Tells an unset global, which is nil, from a stored 0, which counts as set. initPositions leaves
// a roller alone if its global is unset.
bool cl_MGSymbolLock::hasInt(const std::string& key)
{
    const cl_ArgList results = RunScriptForResults("return _globals.mg_symbollock_" + key);
    return results.GetCount() > 0 && !results.Get(0)->IsNil();
}

int cl_MGSymbolLock::getInt(const std::string& key)
{
    const cl_ArgList results = RunScriptForResults("return _globals.mg_symbollock_" + key);
    return results.GetCount() > 0 ? results.Get(0)->GetInt() : 0;
}

void cl_MGSymbolLock::setInt(const std::string& key, int value)
{
    RunScript("_globals.mg_symbollock_" + key + " = " + std::to_string(value));
}

void cl_MGSymbolLock::OnStart(const std::string& name)
{
    if (cl_IngameMenu* hud = Hud())
        hud->EnableInventoryBar(false);
    m_OpenPlayback = 0;
    initPositions();
    LogMove(string_format("Symbol lock rollers at %i %i %i", getInt(kRollerKeys[0]), getInt(kRollerKeys[1]),
                          getInt(kRollerKeys[2])));
    // The note comes first, because initClickObjects reads m_NoteAvailable to decide whether the
    // note gets a click object.
    initNote();
    initClickObjects();
}

void cl_MGSymbolLock::initPositions()
{
    // An abort in mid-turn leaves these two set, so they are reset before the lock takes input
    // again.
    m_Rotating = false;
    m_RollerNode = nullptr;
    cl_Scene* scene = CurrentScene();
    for (const char* key : kRollerKeys) {
        if (!hasInt(key))
            continue;
        Ogre::SceneNode* node = scene ? scene->GetSceneNode(std::string("positions_ao_schlosswalze_") + key) : nullptr;
        // pitch adds to the present orientation, so the node must still stand as it does for
        // position 0. Position 3 turns it by 3 * kTurnDegrees, and a second call on the same node
        // would turn it by that much again.
        if (node)
            node->pitch(Ogre::Degree(static_cast<float>(getInt(key)) * kTurnDegrees), Ogre::Node::TS_LOCAL);
        else
            LOG_ERROR("Minigame of type '%s': the scene has no roller node 'positions_ao_schlosswalze_%s'.", kType, key);
    }
}

void cl_MGSymbolLock::initNote()
{
    cl_PoolManager* pools = cl_PoolManager::GetSingleton();
    cl_Asset* note = pools ? pools->GetAsset(kNoteItem) : nullptr;
    // The note can be taken while its asset is in the state 'inactive'. A missing asset, or one
    // without logic, counts as no note, and the patch is hidden below.
    m_NoteAvailable = note && note->GetLogic() && note->GetLogic()->InState("inactive");
    if (m_NoteAvailable)
        return;
    cl_Scene* scene = CurrentScene();
    if (cl_Patch* patch = scene ? scene->GetPatchByName(kNotePatch) : nullptr)
        patch->Hide();
}

void cl_MGSymbolLock::initClickObjects()
{
    if (m_NoteAvailable)
        initClickObject(kNoteItem);
    for (const char* key : kRollerKeys) {
        initClickObject(UpObject(key));
        initClickObject(DownObject(key));
    }
}

void cl_MGSymbolLock::initClickObject(const std::string& name)
{
    cl_Scene* scene = CurrentScene();
    Ogre::Entity* object = scene ? scene->GetClickEntity("co_" + name) : nullptr;
    if (!object) {
        LOG_ERROR("Minigame of type '%s': the scene has no click object 'co_%s'.", kType, name.c_str());
        return;
    }
    // Ogre throws when an object that already has a parent is attached again, so an attached one
    // is left where it is.
    if (object->isAttached())
        return;
    Ogre::SceneNode* holder = scene->GetSceneNode("co_positions_" + name);
    if (holder)
        holder->attachObject(object);
    else
        LOG_ERROR("Minigame of type '%s': the scene has no node 'co_positions_%s' for its click object.", kType,
                  name.c_str());
}

void cl_MGSymbolLock::MouseDown(float x, float y, int button)
{
    // A click during a sequence skips the sequence and does nothing else. Clicks during a turn are
    // dropped after that, because m_RollerNode and m_Turned can serve one roller at a time.
    if (SequenceRuns()) {
        Sequences()->Skip();
        return;
    }
    if (m_Rotating)
        return;
    if (cl_Scene::IsWithinExitArea(x, y)) {
        SendToCaller("lose");
        return;
    }
    cl_Scene* scene = CurrentScene();
    const st_SceneHit hit = scene ? scene->HitTest(x, y, kQueryMask) : st_SceneHit();
    if (!hit.hit || !hit.entity)
        return;
    const std::string& name = hit.entity->getName();
    if (m_NoteAvailable && name == std::string("co_") + kNoteItem) {
        takeNote();
        return;
    }
    for (const char* key : kRollerKeys) {
        if (name == "co_" + UpObject(key)) {
            PlayEffect(m_UpSound);
            // Up goes with -1 here and a negative pitch in Update, down with +1 and a positive
            // one. initPositions multiplies the stored position by kTurnDegrees, so if the signs
            // disagreed, the roller would show a different symbol at the next start.
            updatePosition(key, -1);
            startRotation(key, true);
            return;
        }
        if (name == "co_" + DownObject(key)) {
            PlayEffect(m_DownSound);
            updatePosition(key, 1);
            startRotation(key, false);
            return;
        }
    }
}

// The stored position is the target of the turn, not its start, so an abort in mid-turn loses
// nothing.
void cl_MGSymbolLock::updatePosition(const std::string& key, int delta)
{
    setInt(key, MoveLockPosition(getInt(key), delta));
    LogMove(string_format("Symbol lock roller '%s' turns to %i", key.c_str(), getInt(key)));
}

void cl_MGSymbolLock::startRotation(const std::string& key, bool up)
{
    cl_Scene* scene = CurrentScene();
    m_RollerNode = scene ? scene->GetSceneNode("positions_ao_schlosswalze_" + key) : nullptr;
    m_Up = up;
    m_Rotating = true;
    m_Turned = 0.0f;
    m_TurnSpeed = kTurnSpeed;
}

// The turn is closed before the check, because checkPosition may send 'win' to the caller, which
// then finds no turn in progress.
void cl_MGSymbolLock::stopRotation()
{
    m_RollerNode = nullptr;
    m_Rotating = false;
    checkPosition();
}

bool cl_MGSymbolLock::Update(float seconds)
{
    // No base update: the cheat presses have no time limit here.
    if (!m_Rotating)
        return true;
    float d = seconds * m_TurnSpeed;
    m_Turned += d;
    // The last step is trimmed so that the roller moves exactly kTurnDegrees in all: if a step of
    // 5 degrees ends 2 past the mark, 3 are applied. Landing exactly on the mark does not end the
    // turn yet; the next frame trims its step to 0 and ends it then.
    const bool over = m_Turned > kTurnDegrees;
    if (over)
        d -= m_Turned - kTurnDegrees;
    if (m_RollerNode)
        m_RollerNode->pitch(Ogre::Degree(m_Up ? -d : d), Ogre::Node::TS_LOCAL);
    if (over)
        stopRotation();
    return true;
}

void cl_MGSymbolLock::checkPosition()
{
    if (!IsLockSolution(getInt(kRollerKeys[0]), getInt(kRollerKeys[1]), getInt(kRollerKeys[2])))
        return;
    m_OpenPlayback = PlayEffect(m_OpenSound, this);
    if (m_OpenPlayback == 0) {
        // No sound would ever report its end: the lock opens at once.
        LOG_WARNING("Minigame of type '%s': the opening sound '%s' cannot play; the lock opens without it.", kType,
                    m_OpenSound.c_str());
        SendToCaller("win");
    }
}

void cl_MGSymbolLock::PlaybackFinished(int playbackId, en_PlaybackResult result)
{
    // Reports about other sounds are dropped. The id is cleared before the caller is told, so one
    // playback sends one win, and how the sound ended makes no difference.
    if (playbackId != m_OpenPlayback || playbackId == 0)
        return;
    m_OpenPlayback = 0;
    SendToCaller("win");
}

void cl_MGSymbolLock::takeNote()
{
    m_NoteAvailable = false;
    cl_Scene* scene = CurrentScene();
    if (cl_Patch* patch = scene ? scene->GetPatchByName(kNotePatch) : nullptr)
        patch->Hide();
    // Detaching takes the click object out of the scene graph, so it can no longer be hit; the
    // entity itself is not destroyed.
    if (Ogre::SceneNode* holder = scene ? scene->GetSceneNode(std::string("co_positions_") + kNoteItem) : nullptr)
        holder->detachAllObjects();
    if (cl_IngameMenu* hud = Hud()) {
        hud->SetUse(false);
        hud->SetTake(false);
    }
    SendToCaller("zettel");
}

void cl_MGSymbolLock::MouseMoved(float x, float y)
{
    if (SequenceRuns())
        return;
    cl_IngameMenu* hud = Hud();
    if (!hud)
        return;
    if (cl_Scene::IsWithinExitArea(x, y)) {
        hud->SetExit(true);
        return;
    }
    hud->SetExit(false);
    bool take = false;
    bool use = false;
    cl_Scene* scene = CurrentScene();
    // While a roller turns both marks stay off, since MouseDown would ignore the click.
    if (!m_Rotating && scene) {
        const st_SceneHit hit = scene->HitTest(x, y, kQueryMask);
        if (hit.hit && hit.entity) {
            const std::string& name = hit.entity->getName();
            take = m_NoteAvailable && name == std::string("co_") + kNoteItem;
            for (const char* key : kRollerKeys)
                use = use || name == "co_" + UpObject(key) || name == "co_" + DownObject(key);
        }
    }
    hud->SetTake(take);
    hud->SetUse(use);
}

void cl_MGSymbolLock::KeyPressed(int key)
{
    if (key == kKeyEscape && !m_Rotating)
        SendToCaller("lose");
}

void cl_MGSymbolLock::FillHotSpots(std::vector<st_HotSpotEntry>& hotSpots)
{
    if (m_NoteAvailable)
        FillClickObjectHotSpot(hotSpots, std::string("co_") + kNoteItem, "take", "mg_symbollock_note");
    else
        hotSpots.clear();
}

// Gives back the inventory bar that OnStart switched off. The positions need no saving here,
// because updatePosition stored them at the click.
void cl_MGSymbolLock::OnAbort()
{
    if (cl_IngameMenu* hud = Hud()) {
        hud->EnableInventoryBar(true);
        hud->SetUse(false);
        hud->SetTake(false);
    }
}
