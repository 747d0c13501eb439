/*
 * Lets the player paint on a canvas in the scene and compares the picture with a solution on
 * leaving. Pending strokes are printed into a live texture that the canvas material lays over a
 * background texture; a commit prints both into a buffer texture and copies that back to the
 * background. The pixels of this copy stay in m_Committed, which is what gets judged. OnStart must
 * succeed in preparing the scene before anything can be drawn, and exit commits what is left,
 * judges, hands the picture to the scene and reports the result.
 */
#include "minigames/paint/cl_MGPaint.h"

#include <list>
#include <vector>
#include <Ogre.h>
#include <tinyxml.h>
#include "GUI/hud/cl_IngameMenu.h"
#include "GUI/hud/cl_PartyGui.h"
#include "common/CommonIncludes.h"
#include "common/Logger.h"
#include "gamecomponents/cl_GameComponents.h"
#include "gamecomponents/sequenceplayer/cl_SequencePlayer.h"
#include "graphics/scene/MeshPicking.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "graphics/sceneloading/cl_TexturePrinter.h"
#include "minigames/PuzzleSupport.h"

using PuzzleSupport::CurrentScene;
using PuzzleSupport::Hud;

namespace {

const char* const kType = "paint";
// The order in which the pots' click objects are hung up.
const char* const kPotOrder[] = {"purple", "white", "green", "red", "orange"};

cl_SequencePlayer* Sequences()
{
    cl_GameComponents* components = cl_GameComponents::GetSingleton();
    return components ? components->GetSequencePlayer() : nullptr;
}

// Only looks the name up and loads nothing; a null pointer means that no such texture is known.
Ogre::TexturePtr FindTexture(const std::string& name)
{
    Ogre::TextureManager* textures = Ogre::TextureManager::getSingletonPtr();
    return textures ? textures->getByName(name, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME)
                    : Ogre::TexturePtr();
}

// A texture of the game data, loaded when it is not yet; null (and a logged error) when there is none.
Ogre::TexturePtr LoadDataTexture(const std::string& name)
{
    if (!Ogre::TextureManager::getSingletonPtr()) {
        LOG_ERROR("Minigame of type '%s': no textures can be loaded.", kType);
        return Ogre::TexturePtr();
    }
    // A texture can be known by name without being loaded, so a found one is loaded too.
    Ogre::TexturePtr texture = FindTexture(name);
    try {
        if (!texture)
            texture = Ogre::TextureManager::getSingleton().load(
                name, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME, Ogre::TEX_TYPE_2D, 0);
        else
            texture->load();
    } catch (const Ogre::Exception& e) {
        LOG_ERROR("Minigame of type '%s': the texture '%s' cannot be loaded: %s", kType, name.c_str(),
                  e.getDescription().c_str());
        return Ogre::TexturePtr();
    }
    return texture;
}

bool HasMaterial(const std::string& name)
{
    Ogre::MaterialManager* materials = Ogre::MaterialManager::getSingletonPtr();
    return materials &&
           materials->getByName(name, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME) != nullptr;
}

// The texture's first surface as 32-bit pixels of the format, width x height (scaled when the
// texture's own size differs); false when it cannot be read.
bool ReadPixels(const Ogre::TexturePtr& texture, size_t width, size_t height, Ogre::PixelFormat format,
                std::vector<Ogre::uint32>& pixels)
{
    if (!texture || width == 0 || height == 0)
        return false;
    try {
        Ogre::HardwarePixelBufferSharedPtr buffer = texture->getBuffer();
        // The surface is read at its own size first; any scaling is then done in memory.
        std::vector<Ogre::uint32> own(buffer->getWidth() * buffer->getHeight());
        Ogre::PixelBox box(buffer->getWidth(), buffer->getHeight(), 1, format, own.data());
        buffer->blitToMemory(box);
        if (buffer->getWidth() == width && buffer->getHeight() == height) {
            pixels.swap(own);
            return true;
        }
        // Nearest filtering picks existing pixels and mixes no new colours, which matters when the
        // result is compared pixel by pixel.
        pixels.assign(width * height, 0);
        Ogre::Image::scale(box, Ogre::PixelBox(width, height, 1, format, pixels.data()), Ogre::Image::FILTER_NEAREST);
        return true;
    } catch (const Ogre::Exception& e) {
        LOG_ERROR("Minigame of type '%s': the texture '%s' cannot be read: %s", kType, texture->getName().c_str(),
                  e.getDescription().c_str());
        return false;
    }
}

// Writes pixels of the format and size into the texture's first surface, scaled to its size.
bool WritePixels(const Ogre::TexturePtr& texture, std::vector<Ogre::uint32>& pixels, size_t width, size_t height,
                 Ogre::PixelFormat format)
{
    try {
        Ogre::HardwarePixelBufferSharedPtr buffer = texture->getBuffer();
        if (buffer->getWidth() == width && buffer->getHeight() == height) {
            buffer->blitFromMemory(Ogre::PixelBox(width, height, 1, format, pixels.data()));
            return true;
        }
        // Here the target's size decides: pixels of another size are scaled to fit before the
        // upload, with smooth filtering.
        std::vector<Ogre::uint32> scaled(buffer->getWidth() * buffer->getHeight());
        Ogre::PixelBox box(buffer->getWidth(), buffer->getHeight(), 1, format, scaled.data());
        Ogre::Image::scale(Ogre::PixelBox(width, height, 1, format, pixels.data()), box, Ogre::Image::FILTER_BILINEAR);
        buffer->blitFromMemory(box);
        return true;
    } catch (const Ogre::Exception& e) {
        LOG_ERROR("Minigame of type '%s': the texture '%s' cannot be written: %s", kType, texture->getName().c_str(),
                  e.getDescription().c_str());
        return false;
    }
}

// Position and size are fractions of the target texture, so 0, 0, 1, 1 covers it whole.
st_Printable Image(const std::string& material, float left, float top, float width, float height)
{
    st_Printable printable;
    printable.isImage = true;
    printable.text = material;
    printable.left = left;
    printable.top = top;
    printable.width = width;
    printable.height = height;
    return printable;
}

// Changes every pass of the first technique, as the canvas material has two; a null material is
// ignored.
void SetDepth(const Ogre::MaterialPtr& material, bool on)
{
    Ogre::Technique* technique = material ? material->getTechnique(0) : nullptr;
    if (!technique)
        return;
    for (unsigned short i = 0; i < technique->getNumPasses(); ++i) {
        technique->getPass(i)->setDepthCheckEnabled(on);
        technique->getPass(i)->setDepthWriteEnabled(on);
    }
}

}  // namespace

void cl_MGPaint::FromXml(TiXmlElement* element)
{
    // Without an element both settings keep their values. Otherwise each one ends up valid, since
    // ReadNumber stores the default on failure, and the warnings print the value that is really
    // used.
    if (!element)
        return;
    TiXmlElement* accuracy = element->FirstChildElement("accuracy");
    if (!PaintRules::ReadNumber(accuracy ? accuracy->GetText() : nullptr, 0.0f, 1.0f, PaintRules::kDefaultAccuracy,
                                m_Accuracy))
        LOG_WARNING("Minigame of type '%s' (row %i): 'accuracy' is missing or no number from 0 to 1; %g of the "
                    "pixels must match.",
                    kType, element->Row(), double(m_Accuracy));
    TiXmlElement* brush = element->FirstChildElement("brush");
    if (!PaintRules::ReadNumber(brush ? brush->GetText() : nullptr, 0.0f, 1.0f, PaintRules::kDefaultBrush, m_Brush) ||
        m_Brush <= 0.0f) {
        // 0 lies within the range ReadNumber accepts, but it would give strokes without any size,
        // so it is replaced here.
        m_Brush = PaintRules::kDefaultBrush;
        LOG_WARNING("Minigame of type '%s' (row %i): 'brush' is missing or no number above 0 up to 1; the brush "
                    "is %g of the canvas.",
                    kType, element->Row(), double(m_Brush));
    }
}

// Switches off the inventory bar and the party display, which OnAbort brings back, then drops all
// state of the last run except the colour. If the preparation fails, m_Ready stays false: drawing
// is skipped and exit reports "lose".
void cl_MGPaint::OnStart(const std::string& name)
{
    m_SceneManager = findSceneManager();
    if (cl_IngameMenu* hud = Hud()) {
        hud->EnableInventoryBar(false);
        if (cl_PartyGui* party = hud->GetPartyGui())
            party->SetActive(false);
    }
    // The colour stays from the last run; the canvas starts blank.
    m_Painting = false;
    m_Strokes.Clear();
    m_Committed.clear();
    m_Solution.clear();
    m_Ready = prepareScene();
    if (!m_Ready) {
        LOG_ERROR("Minigame '%s' of type '%s' cannot paint: its canvas, textures or materials are missing.",
                  name.c_str(), kType);
        return;
    }
    // Has to run before the solution is read, because it fills m_Committed and m_CommittedWidth,
    // which give the size the solution is scaled to.
    resetCanvas();
    draw();
    // Read once a run, so that leaving the canvas judges at once.
    if (!m_Committed.empty() &&
        !ReadPixels(LoadDataTexture(kSolutionTexture), m_CommittedWidth, m_Committed.size() / m_CommittedWidth,
                    Ogre::PF_A8R8G8B8, m_Solution))
        m_Solution.clear();
}

Ogre::SceneManager* cl_MGPaint::findSceneManager()
{
    cl_SceneManager* scenes = cl_SceneManager::GetSingleton();
    return scenes ? scenes->GetOgreSceneManager() : nullptr;
}

// The data resources are checked first, so no textures are created when one of them is missing.
bool cl_MGPaint::prepareCanvas()
{
    if (!m_SceneManager || !Ogre::TextureManager::getSingletonPtr()) {
        LOG_ERROR("Minigame of type '%s': there is no scene to paint in.", kType);
        return false;
    }
    return checkDataResources() && createTextures();
}

// The canvas material must exist before it is put on the entity, so the textures and the material
// come first. A missing pot is only logged and does not stop the game, while a missing canvas
// does.
bool cl_MGPaint::prepareScene()
{
    if (!prepareCanvas())
        return false;
    cl_Scene* scene = CurrentScene();
    Ogre::Entity* canvas = scene ? scene->GetEntityByName(kCanvasEntity) : nullptr;
    if (!canvas) {
        LOG_ERROR("Minigame of type '%s': the scene has no canvas '%s'.", kType, kCanvasEntity);
        return false;
    }
    canvas->setMaterialName(kMaterial);
    for (const char* colour : kPotOrder)
        initClickObject(colour);
    return true;
}

// Goes through everything instead of stopping at the first gap, so one start logs all missing
// materials and textures.
bool cl_MGPaint::checkDataResources()
{
    bool complete = true;
    std::vector<std::string> materials = {kBrushMaterial, kCanvasMaterial};
    // Each colour needs a material of its own, named after the canvas material with "_red",
    // "_green" and so on added; draw builds the same names.
    for (const std::string& colour : PaintRules::Colours())
        materials.push_back(std::string(kMaterial) + "_" + colour);
    for (const std::string& material : materials)
        if (!HasMaterial(material)) {
            LOG_ERROR("Minigame of type '%s': the material '%s' does not exist.", kType, material.c_str());
            complete = false;
        }
    // The load stands before the && so that it still runs when something was already found
    // missing.
    for (const char* texture : {kSolutionTexture, kSceneTexture})
        complete = LoadDataTexture(texture) && complete;
    return complete;
}

bool cl_MGPaint::createTextures()
{
    // The material is created after the textures, so once it exists nothing is made again and only
    // the presence of the textures is checked.
    if (HasMaterial(kMaterial))
        return FindTexture(kLiveTexture) && FindTexture(kBackgroundTexture) && FindTexture(kBufferTexture);
    const std::string group = Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME;
    try {
        Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
        // Textures left by an earlier attempt are used again, since Ogre throws when a name is
        // created twice. The live and buffer textures are render targets because the printer draws
        // into them; the background is only filled by copying.
        if (!FindTexture(kLiveTexture))
            textures.createManual(kLiveTexture, group, Ogre::TEX_TYPE_2D, kTextureSize, kTextureSize, 0,
                                  Ogre::PF_A8R8G8B8, Ogre::TU_RENDERTARGET);
        if (!FindTexture(kBackgroundTexture))
            textures.createManual(kBackgroundTexture, group, Ogre::TEX_TYPE_2D, kTextureSize, kTextureSize, 0,
                                  Ogre::PF_A8R8G8B8, Ogre::TU_DEFAULT);
        if (!FindTexture(kBufferTexture))
            textures.createManual(kBufferTexture, group, Ogre::TEX_TYPE_2D, kTextureSize, kTextureSize, 0,
                                  Ogre::PF_A8R8G8B8, Ogre::TU_RENDERTARGET);

        Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create(kMaterial, group);
        Ogre::Technique* technique = material->getTechnique(0);
        Ogre::Pass* background = technique->getPass(0);
        Ogre::Pass* live = technique->createPass();
        for (Ogre::Pass* pass : {background, live}) {
            pass->setLightingEnabled(false);
            pass->setDepthCheckEnabled(true);
            pass->setDepthWriteEnabled(true);
        }
        // The first pass covers whatever was there and the second blends by alpha: where the live
        // texture has alpha 0 the background shows unchanged, where it has full alpha the new
        // paint hides it.
        background->setSceneBlending(Ogre::SBT_REPLACE);
        live->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
        // Without filtering, texels are not blended with their neighbours, so repeated commits do
        // not blur the picture through sampling.
        background->createTextureUnitState(kBackgroundTexture)->setTextureFiltering(Ogre::TFO_NONE);
        live->createTextureUnitState(kLiveTexture)->setTextureFiltering(Ogre::TFO_NONE);
        material->load();
    } catch (const Ogre::Exception& e) {
        LOG_ERROR("Minigame of type '%s': its canvas textures cannot be made: %s", kType, e.getDescription().c_str());
        return false;
    }
    return true;
}

void cl_MGPaint::initClickObject(const std::string& colour)
{
    cl_Scene* scene = CurrentScene();
    Ogre::Entity* object = scene ? scene->GetClickEntity("co_" + colour) : nullptr;
    if (!object) {
        LOG_ERROR("Minigame of type '%s': the scene has no click object 'co_%s'.", kType, colour.c_str());
        return;
    }
    // An object attached in an earlier run stays where it is; Ogre throws when an attached object
    // is attached again.
    if (object->isAttached())
        return;
    if (Ogre::SceneNode* holder = scene->GetSceneNode("co_positions_" + colour))
        holder->attachObject(object);
    else
        LOG_ERROR("Minigame of type '%s': the scene has no node 'co_positions_%s'.", kType, colour.c_str());
}

// Prints the blank canvas into the buffer and copies it to the background, which is no render
// target itself. The copy also fills m_Committed, so an untouched canvas can be judged too.
void cl_MGPaint::resetCanvas()
{
    m_Strokes.Clear();
    std::list<st_Printable> blank = {Image(kCanvasMaterial, 0.0f, 0.0f, 1.0f, 1.0f)};
    cl_TexturePrinter::BatchPrint(m_SceneManager, kBufferTexture, blank);
    copyTexture(kBufferTexture, kBackgroundTexture);
}

// Prints the live texture anew from the whole list of pending strokes, so its cost grows with the
// list until a commit empties it.
void cl_MGPaint::draw()
{
    if (!m_Ready)
        return;
    std::list<st_Printable> layer;
    for (const PaintRules::st_Stroke& stroke : m_Strokes.Get())
        layer.push_back(Image(kBrushMaterial, stroke.left, stroke.top, stroke.size, stroke.size));
    // The colour comes last and covers the whole texture. Strokes store no colour of their own, so
    // a new choice applies to all that are still pending.
    layer.push_back(Image(std::string(kMaterial) + "_" + m_Strokes.GetColour(), 0.0f, 0.0f, 1.0f, 1.0f));
    cl_TexturePrinter::BatchPrint(m_SceneManager, kLiveTexture, layer);
}

void cl_MGPaint::paint(const Ogre::Vector2& point)
{
    if (!m_Ready)
        return;
    const bool full = m_Strokes.Add(point.x, point.y, m_Brush);
    // The new stroke must be in the live texture before a commit, because the commit reads that
    // texture and not the list.
    draw();
    if (full)
        updateBuffer();
}

// Merges the pending strokes into the background. The live texture is redrawn last: done earlier,
// with the list already empty, the strokes would be gone before they were merged.
void cl_MGPaint::updateBuffer()
{
    if (!m_Ready)
        return;
    renderCommit();
    m_Strokes.Clear();
    draw();
}

void cl_MGPaint::renderCommit()
{
    // The canvas material samples the background, so the result cannot be printed straight into it
    // and goes through the buffer.
    std::list<st_Printable> composite = {Image(kMaterial, 0.0f, 0.0f, 1.0f, 1.0f)};
    cl_TexturePrinter::BatchPrint(m_SceneManager, kBufferTexture, composite);
    copyTexture(kBufferTexture, kBackgroundTexture);
    // The printer's overlay panel switched them off; the canvas in the scene needs them.
    SetDepth(Ogre::MaterialManager::getSingleton().getByName(
                 kMaterial, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME),
             true);
}

// Copies by way of main memory, which lets the two textures differ in size and leaves the pixels
// at hand for judging.
bool cl_MGPaint::copyTexture(const std::string& source, const std::string& target)
{
    Ogre::TexturePtr from = FindTexture(source);
    Ogre::TexturePtr to = FindTexture(target);
    if (!from || !to) {
        LOG_ERROR("Minigame of type '%s': cannot copy '%s' to '%s'.", kType, source.c_str(), target.c_str());
        return false;
    }
    std::vector<Ogre::uint32> pixels;
    const size_t width = from->getWidth(), height = from->getHeight();
    if (!ReadPixels(from, width, height, Ogre::PF_A8R8G8B8, pixels) ||
        !WritePixels(to, pixels, width, height, Ogre::PF_A8R8G8B8))
        return false;
    // Only pixels that also reached the target are kept, so a failed copy leaves the last
    // committed picture in place. The swap avoids a second copy, as the local pixels are no longer
    // needed.
    if (source == kBufferTexture) {
        m_Committed.swap(pixels);
        m_CommittedWidth = width;
    }
    return true;
}

bool cl_MGPaint::checkResult()
{
    if (m_Committed.empty() || m_CommittedWidth == 0) {
        LOG_ERROR("Minigame of type '%s': there is no painting to judge.", kType);
        return false;
    }
    // The height follows from the pixel count: 12 pixels at a width of 4 make 3 rows.
    const size_t width = m_CommittedWidth, height = m_Committed.size() / m_CommittedWidth;
    // OnStart has normally read the solution already; it is read again only when its size does not
    // fit the painting. If that fails too, the game counts as lost.
    if (m_Solution.size() != m_Committed.size() &&
        !ReadPixels(LoadDataTexture(kSolutionTexture), width, height, Ogre::PF_A8R8G8B8, m_Solution)) {
        m_Solution.clear();
        return false;
    }
    const PaintRules::st_PaintScore score =
        PaintRules::ScorePainting(m_Committed.data(), m_Solution.data(), int(width), int(height), int(width));
    const bool win = PaintRules::PaintingWins(score, m_Accuracy);
    // Into the game's log file too, for players' reports and the end-to-end runs.
    PuzzleSupport::LogMove(string_format("Painting judged: %ld of %ld pixels match (more than %g needed): %s",
                                         score.matches, score.matches + score.mismatches, double(m_Accuracy),
                                         win ? "win" : "lose"));
    return win;
}

// Puts the finished picture into a texture of the game data, scaled to that texture's size.
// Reading and writing name the same pixel format, so the channels keep their order. A failure here
// does not change the result that exit reports.
void cl_MGPaint::copyToScene()
{
    Ogre::TexturePtr background = FindTexture(kBackgroundTexture);
    Ogre::TexturePtr scene = LoadDataTexture(kSceneTexture);
    if (!background || !scene)
        return;
    std::vector<Ogre::uint32> pixels;
    const size_t width = background->getWidth(), height = background->getHeight();
    if (ReadPixels(background, width, height, Ogre::PF_A8B8G8R8, pixels))
        WritePixels(scene, pixels, width, height, Ogre::PF_A8B8G8R8);
}

void cl_MGPaint::exit()
{
    if (!m_Ready) {
        // Nothing was painted that could be judged; the story still hears how it ended.
        SendToCaller("lose");
        return;
    }
    // Escape during a drag: the strokes so far belong to the painting that is judged.
    if (m_Strokes.Count() > 0)
        updateBuffer();
    m_Painting = false;
    // Judging uses the committed pixels only, so it must follow the commit above. The result is
    // sent last, when the scene texture has been given the picture.
    const bool win = checkResult();
    copyToScene();
    SendToCaller(win ? "win" : "lose");
}

void cl_MGPaint::selectColor(const std::string& name)
{
    // An unknown name leaves the colour as it was, and nothing needs to be redrawn.
    if (!m_Strokes.SetColour(name))
        return;
    draw();
}

void cl_MGPaint::MouseDown(float x, float y, int button)
{
    // A click during a sequence only skips it and neither paints, picks a colour nor leaves.
    if (sequenceRuns()) {
        skipSequence();
        return;
    }
    std::string name;
    // The exit area counts only where no entity is hit, so an object in front of it takes the
    // click.
    if (!hitTest(x, y, name)) {
        if (inExitArea(x, y))
            exit();
        return;
    }
    const std::string colour = PaintRules::ColourForClickObject(name);
    if (!colour.empty()) {
        selectColor(colour);
        return;
    }
    if (name == kCanvasEntity && m_Ready) {
        // Kept as the point to fall back on when a later ray misses the canvas. The press itself
        // already leaves one stroke, so a click without a drag paints too.
        m_LastPoint = getPictureCoordiantes(x, y);
        paint(m_LastPoint);
        m_Painting = true;
    }
}

// Paints during a drag and keeps the cursor in step with what lies under it: use over a pot, exit
// over the free exit area, neither elsewhere.
void cl_MGPaint::MouseMoved(float x, float y)
{
    if (sequenceRuns())
        return;
    std::string name;
    const bool hit = hitTest(x, y, name);
    if (hit && !PaintRules::ColourForClickObject(name).empty()) {
        setCursor(true, false);
        return;
    }
    // Each move over the canvas adds one stroke at its own point. Moving off the canvas only
    // pauses the drag; it goes on when the mouse returns with the button still down.
    if (hit && name == kCanvasEntity && m_Painting) {
        paint(getPictureCoordiantes(x, y));
    } else if (!hit && inExitArea(x, y)) {
        setCursor(false, true);
        return;
    }
    setCursor(false, false);
}

void cl_MGPaint::MouseUp(float x, float y, int button)
{
    // A finished drag is committed as a whole, so the next one starts with an empty list.
    if (m_Painting)
        updateBuffer();
    m_Painting = false;
}

void cl_MGPaint::KeyPressed(int key)
{
    // Escape ends the game just as a click in the exit area does: the painting is judged, not
    // dropped.
    if (key == kKeyEscape) {
        exit();
        return;
    }
    const std::string colour = PaintRules::ColourForKey(key);
    if (!colour.empty())
        selectColor(colour);
}

void cl_MGPaint::OnAbort()
{
    // The query belongs to the scene manager that made it and must be destroyed there. The pointer
    // is then cleared, so that the next run creates its own.
    if (m_RayQuery && m_SceneManager)
        m_SceneManager->destroyQuery(m_RayQuery);
    m_RayQuery = nullptr;
    m_Painting = false;
    // Turns back on what OnStart switched off and clears both cursor flags, which could still be
    // set from the last mouse move.
    if (cl_IngameMenu* hud = Hud()) {
        hud->EnableInventoryBar(true);
        if (cl_PartyGui* party = hud->GetPartyGui())
            party->SetActive(true);
        hud->SetUse(false);
        hud->SetExit(false);
    }
}

bool cl_MGPaint::sequenceRuns()
{
    cl_SequencePlayer* sequences = Sequences();
    // Without a sequence player nothing counts as running, so the input goes to the game.
    return sequences && sequences->IsSequenceActive();
}

void cl_MGPaint::skipSequence()
{
    if (cl_SequencePlayer* sequences = Sequences())
        sequences->Skip();
}

// The name is written only on a hit; after false it is still what the caller passed in.
bool cl_MGPaint::hitTest(float x, float y, std::string& name)
{
    cl_Scene* scene = CurrentScene();
    const st_SceneHit hit = scene ? scene->HitTest(x, y, kQueryMask) : st_SceneHit();
    if (!hit.hit || !hit.entity)
        return false;
    name = hit.entity->getName();
    return true;
}

bool cl_MGPaint::inExitArea(float x, float y)
{
    return cl_Scene::IsWithinExitArea(x, y);
}

// Finds the point on the canvas under the mouse by testing a ray against the triangles of the
// meshes. The strokes use it as a fraction of the canvas. When nothing is hit or there is no
// scene, the point last stored by MouseDown is returned.
Ogre::Vector2 cl_MGPaint::getPictureCoordiantes(float x, float y)
{
    Ogre::Vector2 coord = m_LastPoint;
    cl_Scene* scene = CurrentScene();
    if (!scene || !m_SceneManager)
        return coord;
    const Ogre::Ray ray = scene->GetSceneRay(x, y);
    if (!m_RayQuery)
        m_RayQuery = m_SceneManager->createRayQuery(ray, 0xFFFFFFFF);
    else {
        // The query is kept between calls, so the old hits and the old ray have to be replaced
        // each time.
        m_RayQuery->clearResults();
        m_RayQuery->setRay(ray);
    }
    // Nearest hits come first; 0 sets no limit on their number.
    m_RayQuery->setSortByDistance(true, 0);
    Ogre::Vector2 hitCoord;
    if (PerTriangleHitTestWithCoords(m_RayQuery, hitCoord, false).hit)
        coord = hitCoord;
    return coord;
}

// Both flags are written on each call, so switching one cursor on also takes the other one away.
void cl_MGPaint::setCursor(bool use, bool exitCursor)
{
    if (cl_IngameMenu* hud = Hud()) {
        hud->SetUse(use);
        hud->SetExit(exitCursor);
    }
}
