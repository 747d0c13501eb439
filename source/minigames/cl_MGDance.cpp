/*
 * Runs a dance in which pairs of arrows fall down a panel and have to be matched with two keys in
 * a hit zone. The XML fills the arrows and steps; each update moves the falling pairs, fades out
 * the settled ones and lets the sequencer issue the next step. A hit or a miss hands a pair from
 * m_Moves to m_Animations, where it shrinks for a second and is destroyed. A dancer in the scene
 * plays a queue of animations alongside, and the dance ends when that queue has run out or,
 * without a dancer, when the last pair is settled.
 */
#include "minigames/cl_MGDance.h"
#include <OgreLogManager.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <Ogre.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayContainer.h>
#include <Overlay/OgreOverlayManager.h>
#include <tinyxml.h>
#include "common/Logger.h"
#include "common/ScriptSystem.h"
#include "common/CommonIncludes.h"
#include "common/cl_Config.h"
#include "graphics/scene/cl_SceneObject.h"
#include "graphics/scene/cl_SceneObjectManager.h"
#include "sound/Sound.h"
#include "sound/SoundMixer.h"

namespace {

const char* const kGroup = "MGDance";
const char* const kOverlay = "Minigame/Tanzen";
const char* const kBackground = "Minigame/Tanzen/BG";
const char* const kMainMaterial = "dance_main_material";
const char* const kMusic = "chapter4\\part1\\polka";
const char* const kCrash = "chapter4\\part1\\polka_crash";
const char* const kRightClick = "chapter4\\part1\\tanz_ok_click";
const char* const kWrongClick = "chapter4\\part1\\tanz_fail_click";
constexpr int kMarkers = 5;

cl_SoundMixer* Mixer()
{
    cl_Sound* sound = cl_Sound::GetSingleton();
    return sound ? sound->GetSoundMixer() : nullptr;
}

void PlayEffect(const char* id)
{
    if (cl_SoundMixer* mixer = Mixer())
        mixer->PlaySoundEffect(id, nullptr, CHANNEL_EFFECTS, 1.0f);
}

Ogre::OverlayElement* Element(const std::string& name)
{
    // getOverlayElement throws for an unknown name, so the name is tested first and a missing
    // element becomes a null for the caller to test.
    Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
    if (!overlays || !overlays->hasOverlayElement(name))
        return nullptr;
    return overlays->getOverlayElement(name);
}

// Texture unit 0 of the material's first pass, where the dance keeps alpha and tint.
Ogre::TextureUnitState* FirstUnit(Ogre::Material* material)
{
    if (!material || !material->getNumTechniques())
        return nullptr;
    Ogre::Technique* technique = material->getTechnique(0);
    if (!technique->getNumPasses() || !technique->getPass(0)->getNumTextureUnitStates())
        return nullptr;
    return technique->getPass(0)->getTextureUnitState(0);
}

void SetAlpha(Ogre::Material* material, float alpha)
{
    // The texture's alpha is multiplied by this factor: 0 hides the panel, 1 leaves the texture's
    // own alpha.
    if (Ogre::TextureUnitState* unit = FirstUnit(material))
        unit->setAlphaOperation(Ogre::LBX_MODULATE, Ogre::LBS_TEXTURE, Ogre::LBS_MANUAL, 1.0f, alpha);
}

void Tint(Ogre::Material* material, const Ogre::ColourValue& colour)
{
    if (Ogre::TextureUnitState* unit = FirstUnit(material))
        unit->setColourOperationEx(Ogre::LBX_MODULATE, Ogre::LBS_TEXTURE, Ogre::LBS_MANUAL, Ogre::ColourValue::White,
                                   colour);
}

// A missing or unreadable number leaves out at the value it came with, which therefore serves as
// the default; the message prints that value.
bool ReadFloat(TiXmlElement* element, const char* name, float& out, bool required)
{
    double value = 0.0;
    if (element->QueryDoubleAttribute(name, &value) == TIXML_SUCCESS) {
        out = static_cast<float>(value);
        return true;
    }
    if (required)
        LOG_ERROR("The dance element (row %i) lacks the number \"%s\"; %g is used.", element->Row(), name, out);
    return false;
}

std::string Text(TiXmlElement* element)
{
    const char* text = element ? element->GetText() : nullptr;
    return text ? text : "";
}

std::string Attribute(TiXmlElement* element, const char* name)
{
    const char* value = element ? element->Attribute(name) : nullptr;
    return value ? value : "";
}

}  // namespace

cl_MGDance::cl_MGDance() = default;

cl_MGDance::~cl_MGDance()
{
    // The moves in both lists point into m_Arrows, so they go before Unload frees the arrows.
    clearMovelist();
    clearAnilist();
    Unload();
}

bool cl_MGDance::parseVector2(const char* text, Ogre::Vector2& out)
{
    if (!text)
        return false;
    std::istringstream in(text);
    // White space separates the numbers: "0.1 0.2" is read, while "0.1,0.2" stops at the comma and
    // fails. out is written after both numbers have been read, so a failure keeps the old vector.
    float x = 0.0f, y = 0.0f;
    if (!(in >> x >> y))
        return false;
    out = Ogre::Vector2(x, y);
    return true;
}

void cl_MGDance::FromXml(TiXmlElement* element)
{
    if (!element)
        return;
    m_OverlaysScaled = false;
    m_Picture = Attribute(element, "picture");
    if (m_Picture.empty())
        LOG_ERROR("The dance element (row %i) names no \"picture\"; the background stays plain.", element->Row());
    ReadFloat(element, "U", m_U, true);
    ReadFloat(element, "V", m_V, true);
    ReadFloat(element, "speed", m_Speed, true);
    ReadFloat(element, "fadeintimefaktor", m_FadeInRate, true);
    ReadFloat(element, "fadeouttimefaktor", m_FadeOutRate, true);
    m_SceneObjectId = Attribute(element, "scene_object");

    for (TiXmlElement* arrow = element->FirstChildElement("arrow"); arrow; arrow = arrow->NextSiblingElement("arrow")) {
        auto item = std::make_unique<st_ListItem>();
        item->ID = Attribute(arrow, "ID");
        TiXmlElement* image = arrow->FirstChildElement("image");
        if (item->ID.empty() || !image) {
            LOG_ERROR("A dance arrow (row %i) lacks its \"ID\" or its image; it is skipped.", arrow->Row());
            continue;
        }
        item->image = Text(image);
        ReadFloat(image, "U0", item->U0, true);
        ReadFloat(image, "V0", item->V0, true);
        ReadFloat(image, "U1", item->U1, true);
        ReadFloat(image, "V1", item->V1, true);
        ReadFloat(image, "Width", item->Width, true);
        ReadFloat(image, "Height", item->Height, true);
        item->key = DanceArrowKey(image->Attribute("key"));
        if (!item->key)
            LOG_ERROR("The dance arrow '%s' (row %i) has no key of left, right, up or down; no key matches it.",
                      item->ID.c_str(), image->Row());
        m_Arrows.push_back(std::move(item));
    }

    TiXmlElement* bound = element->FirstChildElement("hitbound");
    if (!bound || !parseVector2(bound->Attribute("Position"), m_HitBoundPosition) ||
        !parseVector2(bound->Attribute("Size"), m_HitBoundSize))
        LOG_ERROR("The dance element (row %i) has no usable \"hitbound\"; the hit zone is empty at the top.",
                  element->Row());

    TiXmlElement* sequence = element->FirstChildElement("sequence");
    if (!sequence)
        LOG_ERROR("The dance element (row %i) has no \"sequence\"; nothing will fall.", element->Row());
    else
        ReadFloat(sequence, "timeToWait", m_FirstWait, true);
    for (TiXmlElement* step = sequence ? sequence->FirstChildElement("step") : nullptr; step;
         step = step->NextSiblingElement("step")) {
        auto item = std::make_unique<seqItem>();
        item->script = Text(step);
        item->rightEvent = Attribute(step, "right_event");
        item->wrongEvent = Attribute(step, "wrong_event");
        ReadFloat(step, "timeToWait", item->timeToWait, true);
        // The IDs are separated by white space, and the first two make the move. A step with fewer
        // is still stored, so its waiting time keeps its place in the sequence.
        std::istringstream ids(Attribute(step, "arrwos"));
        for (std::string id; ids >> id;)
            item->arrowIds.push_back(id);
        if (item->arrowIds.size() < 2)
            LOG_ERROR("A dance step (row %i) names fewer than two arrows in \"arrwos\"; it makes no move.", step->Row());
        m_Steps.push_back(std::move(item));
    }

    if (TiXmlElement* animations = element->FirstChildElement("animations")) {
        m_StartAnimation = Attribute(animations, "startanimation");
        m_FailAnimation = Attribute(animations, "failanimation");
        for (TiXmlElement* anim = animations->FirstChildElement("animation"); anim;
             anim = anim->NextSiblingElement("animation")) {
            const std::string name = Text(anim);
            if (!name.empty())
                m_AnimationNames.push_back(name);
        }
    }
}

void cl_MGDance::Unload()
{
    m_Arrows.clear();
    m_Steps.clear();
    m_AnimationNames.clear();
    m_StartAnimation.clear();
    m_FailAnimation.clear();
}

// The script global outlives a single run: OnAbort writes the failures into it, and the next start
// reads them here to work out the allowance. While the global is nil the script returns nothing,
// the result list is empty and the count stays 0.
void cl_MGDance::InitMaxFaultCount()
{
    m_EarlierFailures = 0;
    cl_ScriptSystem* scripts = cl_ScriptSystem::GetSingleton();
    cl_ArgList results;
    if (scripts &&
        scripts->ExecuteString("if _globals.mg_dance_fail_count ~= nil then return _globals.mg_dance_fail_count end",
                               results) &&
        results.GetCount() > 0)
        m_EarlierFailures = results.Get(0)->GetInt();
    m_MaxFaults = DanceFaultAllowance(m_EarlierFailures);
}

void cl_MGDance::OnStart(const std::string& name)
{
    m_Faults = 0;
    m_AnimationQueue.clear();
    m_PanelCounter = 0;
    m_HeldKeys.clear();
    m_KeyToggle = false;
    m_Sequencer.Reset(m_FirstWait);
    m_RightHits = 0;
    m_Failed = false;
    m_Finished = false;
    // Running (for reports and the end without a dancer) once the dancer is known.
    m_Running = false;
    clearMovelist();
    clearAnilist();

    if (Ogre::ResourceGroupManager* groups = Ogre::ResourceGroupManager::getSingletonPtr()) {
        if (!groups->resourceGroupExists(kGroup)) {
            groups->createResourceGroup(kGroup);
            if (cl_Config* config = cl_Config::GetSingleton())
                groups->addResourceLocation(config->GetGameDataPath() + "MGDance", "FileSystem", kGroup, false);
            groups->initialiseResourceGroup(kGroup);
        }
    }
    // The order matters: InitOverlays puts the material created by InitDance on the background,
    // and the update may already build a pair, which needs that background. The update passes the
    // first wait in one go; the music timer is zeroed after it, so this jump does not count
    // towards the music's delay.
    InitMaxFaultCount();
    InitDance();
    InitOverlays();
    Update(m_FirstWait);
    m_MusicTimer = 0.0f;

    m_SceneObject = nullptr;
    m_HasDancer = FindDancer(m_SceneObjectId);
    m_Running = true;
    if (!m_HasDancer)
        LOG_WARNING("Dance '%s': there is no scene object '%s' to dance; the dance ends with its last step.",
                    name.c_str(), m_SceneObjectId.c_str());
    else if (!m_StartAnimation.empty())
        PlayOnDancer(m_StartAnimation);
    // These follow the start animation: when the dancer reports one as completed, OnDone takes the
    // next from the front.
    m_AnimationQueue.insert(m_AnimationQueue.end(), m_AnimationNames.begin(), m_AnimationNames.end());
}

bool cl_MGDance::FindDancer(const std::string& id)
{
    m_SceneObject = cl_SceneObjectManager::LoadSceneObject(id);
    return m_SceneObject != nullptr;
}

bool cl_MGDance::PlayOnDancer(const std::string& animation)
{
    return m_SceneObject && m_SceneObject->PlayAnimation(animation, this);
}

void cl_MGDance::InitDance()
{
    m_Failed = false;
    Ogre::MaterialManager* materials = Ogre::MaterialManager::getSingletonPtr();
    if (!materials || !Ogre::ResourceGroupManager::getSingletonPtr())
        return;
    if (materials->resourceExists(kMainMaterial, kGroup))
        materials->remove(kMainMaterial, kGroup);
    Ogre::MaterialPtr material = materials->create(kMainMaterial, kGroup);
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    Ogre::TextureUnitState* unit = pass->createTextureUnitState(m_Picture);
    unit->setScrollAnimation(0.0f, m_Speed * 1.5f);
    pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
    pass->setLightingEnabled(false);
    material->load();
}

void cl_MGDance::InitOverlays()
{
    m_Overlay = nullptr;
    m_Background = nullptr;
    Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
    if (!overlays)
        return;
    m_ViewportHeight = float(overlays->getViewportHeight());
    m_ViewportWidth = float(overlays->getViewportWidth());
    // The viewport reads 0 before the first overlay render.
    m_Aspect = m_ViewportHeight > 0.0f ? m_ViewportWidth / m_ViewportHeight : 4.0f / 3.0f;
    // The layout's widths are taken as made for 4:3. At 16:9 the factor is (4/3) / (16/9) = 0.75,
    // so relative widths shrink by a quarter and keep their proportions on the wider screen.
    const float correction = (4.0f / 3.0f) / m_Aspect;
    m_Overlay = overlays->getByName(kOverlay);
    Ogre::OverlayElement* background = Element(kBackground);
    if (!m_Overlay || !background || !background->isContainer()) {
        LOG_ERROR("The overlay '%s' with its element '%s' is missing; the dance is not drawn.", kOverlay, kBackground);
        m_Overlay = nullptr;
        return;
    }
    m_Overlay->show();
    m_Background = static_cast<Ogre::OverlayContainer*>(background);
    m_Background->show();
    m_Background->setMaterialName(kMainMaterial);
    m_Background->setParameter("uv_coords", string_format("0 0 %f %f", m_U, m_V));
    for (int i = 1; i <= kMarkers; ++i)
        if (Ogre::OverlayElement* marker = Element(string_format("%s/unten/falsch%i", kBackground, i)))
            marker->hide();
    // The elements keep their size from one start to the next, so a second pass would shrink them
    // again, at 16:9 to 0.5625 of their first width.
    if (m_OverlaysScaled)
        return;
    m_OverlaysScaled = true;
    m_Background->setWidth(m_Background->getWidth() * correction);
    // Scaling the distance to the right edge of the screen keeps the panel on that side: left 0.6
    // and width 0.4 become left 0.7 and width 0.3 at a factor of 0.75, still ending at 1.
    m_Background->setLeft(1.0f - (1.0f - m_Background->getLeft()) * correction);
    std::vector<std::string> parts = {"Minigame/Tanzen/BG/oben", "Minigame/Tanzen/BG/overlay",
                                      "Minigame/Tanzen/BG/unten"};
    for (int i = 1; i <= kMarkers; ++i)
        parts.push_back(string_format("%s/unten/falsch%i", kBackground, i));
    for (const std::string& part : parts)
        if (Ogre::OverlayElement* element = Element(part)) {
            element->setWidth(element->getWidth() * correction);
            element->setLeft(element->getLeft() * correction);
        }
}

bool cl_MGDance::IsInHitBound(const moveItem& move) const
{
    // y grows downwards, so this holds from the zone's upper edge on. The lower edge is not tested
    // here, since moveMoveList counts a move beyond it as missed.
    return move.y > m_HitBoundPosition.y;
}

bool cl_MGDance::Update(float seconds)
{
    cl_Minigame::Update(seconds);
    // A negative timer means that no start is pending. From 0 it counts up to the delay, starts
    // the music once and goes back to -1.
    if (m_MusicTimer >= 0.0f) {
        m_MusicTimer += seconds;
        if (m_MusicTimer >= kMusicDelay) {
            if (cl_SoundMixer* mixer = Mixer())
                mixer->PlayMusic(kMusic, 2.0f, true, false);
            m_MusicTimer = -1.0f;
        }
    }
    // Falling comes before leaving, so a move missed in this frame begins to shrink at once, and
    // before the sequencer, so a new move is first shown at y = 0. The end is tested last, when
    // the lists are up to date. The result goes out through SendToCaller, not through the return
    // value.
    moveMoveList(seconds);
    chkAnimationList(seconds);
    doSequence(seconds);
    FinishWithoutDancer();
    return true;
}

// Arrow sizes are fractions of the background, and the losses are subtracted before scaling. With
// both losses at 0 the panels keep their size and are just moved. The second panel stands one full
// width of the first arrow to the right, also while the two shrink.
void cl_MGDance::PlaceMove(moveItem& move, float widthLoss, float heightLoss)
{
    if (move.arrows.empty())
        return;
    const float bw = m_Background ? m_Background->getWidth() : 1.0f;
    const float bh = m_Background ? m_Background->getHeight() : 1.0f;
    const st_ListItem* first = move.arrows[0];
    for (size_t b = 0; b < move.panels.size(); ++b) {
        Ogre::OverlayElement* panel = move.panels[b];
        if (!panel)
            continue;
        if (widthLoss > 0.0f || heightLoss > 0.0f)
            panel->setDimensions((first->Width - widthLoss) * bw, (first->Height - heightLoss) * bh);
        panel->setPosition(move.x + float(b) * first->Width * bw, move.y);
    }
}

void cl_MGDance::moveMoveList(float dt)
{
    for (auto& move : m_Moves) {
        move->y += dt * m_Speed;
        PlaceMove(*move, 0.0f, 0.0f);
        // fade falls from 1 to 0 while the alpha rises; at a rate of 2 this takes half a second.
        if (move->fade > 0.0f) {
            for (Ogre::Material* material : move->materials)
                SetAlpha(material, 1.0f - move->fade);
            move->fade = std::max(0.0f, move->fade - dt * m_FadeInRate);
        }
        // Tells a watcher (and the end-to-end run) from when on the keys count.
        if (!move->reachedZone && IsInHitBound(*move)) {
            move->reachedZone = true;
            if (Ogre::LogManager* logs = Ogre::LogManager::getSingletonPtr())
                logs->logMessage(string_format("Dance step %i enters the hit zone", move->step + 1));
        }
    }
    // wrongHit takes the move out of m_Moves and may empty the whole list through Fail, so the
    // loop cannot go on after it. Another move past the edge waits for the next frame.
    const float bottom = m_HitBoundPosition.y + m_HitBoundSize.y;
    for (auto& move : m_Moves)
        if (move->y > bottom) {
            wrongHit(move.get());
            break;
        }
}

void cl_MGDance::chkAnimationList(float dt)
{
    const float bw = m_Background ? m_Background->getWidth() : 1.0f;
    const float bh = m_Background ? m_Background->getHeight() : 1.0f;
    for (auto it = m_Animations.begin(); it != m_Animations.end();) {
        animation& leaving = **it;
        const float before = leaving.time;
        leaving.time += dt;
        moveItem& move = *leaving.move;
        if (leaving.time >= 1.0f) {
            removeMove(&move);
            it = m_Animations.erase(it);
            continue;
        }
        if (!move.arrows.empty()) {
            // Shrink towards the centre: the move keeps half of what the panel lost on each side.
            const float lostW = 0.05f * (leaving.time - before) * bw;
            const float lostH = 0.05f * (leaving.time - before) * bh;
            move.x += lostW * 0.5f;
            move.y += lostH * 0.5f;
            // The size comes from the total time, while the position adds up the frames: after 0.4
            // s a panel has lost 0.02 of the background's width and move.x has gained 0.01 of it.
            PlaceMove(move, 0.05f * leaving.time, 0.05f * leaving.time);
        }
        // fade goes on from where the fall left it, so a move settled while still fading in fades
        // out from that alpha without a jump.
        if (move.fade < 1.0f) {
            for (Ogre::Material* material : move.materials)
                SetAlpha(material, 1.0f - move.fade);
            move.fade += dt * m_FadeOutRate;
        }
        ++it;
    }
}

void cl_MGDance::doSequence(float dt)
{
    if (m_Failed)
        return;
    std::vector<float> waits;
    waits.reserve(m_Steps.size());
    for (const auto& step : m_Steps)
        waits.push_back(step->timeToWait);
    const int index = m_Sequencer.Advance(dt, waits);
    if (index < 0)
        return;
    const seqItem& step = *m_Steps[index];
    if (step.arrowIds.size() >= 2)
        addToMoveListByID(step.arrowIds[0], step.arrowIds[1], index);
}

void cl_MGDance::addToMoveListByID(const std::string& id1, const std::string& id2, int step)
{
    const st_ListItem* first = nullptr;
    const st_ListItem* second = nullptr;
    // One arrow entry fills one place. If both IDs are equal, the second place needs another entry
    // with the same ID; otherwise it stays null and the step makes no move.
    for (const auto& arrow : m_Arrows) {
        if (!first && arrow->ID == id1)
            first = arrow.get();
        else if (!second && arrow->ID == id2)
            second = arrow.get();
    }
    if (!first || !second) {
        LOG_WARNING("A dance step names the arrows '%s' and '%s', which are not two defined arrows; it makes no move.",
                    id1.c_str(), id2.c_str());
        return;
    }
    const float bw = m_Background ? m_Background->getWidth() : 1.0f;
    const float bh = m_Background ? m_Background->getHeight() : 1.0f;
    auto move = std::make_unique<moveItem>();
    move->fade = 1.0f;
    // This centres the pair on the background. With bw = 0.3 and an arrow width of 0.2, a panel is
    // 0.06 wide and x is 0.15 - 0.06 = 0.09, so the second arrow starts in the middle, at 0.15.
    move->x = bw * 0.5f - first->Width * bw;
    move->y = 0.0f;
    move->step = step;
    move->arrows = {first, second};

    Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
    Ogre::MaterialManager* materials = Ogre::MaterialManager::getSingletonPtr();
    if (overlays && materials && m_Background) {
        Ogre::MaterialPtr base = materials->getByName(first->image);
        Ogre::MaterialPtr clone;
        if (!base)
            LOG_ERROR("The dance arrow '%s' shows the material '%s', which does not exist; the move is invisible.",
                      first->ID.c_str(), first->image.c_str());
        else {
            // Each move gets its own copy of the material, so tint and fade touch no other move;
            // its two panels share that copy. The counter rises by two per move, which gives
            // new_mat0, then new_mat2. The material manager keeps the copy alive, so the move can
            // store a bare pointer, good until OnAbort destroys the group.
            clone = base->clone(string_format("new_mat%i", m_PanelCounter), true, kGroup);
            clone->load();
            if (clone->getNumTechniques() && clone->getTechnique(0)->getNumPasses())
                clone->getTechnique(0)->getPass(0)->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
            SetAlpha(clone.get(), 0.0f);
            move->materials.push_back(clone.get());
        }
        for (int b = 0; b < 2; ++b) {
            const st_ListItem* arrow = move->arrows[b];
            const std::string name = string_format("_dance_part%i", m_PanelCounter++);
            if (overlays->hasOverlayElement(name))
                overlays->destroyOverlayElement(name);
            Ogre::OverlayElement* panel = overlays->createOverlayElement("Panel", name);
            panel->setMetricsMode(Ogre::GMM_RELATIVE);
            panel->setDimensions(arrow->Width * bw, arrow->Height * bh);
            if (clone)
                panel->setMaterialName(clone->getName(), kGroup);
            panel->setParameter("uv_coords",
                                string_format("%f %f %f %f", arrow->U0, arrow->V0, arrow->U1, arrow->V1));
            panel->show();
            m_Background->addChild(static_cast<Ogre::OverlayContainer*>(panel));
            move->panels.push_back(panel);
        }
        PlaceMove(*move, 0.0f, 0.0f);
    } else {
        m_PanelCounter += 2;
    }
    m_Moves.push_back(std::move(move));
}

void cl_MGDance::KeyPressed(int key)
{
    // Escape fails the dance instead of leaving it at once; the result goes out later, through
    // Finish.
    if (key == kKeyEscape)
        Fail();
    m_HeldKeys.push_back(key);
    chkKeyDown();
}

void cl_MGDance::KeyReleased(int key)
{
    cl_Minigame::KeyReleased(key);
    auto held = std::find(m_HeldKeys.begin(), m_HeldKeys.end(), key);
    if (held != m_HeldKeys.end())
        m_HeldKeys.erase(held);
    // Once no key is held, the next press counts as the first of a pair again, so a single press
    // that was let go costs nothing.
    if (m_HeldKeys.empty())
        m_KeyToggle = false;
}

void cl_MGDance::chkKeyDown()
{
    // Presses are judged in twos: the first sets the toggle and waits, the second judges the held
    // keys against the front move. Moves are added at the back and fall at one speed, so the front
    // one is the lowest. Any verdict other than DANCE_RIGHT counts as a fault.
    if (!m_KeyToggle) {
        m_KeyToggle = true;
        return;
    }
    m_KeyToggle = false;
    if (m_Moves.empty())
        return;
    moveItem* move = m_Moves.front().get();
    const en_DanceJudgement judgement =
        JudgeDancePair(m_HeldKeys, move->arrows[0]->key, move->arrows[1]->key, move->y, m_HitBoundPosition.y);
    if (judgement == DANCE_RIGHT)
        rightHit(move);
    else
        wrongHit(move);
}

void cl_MGDance::rightHit(moveItem* move)
{
    if (m_Failed)
        return;
    for (Ogre::Material* material : move->materials)
        Tint(material, Ogre::ColourValue::Green);
    if (move->step < 0 || move->step >= static_cast<int>(m_Steps.size()))
        return;
    const seqItem& step = *m_Steps[move->step];
    if (!step.script.empty())
        if (cl_ScriptSystem* scripts = cl_ScriptSystem::GetSingleton()) {
            cl_ArgList results;
            scripts->ExecuteString(step.script, results);
        }
    moveToAnimationList(move, 0);
    ++m_RightHits;
    PlayEffect(kRightClick);
    // Sent last, so a caller that acts on the event finds the hit already counted.
    if (!step.rightEvent.empty())
        SendToCaller(step.rightEvent);
}

void cl_MGDance::wrongHit(moveItem* move)
{
    const bool known = move->step >= 0 && move->step < static_cast<int>(m_Steps.size());
    const std::string wrongEvent = known ? m_Steps[move->step]->wrongEvent : "";
    // Just the owner changes here. The move object itself stays where it is, so the pointer still
    // serves for the tint below.
    moveToAnimationList(move, 1);
    for (Ogre::Material* material : move->materials)
        Tint(material, Ogre::ColourValue::Red);
    PlayEffect(kWrongClick);
    ++m_Faults;
    // With an allowance of 3, the first two faults light markers 1 and 2 and the third fails the
    // dance.
    if (m_Faults < m_MaxFaults) {
        if (!wrongEvent.empty())
            SendToCaller(wrongEvent);
        ShowMarker(m_Faults);
        return;
    }
    if (!m_Failed)
        Fail();
    if (!wrongEvent.empty())
        SendToCaller(wrongEvent);
}

void cl_MGDance::ShowMarker(int index)
{
    if (Ogre::OverlayElement* marker = Element(string_format("%s/unten/falsch%i", kBackground, index)))
        marker->show();
}

void cl_MGDance::Fail()
{
    if (m_Failed)
        return;
    ++m_EarlierFailures;
    if (cl_SoundMixer* mixer = Mixer())
        mixer->PlayMusic(kCrash, 0.0f, true, false);
    // The delayed start must not cover the crash.
    m_MusicTimer = -1.0f;
    // Filling up the faults covers a failure by Escape as well: Finish can then no longer report a
    // win.
    m_Faults = m_MaxFaults;
    for (int i = 1; i <= m_MaxFaults; ++i)
        ShowMarker(i);
    while (!m_Moves.empty())
        moveToAnimationList(m_Moves.front().get(), 1);
    m_Failed = true;
    // The rest of the dance is dropped and the fail animation takes its place; it starts when the
    // dancer reports the current animation as completed.
    m_AnimationQueue.clear();
    if (!m_FailAnimation.empty())
        m_AnimationQueue.push_back(m_FailAnimation);
}

void cl_MGDance::moveToAnimationList(moveItem* move, int kind)
{
    for (auto it = m_Moves.begin(); it != m_Moves.end(); ++it)
        if (it->get() == move) {
            auto leaving = std::make_unique<animation>();
            leaving->move = std::move(*it);
            leaving->kind = kind;
            leaving->time = 0.0f;
            m_Moves.erase(it);
            m_Animations.push_back(std::move(leaving));
            return;
        }
}

void cl_MGDance::removeMove(moveItem* move)
{
    Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
    for (Ogre::OverlayElement* panel : move->panels) {
        if (!panel || !overlays)
            continue;
        // The background has to let go of the panel before it is destroyed, or it would keep a
        // pointer to a dead child. The cloned materials are left to the resource group.
        if (m_Background)
            m_Background->removeChild(panel->getName());
        overlays->destroyOverlayElement(panel);
    }
    move->panels.clear();
}

void cl_MGDance::clearMovelist()
{
    for (auto& move : m_Moves)
        removeMove(move.get());
    m_Moves.clear();
}

void cl_MGDance::clearAnilist()
{
    for (auto& leaving : m_Animations)
        removeMove(leaving->move.get());
    m_Animations.clear();
}

void cl_MGDance::OnDone(en_ActionResult result)
{
    if (!m_Running || !m_HasDancer || result != ACTIONRESULT_COMPLETED)
        return;
    // The dancer's queue sets the length of the dance: when it is empty the dance is over, even if
    // pairs are still falling. Reports of animations that did not complete are ignored above and
    // do not advance it.
    if (!m_AnimationQueue.empty()) {
        const std::string next = m_AnimationQueue.front();
        m_AnimationQueue.pop_front();
        PlayOnDancer(next);
        return;
    }
    Finish();
}

void cl_MGDance::Finish()
{
    if (m_Finished)
        return;
    m_Finished = true;
    // A settled move adds one right hit or one fault, so the sum reaches the number of steps when
    // none is left open. With 20 steps and a limit of 5 faults, 17 right and 3 wrong win; with one
    // move still falling the sum is 19 and the dance is lost.
    const bool won = m_Faults + m_RightHits == static_cast<int>(m_Steps.size()) && m_Faults < m_MaxFaults;
    LOG_INFO("The dance ends with %i right and %i faults of %i allowed, %i steps.", m_RightHits, m_Faults, m_MaxFaults,
             static_cast<int>(m_Steps.size()));
    SendToCaller(won ? "win" : "wrong");
}

void cl_MGDance::FinishWithoutDancer()
{
    // Without a dancer no animation tells the end: it comes when the dance has failed or
    // every step has been issued and dealt with.
    if (!m_Running || m_HasDancer || m_Finished)
        return;
    // m_Moves can also be empty between two steps, so the sequencer must have gone through the
    // whole list as well.
    const bool allIssued = m_Sequencer.GetNext() >= static_cast<int>(m_Steps.size());
    if (m_Failed || (allIssued && m_Moves.empty()))
        Finish();
}

void cl_MGDance::OnAbort()
{
    // Reports are refused from here on. The moves are cleared before the group is destroyed, since
    // they point to cloned materials in it, and the background changes to another material before
    // its own goes with the group.
    m_Running = false;
    clearMovelist();
    clearAnilist();
    m_AnimationQueue.clear();
    m_MusicTimer = -1.0f;
    if (m_Overlay)
        m_Overlay->hide();
    if (m_Background)
        m_Background->setMaterialName("BaseWhite");
    if (cl_ScriptSystem* scripts = cl_ScriptSystem::GetSingleton())
        scripts->ExecuteString(string_format("_globals.mg_dance_fail_count = %i", m_EarlierFailures));
    if (Ogre::ResourceGroupManager* groups = Ogre::ResourceGroupManager::getSingletonPtr())
        if (groups->resourceGroupExists(kGroup))
            groups->destroyResourceGroup(kGroup);
    // The dance goes on, but no report may reach a game that is not running; looked up
    // afresh, since the object seen at the start may have gone with its scene.
    if (m_HasDancer)
        if (cl_SceneObject* dancer = cl_SceneObjectManager::GetSceneObject(m_SceneObjectId))
            dancer->ForgetInitiator(this);
    m_SceneObject = nullptr;
    m_HasDancer = false;
}
