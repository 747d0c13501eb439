// The main menu as a book: its scene, the page textures, page turns and picking.
#include "GUI/menu/cl_MainMenu.h"

#include <Ogre.h>
#include "GUI/menu/BookLayout.h"
#include "common/CommonIncludes.h"
#include "common/IGameApplication.h"
#include "common/Logger.h"
#include "common/ValueSource.h"
#include "common/ValueSourceManager.h"
#include "common/cl_ControllerManager.h"
#include "common/cl_LightController.h"
#include "graphics/scene/MeshPicking.h"
#include "graphics/scene/cl_Backdrop.h"
#include "graphics/scene/cl_LightPatch.h"
#include "graphics/sceneloading/cl_SceneManager.h"
#include "graphics/sceneloading/cl_TexturePrinter.h"
#include "sound/Sound.h"
#include "sound/SoundMixer.h"

namespace {

// Resource group that holds both the page textures and the page materials. Init creates it if
// absent and looks names up in it before making anything.
const char* const kGroup = "INTERFACEDATA";
const char* const kMenuCamera = "MenuCam";
const char* const kMenuNode = "_menu";
const char* const kPagesNode = "_pages";
const char* const kPages2Node = "_pages2";
const char* const kBackdropNode = "_backdrop";
const char* const kFlickerSource = "Omni03_source";
const char* const kFlickerController = "Omni03_controller";

// The book's five entities in the order of the menu's entity list.
struct st_BookPart {
    // Show names the Ogre entity after this and later matches entities to their table row by it.
    // MouseMoved also passes the name to BookFaceOf to find the page face.
    const char* entity;
    const char* mesh;
    const char* node;
    // Index into m_PageMaterials, so face 0 makes "_page2" wear "_MainMenuPage0". The same number
    // picks the page texture and the entry in m_VisiblePages.
    int face;              // -1: the cover, which wears a material of the data
    const char* material;  // the cover's material
};
// The node column must use the constants kPagesNode and kPages2Node themselves, because Show
// compares these pointers and not their characters.
const st_BookPart kBookParts[] = {
    {"_page1", "Seite1-front.mesh", kPagesNode, -1, "seite1_front"},
    {"_page2", "Seite1-back.mesh", kPagesNode, 0, nullptr},
    {"_page3", "seite2-front.mesh", kPagesNode, 1, nullptr},
    {"_page4", "seite2-back.mesh", kPagesNode, 2, nullptr},
    {"_page5", "seite3.mesh", kPages2Node, 3, nullptr},
};

struct st_MenuLight {
    const char* name;
    Ogre::Vector3 position;
    Ogre::ColourValue colour;
};
// The order matters: AddLights ties the flicker controller to kLights[2], so a light inserted
// before "_Omni03" would make another one flicker.
const st_MenuLight kLights[] = {
    {"_Omni01", Ogre::Vector3(150.74734f, 44.085594f, 126.89382f), Ogre::ColourValue(0.0f, 0.462745f, 0.784314f)},
    {"_Omni02", Ogre::Vector3(-14.121712f, 121.25574f, -10.243416f), Ogre::ColourValue(0.996078f, 0.65098f, 0.0823529f)},
    {"_Omni03", Ogre::Vector3(-5.7682076f, 128.07025f, -22.580833f), Ogre::ColourValue(0.623529f, 0.211765f, 0.0f)},
};

// Null when there is no sound system or it has no mixer, so callers test the result and the menu
// then runs silently.
cl_SoundMixer* Mixer()
{
    cl_Sound* sound = cl_Sound::GetSingleton();
    return sound ? sound->GetSoundMixer() : nullptr;
}

void PlayMenuSound(const char* id)
{
    if (cl_SoundMixer* mixer = Mixer())
        mixer->PlaySoundEffect(id, nullptr, CHANNEL_MENU, 1.0f);
}

// ShowPage passes this to BookPageFor, so the page that opens can depend on whether a scene is
// loaded.
bool SceneIsCurrent()
{
    cl_SceneManager* scenes = cl_SceneManager::GetSingleton();
    return scenes && scenes->GetCurrentScene();
}

// Where the picture behind the book was rendered from.
void BookCamera(Ogre::Quaternion& rotation, Ogre::Quaternion& tilt)
{
    const Ogre::Quaternion exported(-0.90726775f, -0.42050844f, 0.0055862442f, -0.0025891615f);
    const Ogre::Quaternion roll(Ogre::Degree(-3.0f), exported * Ogre::Vector3::NEGATIVE_UNIT_Z);
    rotation = roll * exported;
    // The tilt's axes are the camera's negated right, its view direction and its negated up, in
    // that order. Together they stay right-handed, which a quaternion needs to represent them.
    tilt.FromAxes(-(rotation * Ogre::Vector3::UNIT_X), -(rotation * Ogre::Vector3::UNIT_Z),
                  -(rotation * Ogre::Vector3::UNIT_Y));
}

}  // namespace

// Makes what outlives a single showing: the camera, the menu node, and four page textures with
// their materials. Entities, lights and backdrop are made by Show and dropped by TearDownBook.
void cl_MainMenu::Init(Ogre::SceneManager* sceneManager)
{
    if (!sceneManager) {
        LOG_ERROR("Main menu: Init without a scene manager; the menu cannot be shown");
        return;
    }
    if (m_SceneManager) {
        LOG_ERROR("Main menu: Init runs once; the menu keeps its scene manager");
        return;
    }
    try {
        m_MenuCamera = sceneManager->createCamera(kMenuCamera);
        m_MenuCamera->setFOVy(Ogre::Degree(45.0f));
        // The node is made without a parent, so nothing under it is drawn until Show hangs it
        // below the root.
        sceneManager->createSceneNode(kMenuNode);
    } catch (const Ogre::Exception& e) {
        LOG_ERROR("Main menu: its camera or node cannot be made: %s", e.getDescription().c_str());
        // Reached with a camera when the node's creation threw. If createCamera itself threw, the
        // assignment never happened and there is nothing to destroy.
        if (m_MenuCamera)
            sceneManager->destroyCamera(m_MenuCamera);
        m_MenuCamera = nullptr;
        return;
    }
    // Set only once camera and node both exist. Show and DeInit take a null scene manager to mean
    // that Init did not succeed.
    m_SceneManager = sceneManager;

    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    if (!groups.resourceGroupExists(kGroup))
        groups.createResourceGroup(kGroup);
    // The singleton pointer is null without a render system. The materials are still made then,
    // just without a texture unit, so that the entities have a valid name to wear.
    Ogre::TextureManager* textures = Ogre::TextureManager::getSingletonPtr();
    if (!textures)
        LOG_WARNING("Main menu: no render system, the pages get no textures");
    m_PageMaterials.clear();
    m_PageTextures.clear();
    for (int i = 0; i < 4; ++i) {
        const std::string material = "_MainMenuPage" + Ogre::StringConverter::toString(i);
        const std::string texture = "_MainMenuPageTexture" + Ogre::StringConverter::toString(i);
        // Both names are stored before anything can throw, so index i keeps meaning face i even if
        // making that page fails.
        m_PageMaterials.push_back(material);
        m_PageTextures.push_back(texture);
        try {
            // Another menu made them before in this process: they are the same.
            if (textures && !textures->resourceExists(texture, kGroup))
                textures->createManual(texture, kGroup, Ogre::TEX_TYPE_2D, 1024, 1024, 0, Ogre::PF_A8R8G8B8,
                                       Ogre::TU_RENDERTARGET);
            Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
            // A material found here already has its pass set up; going on would create a duplicate
            // name, which Ogre answers with an exception.
            if (materials.resourceExists(material, kGroup))
                continue;
            Ogre::MaterialPtr made = materials.create(material, kGroup);
            // A freshly created Ogre material comes with one technique holding one pass, so index
            // 0 is valid for both.
            Ogre::Pass* pass = made->getTechnique(0)->getPass(0);
            if (textures)
                pass->createTextureUnitState(texture);
            pass->setSpecular(Ogre::ColourValue(0.176471f, 0.145098f, 0.0980392f, 1.0f));
            pass->setShininess(10.0f);
            pass->setSelfIllumination(Ogre::ColourValue(0.0588235f, 0.0588235f, 0.0588235f));
            pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
        } catch (const Ogre::Exception& e) {
            LOG_ERROR("Main menu: page %i cannot be made: %s", i, e.getDescription().c_str());
        }
    }
    BuildSystemSettingSets();
}

// Does nothing if Init failed or DeInit already ran. The book must be torn down before the scene
// manager pointer is cleared, since TearDownBook needs it to destroy entities and nodes.
void cl_MainMenu::DeInit()
{
    if (!m_SceneManager)
        return;
    // The program ends with the menu up: what the scene holds goes quietly, the camera and
    // music of the game that is going away are not touched.
    if (m_IsShown) {
        m_IsShown = false;
        TearDownBook();
    }
    if (m_MenuCamera)
        m_SceneManager->destroyCamera(m_MenuCamera);
    m_MenuCamera = nullptr;
    m_SceneManager = nullptr;
}

// An empty page shows the closed book, which waits for a click; any other page opens the book at
// once. Calling it while the menu is up changes nothing, not even the page.
void cl_MainMenu::Show(const std::string& page)
{
    if (m_IsShown)
        return;
    if (!m_SceneManager || !m_MenuCamera) {
        LOG_ERROR("Main menu: shown before Init; the menu stays hidden");
        return;
    }
    m_IsShown = true;

    if (cl_SoundMixer* mixer = Mixer()) {
        // Must be read before PlayMusic replaces the current track; Hide uses the name to bring
        // the earlier music back.
        m_PreviousMusic = mixer->GetCurrentMusicName();
        mixer->PlayMusic("artefaktthema", 1.0f, true, false);
    }
    if (IGameApplication* app = cl_Seam<IGameApplication>::Get())
        app->SetCamera(m_MenuCamera);
    m_SceneManager->setAmbientLight(Ogre::ColourValue(0.427451f, 0.14902f, 0.0313726f, 1.0f));

    Ogre::SceneNode* root = m_SceneManager->getRootSceneNode();
    // Hide only detaches this node, so on a second showing it is normally found here and hung
    // below the root again.
    Ogre::SceneNode* menu = m_SceneManager->getSceneNode(kMenuNode, false);
    if (!menu)
        menu = m_SceneManager->createSceneNode(kMenuNode);
    if (!menu->getParent())
        root->addChild(menu);
    Ogre::SceneNode* pages = nullptr;
    Ogre::SceneNode* pages2 = nullptr;
    Ogre::SceneNode* backdropNode = nullptr;
    // If one creation throws, the pointers after it stay null. The book parts and backdrop that
    // need those nodes are then skipped, and the rest of the menu still comes up.
    try {
        pages = menu->createChildSceneNode(kPagesNode, Ogre::Vector3(11.77f, 76.1f, -8.87f));
        pages2 = menu->createChildSceneNode(kPages2Node, Ogre::Vector3(11.77f, 97.373f, -8.87f));
        backdropNode = root->createChildSceneNode(kBackdropNode, Ogre::Vector3::ZERO);
    } catch (const Ogre::Exception& e) {
        LOG_ERROR("Main menu: its scene nodes cannot be made: %s", e.getDescription().c_str());
    }

    const Ogre::AxisAlignedBox bounds(Ogre::Vector3(-200.0f), Ogre::Vector3(200.0f));
    for (const st_BookPart& part : kBookParts) {
        Ogre::SceneNode* parent = part.node == kPagesNode ? pages : pages2;
        if (!parent)
            continue;
        try {
            Ogre::Entity* entity = m_SceneManager->createEntity(part.entity, part.mesh);
            // Listed before it is attached, so an entity whose later setup throws is still
            // destroyed by TearDownBook.
            m_BookEntities.push_back(entity);
            parent->attachObject(entity);
            // The pages swing far outside the closed book's box while they turn.
            entity->getMesh()->_setBounds(bounds, true);
            // Ogre draws queue groups in ascending order, so 80 comes after entities left in the
            // default group 50.
            entity->setRenderQueueGroup(80);
        } catch (const Ogre::Exception& e) {
            LOG_ERROR("Main menu: the book's part '%s' cannot be made: %s", part.entity, e.getDescription().c_str());
        }
    }

    // Pictures need a render system; without one (tools, tests) the book stands alone.
    if (backdropNode && !Ogre::TextureManager::getSingletonPtr()) {
        LOG_WARNING("Main menu: no render system, the book is shown without its background");
    } else if (backdropNode) {
        m_Backdrop = new cl_Backdrop(Ogre::Vector2(2000.0f, 1500.0f), "default");
        m_Backdrop->Init(m_SceneManager, backdropNode, "", false);
        // Each picture pairs with the origin at the same index, hence the order 01, 03, 02, 04:
        // the second goes to (0, 1024) and the third to (1024, 0). The four form a grid of 2048 by
        // 2048.
        const char* backs[] = {"menu_back01.dds", "menu_back03.dds", "menu_back02.dds", "menu_back04.dds"};
        const Ogre::Vector2 origins[] = {{0, 0}, {0, 1024}, {1024, 0}, {1024, 1024}};
        for (int i = 0; i < 4; ++i)
            m_Backdrop->AddPatch(backs[i], origins[i], Ogre::Vector2(0, 0), Ogre::Vector2(1024, 1024), -1.0f, 0, 0);
        Ogre::Quaternion rotation, tilt;
        BookCamera(rotation, tilt);
        m_Backdrop->SetBackgroundCam(m_MenuCamera, Ogre::Vector3(-2.2887497f, 166.15927f, 97.67836f),
                                     Ogre::Vector3(-1.1311777f, 86.53436f, 3.6806793f), rotation, tilt, 0.75923699f);
        m_Backdrop->Activate();
    }
    // Has to follow the backdrop's setup, because the flickering light patch is added only if
    // m_Backdrop exists.
    AddLights();

    for (Ogre::Entity* entity : m_BookEntities) {
        // Matched by name and not by position, because a part that failed to load leaves the
        // entity list shorter than the table.
        for (const st_BookPart& part : kBookParts) {
            if (entity->getName() != part.entity)
                continue;
            const std::string material = part.face < 0 ? part.material : m_PageMaterials[size_t(part.face)];
            entity->setMaterialName(material, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
        }
    }
    // Each face gets the "default" page first, so none shows an undrawn render target before
    // ShowPage fills the visible ones.
    for (const std::string& texture : m_PageTextures)
        UpdatePageTexture(GetPage("default"), texture);

    m_Zoom = kBookZoomClosed;
    m_ZoomElapsed = 0.0f;
    if (m_Backdrop)
        m_Backdrop->SetZoom(m_Zoom);
    // Zero tells Update to leave the zoom alone while the book stays closed. Click sets it to 1
    // when it opens the book.
    m_ZoomDuration = page.empty() ? 0.0f : 1.0f;
    // The book stands closed: the opening's first frame, not advanced until a page is shown.
    for (Ogre::Entity* entity : m_BookEntities) {
        if (!entity->hasAnimationState(kBookOpenAnimation))
            continue;
        Ogre::AnimationState* state = entity->getAnimationState(kBookOpenAnimation);
        state->setLoop(false);
        state->setWeight(1.0f);
        state->setTimePosition(0.0f);
        state->setEnabled(true);
    }
    // Comes last because ShowPage starts animations on the entities made above and redraws
    // textures that would otherwise be overwritten by the default page.
    if (!page.empty())
        ShowPage(page, true);
}

// The flag guards the music and the camera: a second call would otherwise restore them again
// without a matching Show.
void cl_MainMenu::Hide()
{
    if (!m_IsShown)
        return;
    m_IsShown = false;
    if (cl_SoundMixer* mixer = Mixer())
        mixer->PlayMusic(m_PreviousMusic, 1.0f, true, false);
    TearDownBook();
    if (IGameApplication* app = cl_Seam<IGameApplication>::Get())
        app->RestoreCamera();
}

// Shared by Hide and DeInit. It frees what Show made, but keeps the menu node, camera, textures
// and materials for the next showing.
void cl_MainMenu::TearDownBook()
{
    // Goes first because the flicker controller holds a pointer to a light, and the light nodes
    // normally hang below the menu node that is detached further down.
    RemoveLights();
    // These are pointers to states owned by the entities, so they must be dropped before the
    // entities are destroyed.
    m_RunningAnimations.clear();
    m_VisiblePages.clear();
    // Deleted while its scene node still exists; that node is destroyed at the end of this method.
    delete m_Backdrop;
    m_Backdrop = nullptr;
    if (!m_SceneManager)
        return;
    for (Ogre::Entity* entity : m_BookEntities)
        m_SceneManager->destroyEntity(entity);
    m_BookEntities.clear();
    if (Ogre::SceneNode* menu = m_SceneManager->getSceneNode(kMenuNode, false))
        if (menu->getParent())
            menu->getParent()->removeChild(menu);
    for (const char* name : {kPagesNode, kPages2Node, kBackdropNode})
        if (m_SceneManager->hasSceneNode(name))
            m_SceneManager->destroySceneNode(name);
}

void cl_MainMenu::Update(float dt)
{
    if (!m_IsShown)
        return;
    // A duration of zero means no zoom is under way, so m_Zoom keeps the value Show gave it.
    if (m_ZoomDuration != 0.0f) {
        m_Zoom = AdvanceBookZoom(m_ZoomElapsed, m_ZoomDuration, dt, m_Zoom);
        if (m_Backdrop)
            m_Backdrop->SetZoom(m_Zoom);
    }
    // The game's clock group stands still behind the menu; the flicker must not.
    if (cl_ValueSourceManager* sources = cl_ValueSourceManager::GetSingleton())
        sources->Update(dt);
    // A backward turn plays the same animation in reverse. The states do not loop, so Ogre clamps
    // their time between 0 and the length, and a finished turn can stay in the list holding its
    // last pose.
    for (Ogre::AnimationState* state : m_RunningAnimations)
        state->addTime(m_TurnForward ? dt : -dt);
}

// Turns the book to a page. With animate false the turn is placed at its end pose straight away.
// The page sound plays even if the book turns out to need no turn.
void cl_MainMenu::ShowPage(const std::string& page, bool animate)
{
    PlayMenuSound(SOUND_MENU_PAGE);
    const std::string shown = BookPageFor(page, SceneIsCurrent());
    const st_PageTurn turn = TurnBookTo(m_VisiblePages, shown);
    if (!turn.turns)
        return;
    m_TurnForward = turn.forward;
    // The contents must be prepared before the redraw, which prints the entries as they stand at
    // that moment.
    PreparePage(shown);
    RedrawVisiblePages();

    // The previous turn is switched off completely; left enabled, its states would blend with the
    // new ones and distort the pages.
    for (Ogre::AnimationState* state : m_RunningAnimations) {
        state->setWeight(0.0f);
        state->setEnabled(false);
    }
    m_RunningAnimations.clear();
    for (Ogre::Entity* entity : m_BookEntities) {
        // Ogre throws when asked for a state that the entity lacks, so parts without this
        // animation are passed over.
        if (!entity->hasAnimationState(turn.animation))
            continue;
        Ogre::AnimationState* state = entity->getAnimationState(turn.animation);
        m_RunningAnimations.push_back(state);
        state->setEnabled(true);
        state->setLoop(false);
        state->setWeight(1.0f);
        // Forward with animation starts at 0 and runs up; backward with animation starts at the
        // length and runs down. Without animation the ends swap: for a length of 2, a forward turn
        // is placed at 2 and a backward one at 0, which are already their final poses.
        const bool fromStart = animate == m_TurnForward;
        state->setTimePosition(fromStart ? 0.0f : state->getLength());
    }
}

// Prints a page's entries into the named texture, between the printer's Start and Finish. The
// colour is worked out anew on each redraw, so callers change only an entry's flags and then
// redraw.
void cl_MainMenu::UpdatePageTexture(std::list<st_PageEntry>& page, const std::string& textureName)
{
    if (!m_SceneManager)
        return;
    cl_TexturePrinter printer(m_SceneManager, textureName);
    printer.Start();
    for (st_PageEntry& entry : page) {
        // Filled in before printing, so that each redraw shows the current value.
        if (!entry.dynamicKey.empty())
            FillDynamicValue(entry);
        // The order sets the priority: inactive beats highlighted, which beats selected. A
        // selected entry under the mouse is therefore printed in the highlight colour.
        if (entry.isInactive)
            entry.printable.colour = m_InactiveFontColour;
        else if (entry.isHighlighted)
            entry.printable.colour = m_HighlightFontColour;
        else if (entry.isSelected)
            entry.printable.colour = m_SelectedFontColour;
        else
            entry.printable.colour = m_FontColour;
        printer.Print(entry.printable);
    }
    printer.Finish();
}

void cl_MainMenu::RedrawVisiblePages()
{
    // Visible page i belongs on texture i. Both sizes bound the loop, since the two lists need not
    // be equally long.
    for (size_t i = 0; i < m_VisiblePages.size() && i < m_PageTextures.size(); ++i)
        UpdatePageTexture(GetPage(m_VisiblePages[i]), m_PageTextures[i]);
}

// Keeps the highlight on the entry under the mouse, which Click relies on. The coordinates are
// fractions of the viewport from 0 to 1, as Ogre's camera ray expects.
void cl_MainMenu::MouseMoved(float x, float y, float wheel)
{
    // Rolling up moves the game list by -1 and rolling down by 1; only the sign of the wheel
    // counts, not its size.
    if (wheel > 0.0f)
        HandleEvent("offsetgamelist:-1", false);
    else if (wheel < 0.0f)
        HandleEvent("offsetgamelist:1", false);
    if (!m_IsShown || !m_SceneManager || !m_MenuCamera)
        return;

    st_PageEntry* hovered = nullptr;
    std::vector<Ogre::Entity*> pageFaces;
    for (Ogre::Entity* entity : m_BookEntities)
        if (BookFaceOf(entity->getName()) >= 0)
            pageFaces.push_back(entity);
    // Picking sees the pose of a turning page only in software-skinned vertices.
    for (Ogre::Entity* entity : pageFaces)
        entity->addSoftwareAnimationRequest(false);
    Ogre::RaySceneQuery* query = m_SceneManager->createRayQuery(m_MenuCamera->getCameraToViewportRay(x, y));
    query->setSortByDistance(true);
    Ogre::Vector2 coord(0.0f, 0.0f);
    const st_HitResult hit = PerTriangleHitTestWithCoords(query, coord, true);
    m_SceneManager->destroyQuery(query);
    // A negative face stands for a miss or for a part that is no page. hovered then stays null and
    // the loop below clears the old highlight.
    const int face = hit.entity ? BookFaceOf(hit.entity->getName()) : -1;
    if (face >= 0 && size_t(face) < m_VisiblePages.size())
        hovered = EntryUnder(GetPage(m_VisiblePages[size_t(face)]), coord.x, coord.y);

    // Marks pages whose highlight changed, so that a texture is redrawn at most once per move and
    // not at all if nothing changed. Moving from an entry on page 0 to one on page 1 redraws
    // textures 0 and 1.
    std::vector<bool> changed(m_VisiblePages.size(), false);
    for (size_t i = 0; i < m_VisiblePages.size(); ++i) {
        for (st_PageEntry& entry : GetPage(m_VisiblePages[i])) {
            if (&entry == hovered) {
                // An entry without an event never lights up here, so plain text gives no sign of
                // being clickable.
                if (!entry.isHighlighted && !entry.event.empty()) {
                    entry.isHighlighted = true;
                    changed[i] = true;
                }
            } else if (entry.isHighlighted) {
                entry.isHighlighted = false;
                changed[i] = true;
            }
        }
    }
    for (size_t i = 0; i < m_VisiblePages.size() && i < m_PageTextures.size(); ++i)
        if (changed[i])
            UpdatePageTexture(GetPage(m_VisiblePages[i]), m_PageTextures[i]);
    for (Ogre::Entity* entity : pageFaces)
        entity->removeSoftwareAnimationRequest(false);
}

// The position is ignored: the target is the entry that the last MouseMoved highlighted.
void cl_MainMenu::Click(float, float, int button)
{
    // Comes before everything else, so a click anywhere ends the current text entry, even one that
    // hits nothing.
    StopEditing();
    // No visible pages means the book is still closed. The first click only opens it at the main
    // page and starts the zoom from the beginning.
    if (m_VisiblePages.empty()) {
        ShowPage("MainPage", true);
        m_ZoomDuration = 1.0f;
        m_ZoomElapsed = 0.0f;
        return;
    }
    for (const std::string& id : m_VisiblePages) {
        for (st_PageEntry& entry : GetPage(id)) {
            if (!entry.isHighlighted || entry.isInactive)
                continue;
            if (entry.isEditable) {
                // Editing begins on a click on an entry that is already selected. On an unselected
                // one, its present text is just remembered in m_EditedName. In both cases the
                // entry's event still runs.
                if (entry.isSelected)
                    StartEditing(&entry, "");
                else
                    m_EditedName = entry.printable.text;
            }
            PlayMenuSound(SOUND_MENU_CLICK);
            // The event may rebuild the page the entry lives in.
            const std::string event = entry.event;
            HandleEvent(event, button == 1);
            // Leaves at once, because the event may have changed the lists that both loops are
            // walking.
            return;
        }
    }
    // Reached only when no active entry was highlighted, so a click that hits nothing has its own
    // sound.
    PlayMenuSound(SOUND_MENU_CLICK2);
}

// Lights that already exist are left as they are. Each new one gets its own unnamed child node,
// which RemoveLights finds again through the light.
void cl_MainMenu::AddLights()
{
    if (!m_SceneManager)
        return;
    Ogre::SceneNode* menu = m_SceneManager->getSceneNode(kMenuNode, false);
    for (const st_MenuLight& made : kLights) {
        if (m_SceneManager->hasLight(made.name))
            continue;
        Ogre::Light* light = m_SceneManager->createLight(made.name);
        light->setType(Ogre::Light::LT_POINT);
        light->setDiffuseColour(made.colour);
        light->setSpecularColour(made.colour);
        Ogre::SceneNode* parent = menu ? menu : m_SceneManager->getRootSceneNode();
        parent->createChildSceneNode(made.position)->attachObject(light);
    }
    // One noise source drives both the light and the light patch by name, so the glow on the pages
    // and the one in the background flicker together.
    if (cl_ValueSourceManager* sources = cl_ValueSourceManager::GetSingleton())
        sources->AddFloatSource(kFlickerSource, std::make_unique<cl_FloatNoise>(0.0f, 1.0f, 5.0f));
    if (cl_ControllerManager* controllers = cl_ControllerManager::GetSingleton()) {
        auto controller = std::make_unique<cl_LightController>();
        // getLight throws for an unknown name; the loop above has made sure that this light
        // exists.
        controller->SetLight(m_SceneManager->getLight(kLights[2].name));
        controller->SetIntensitySource(kFlickerSource);
        controllers->AddController(kFlickerController, std::move(controller));
    }
    if (m_Backdrop) {
        // At 2048 by 2048 from the origin, the patch covers the same area as the four background
        // pictures together.
        if (cl_LightPatch* patch = m_Backdrop->AddLightPatch("menu_lightmap01.dds", Ogre::Vector2(0, 0), Ogre::Vector2(0, 0),
                                                              Ogre::Vector2(2048, 2048), 75, 0, true)) {
            patch->SetAlphaSource(kFlickerSource);
            patch->SetUV(0.0f, 0.0f, 1.0f, 1.0f);
        }
    }
}

// Undoes AddLights. Sources and controllers belong to their managers and not to the scene, so they
// are removed even when there is no scene manager.
void cl_MainMenu::RemoveLights()
{
    if (cl_ValueSourceManager* sources = cl_ValueSourceManager::GetSingleton())
        sources->Delete(kFlickerSource);
    // The controller must go before the loop below destroys the light it was given.
    if (cl_ControllerManager* controllers = cl_ControllerManager::GetSingleton())
        controllers->DeleteController(kFlickerController);
    if (!m_SceneManager)
        return;
    for (const st_MenuLight& made : kLights) {
        if (!m_SceneManager->hasLight(made.name))
            continue;
        Ogre::Light* light = m_SceneManager->getLight(made.name);
        // Fetched before the light is destroyed, because afterwards the light can no longer be
        // asked for its node.
        Ogre::SceneNode* node = light->getParentSceneNode();
        m_SceneManager->destroyLight(light);
        if (node)
            m_SceneManager->destroySceneNode(node);
    }
}
