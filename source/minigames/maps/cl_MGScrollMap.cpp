/*
 * Draws a scrolling map with OGRE and passes input and time to m_Rules, which decides everything
 * and calls back through its view interface. OnStart() lets the rules lay out the tiles before it
 * creates their panels and quads; after that TilesMoved(), LinesChanged() and the marker calls
 * keep the picture in step with the rules. Markers hang on a line panel that follows the first
 * tile, while route lines are rebuilt at each move. m_Running gates input and updates, and
 * OnAbort() undoes a start.
 */
#include "minigames/maps/cl_MGScrollMap.h"

#include <cmath>
#include <Ogre.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayContainer.h>
#include <Overlay/OgreOverlayManager.h>
#include <tinyxml.h>
#include "GUI/cl_GUISystem.h"
#include "GUI/hud/cl_DialogGui.h"
#include "GUI/hud/cl_IngameMenu.h"
#include "common/Logger.h"
#include "gamecomponents/cl_GameComponents.h"
#include "gamecomponents/dialogs/cl_DialogSystem.h"
#include "gamecomponents/sequenceplayer/cl_SequencePlayer.h"
#include "minigames/OverlayPicture.h"
#include "minigames/PuzzleSupport.h"

namespace {

const char* const kGroup = "MGScrollMap";
const char* const kLineMaterial = "manual1Material";
const char* const kLineObject = "MGScrollMap_manLines";
const char* const kLineNode = "manual1_node";

cl_IngameMenu* Hud()
{
    cl_GUISystem* gui = cl_GUISystem::GetSingleton();
    return gui ? gui->GetIngameMenu() : nullptr;
}

// Screen fractions to the quads' identity projection.
float ToClipX(float x) { return (x - 0.5f) * 2.0f; }
// Screen y grows downwards and clip y upwards, so 0 becomes 1 and 1 becomes -1; x needs no such
// flip.
float ToClipY(float y) { return (y - 0.5f) * -2.0f; }

// A picture material of the map's own group; the picture comes from whichever group holds it.
void MakePictureMaterial(const std::string& name, const std::string& texture, bool clamp)
{
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    // OGRE does not accept a second material of the same name in a group, so a leftover one is
    // removed.
    if (materials.resourceExists(name, kGroup))
        materials.remove(name, kGroup);
    Ogre::MaterialPtr material = materials.create(name, kGroup);
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    pass->setCullingMode(Ogre::CULL_NONE);
    pass->setLightingEnabled(false);
    pass->setDepthCheckEnabled(false);
    pass->setDepthWriteEnabled(false);
    pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
    Ogre::TextureUnitState* unit = pass->createTextureUnitState();
    // Tiles ask for this: with wrapping, texture filtering at an edge would mix in colour from the
    // opposite edge and show seams between neighbours.
    if (clamp)
        unit->setTextureAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    if (texture.empty() || !groups.resourceExistsInAnyGroup(texture)) {
        LOG_ERROR("The scroll map picture '%s' is missing; its place stays empty.", texture.c_str());
        unit->setBlank();
    } else {
        try {
            // Loading throws if the file cannot be read; the tile then stays blank and the others
            // still appear.
            unit->setTexture(Ogre::TextureManager::getSingleton().load(texture, groups.findGroupContainingResource(texture)));
        } catch (const Ogre::Exception& error) {
            LOG_ERROR("The scroll map picture '%s' cannot be loaded: %s", texture.c_str(), error.getDescription().c_str());
            unit->setBlank();
        }
    }
    material->load();
}

}  // namespace

cl_MGScrollMap::cl_MGScrollMap()
{
    m_Rules.SetView(this);
}

cl_MGScrollMap::~cl_MGScrollMap()
{
    // Detached before the members are destroyed, so the rules hold no pointer to an object that is
    // going away.
    m_Rules.SetView(nullptr);
}

void cl_MGScrollMap::FromXml(TiXmlElement* element)
{
    const char* name = element ? element->Attribute("name") : nullptr;
    m_Rules.FromXml(element, name ? name : "");
}

// Everything the view made for tiles and markers is removed before m_Rules.Unload(), which deletes
// the items holding the pointers to it.
void cl_MGScrollMap::Unload()
{
    // Data read again while the map is up: its markers' panels go with the old route.
    m_Rules.ClearPos();
    DestroyTiles();
    m_Rules.Unload();
}

// Creates a panel measured in screen fractions, replacing one left under the same name. Without a
// material it draws nothing and serves as a parent for others. u and v are the shares of the
// texture shown, counted from its upper left corner.
Ogre::OverlayElement* cl_MGScrollMap::CreatePanel(const std::string& name, const std::string& material, float u, float v)
{
    Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
    if (overlays.hasOverlayElement(name))
        overlays.destroyOverlayElement(name);
    Ogre::OverlayElement* panel = overlays.createOverlayElement("Panel", name);
    panel->setMetricsMode(Ogre::GMM_RELATIVE);
    if (!material.empty()) {
        panel->setMaterialName(material, kGroup);
        panel->setParameter("uv_coords", Ogre::StringUtil::format("0 0 %f %f", u, v));
    }
    return panel;
}

void cl_MGScrollMap::OnStart(const std::string& name)
{
    m_Name = name;
    // Remains false for refused data, and Update() then returns false.
    m_Running = false;
    if (!m_Rules.IsUsable()) {
        LOG_ERROR("The scroll map '%s' was refused when its data was loaded: it does not start.", name.c_str());
        return;
    }
    cl_FullscreenMinigame::OnStart(name);
    m_Running = true;
    if (cl_IngameMenu* hud = Hud()) {
        hud->Show();
        hud->EnableInventoryBar(false);
    }
    m_MaterialCounter = 0;
    // Counts the runs of PlaceTiles(). Update() compares it before and after a step to learn
    // whether the map moved.
    m_QuadBuilds = 0;
    m_Moving = false;

    Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
    const int viewportWidth = overlays ? overlays->getViewportWidth() : 0;
    const int viewportHeight = overlays ? overlays->getViewportHeight() : 0;
    // Without a viewport height the ratio falls back to 1, so later divisions by it stay valid.
    const float aspect = viewportHeight > 0 ? float(viewportWidth) / float(viewportHeight) : 1.0f;
    // Runs before any drawing because PlaceTiles() at the end takes the tile positions from it.
    m_Rules.Start(aspect, viewportWidth, viewportHeight);
    if (!overlays || !m_SceneManager || viewportWidth <= 0 || viewportHeight <= 0) {
        LOG_ERROR("The scroll map '%s' has no window to draw in.", name.c_str());
        // m_Running is already true, so the game goes on without a picture and clicks are still
        // judged. The view callbacks cope with this by checking for their panel or object.
        return;
    }

    // If OGRE throws halfway, the error is logged and m_Running stays true, so OnAbort() still
    // removes what was created.
    try {
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        if (!groups.resourceGroupExists(kGroup))
            groups.createResourceGroup(kGroup);
        groups.initialiseResourceGroup(kGroup);
        // Gives each tile its material name, which CreatePanel() and BuildQuad() need.
        InitMapList();

        m_Overlay = overlays->create(name);
        m_Overlay->setZOrder(500);
        m_MapPanel = CreatePanel("_scrollmap_bg", "", 0.0f, 0.0f);
        m_MapPanel->setDimensions(m_Rules.mapWidth, m_Rules.mapHeight);
        m_MapPanel->setPosition(0.0f, 0.0f);
        m_Overlay->add2D(static_cast<Ogre::OverlayContainer*>(m_MapPanel));
        m_LineOverlay = overlays->create(name + "_lineoverlay");
        // Above the map's 500, so the markers on this overlay are not covered by it.
        m_LineOverlay->setZOrder(550);
        m_LinePanel = CreatePanel("_scrollmap_lineover_bg", "", 0.0f, 0.0f);
        m_LineOverlay->add2D(static_cast<Ogre::OverlayContainer*>(m_LinePanel));
        m_LineOverlay->show();

        int index = 0;
        for (auto& tile : m_Rules.tiles) {
            tile->element = CreatePanel("_scrollmap_part" + std::to_string(index), tile->material, tile->u, tile->v);
            tile->element->setDimensions(tile->width / aspect, tile->height);
            static_cast<Ogre::OverlayContainer*>(m_MapPanel)->addChild(tile->element);
            // Raised between the two names: the first tile has the panel _scrollmap_part0 but the
            // quad MGscrollmap_ManObj_part1.
            ++index;
            const std::string quadName = "MGscrollmap_ManObj_part" + std::to_string(index);
            tile->quad = m_SceneManager->createManualObject(quadName);
            // With identity projection and view the vertices are clip coordinates and the scene's
            // camera has no influence. An infinite box keeps OGRE from culling the quad by its
            // real bounds.
            tile->quad->setUseIdentityProjection(true);
            tile->quad->setUseIdentityView(true);
            tile->quad->setBoundingBox(Ogre::AxisAlignedBox::BOX_INFINITE);
            // One below the route lines' group 99, so the lines are drawn over the tiles; OGRE
            // draws overlays, and with them the markers, later still.
            tile->quad->setRenderQueueGroup(98);
            m_SceneManager->getRootSceneNode()->createChildSceneNode(quadName + "_node")->attachObject(tile->quad);
        }
        InitLines();
        m_LinePanel->setDimensions(1.0f, 1.0f);
        PlaceTiles();
    } catch (const Ogre::Exception& error) {
        LOG_ERROR("The scroll map '%s' cannot be drawn: %s", name.c_str(), error.getDescription().c_str());
    }
}

void cl_MGScrollMap::InitMapList()
{
    for (auto& tile : m_Rules.tiles) {
        // Every tile gets its own material, even if two show the same picture. Markers go on
        // counting from the same counter.
        tile->material = Ogre::StringUtil::format("scrollmap_part_%02i", m_MaterialCounter++);
        MakePictureMaterial(tile->material, tile->image, true);
    }
}

// Prepares the material and the empty object for the route; drawRelLines() fills it once there is
// a line to draw.
void cl_MGScrollMap::InitLines()
{
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    if (materials.resourceExists(kLineMaterial, kGroup))
        materials.remove(kLineMaterial, kGroup);
    Ogre::MaterialPtr material = materials.create(kLineMaterial, kGroup);
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    pass->setCullingMode(Ogre::CULL_NONE);
    // Unlit, coloured by its vertices: the game's scene light would brighten the route.
    pass->setLightingEnabled(false);
    pass->setDepthCheckEnabled(false);
    pass->setDepthWriteEnabled(false);
    pass->setVertexColourTracking(Ogre::TVC_DIFFUSE);
    // Blending is needed only for a see-through line colour; an opaque one simply replaces what is
    // below.
    if (m_Rules.lineColour[3] < 1.0f)
        pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
    material->load();
    m_LineObject = m_SceneManager->createManualObject(kLineObject);
    m_LineObject->setUseIdentityProjection(true);
    m_LineObject->setUseIdentityView(true);
    m_LineObject->setBoundingBox(Ogre::AxisAlignedBox::BOX_INFINITE);
    m_LineObject->setRenderQueueGroup(99);
    m_SceneManager->getRootSceneNode()->createChildSceneNode(kLineNode)->attachObject(m_LineObject);
}

// Writes one tile as two triangles in clip coordinates. At x 0 with width 0.5 and aspect 2 it runs
// from 0 to 0.25 of the screen, so from -1 to -0.5.
void cl_MGScrollMap::BuildQuad(st_ListItem& tile)
{
    if (!tile.quad)
        return;
    const float aspect = m_Rules.aspect;
    const float left = ToClipX(tile.x), right = ToClipX(tile.x + tile.width / aspect);
    const float top = ToClipY(tile.y), bottom = ToClipY(tile.y + tile.height);
    // The first call creates the section; later ones rewrite its vertices in place, which avoids
    // building a new section at every scroll step.
    if (tile.quad->getSections().empty())
        tile.quad->begin(tile.material, Ogre::RenderOperation::OT_TRIANGLE_STRIP, kGroup);
    else
        tile.quad->beginUpdate(0);
    // The strip's order is right top, right bottom, left top, left bottom: each new point forms a
    // triangle with the two before it, so the order must stay zigzag.
    tile.quad->position(right, top, 0.0f);
    tile.quad->textureCoord(tile.u, 0.0f);
    tile.quad->position(right, bottom, 0.0f);
    tile.quad->textureCoord(tile.u, tile.v);
    tile.quad->position(left, top, 0.0f);
    tile.quad->textureCoord(0.0f, 0.0f);
    tile.quad->position(left, bottom, 0.0f);
    tile.quad->textureCoord(0.0f, tile.v);
    tile.quad->end();
}

// Brings panels and quads to the positions the rules hold. Runs at the start and after each real
// move.
void cl_MGScrollMap::PlaceTiles()
{
    for (auto& tile : m_Rules.tiles) {
        if (tile->element) {
            tile->element->setPosition(tile->x, tile->y);
            tile->element->show();
        }
        BuildQuad(*tile);
    }
    ++m_QuadBuilds;
    if (m_LinePanel && !m_Rules.tiles.empty())
        m_LinePanel->setPosition(m_Rules.tiles[0]->x, m_Rules.tiles[0]->y);
}

void cl_MGScrollMap::TilesMoved()
{
    PlaceTiles();
    // The lines are stored in clip coordinates and do not hang on the panel, so each move needs
    // them built again.
    drawRelLines();
}

// Adds the two vertices on either side of a point, along the given normal. With lineWidth 4 each
// lies 4 / 1024 away in clip units; as the screen spans 2 units, the full band is 4 / 1024 of it.
void cl_MGScrollMap::AddTriPositions(float x, float y, float nx, float ny)
{
    const float half = float(m_Rules.lineWidth) / 1024.0f;
    const Ogre::ColourValue colour(m_Rules.lineColour[0], m_Rules.lineColour[1], m_Rules.lineColour[2],
                                   m_Rules.lineColour[3]);
    m_LineObject->position(x + nx * half, y + ny * half, 0.0f);
    m_LineObject->colour(colour);
    m_LineObject->position(x - nx * half, y - ny * half, 0.0f);
    m_LineObject->colour(colour);
}

// Draws the whole route as one triangle strip, four vertices per leg. A leg starts where the last
// one ended, so the triangles the strip adds between them fill the bend.
void cl_MGScrollMap::drawRelLines()
{
    if (!m_LineObject || m_Rules.tiles.empty())
        return;
    // An empty first section is dropped by OGRE, so the object begins anew until it has one.
    if (m_LineObject->getSections().empty())
        m_LineObject->begin(kLineMaterial, Ogre::RenderOperation::OT_TRIANGLE_STRIP, kGroup);
    else
        m_LineObject->beginUpdate(0);
    // Route points are relative to the first tile; adding its present position puts them on the
    // screen.
    const float ox = m_Rules.tiles[0]->x, oy = m_Rules.tiles[0]->y;
    for (const st_ScrollMapLine& line : m_Rules.routeLines) {
        const float x0 = ToClipX(line.fromX + ox), y0 = ToClipY(line.fromY + oy);
        const float x1 = ToClipX(line.toX + ox), y1 = ToClipY(line.toY + oy);
        const float dx = x1 - x0, dy = y1 - y0;
        const float length = std::sqrt(dx * dx + dy * dy);
        // A leg of no length (the route's first point) has no direction: it adds no width.
        const float nx = length > 0.0f ? -dy / length : 0.0f;
        // (-dy, dx) is the direction turned by a right angle, divided by its length: a level leg
        // with dx 0.5 and dy 0 gives (0, 1), so the band widens up and down.
        const float ny = length > 0.0f ? dx / length : 0.0f;
        AddTriPositions(x0, y0, nx, ny);
        AddTriPositions(x1, y1, nx, ny);
    }
    m_LineObject->end();
}

void cl_MGScrollMap::LinesChanged()
{
    drawRelLines();
}

void cl_MGScrollMap::SendEvent(const std::string& event)
{
    // How the route was judged, for players' reports and the end-to-end runs.
    PuzzleSupport::LogMove("Scroll map '" + m_Name + "' click " + std::to_string(m_Rules.clickCount) + " sends '" + event + "'");
    SendToCaller(event);
}

// Gives a new marker its material and panel. Without a line panel it remains a marker in the rules
// only.
void cl_MGScrollMap::MarkerAdded(st_ListItem& marker)
{
    if (!m_LinePanel)
        return;
    try {
        marker.material = Ogre::StringUtil::format("scrollmap_line_%02i", m_MaterialCounter);
        MakePictureMaterial(marker.material, marker.image, false);
        marker.element = CreatePanel(Ogre::StringUtil::format("_line_part%i", m_MaterialCounter), marker.material,
                                     marker.u, marker.v);
        marker.element->setDimensions(marker.width / m_Rules.aspect, marker.height);
        marker.element->setPosition(marker.x, marker.y);
        marker.element->show();
        // Child positions count from the parent's corner, which sits on the first tile, so
        // marker.x and marker.y can be used as they are.
        static_cast<Ogre::OverlayContainer*>(m_LinePanel)->addChild(marker.element);
    } catch (const Ogre::Exception& error) {
        LOG_ERROR("The scroll map '%s' cannot show a marker: %s", m_Name.c_str(), error.getDescription().c_str());
    }
    // Raised after a failure too, so the next marker does not meet half-created things under its
    // own name.
    ++m_MaterialCounter;
}

void cl_MGScrollMap::MarkerRemoved(st_ListItem& marker)
{
    OverlayPicture::DestroyChild(m_LinePanel, marker.element);
}

// Position and size change together, because the rules shift the corner to keep the marker
// centred.
void cl_MGScrollMap::MarkerResized(st_ListItem& marker)
{
    if (!marker.element)
        return;
    marker.element->setDimensions(marker.width / m_Rules.aspect, marker.height);
    marker.element->setPosition(marker.x, marker.y);
}

// Runs the rules for one step and logs the moment scrolling ends at a limit.
bool cl_MGScrollMap::Update(float seconds)
{
    cl_Minigame::Update(seconds);
    // Refused data: the manager ends the game at once.
    if (!m_Running)
        return false;
    const int builds = m_QuadBuilds;
    m_Rules.Update(seconds);
    const bool moving = m_QuadBuilds != builds;
    // Said in the log, where players' reports and the end-to-end runs look.
    if (m_Moving && !moving && m_Rules.activeZone && seconds > 0.0f)
        PuzzleSupport::LogMove("Scroll map '" + m_Name + "' stops at the map's edge");
    // A step of no time moves nothing and proves nothing, so the earlier state is kept.
    if (seconds > 0.0f)
        m_Moving = moving;
    return true;
}

void cl_MGScrollMap::MouseMoved(float x, float y)
{
    if (m_Running)
        m_Rules.MouseMoved(x, y);
}

// A click goes to the first taker: a sequence that blocks interaction is skipped, an active dialog
// gets its selected answer, and only then does the map see it. Clicks used up this way do not
// count for the route.
void cl_MGScrollMap::MouseUp(float x, float y, int button)
{
    if (!m_Running)
        return;
    if (cl_GameComponents* components = cl_GameComponents::GetSingleton()) {
        cl_SequencePlayer* sequences = components->GetSequencePlayer();
        if (sequences && !sequences->MayInteract()) {
            sequences->Skip();
            return;
        }
        cl_DialogSystem* dialogs = components->GetDialogSystem();
        if (dialogs && dialogs->IsDialogActive()) {
            cl_IngameMenu* hud = Hud();
            cl_DialogGui* panel = hud ? hud->GetDialogGui() : nullptr;
            // A negative index means no answer is selected; the click is still swallowed.
            if (panel && panel->GetSelectedIndex() >= 0)
                dialogs->ChooseByIndex(panel->GetSelectedIndex());
            return;
        }
    }
    m_Rules.Click(x, y);
}

void cl_MGScrollMap::KeyPressed(int key)
{
    if (!m_Running)
        return;
    if (key == kKeyEscape)
        SendEvent("exit");
    else if (key == kKeyDebug)
        m_Rules.showDebug();
}

// Must run while m_MapPanel and the rules' tiles exist. Afterwards BuildQuad() skips the tiles, as
// their quad is null.
void cl_MGScrollMap::DestroyTiles()
{
    for (auto& tile : m_Rules.tiles) {
        OverlayPicture::DestroyChild(m_MapPanel, tile->element);
        // The quads go with the game's scene.
        tile->quad = nullptr;
    }
}

void cl_MGScrollMap::DestroyMarkers()
{
    m_Rules.ClearPos();
    m_Rules.growingMarkers.clear();
    // ClearPos() leaves the lines in place, so they are emptied here or the next start would draw
    // the old route.
    m_Rules.routeLines.clear();
}

// Reverses OnStart(): first tile and marker panels, which need their parent panels, then the
// overlays, and the resource group last because the panels use its materials.
void cl_MGScrollMap::OnAbort()
{
    if (!m_Running)
        return;
    // Set before the teardown, so a repeated call returns at once.
    m_Running = false;
    DestroyTiles();
    DestroyMarkers();
    OverlayPicture::DestroyOverlay(m_LineOverlay, m_LinePanel);
    OverlayPicture::DestroyOverlay(m_Overlay, m_MapPanel);
    // Makes drawRelLines() return early until InitLines() creates a new object.
    m_LineObject = nullptr;
    if (Ogre::ResourceGroupManager* groups = Ogre::ResourceGroupManager::getSingletonPtr()) {
        if (groups->resourceGroupExists(kGroup)) {
            groups->unloadResourceGroup(kGroup);
            groups->destroyResourceGroup(kGroup);
        }
    }
    if (cl_IngameMenu* hud = Hud()) {
        // Gives back the inventory bar that OnStart() switched off.
        hud->EnableInventoryBar(true);
        hud->SetPillarboxByAspectRatio(1.3333334f, 1.6f);
    }
    cl_FullscreenMinigame::OnAbort();
}
