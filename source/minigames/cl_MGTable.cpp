/*
 * Connects the rules of the altar table puzzle, held in m_Logic, with the scene, the script
 * globals, the sound mixer and the HUD. Mouse positions are turned into targets and passed to the
 * logic, which reaches back through the small methods here to move discs, flip buttons and store
 * values. m_Live holds from OnSceneLoaded to OnAbort; outside that span Scene() answers null, and
 * the methods that touch the scene leave it alone. Puzzle values are kept in script globals whose
 * names begin with mg_table_.
 */
#include "minigames/cl_MGTable.h"

#include <Ogre.h>
#include <tinyxml.h>
#include "GUI/cl_GUISystem.h"
#include "GUI/hud/cl_IngameMenu.h"
#include "GUI/hud/cl_PartyGui.h"
#include "assets/cl_Asset.h"
#include "assets/cl_AssetLogic.h"
#include "assets/cl_PoolManager.h"
#include "common/CommonIncludes.h"
#include "common/Logger.h"
#include "common/ScriptSystem.h"
#include "common/IGameApplication.h"
#include "gamecomponents/cl_GameComponents.h"
#include "gamecomponents/sequenceplayer/cl_SequencePlayer.h"
#include "graphics/scene/cl_AnimatedPatch.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "sound/Sound.h"
#include "sound/SoundMixer.h"

namespace {

const char* const kTask = "tasks_items_silberner_kerzenhalter";
constexpr int kQueryMask = 9;

cl_IngameMenu* Hud()
{
    cl_GUISystem* gui = cl_GUISystem::GetSingleton();
    return gui ? gui->GetIngameMenu() : nullptr;
}

void SetHudBars(bool active)
{
    if (cl_IngameMenu* hud = Hud()) {
        hud->EnableInventoryBar(active);
        if (cl_PartyGui* party = hud->GetPartyGui())
            party->SetActive(active);
    }
}

}  // namespace

cl_MGTable::cl_MGTable() : m_Logic(*this) {}

cl_MGTable::~cl_MGTable()
{
    m_Logic.CancelAnimations();
}

bool cl_MGTable::DeveloperKeysEnabled()
{
    IGameApplication* application = cl_Seam<IGameApplication>::Get();
    return application && application->IsDebugSwitchOn();
}

void cl_MGTable::FromXml(TiXmlElement* element)
{
    cl_SceneMinigame::FromXml(element);
    // Emptied first, so that ids from an earlier element do not live on when this one has no
    // 'sounds'. PlaySound treats an empty id as silence.
    for (int i = 0; i < cl_MGTableLogic::SOUND_COUNT; ++i)
        m_Logic.SetSound(static_cast<cl_MGTableLogic::en_Sound>(i), "");
    TiXmlElement* sounds = element ? element->FirstChildElement("sounds") : nullptr;
    if (!sounds)
        return;
    for (int i = 0; i < cl_MGTableLogic::SOUND_COUNT; ++i) {
        TiXmlElement* child = sounds->FirstChildElement(cl_MGTableLogic::kSoundNames[i]);
        const char* text = child ? child->GetText() : nullptr;
        if (!text)
            LOG_WARNING("The altar table's sounds (row %i) give no \"%s\"; that sound stays silent.", sounds->Row(),
                        cl_MGTableLogic::kSoundNames[i]);
        m_Logic.SetSound(static_cast<cl_MGTableLogic::en_Sound>(i), text ? text : "");
    }
}

void cl_MGTable::OnSceneLoaded(const std::string&)
{
    // Must come before the logic's own OnSceneLoaded: while m_Live is false Scene() is null, and
    // whatever the logic sets up in the scene would be skipped.
    m_Live = true;
    SetHudBars(false);
    m_Logic.OnSceneLoaded();
}

void cl_MGTable::OnAbort()
{
    // Whatever still moves belongs to the scene that is about to go; the globals already
    // hold where it was going.
    m_Logic.CancelAnimations();
    // Cleared after the cancel, so the logic can still reach the scene while it cancels. The
    // cursor marks are taken back further down because MouseMoved does nothing from here on and
    // would leave them standing.
    m_Live = false;
    cl_SceneMinigame::OnAbort();
    SetHudBars(true);
    if (cl_IngameMenu* hud = Hud()) {
        hud->SetTake(false);
        hud->SetUse(false);
        hud->SetExit(false);
    }
}

bool cl_MGTable::Update(float seconds)
{
    const bool go = cl_SceneMinigame::Update(seconds);
    if (m_Live)
        m_Logic.Update(seconds);
    return go;
}

bool cl_MGTable::SequenceActive() const
{
    cl_GameComponents* game = cl_GameComponents::GetSingleton();
    return game && game->GetSequencePlayer() && game->GetSequencePlayer()->IsSequenceActive();
}

cl_MGTableLogic::en_Target cl_MGTable::Pick(float x, float y, int& index) const
{
    index = 0;
    cl_Scene* scene = Scene();
    if (!scene)
        return cl_MGTableLogic::TARGET_NONE;
    st_SceneHit hit = scene->HitTest(x, y, kQueryMask);
    if (!hit.hit || !hit.entity)
        return cl_MGTableLogic::TARGET_NONE;
    return cl_MGTableLogic::ClassifyHit(hit.entity->getName(), index);
}

void cl_MGTable::MouseMoved(float x, float y)
{
    if (!m_Live || SequenceActive())
        return;
    int index = 0;
    const cl_MGTableLogic::en_Target target = Pick(x, y, index);
    // The exit test is passed along with the target, so the logic decides which of the two counts
    // when a target lies inside the exit area.
    const cl_MGTableLogic::st_Cursor cursor = m_Logic.Hover(target, index, cl_Scene::IsWithinExitArea(x, y));
    if (cl_IngameMenu* hud = Hud()) {
        hud->SetUse(cursor.use);
        hud->SetTake(cursor.take);
        hud->SetExit(cursor.exit);
    }
}

void cl_MGTable::MouseDown(float x, float y, int)
{
    if (!m_Live)
        return;
    if (SequenceActive()) {
        cl_GameComponents::GetSingleton()->GetSequencePlayer()->Skip();
        return;
    }
    int index = 0;
    const cl_MGTableLogic::en_Target target = Pick(x, y, index);
    m_Logic.Click(target, index, cl_Scene::IsWithinExitArea(x, y));
}

void cl_MGTable::KeyPressed(int key)
{
    if (!m_Live || key < 2 || key > 4)
        return;
    // Jumping between the parts is for developers; players could skip the puzzle with it.
    if (!DeveloperKeysEnabled())
        return;
    m_Logic.JumpKey(key);
}

// Only the Lua boolean true counts: a global holding 1 gives false, since 1 == true is false in
// Lua. The key becomes part of a Lua name, so it must be made of letters, digits and underscores.
bool cl_MGTable::GetBool(const std::string& key)
{
    cl_ScriptSystem* scripts = cl_ScriptSystem::GetSingleton();
    cl_ArgList results;
    // Asked so that a global never set answers false rather than a nil the script system
    // cannot hand back.
    if (!scripts || !scripts->ExecuteString("return _globals.mg_table_" + key + " == true", results) ||
        !results.GetCount())
        return false;
    cl_Argument* value = results.Get(0);
    return value->GetType() == cl_Argument::TYPE_BOOL && value->GetBool();
}

// In the script, tonumber turns an unset global or a boolean into nil and 'or 0' makes that 0,
// while the string "12" gives 12. Both number types are accepted below, because a script number
// may arrive as either.
int cl_MGTable::GetInt(const std::string& key)
{
    cl_ScriptSystem* scripts = cl_ScriptSystem::GetSingleton();
    cl_ArgList results;
    if (!scripts || !scripts->ExecuteString("return tonumber(_globals.mg_table_" + key + ") or 0", results) ||
        !results.GetCount())
        return 0;
    cl_Argument* value = results.Get(0);
    const int type = value->GetType();
    return type == cl_Argument::TYPE_INT || type == cl_Argument::TYPE_DOUBLE ? value->GetInt() : 0;
}

void cl_MGTable::SetBool(const std::string& key, bool value)
{
    if (cl_ScriptSystem* scripts = cl_ScriptSystem::GetSingleton())
        scripts->ExecuteString(string_format("_globals.mg_table_%s = %s", key.c_str(), value ? "true" : "false"));
}

void cl_MGTable::SetInt(const std::string& key, int value)
{
    if (cl_ScriptSystem* scripts = cl_ScriptSystem::GetSingleton())
        scripts->ExecuteString(string_format("_globals.mg_table_%s = %i", key.c_str(), value));
}

void cl_MGTable::PlaySound(const std::string& id)
{
    cl_Sound* sound = cl_Sound::GetSingleton();
    if (sound && sound->GetSoundMixer() && !id.empty())
        sound->GetSoundMixer()->PlaySoundEffect(id, nullptr, CHANNEL_EFFECTS, 1.0f);
}

int cl_MGTable::GetDifficulty()
{
    cl_ScriptSystem* scripts = cl_ScriptSystem::GetSingleton();
    return scripts ? scripts->GetDifficulty() : 0;
}

bool cl_MGTable::TaskItemInState(const std::string& state)
{
    cl_PoolManager* pools = cl_PoolManager::GetSingleton();
    cl_Asset* asset = pools ? pools->GetAsset(kTask) : nullptr;
    return asset && asset->GetLogic() && asset->GetLogic()->InState(state);
}

// The scene lookups of this class go through here, so clearing m_Live cuts them off from a scene
// that is being taken down.
cl_Scene* cl_MGTable::Scene() const
{
    if (!m_Live)
        return nullptr;
    cl_SceneManager* scenes = cl_SceneManager::GetSingleton();
    return scenes ? scenes->GetCurrentScene() : nullptr;
}

Ogre::Entity* cl_MGTable::Entity(const std::string& name) const
{
    cl_Scene* scene = Scene();
    return scene ? scene->GetEntityByName(name) : nullptr;
}

cl_AnimatedPatch* cl_MGTable::Button(int button) const
{
    cl_Scene* scene = Scene();
    // The cast gives null for a patch that exists but is not animated, and that is warned of like
    // a missing one. Without a live scene there is no warning, since nothing can be expected to be
    // found.
    cl_AnimatedPatch* patch =
        scene ? dynamic_cast<cl_AnimatedPatch*>(scene->GetPatchByName(string_format("knopf%i", button))) : nullptr;
    if (scene && !patch)
        LOG_WARNING("The altar table's scene has no animated patch 'knopf%i'.", button);
    return patch;
}

Ogre::SceneNode* cl_MGTable::DiscNode(int disc) const
{
    // Discs count from 1 and the name table from 0: disc 1 reads kDiscs[0], disc 3 reads
    // kDiscs[2].
    if (disc < 1 || disc > 3)
        return nullptr;
    Ogre::Entity* entity = Entity(cl_MGTableLogic::kDiscs[disc - 1]);
    return entity ? entity->getParentSceneNode() : nullptr;
}

void cl_MGTable::InitClickObjects()
{
    static const char* const kNames[10] = {"button01", "button02", "button03", "button04", "button05",
                                           "button06", "button07", "button08", "button09", "button10"};
    cl_Scene* scene = Scene();
    if (!scene)
        return;
    for (const char* name : kNames) {
        Ogre::Entity* click = scene->GetClickEntity(std::string("co_") + name);
        Ogre::SceneNode* node = scene->GetSceneNode(std::string("co_positions_") + name);
        if (!click || !node) {
            LOG_WARNING("The altar table's scene lacks the click object 'co_%s' or its node 'co_positions_%s'.", name,
                        name);
            continue;
        }
        // A click object that already has a parent is left alone, since Ogre throws on a second
        // attach.
        if (!click->getParentSceneNode())
            node->attachObject(click);
    }
}

void cl_MGTable::SetButtonFrame(int button, int frame)
{
    if (cl_AnimatedPatch* patch = Button(button))
        patch->SetCurrentFrame(frame);
}

// The loop mode, speed and first frame are set before the patch is enabled, so the flip starts at
// 'from' and runs through once.
void cl_MGTable::StartButtonFlip(int button, int from, float speed)
{
    if (cl_AnimatedPatch* patch = Button(button)) {
        patch->SetLoop(cl_AnimatedPatch::LOOP_NONE);
        patch->SetAnimationSpeed(speed);
        patch->SetCurrentFrame(from);
        patch->SetEnabled(true);
    }
}

// frameAhead is the frame the patch would show dt later, so the logic can see a target coming
// before the flip runs past it: at time 0.50 with a dt of 0.02 it is the frame for 0.52.
void cl_MGTable::ReadButton(int button, float dt, int& frameAhead, int& currentFrame)
{
    cl_AnimatedPatch* patch = Button(button);
    if (!patch) {
        // Nothing to watch: the flip counts as done, so the puzzle does not wait for ever.
        frameAhead = currentFrame = 0;
        // Both values become the target of this button's flip; if the logic has no flip for the
        // button, they stay 0.
        for (const auto& entry : m_Logic.GetButtonAnimations())
            if (entry.button == button)
                frameAhead = currentFrame = entry.target;
        return;
    }
    frameAhead = patch->GetFrameByTime(patch->GetTimePosition() + dt);
    currentFrame = patch->GetCurrentFrame();
}

void cl_MGTable::StopButton(int button, int frame)
{
    if (cl_AnimatedPatch* patch = Button(button)) {
        patch->SetEnabled(false);
        patch->SetCurrentFrame(frame);
    }
}

void cl_MGTable::SetGlow(int button, bool on)
{
    cl_Scene* scene = Scene();
    cl_Patch* glow = scene ? scene->GetPatchByName(string_format("knopf%i_glow", button)) : nullptr;
    if (!glow)
        return;
    if (on)
        glow->Show();
    else
        glow->Hide();
}

void cl_MGTable::SetMaterial(const std::string& entityName, const std::string& material, int subEntity)
{
    Ogre::Entity* entity = Entity(entityName);
    if (!entity || subEntity < 0 || unsigned(subEntity) >= entity->getNumSubEntities())
        return;
    Ogre::SubEntity* sub = entity->getSubEntity(unsigned(subEntity));
    // Repeated calls with the same material end at this comparison and do not make Ogre look it up
    // and assign it again.
    if (sub->getMaterialName() != material)
        sub->setMaterialName(material);
}

// The turn is relative and adds up: 10 degrees and then 5 leave the disc 15 degrees further on.
void cl_MGTable::TurnDisc(int disc, float degrees)
{
    if (Ogre::SceneNode* node = DiscNode(disc))
        node->yaw(Ogre::Degree(degrees), Ogre::Node::TS_LOCAL);
}

// The delta is relative and runs along the node's own axes, so a turned node moves in its turned
// direction. Going back takes the negated sum of the deltas.
void cl_MGTable::MoveCylinder(const Ogre::Vector3& localDelta)
{
    Ogre::Entity* cylinder = Entity(cl_MGTableLogic::kCylinder);
    if (cylinder && cylinder->getParentSceneNode())
        cylinder->getParentSceneNode()->translate(localDelta, Ogre::Node::TS_LOCAL);
}

void cl_MGTable::SetCylinderVisible(bool visible)
{
    if (Ogre::Entity* cylinder = Entity(cl_MGTableLogic::kCylinder))
        cylinder->setVisible(visible);
}

namespace {

// Each level is counted before its first entry is fetched, as an index beyond the count is an
// error in Ogre. The unit belongs to the material, which entities share, so a scroll also shows on
// others using that material and remains while the cylinder is hidden.
Ogre::TextureUnitState* ReflectionUnit(Ogre::Entity* cylinder)
{
    if (!cylinder || !cylinder->getNumSubEntities())
        return nullptr;
    Ogre::MaterialPtr material = cylinder->getSubEntity(0)->getMaterial();
    if (!material || !material->getNumTechniques() || !material->getTechnique(0)->getNumPasses())
        return nullptr;
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    return pass->getNumTextureUnitStates() ? pass->getTextureUnitState(0) : nullptr;
}

}  // namespace

// Moves on from the present scroll: 0.25 with a delta of 0.1 gives 0.35.
void cl_MGTable::ScrollReflection(const Ogre::Vector2& delta)
{
    if (Ogre::TextureUnitState* unit = ReflectionUnit(Entity(cl_MGTableLogic::kCylinder)))
        unit->setTextureScroll(unit->getTextureUScroll() + delta.x, unit->getTextureVScroll() + delta.y);
}

// Sets an absolute scroll, which is the way back to a known state, since the material keeps
// whatever ScrollReflection has added up.
void cl_MGTable::SetReflectionScroll(const Ogre::Vector2& scroll)
{
    if (Ogre::TextureUnitState* unit = ReflectionUnit(Entity(cl_MGTableLogic::kCylinder)))
        unit->setTextureScroll(scroll.x, scroll.y);
}
