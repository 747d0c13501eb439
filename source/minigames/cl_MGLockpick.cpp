/*
 * Lets the player drag a pin through a lock drawn on the scene's backdrop, and sends "win" when
 * the lock opens or "lose" on a click in the exit area. FromXml reads one layout per difficulty,
 * OnStart copies the closest into m_Current, OnSceneLoaded draws it, and mouse moves then go to
 * the cursor or to the pin. Points in the lock are fractions of its width and height, which
 * getLockPos and getScreenPos convert from and to the screen. m_Layouts owns the barriers, and
 * m_Current merely shares their pointers. m_Backdrop records where the pictures were added, to be
 * compared with the backdrop shown now.
 */
#include "minigames/cl_MGLockpick.h"

#include <cmath>
#include <Ogre.h>
#include <tinyxml.h>
#include "GUI/cl_GUISystem.h"
#include "GUI/hud/cl_IngameMenu.h"
#include "common/Logger.h"
#include "common/ScriptSystem.h"
#include "graphics/scene/cl_Backdrop.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "sound/Sound.h"
#include "sound/SoundMixer.h"

namespace {

const char* const kPinName = "mg_lockpick_pin";

cl_IngameMenu* Hud()
{
    cl_GUISystem* gui = cl_GUISystem::GetSingleton();
    return gui ? gui->GetIngameMenu() : nullptr;
}

// A missing or unreadable number is logged and replaced by the fallback, so loading goes on.
float Number(TiXmlElement* element, const char* name, float fallback)
{
    double value = 0.0;
    if (element->QueryDoubleAttribute(name, &value) == TIXML_SUCCESS)
        return static_cast<float>(value);
    LOG_ERROR("The lockpick's <%s> (row %i) lacks the number \"%s\"; %g is used.", element->Value(), element->Row(),
              name, fallback);
    return fallback;
}

// A missing parent, child or text gives an empty string, which PlaySound treats as no sound.
std::string Text(TiXmlElement* parent, const char* child)
{
    TiXmlElement* element = parent ? parent->FirstChildElement(child) : nullptr;
    const char* text = element ? element->GetText() : nullptr;
    return text ? text : "";
}

}  // namespace

cl_MGLockpick::~cl_MGLockpick()
{
    DestroyPin();
    DeleteLayouts();
}

void cl_MGLockpick::DeleteLayouts()
{
    for (auto& layout : m_Layouts)
        for (cl_MGLockpickBarrier* barrier : layout.second.barriers)
            delete barrier;
    m_Layouts.clear();
    // m_Current may hold pointers to the barriers just deleted, so it has to be reset together
    // with the map.
    m_Current = st_MGLockpickData();
}

void cl_MGLockpick::FromXml(TiXmlElement* element)
{
    cl_SceneMinigame::FromXml(element);
    // Comes before the null check, so loading from a null element leaves no layouts. It also frees
    // the barriers of an earlier load.
    DeleteLayouts();
    if (!element)
        return;
    m_PinWidth = Number(element, "pinWidth", 0.02f);
    const char* texture = element->Attribute("barrierTexture");
    m_BarrierTexture = texture ? texture : "";
    m_BarrierOffset = Number(element, "barrierOffset", 0.0f);
    m_BarrierWidth = Number(element, "barrierWidth", 0.0f);
    m_BarrierHeight = Number(element, "barrierHeight", 0.0f);
    TiXmlElement* sounds = element->FirstChildElement("sounds");
    m_Hit = Text(sounds, "hit");
    m_Reset = Text(sounds, "reset");
    m_Solved = Text(sounds, "solved");

    for (TiXmlElement* layoutElement = element->FirstChildElement("barriers"); layoutElement;
         layoutElement = layoutElement->NextSiblingElement("barriers")) {
        // Without a readable "mode" attribute the layout counts as mode 0.
        int mode = 0;
        layoutElement->QueryIntAttribute("mode", &mode);
        st_MGLockpickData layout;
        const char* background = layoutElement->Attribute("background");
        layout.background = background ? background : "";
        layout.x = Number(layoutElement, "x", 0.0f);
        layout.y = Number(layoutElement, "y", 0.0f);
        layout.width = Number(layoutElement, "width", 1.0f);
        layout.height = Number(layoutElement, "height", 1.0f);
        layout.minY = Number(layoutElement, "minY", 0.0f);
        layout.maxY = Number(layoutElement, "maxY", 1.0f);
        layout.maxX = Number(layoutElement, "maxX", 1.0f);
        // Each barrier is constructed with the place and size of its lock, so these are read
        // before the barrier elements.
        const Ogre::Vector2 where(layout.x, layout.y), size(layout.width, layout.height);
        for (TiXmlElement* barrierElement = layoutElement->FirstChildElement("barrier"); barrierElement;
             barrierElement = barrierElement->NextSiblingElement("barrier")) {
            auto* barrier = new cl_MGLockpickBarrier(where, size);
            // A tumbler with missing numbers would stand at a made-up place: leave it out.
            if (barrier->FromXml(barrierElement))
                layout.barriers.push_back(barrier);
            else
                delete barrier;
        }
        auto earlier = m_Layouts.find(mode);
        if (earlier != m_Layouts.end()) {
            LOG_WARNING("The lockpick has two layouts for the mode %i (row %i); the later one is kept.", mode,
                        layoutElement->Row());
            // The assignment below overwrites the map's pointers to these barriers, so they are
            // deleted while they can still be reached.
            for (cl_MGLockpickBarrier* barrier : earlier->second.barriers)
                delete barrier;
        }
        // Copies the barrier pointers, not the barriers; from here on the map's entry is the one
        // that DeleteLayouts frees.
        m_Layouts[mode] = layout;
    }
    if (m_Layouts.empty())
        LOG_ERROR("The lockpick (row %i) has no \"barriers\" layout; it cannot be played.", element->Row());
}

// Returns a pointer into m_Layouts, valid until the layouts are deleted or replaced, or null when
// there are none. OnStart therefore takes a copy.
const st_MGLockpickData* cl_MGLockpick::ChooseLayout(int difficulty) const
{
    auto exact = m_Layouts.find(difficulty);
    if (exact != m_Layouts.end())
        return &exact->second;
    if (m_Layouts.empty())
        return nullptr;
    // The nearest difficulty, the easier one on a tie.
    const st_MGLockpickData* best = nullptr;
    int bestMode = 0;
    // The strict comparison keeps the layout met first. With modes 0 and 2 and difficulty 1 both
    // are 1 away, and mode 0 stays because it comes earlier in ascending order.
    for (const auto& layout : m_Layouts)
        if (!best || std::abs(layout.first - difficulty) < std::abs(bestMode - difficulty)) {
            best = &layout.second;
            bestMode = layout.first;
        }
    LOG_WARNING("The lockpick has no layout for the difficulty %i; the one for %i is used.", difficulty, bestMode);
    return best;
}

void cl_MGLockpick::OnStart(const std::string& name)
{
    m_Dragging = false;
    m_WinSent = false;
    // No mouse input is taken until OnSceneLoaded has found a backdrop and set this to true.
    m_Live = false;
    if (cl_IngameMenu* hud = Hud())
        hud->EnableInventoryBar(false);
    cl_ScriptSystem* scripts = cl_ScriptSystem::GetSingleton();
    const st_MGLockpickData* layout = ChooseLayout(scripts ? scripts->GetDifficulty() : 0);
    // Filled before the base class starts, so the layout is in place whenever OnSceneLoaded draws
    // from it. Having no layout gives a default one.
    m_Current = layout ? *layout : st_MGLockpickData();
    cl_SceneMinigame::OnStart(name);
}

cl_Scene* cl_MGLockpick::Scene() const
{
    cl_SceneManager* scenes = cl_SceneManager::GetSingleton();
    return scenes ? scenes->GetCurrentScene() : nullptr;
}

cl_Backdrop* cl_MGLockpick::Backdrop() const
{
    cl_Scene* scene = Scene();
    return scene ? scene->GetCurrentBackdrop() : nullptr;
}

// Without a backdrop this returns before m_Live is set, so the mouse methods ignore all input and
// no pin is made.
void cl_MGLockpick::OnSceneLoaded(const std::string& name)
{
    cl_Backdrop* backdrop = Backdrop();
    if (!backdrop) {
        LOG_ERROR("Lockpick '%s': the scene shows no backdrop to draw the lock on.", name.c_str());
        return;
    }
    m_Live = true;
    m_Backdrop = backdrop;
    // Uses the same place and size that getLockPos divides by, so the picture and the area that
    // reacts to the mouse match.
    m_LockPatch = backdrop->AddPatch(m_Current.background, Ogre::Vector2(m_Current.x, m_Current.y), Ogre::Vector2::ZERO,
                       Ogre::Vector2(m_Current.width, m_Current.height), -1.0f, 70, 0);
    for (cl_MGLockpickBarrier* barrier : m_Current.barriers)
        barrier->Init(backdrop, m_BarrierTexture, m_BarrierOffset, m_BarrierWidth, m_BarrierHeight);
    // The tip starts near the left edge at half height, level with the point (0, 0.5) through
    // which setPinCoords draws the pin.
    m_Tip = Ogre::Vector2(0.05f, 0.5f);
    setPin();
}

void cl_MGLockpick::PlaySound(const std::string& id)
{
    cl_Sound* sound = cl_Sound::GetSingleton();
    if (sound && sound->GetSoundMixer() && !id.empty())
        sound->GetSoundMixer()->PlaySoundEffect(id, nullptr, CHANNEL_EFFECTS, 1.0f);
}

void cl_MGLockpick::MouseMoved(float x, float y)
{
    // The scene may change under the game (the hero walks on through an exit): the lock's
    // pictures went with the old backdrop, and nothing is dragged any more.
    if (m_Live && Backdrop() != m_Backdrop) {
        LOG_WARNING("Lockpick: the scene changed under the lock; it takes no more input.");
        m_Live = false;
        m_Dragging = false;
        // Only the pointers are forgotten here. OnAbort, in contrast, also takes the pictures off
        // a backdrop that is still shown.
        for (cl_MGLockpickBarrier* barrier : m_Current.barriers)
            barrier->DropPatch();
        m_LockPatch = nullptr;
    }
    if (!m_Live)
        return;
    if (m_Dragging)
        movePin(x, y);
    else
        updateCursor(x, y);
}

void cl_MGLockpick::updateCursor(float x, float y)
{
    const Ogre::Vector2 lock = getLockPos(x, y);
    const bool exit = cl_Scene::IsWithinExitArea(x, y);
    // The exit area wins where it overlaps the lock, and the lock's edges do not count. The (-1,
    // -1) that getLockPos returns on failure also falls outside.
    const bool use = !exit && lock.x > 0.0f && lock.x < 1.0f && lock.y > 0.0f && lock.y < 1.0f;
    if (cl_IngameMenu* hud = Hud()) {
        hud->SetExit(exit);
        hud->SetUse(use);
    }
}

void cl_MGLockpick::MouseDown(float x, float y, int)
{
    // A click can arrive before a mouse move has noticed a change of scene, so the backdrop is
    // compared here too.
    if (!m_Live || Backdrop() != m_Backdrop)
        return;
    const Ogre::Vector2 lock = getLockPos(x, y);
    if (cl_Scene::IsWithinExitArea(x, y)) {
        SendToCaller("lose");
        return;
    }
    if (lock.x > 0.0f && lock.x < 1.0f && lock.y > 0.0f && lock.y < 1.0f) {
        m_Dragging = true;
        if (cl_IngameMenu* hud = Hud()) {
            hud->SetUse(false);
            // The pin follows relative movement, so the pointer's own position means nothing
            // during a drag. MouseUp or OnAbort shows it again.
            hud->HideMouse();
        }
    }
}

void cl_MGLockpick::MouseUp(float, float, int)
{
    // Without a drag the pointer was not hidden here, so its state is left alone.
    if (!m_Dragging)
        return;
    m_Dragging = false;
    if (cl_IngameMenu* hud = Hud())
        hud->ShowMouse();
}

// Without a GUI system the movement is zero.
Ogre::Vector2 cl_MGLockpick::MouseDelta()
{
    float dx = 0.0f, dy = 0.0f;
    if (cl_GUISystem* gui = cl_GUISystem::GetSingleton())
        gui->GetMouseDelta(dx, dy);
    return Ogre::Vector2(dx, dy);
}

// The coordinates are ignored: a drag uses the distance moved since the last report, not the place
// of the pointer.
void cl_MGLockpick::movePin(float, float)
{
    DragBy(MouseDelta());
}

// LockpickDragPin works out the move from the tip, the layout and the pin width. A refused move
// ends here with no drawing, sound or message; a blocked one is not redrawn but can still sound
// its hits and resets.
void cl_MGLockpick::DragBy(const Ogre::Vector2& delta)
{
    const st_LockpickDrag result = LockpickDragPin(m_Tip, delta, m_Current, m_PinWidth);
    if (result.refused)
        return;
    if (!result.blocked)
        setPin();
    if (result.win) {
        // The story hears of the open lock once; the pin may stay in the slot for a while.
        if (!m_WinSent) {
            // Set before the message is sent, so a call that leads back here cannot send it twice.
            // OnStart clears it for the next game.
            m_WinSent = true;
            SendToCaller("win");
            PlaySound(m_Solved);
        }
        // While the lock counts as open, hit and reset sounds are skipped, including on later
        // moves after the win was sent.
        return;
    }
    for (int i = 0; i < result.hits; ++i)
        PlaySound(m_Hit);
    for (int i = 0; i < result.resets; ++i)
        PlaySound(m_Reset);
}

// The angle is in degrees. Turning (1, 0) by 90 gives (0, 1), which is how setPinCoords gets the
// direction across the pin.
Ogre::Vector2 cl_MGLockpick::rotate(const Ogre::Vector2& vector, float angle)
{
    const float a = Ogre::Degree(angle).valueRadians();
    return Ogre::Vector2(vector.x * std::cos(a) - vector.y * std::sin(a),
                         vector.x * std::sin(a) + vector.y * std::cos(a));
}

// Follows the ray under the mouse to the backdrop and turns the pixel it meets into a fraction of
// the lock. With the lock at x 200 and 400 wide, pixel 300 gives 0.25.
Ogre::Vector2 cl_MGLockpick::getLockPos(float x, float y)
{
    cl_Scene* scene = Scene();
    cl_Backdrop* backdrop = Backdrop();
    // Besides missing objects, this turns away a lock without size, which would divide by zero.
    // The point returned lies outside the lock, so callers need no separate error check.
    if (!scene || !backdrop || m_Current.width <= 0.0f || m_Current.height <= 0.0f)
        return Ogre::Vector2(-1.0f, -1.0f);
    const Ogre::Vector3 point = backdrop->GetBackdropIntersection(scene->GetSceneRay(x, y));
    const Ogre::Vector2 pixel = backdrop->GetPixelCoords(point);
    return Ogre::Vector2((pixel.x - m_Current.x) / m_Current.width, (pixel.y - m_Current.y) / m_Current.height);
}

// The reverse of getLockPos: with the lock at x 200 and 400 wide, 0.25 leads to pixel 300, which
// is then projected to the screen. Without a scene or backdrop the result is (0, 0).
Ogre::Vector2 cl_MGLockpick::getScreenPos(const Ogre::Vector2& lockPoint)
{
    cl_Scene* scene = Scene();
    cl_Backdrop* backdrop = Backdrop();
    Ogre::Vector2 device = Ogre::Vector2::ZERO;
    if (!scene || !backdrop)
        return device;
    const Ogre::Vector2 pixel(m_Current.x + lockPoint.x * m_Current.width,
                              m_Current.y + lockPoint.y * m_Current.height);
    scene->GetScreenspaceCoords(backdrop->GetPositionOnBackdrop(pixel), device, false);
    return device;
}

// The length is a fraction of the lock's height. At zoom 1, a length of 0.02 in a lock 500 high
// and a viewport 1000 high gives 0.005. Without a viewport the result is 0.
float cl_MGLockpick::getScreenHeight(float length)
{
    cl_Backdrop* backdrop = Backdrop();
    Ogre::Camera* camera = backdrop ? backdrop->GetCamera() : nullptr;
    Ogre::Viewport* viewport = camera ? camera->getViewport() : nullptr;
    if (!viewport || viewport->getActualHeight() <= 0)
        return 0.0f;
    return backdrop->GetZoom() * length * m_Current.height / float(viewport->getActualHeight()) * 0.5f;
}

float cl_MGLockpick::getScreenWidth(float length)
{
    cl_Backdrop* backdrop = Backdrop();
    Ogre::Camera* camera = backdrop ? backdrop->GetCamera() : nullptr;
    Ogre::Viewport* viewport = camera ? camera->getViewport() : nullptr;
    if (!viewport || viewport->getActualWidth() <= 0)
        return 0.0f;
    return backdrop->GetZoom() * length * m_Current.width / float(viewport->getActualWidth()) * 0.5f;
}

// The first call builds the object and its node; later calls only rewrite the vertices. After
// DestroyPin has cleared m_Pin, the next call builds it anew.
void cl_MGLockpick::setPin()
{
    cl_SceneManager* scenes = cl_SceneManager::GetSingleton();
    cl_Scene* scene = Scene();
    Ogre::SceneManager* ogre = scenes ? scenes->GetOgreSceneManager() : nullptr;
    if (!ogre || !scene)
        return;
    if (!m_Pin) {
        Ogre::SceneNode* root = scene->GetSceneRoot();
        if (!root)
            return;
        // OGRE throws when a second manual object takes the same name, so a leftover one is
        // destroyed first.
        if (ogre->hasManualObject(kPinName))
            ogre->destroyManualObject(kPinName);
        m_Pin = ogre->createManualObject(kPinName);
        // With identity view and projection the vertices count directly as screen coordinates,
        // which getScreenPos supplies, so the camera does not move the pin.
        m_Pin->setUseIdentityProjection(true);
        m_Pin->setUseIdentityView(true);
        m_Pin->begin(kPinName, Ogre::RenderOperation::OT_TRIANGLE_STRIP,
                     Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
        setPinCoords();
        m_Pin->end();
        // The vertices are not world positions, so bounds made from them would let OGRE cull the
        // pin wrongly; infinite bounds keep it drawn.
        m_Pin->setBoundingBox(Ogre::AxisAlignedBox::BOX_INFINITE);
        // OGRE uses group 100 for overlays, so the pin is drawn after the scene's ordinary groups.
        m_Pin->setRenderQueueGroup(100);
        Ogre::SceneNode* node = root->createChildSceneNode(kPinName);
        node->attachObject(m_Pin);
        return;
    }
    // Section 0 is the one made by begin in the first call; updating it avoids a new object on
    // each mouse move.
    m_Pin->beginUpdate(0);
    setPinCoords();
    m_Pin->end();
}

void cl_MGLockpick::setPinCoords()
{
    const float h = getScreenHeight(m_PinWidth);
    const Ogre::Vector2 a = getScreenPos(Ogre::Vector2(0.0f, 0.5f));
    const Ogre::Vector2 b = getScreenPos(m_Tip);
    const Ogre::Vector2 d = b - a;
    const float length = d.length();
    // A tip exactly on the anchor has no direction, and dividing by its zero length would spoil
    // every vertex, so the pin then points right.
    const Ogre::Vector2 u = length > 0.0f ? d / length : Ogre::Vector2(1.0f, 0.0f);
    const Ogre::Vector2 n = rotate(u, 90.0f);
    // Keeps the pin 1.3 long on the screen wherever the tip is: with the tip 0.4 from the anchor,
    // the tail lies 0.9 behind it. The pin seems to slide through the anchor and does not stretch.
    const Ogre::Vector2 tail = a - u * (1.3f - length);
    const Ogre::Vector2 half = n * h / 2.0f;
    setPinCoord(tail - half, 0.0f, 0.0f);
    setPinCoord(b - half, 1.0f, 0.0f);
    setPinCoord(b + half, 1.0f, 1.0f);
    setPinCoord(tail + half, 0.0f, 1.0f);
    // The vertices run round the rectangle, so the strip's first and third triangles, 0-1-2 and
    // 2-3-0, cover it; the middle one, 1-2-3, lies over the same area.
    for (int index : {0, 1, 2, 3, 0})
        m_Pin->index(Ogre::uint32(index));
}

void cl_MGLockpick::setPinCoord(const Ogre::Vector2& position, float u, float v)
{
    // In a manual object position starts a new vertex and textureCoord adds to it, so this order
    // matters.
    m_Pin->position(position.x, position.y, 0.0f);
    m_Pin->textureCoord(u, v);
}

void cl_MGLockpick::DestroyPin()
{
    if (!m_Pin)
        return;
    cl_SceneManager* scenes = cl_SceneManager::GetSingleton();
    Ogre::SceneManager* ogre = scenes ? scenes->GetOgreSceneManager() : nullptr;
    // Without the scene manager OGRE has cleared its scene and the pin with it.
    if (ogre) {
        // The pin is detached and its node taken from the parent before either is destroyed, so
        // the scene graph keeps no pointer to them.
        if (Ogre::SceneNode* node = m_Pin->getParentSceneNode()) {
            node->detachObject(m_Pin);
            if (node->getParentSceneNode())
                node->getParentSceneNode()->removeChild(node);
            ogre->destroySceneNode(node);
        }
        ogre->destroyManualObject(m_Pin);
    }
    // Makes a second call do nothing, as when the destructor runs after an abort.
    m_Pin = nullptr;
}

void cl_MGLockpick::OnAbort()
{
    if (cl_IngameMenu* hud = Hud()) {
        hud->EnableInventoryBar(true);
        hud->SetExit(false);
        hud->SetUse(false);
        hud->ShowMouse();
    }
    DestroyPin();
    // A lock picked in the scene the player stands in would stay drawn on its backdrop: the
    // pictures go now, while the scene is still the current one.
    cl_Backdrop* backdrop = Backdrop();
    // The barriers themselves stay alive, because m_Layouts owns them and another start may use
    // them again; only their pictures go.
    for (cl_MGLockpickBarrier* barrier : m_Current.barriers) {
        // A patch is handed back only to the backdrop it was added to. After a change of scene the
        // pointers are just dropped.
        if (backdrop && backdrop == m_Backdrop && barrier->GetPatch())
            backdrop->RemovePatch(barrier->GetPatch());
        barrier->DropPatch();
    }
    if (backdrop && backdrop == m_Backdrop && m_LockPatch)
        backdrop->RemovePatch(m_LockPatch);
    m_LockPatch = nullptr;
    m_Backdrop = nullptr;
    m_Live = false;
    m_Dragging = false;
    // The base class aborts last, once the pin and pictures are gone and the members are reset.
    cl_SceneMinigame::OnAbort();
}
