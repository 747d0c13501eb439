/*
 * Shows a map picture as an OGRE overlay, with places that light up under the pointer and send
 * their event when clicked. FromXml() fills the settings and the parts; OnStart() builds materials
 * and panels from them and asks each part's script condition whether it gets a panel. The mouse
 * handlers find the part at a point through getCurrentMapPart(), which answers only while
 * m_Running is set. All materials live in one resource group that OnAbort() destroys, so each
 * start builds them afresh.
 */
#include "minigames/maps/cl_MGMap.h"

#include <Ogre.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayContainer.h>
#include <Overlay/OgreOverlayManager.h>
#include "GUI/hud/cl_IngameMenu.h"
#include "common/Argument.h"
#include "common/CommonIncludes.h"
#include "common/Logger.h"
#include "minigames/OverlayPicture.h"
#include "minigames/PuzzleSupport.h"
#include "minigames/cl_MinigameManager.h"

const char* const cl_MGMap::kResourceGroup = "MGMap";

namespace {

// Width / height of the game's viewport. The overlay manager knows it only after its first
// render; before that the window's first viewport answers.
float ViewportAspect()
{
    Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
    if (overlays && overlays->getViewportWidth() > 0 && overlays->getViewportHeight() > 0)
        return float(overlays->getViewportWidth()) / float(overlays->getViewportHeight());
    Ogre::Root* root = Ogre::Root::getSingletonPtr();
    Ogre::RenderSystem* system = root ? root->getRenderSystem() : nullptr;
    if (system) {
        for (auto targets = system->getRenderTargetIterator(); targets.hasMoreElements(); targets.moveNext()) {
            Ogre::RenderTarget* target = targets.peekNextValue();
            if (target->getNumViewports() == 0)
                continue;
            Ogre::Viewport* viewport = target->getViewport(0);
            if (viewport->getActualWidth() > 0 && viewport->getActualHeight() > 0)
                return float(viewport->getActualWidth()) / float(viewport->getActualHeight());
        }
    }
    // No viewport has a size yet. A fixed ratio keeps OnStart(), which divides by it, from
    // dividing by zero.
    return 4.0f / 3.0f;
}

// An unlit, alpha-blended material of the map's group with one texture unit.
Ogre::TextureUnitState* MakeMaterial(const std::string& name)
{
    // OGRE refuses a second material of the same name in a group, so the fixed names used here
    // depend on OnAbort() having removed the group of the previous game.
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create(name, cl_MGMap::kResourceGroup);
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    pass->setLightingEnabled(false);
    pass->setDepthCheckEnabled(false);
    pass->setDepthWriteEnabled(false);
    pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
    return pass->createTextureUnitState();
}

// The picture from whichever group holds it; a missing one leaves the unit blank.
void ShowTexture(Ogre::TextureUnitState* unit, const std::string& texture)
{
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    if (texture.empty() || !groups.resourceExistsInAnyGroup(texture)) {
        LOG_ERROR("The map picture '%s' is missing; its place stays empty.", texture.c_str());
        unit->setBlank();
        return;
    }
    // A picture that exists can still fail to decode, and OGRE throws then. Catching it here costs
    // one picture instead of the whole start.
    try {
        unit->setTexture(Ogre::TextureManager::getSingleton().load(texture, groups.findGroupContainingResource(texture)));
    } catch (const Ogre::Exception& error) {
        LOG_ERROR("The map picture '%s' cannot be loaded: %s", texture.c_str(), error.getDescription().c_str());
        unit->setBlank();
    }
}

void LoadMaterial(const std::string& name)
{
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(name, cl_MGMap::kResourceGroup);
    if (material)
        material->load();
}

// A panel of that name; one left over under the name is replaced.
Ogre::OverlayElement* MakePanel(Ogre::OverlayManager& overlays, const std::string& name)
{
    // Overlay element names are unique across OGRE, and creating a duplicate would throw.
    if (overlays.hasOverlayElement(name))
        overlays.destroyOverlayElement(name);
    return overlays.createOverlayElement("Panel", name);
}

void SetExitCursor(bool on)
{
    if (cl_IngameMenu* hud = PuzzleSupport::Hud())
        hud->SetExit(on);
}

}  // namespace

cl_MGMap::~cl_MGMap()
{
    // Panels and materials belong to OGRE's managers and would outlive this object if the game
    // were still open.
    if (m_Running)
        OnAbort();
}

void cl_MGMap::FromXml(TiXmlElement* element)
{
    MapRules::ReadMap(element, m_Settings, m_Parts);
}

void cl_MGMap::loadPartsfromXML(TiXmlElement* first)
{
    MapRules::loadPartsfromXML(first, m_Parts);
}

void cl_MGMap::loadRectsfromXML(TiXmlElement* first)
{
    MapRules::loadRectsfromXML(first, m_Parts);
}

// Panels go first, because their pointers are stored in the parts cleared last. The hovered part
// points into the same list. Setting the flag makes the next OnStart() place the areas of the new
// data.
void cl_MGMap::Unload()
{
    m_AreasRelative = true;
    DestroyPartElements();
    m_HoveredPart = nullptr;
    m_Parts.clear();
}

bool cl_MGMap::chkBounding(const bounding& area, float x, float y) const
{
    return MapRules::chkBounding(area, {x, y});
}

cl_MGMap::st_ListItem* cl_MGMap::getCurrentMapPart(float x, float y) const
{
    return m_Running ? MapRules::FirstPartAt(m_Parts, {x, y}) : nullptr;
}

// Hands the background's current size to the rules, so the panel needs its dimensions before this
// call; without a background the size is 0.
void cl_MGMap::makeBoundingRelative(float x0, float y0)
{
    const float w = m_Background ? m_Background->getWidth() : 0.0f;
    const float h = m_Background ? m_Background->getHeight() : 0.0f;
    MapRules::makeBoundingRelative(m_Parts, x0, y0, w, h);
}

// The condition is script text that is evaluated as an expression, and its first result decides.
// It is asked at each start, so places can appear between two visits.
bool cl_MGMap::isMapVisible(const st_ListItem& part) const
{
    return PuzzleSupport::FirstBool(PuzzleSupport::RunScriptForResults("return " + part.condition));
}

// Creates the material of the map, of the dimming layer and of the parts. Parts with the same
// picture share one material.
void cl_MGMap::InitMapList()
{
    m_MainMaterial = "map_main_material";
    ShowTexture(MakeMaterial(m_MainMaterial), m_Settings.mainPicture);
    LoadMaterial(m_MainMaterial);

    m_GreyMaterial = "map_grey_material";
    Ogre::TextureUnitState* grey = MakeMaterial(m_GreyMaterial);
    // The unit has no picture: it yields constant black with an alpha of 0.5, and blending that
    // over the scene halves its brightness.
    grey->setColourOperationEx(Ogre::LBX_SOURCE1, Ogre::LBS_MANUAL, Ogre::LBS_CURRENT, Ogre::ColourValue::Black);
    grey->setAlphaOperation(Ogre::LBX_SOURCE1, Ogre::LBS_MANUAL, Ogre::LBS_CURRENT, 0.5f);
    LoadMaterial(m_GreyMaterial);

    for (auto& part : m_Parts) {
        auto known = m_MaterialsByImage.find(part->image);
        if (known == m_MaterialsByImage.end()) {
            const std::string name = string_format("map_part_%02i", m_MaterialCounter);
            ShowTexture(MakeMaterial(name), part->image);
            LoadMaterial(name);
            known = m_MaterialsByImage.emplace(part->image, name).first;
        }
        part->material = known->second;
        // Counts parts, not materials, so names stay unique but may skip numbers: pictures a, a, b
        // give map_part_00 for both first parts and map_part_02 for the third.
        ++m_MaterialCounter;
    }
}

void cl_MGMap::OnStart(const std::string& name)
{
    m_MaterialCounter = 0;
    m_Aspect = ViewportAspect();
    m_HoveredPart = nullptr;
    Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
    Ogre::ResourceGroupManager* groups = Ogre::ResourceGroupManager::getSingletonPtr();
    if (!overlays || !groups || !Ogre::MaterialManager::getSingletonPtr()) {
        LOG_ERROR("The map '%s' needs OGRE's overlays; it shows nothing.", name.c_str());
        return;
    }
    // Set only once OGRE's managers are known to exist. After the early return above, OnAbort()
    // has nothing to undo.
    m_Running = true;
    if (!groups->resourceGroupExists(kResourceGroup))
        groups->createResourceGroup(kResourceGroup);
    groups->initialiseResourceGroup(kResourceGroup);
    // The materials have to exist before the panels below are given their names.
    InitMapList();

    m_Overlay = overlays->create(name);
    m_Overlay->setZOrder(500);
    m_Overlay->show();
    m_Background = MakePanel(*overlays, "_map_bg");
    m_Background->show();
    m_Background->setMaterialName(m_MainMaterial, kResourceGroup);
    m_Background->setParameter("uv_coords", string_format("0 0 %f %f", m_Settings.u, m_Settings.v));
    // sizeX is measured in screen heights: 1.2 on a 4:3 screen gives a width of 0.9, and a left
    // edge of (1 - 0.9) / 2 = 0.05 centres it.
    const float width = m_Settings.sizeX / m_Aspect;
    const float height = m_Settings.sizeY;
    m_Background->setDimensions(width, height);
    m_Background->setPosition((1.0f - width) / 2.0f, (1.0f - height) / 2.0f);
    m_Overlay->add2D(static_cast<Ogre::OverlayContainer*>(m_Background));

    // Below the map, the scene is dimmed to half.
    m_GreyOverlay = overlays->create(name + "_grey");
    m_GreyOverlay->setZOrder(450);
    m_GreyPanel = MakePanel(*overlays, "_map_bg_grey");
    m_GreyPanel->setPosition(0.0f, 0.0f);
    m_GreyPanel->setDimensions(1.0f, 1.0f);
    m_GreyPanel->setMaterialName(m_GreyMaterial, kResourceGroup);
    m_GreyOverlay->add2D(static_cast<Ogre::OverlayContainer*>(m_GreyPanel));
    m_GreyOverlay->show();

    // The click areas keep the placement of the first start after the data was read.
    if (m_AreasRelative) {
        // Comes after the background was sized and positioned, since both feed into the placement.
        makeBoundingRelative(m_Background->getLeft(), m_Background->getTop());
        m_AreasRelative = false;
    }

    int shown = 0;
    for (auto& part : m_Parts) {
        part->visible = isMapVisible(*part);
        if (!part->visible)
            continue;
        // Panels are numbered by what is shown, so a place whose condition fails gets no panel and
        // uses up no number.
        part->element = MakePanel(*overlays, string_format("_map_part%i", shown++));
        // Relative to the background's corner, because the panel becomes its child below.
        part->element->setPosition(part->posX * width, part->posY * height);
        // The background shows the share u of its texture across width, so width / u is the whole
        // texture's width on screen. With 0.9 and u 0.75 that is 1.2, and a part of width 0.1
        // becomes 0.12 wide.
        part->element->setDimensions(width / m_Settings.u * part->width, height / m_Settings.v * part->height);
        part->element->setMaterialName(part->material, kResourceGroup);
        part->element->setParameter("uv_coords", string_format("%f %f %f %f", part->imageLeft, part->imageTop,
                                                               part->imageRight, part->imageBottom));
        // Stays hidden until MouseMoved() finds the pointer on it.
        part->element->hide();
        static_cast<Ogre::OverlayContainer*>(m_Background)->addChild(part->element);
    }
    LOG_INFO("The map '%s' opens with %i of %i places.", name.c_str(), shown, int(m_Parts.size()));
}

// Highlights the place under the pointer. Going straight from one place to another shows the new
// panel and hides the old one in the same call, and the exit cursor stays on; it is switched off
// when the pointer leaves for empty ground.
void cl_MGMap::MouseMoved(float x, float y)
{
    st_ListItem* part = getCurrentMapPart(x, y);
    if (part) {
        if (part->element)
            part->element->show();
        SetExitCursor(true);
        if (m_HoveredPart && m_HoveredPart != part && m_HoveredPart->element)
            m_HoveredPart->element->hide();
        m_HoveredPart = part;
        return;
    }
    if (m_HoveredPart) {
        if (m_HoveredPart->element)
            m_HoveredPart->element->hide();
        SetExitCursor(false);
        m_HoveredPart = nullptr;
    }
}

// The button is not looked at, so each one counts as a click. A click beside all places, even
// outside the picture, sends elseEvent.
void cl_MGMap::MouseUp(float x, float y, int button)
{
    if (!m_Running)
        return;
    // The story may stop the map while it hears the event: nothing of it is touched afterwards.
    if (st_ListItem* part = getCurrentMapPart(x, y)) {
        PuzzleSupport::LogMove(string_format("Map click on the place '%s'", part->id.c_str()));
        SendToCaller(part->event);
    } else {
        PuzzleSupport::LogMove("Map click beside every place");
        SendToCaller(m_Settings.elseEvent);
    }
}

// Escape asks the manager to stop the game and does not tear anything down here.
void cl_MGMap::KeyPressed(int key)
{
    if (key != kKeyEscape)
        return;
    if (cl_MinigameManager* manager = cl_MinigameManager::GetSingleton())
        manager->StopMinigame();
}

// Needs m_Background to be alive still, as the panels are its children.
void cl_MGMap::DestroyPartElements()
{
    for (auto& part : m_Parts) {
        if (part->element)
            OverlayPicture::DestroyChild(m_Background, part->element);
        part->visible = false;
    }
}

// Takes down what OnStart() built, children before their overlays and the materials last, when no
// panel uses them any more.
void cl_MGMap::OnAbort()
{
    if (!m_Running)
        return;
    // Cleared first, so a second call or the destructor does nothing, and the mouse handlers find
    // no part.
    m_Running = false;
    SetExitCursor(false);
    DestroyPartElements();
    m_HoveredPart = nullptr;
    // The names refer to materials that go with the group below. If they were kept, the next
    // InitMapList() would reuse them without creating the materials.
    m_MaterialsByImage.clear();
    OverlayPicture::DestroyOverlay(m_GreyOverlay, m_GreyPanel);
    OverlayPicture::DestroyOverlay(m_Overlay, m_Background);
    if (Ogre::ResourceGroupManager* groups = Ogre::ResourceGroupManager::getSingletonPtr())
        if (groups->resourceGroupExists(kResourceGroup))
            groups->destroyResourceGroup(kResourceGroup);
}
