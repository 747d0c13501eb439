/*
 * Runs a brewing game in which the player picks ingredients from a shelf panel, drops them into a
 * cauldron and stirs it with the mouse. OnStart builds the scene, the noise sources, the backdrop
 * and the panels in that order, since later parts refer to earlier ones. Mouse input passes
 * through Pick and InsideMixture and ends in ingredient states, in AddIngredient or in the stirrer
 * of m_Mixture, while Update carries the mixture's colour and speed over to material, light and
 * sound. CheckList runs after drops and at the end of each running Update. m_Mixture doubles as
 * the sign that the game is running, and OnAbort undoes the setup in dependency order.
 */
#include "minigames/cl_MGAlchemy.h"

#include <algorithm>
#include <cmath>
#include <Ogre.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayContainer.h>
#include <Overlay/OgreOverlayManager.h>
#include "GUI/cl_GUISystem.h"
#include "GUI/hud/cl_IngameMenu.h"
#include "GUI/text/cl_RuvoTextAreaOverlayElement.h"
#include "assets/cl_ItemAsset.h"
#include "assets/cl_PoolManager.h"
#include "assets/cl_SpokentextAsset.h"
#include "common/CommonIncludes.h"
#include "common/Logger.h"
#include "common/ValueSource.h"
#include "common/ValueSourceManager.h"
#include "common/cl_Localizer.h"
#include "gamecomponents/cl_GameComponents.h"
#include "graphics/characters/cl_Character.h"
#include "graphics/items/cl_ItemManager.h"
#include "graphics/scene/cl_Backdrop.h"
#include "graphics/scene/cl_LightPatch.h"
#include "minigames/cl_Mixture.h"
#include "sound/Sound.h"
#include "sound/SoundMixer.h"

const std::string cl_MGAlchemy::ING_GEISTERPILZE = "items_geisterpilze";
const std::string cl_MGAlchemy::ING_SCHIMMELSCHLEIM = "items_schimmelschleim_extrakt";
const std::string cl_MGAlchemy::ING_SCHWEISSAXERLN = "items_schweissaxerln";
const std::string cl_MGAlchemy::ING_GEWEIHPULVER = "items_hirschkaefergeweihpulver";
const std::string cl_MGAlchemy::ING_KNOCHENWUERMER = "items_knochenwuermer";
const std::string cl_MGAlchemy::ING_SPECKMADEN = "items_asthmatische_speckmaden";
const std::string cl_MGAlchemy::ING_PFEFFERMINZE = "items_pfefferminze";
const std::string cl_MGAlchemy::STEP1 = "spokentexts__tseq_anleitung___schritt_1_st_1";
const std::string cl_MGAlchemy::STEP2 = "spokentexts__tseq_anleitung___schritt_2_st_1";
const std::string cl_MGAlchemy::STEP3 = "spokentexts__tseq_anleitung___schritt_3_st_1";
const std::string cl_MGAlchemy::STEP4 = "spokentexts__tseq_anleitung___schritt_4_st_1";
const std::string cl_MGAlchemy::STEP5 = "spokentexts__tseq_anleitung___schritt_5_st_1";
const std::string cl_MGAlchemy::STEP6 = "spokentexts__tseq_anleitung___schritt_6_st_1";
const std::string cl_MGAlchemy::STEP7 = "spokentexts__tseq_anleitung___schritt_7_st_1";
const std::string cl_MGAlchemy::SOUND_ALCHEMY_WASSER = "chapter2\\part3\\kochen_wasser";
const std::string cl_MGAlchemy::SOUND_ALCHEMY_ZISCHEN = "chapter2\\part3\\kochen_zischen";
const std::string cl_MGAlchemy::SOUND_ALCHEMY_ZUTAT = "chapter2\\part3\\kochen_zutat";
const std::string cl_MGAlchemy::SOUND_ALCHEMY_RUEHREN = "chapter2\\part3\\kochen_umruehren";

namespace {

const char* const kMixtureNoise = "mixture_noise";
const char* const kPotNoise = "topf_noise";
const char* const kBaseMaterial = "mixture/base";
const char* const kPlaneMesh = "mixture_plane";
// Top edge of the shelf panel. It equals the height of the step panel, so the two sit directly on
// top of one another.
const float kShelfY = 0.333f;

// Position of an icon's centre, measured from the top left of the shelf panel in parts of the
// screen. The size is the icon's height; CreateIngredients derives the width.
struct st_ShelfSlot {
    const std::string* id;
    float x;  // divided by m
    float y;
    float size;
};

// Holds addresses of the id strings, not copies, so the ids are read when the shelf is built.
// Where boxes overlap, the later entry wins, because Pick searches from the end.
const st_ShelfSlot kShelf[] = {
    {&cl_MGAlchemy::ING_GEISTERPILZE, 0.105f, 0.18033331f, 0.24746667f},
    {&cl_MGAlchemy::ING_SCHIMMELSCHLEIM, 0.145f, 0.559f, 0.16213334f},
    {&cl_MGAlchemy::ING_GEWEIHPULVER, 0.2025f, 0.447f, 0.11946666f},
    {&cl_MGAlchemy::ING_PFEFFERMINZE, 0.097f, 0.423f, 0.19626667f},
    {&cl_MGAlchemy::ING_SPECKMADEN, 0.194f, 0.31366664f, 0.13653333f},
    {&cl_MGAlchemy::ING_KNOCHENWUERMER, 0.181f, 0.12233331f, 0.18773334f},
    {&cl_MGAlchemy::ING_SCHWEISSAXERLN, 0.092f, 0.31366664f, 0.13653333f},
};

cl_IngameMenu* Hud()
{
    cl_GUISystem* gui = cl_GUISystem::GetSingleton();
    return gui ? gui->GetIngameMenu() : nullptr;
}

cl_SoundMixer* Mixer()
{
    cl_Sound* sound = cl_Sound::GetSingleton();
    return sound ? sound->GetSoundMixer() : nullptr;
}

// Gives the playback's id, or 0 when there is no mixer. Callers therefore treat just ids above 0
// as a sound they can stop.
int PlayEffect(const std::string& id)
{
    cl_SoundMixer* mixer = Mixer();
    return mixer ? mixer->PlaySoundEffect(id, nullptr, en_Channel(2), 1.0f) : 0;
}

Ogre::OverlayManager* Overlays()
{
    return Ogre::OverlayManager::getSingletonPtr();
}

// Relative metrics mean that positions and sizes are parts of the screen from 0 to 1. Creation
// throws if the name is taken, so OnStart calls this inside its try block.
Ogre::OverlayContainer* MakePanel(const std::string& name, const std::string& material, const std::string& uv)
{
    Ogre::OverlayManager* overlays = Overlays();
    auto* panel = static_cast<Ogre::OverlayContainer*>(overlays->createOverlayElement("Panel", name));
    panel->setMetricsMode(Ogre::GMM_RELATIVE);
    panel->setMaterialName(material);
    if (!uv.empty())
        panel->setParameter("uv_coords", uv);
    panel->show();
    return panel;
}

// Works on the shared material itself, so whatever uses it changes colour. The rotation goes to
// the second texture unit and is skipped when there is none.
void SetMaterialColour(const Ogre::ColourValue& colour, const Ogre::Radian& rotation)
{
    Ogre::MaterialManager* materials = Ogre::MaterialManager::getSingletonPtr();
    if (!materials)
        return;
    Ogre::MaterialPtr base = materials->getByName(kBaseMaterial, Ogre::RGN_AUTODETECT);
    if (!base)
        return;
    base->setDiffuse(colour);
    base->setAmbient(colour);
    Ogre::Technique* technique = base->getNumTechniques() ? base->getTechnique(0) : nullptr;
    Ogre::Pass* pass = technique && technique->getNumPasses() ? technique->getPass(0) : nullptr;
    if (pass && pass->getNumTextureUnitStates() > 1)
        pass->getTextureUnitState(1)->setTextureRotate(rotation);
}

}  // namespace

// Turns the screen's aspect into the places of panels and cauldron. At 4:3, m is 1, p is 0, the
// panel is 0.25 wide and slides from 1.0 to 0.75, and the centre is at x 0.3725. At 16:9, m is
// 1.333, p is 0.05, the panel is 0.1875 wide between 0.95 and 0.7625, and the centre is at about
// 0.404.
st_AlchemyLayout::st_AlchemyLayout(float aspect)
{
    // Written as a negation so that NaN falls back to 4:3 as well as zero and negative values.
    if (!(aspect > 0.0f))
        aspect = 4.0f / 3.0f;
    m = aspect / 1.3333334f;
    // Beyond an aspect of 1.6 the picture stops growing wider; p is the margin left on either
    // side.
    p = aspect > 1.6f ? 0.5f * (1.0f - 1.6f / aspect) : 0.0f;
    // Widths are parts of the screen's width, so dividing by m keeps the panel equally wide in
    // relation to the screen's height.
    panelWidth = 0.25f / m;
    panelStartX = 1.0f - p;
    panelEndX = 1.0f - p - panelWidth;
    centre = Ogre::Vector2(0.5f - 0.1275f / m, 0.5f);
}

cl_MGAlchemy::cl_MGAlchemy() = default;

// OnAbort resets m_Mixture, so a game that was already aborted is not torn down twice and the base
// class does not restore the HUD a second time.
cl_MGAlchemy::~cl_MGAlchemy()
{
    if (m_Mixture)
        OnAbort();
}

// Hide and Show affect the overlay alone; the scene and Update carry on.
void cl_MGAlchemy::Hide()
{
    if (m_Overlay)
        m_Overlay->hide();
}

void cl_MGAlchemy::Show()
{
    if (m_Overlay)
        m_Overlay->show();
}

// Keeps the aspect and the values derived from it in step. It does not move existing panels, so
// OnStart calls it before any panel or icon is made.
void cl_MGAlchemy::SetAspect(float aspect)
{
    m_Aspect = aspect > 0.0f ? aspect : 4.0f / 3.0f;
    const st_AlchemyLayout layout(m_Aspect);
    m_Centre = layout.centre;
    m_PanelStartX = layout.panelStartX;
    m_PanelEndX = layout.panelEndX;
}

void cl_MGAlchemy::OnStart(const std::string& name)
{
    // The base class must go first: it creates the scene manager, camera and root node used below,
    // and it hides the HUD that is shown again further down.
    cl_FullscreenMinigame::OnStart(name);
    m_WaterSound = PlayEffect(SOUND_ALCHEMY_WASSER);
    m_StirringSound = -1;
    m_StirringSoundMissing = false;
    cl_GameComponents* game = cl_GameComponents::GetSingleton();
    // CreateIngredients, called later in this method, takes this block off again.
    if (cl_Character* avatar = game ? game->GetAvatar() : nullptr)
        avatar->AddIdleBlock();

    const Ogre::Vector3 eye(349, 225, -224);
    const Ogre::Vector3 target(362, 113, -274);
    // Replaces the position and direction the base class gave the camera's node. There is no
    // camera when the base class could not make a scene.
    if (m_Camera && m_Camera->getParentSceneNode()) {
        m_Camera->getParentSceneNode()->setPosition(eye);
        m_Camera->getParentSceneNode()->lookAt(target, Ogre::Node::TS_WORLD);
    }
    if (cl_IngameMenu* hud = Hud()) {
        hud->Show();
        hud->EnableInventoryBar(false);
    }

    if (m_RootNode) {
        m_MixtureNode = m_RootNode->createChildSceneNode("mixturenode", Ogre::Vector3(348, 100, -274),
                                                         Ogre::Quaternion::IDENTITY);
    }
    // Created even without a scene, because the mouse handlers, Update and the destructor take a
    // null m_Mixture to mean that no game is running.
    m_Mixture = std::make_unique<cl_Mixture>();
    m_Mixture->Init(m_SceneManager, m_MixtureNode);

    if (m_SceneManager && m_MixtureNode) {
        Ogre::MeshManager& meshes = Ogre::MeshManager::getSingleton();
        // The plane outlives the game: the next start takes it again.
        if (!meshes.resourceExists(kPlaneMesh, Ogre::RGN_DEFAULT)) {
            meshes.createPlane(kPlaneMesh, Ogre::RGN_DEFAULT, Ogre::Plane(Ogre::Vector3::UNIT_Y, -10.0f), 100, 100, 1, 1,
                               true, 1, 1, 1, Ogre::Vector3::UNIT_X);
        }
        m_Base = m_SceneManager->createEntity("base", kPlaneMesh);
        m_Base->setMaterialName(kBaseMaterial);
        m_MixtureNode->attachObject(m_Base);
    }

    // The overlay manager's size is preferred, then the camera's viewport, then 4:3. A size of
    // 1280 x 800 gives 1.6.
    float aspect = 4.0f / 3.0f;
    if (Ogre::OverlayManager* overlays = Overlays()) {
        const float w = float(overlays->getViewportWidth());
        const float h = float(overlays->getViewportHeight());
        if (w > 0.0f && h > 0.0f)
            aspect = w / h;
        else if (m_Camera && m_Camera->getViewport())
            aspect = float(m_Camera->getViewport()->getActualWidth()) / float(m_Camera->getViewport()->getActualHeight());
    }
    SetAspect(aspect);
    m_StepTimer = 0.0f;
    m_CurrentSector = 0;
    // Eight sectors of 45 degrees each; GetSector uses this count.
    m_SectorCount = 8;

    if (cl_ValueSourceManager* sources = cl_ValueSourceManager::GetSingleton()) {
        auto noise = std::make_unique<cl_FloatNoise>(0.0f, 0.2f, 3.0f);
        // The manager takes ownership in the next step, so the plain pointer is taken first. It is
        // kept to change the noise during a splash and is valid until OnAbort deletes the source.
        m_MixtureNoise = noise.get();
        sources->AddFloatSource(kMixtureNoise, std::move(noise));
        sources->AddFloatSource(kPotNoise, std::make_unique<cl_FloatNoise>(0.0f, 0.5f, 10.0f));
    }

    if (m_SceneManager && m_RootNode) {
        m_Backdrop = std::make_unique<cl_Backdrop>(Ogre::Vector2(2000, 1500), "default");
        m_Backdrop->Init(m_SceneManager, m_RootNode, "", false);
        const char* backs[] = {"zaubererschule_detail_kochtopf_back01.png", "zaubererschule_detail_kochtopf_back02.png",
                               "zaubererschule_detail_kochtopf_back03.png", "zaubererschule_detail_kochtopf_back04.png"};
        const Ogre::Vector2 origins[] = {{0, 0}, {1024, 0}, {0, 1024}, {1024, 1024}};
        // Four tiles of 1024 x 1024, laid out two by two, make up the background.
        for (int i = 0; i < 4; ++i)
            m_Backdrop->AddPatch(backs[i], origins[i], Ogre::Vector2(0, 0), Ogre::Vector2(1024, 1024), 100, 0, 0);
        m_PotionLight = m_Backdrop->AddLightPatch("zaubererschule_detail_kochtopf_light_potion.dds", Ogre::Vector2(322, 274),
                                                  Ogre::Vector2(0, 0), Ogre::Vector2(1024, 1024), 75, 0, true);
        // The light follows the noise source by name, which is why the sources are added before
        // the backdrop is built.
        if (m_PotionLight)
            m_PotionLight->SetAlphaSource(kMixtureNoise);
        m_GlowPatch = m_Backdrop->AddLightPatch("zaubererschule_detail_kochtopf_lightpatch.dds", Ogre::Vector2(342, 344),
                                                Ogre::Vector2(0, 0), Ogre::Vector2(1024, 1024), 75, 0, true);
        if (m_GlowPatch)
            m_GlowPatch->SetAlphaSource(kPotNoise);
        const Ogre::Quaternion q(-0.97722781f, -0.20519949f, -0.0055033122f, -0.053746343f);
        Ogre::Quaternion tilt;
        tilt.FromAxes(-q.xAxis(), -q.yAxis(), -q.zAxis());
        m_Backdrop->SetBackgroundCam(m_Camera, eye, target, q, tilt, 1.02597f);
        m_Backdrop->Activate();
        m_Backdrop->SetZoom(1.2f);
    }

    // The panels begin at the right edge of the picture. Pick adds m_PanelX to the icon positions,
    // so it has to match where the panels really are.
    m_PanelX = m_PanelStartX;
    m_ShelfY = kShelfY;
    const st_AlchemyLayout layout(m_Aspect);
    Ogre::OverlayManager* overlays = Overlays();
    if (overlays) {
        try {
            m_Overlay = overlays->create(name);
            m_StepPanel = MakePanel("_container", "kochtopf/spalte1", "0.465 0 0.94 0.5");
            m_StepPanel->setDimensions(layout.panelWidth, 0.333f);
            m_StepPanel->setPosition(m_PanelStartX, 0.0f);
            m_EndPanel = MakePanel("_endscreen", "kochtopf/endscreen", "0 0 0.9375 0.5859375");
            // The end screen is always 1.6 times as wide as it is high and centred. At 16:9 it is
            // 0.9 wide with left 0.05; at 4:3 it is 1.2 wide and overhangs by 0.1 on both sides.
            m_EndPanel->setDimensions(1.6f / m_Aspect, 1.0f);
            m_EndPanel->setPosition((1.0f - 1.6f / m_Aspect) * 0.5f, 0.0f);
            m_EndPanel->hide();
            m_ShelfPanel = MakePanel("_itemcontainer", "kochtopf/spalte2", "0.465 0 0.94 0.5");
            m_ShelfPanel->setDimensions(layout.panelWidth, 0.777f);
            m_ShelfPanel->setPosition(m_PanelStartX, kShelfY);
            m_Overlay->add2D(m_StepPanel);
            m_Overlay->add2D(m_EndPanel);
            m_Overlay->add2D(m_ShelfPanel);
            m_Overlay->show();
        } catch (const Ogre::Exception& error) {
            LOG_ERROR("Minigame '%s': its panels cannot be made: %s", name.c_str(), error.getDescription().c_str());
            // The game goes on without panels. This call also clears the ingredient list, so it
            // has to stay ahead of CreateIngredients.
            DestroyOverlays();
        }
    }

    // Needs the shelf panel, because the icons become its children.
    CreateIngredients();

    if (overlays && m_StepPanel) {
        // Decides which element type is made and thereby whether the cast below is valid: a plain
        // text area is not a cl_RuvoTextAreaOverlayElement.
        const bool haveText = overlays->getOverlayElementFactoryMap().count("RuvoTextArea") > 0;
        const char* type = haveText ? "RuvoTextArea" : "TextArea";
        if (!haveText)
            LOG_ERROR("Minigame '%s': the game's text element is not registered; plain text areas stand in", name.c_str());
        try {
            m_StepTitle = overlays->createOverlayElement(type, "inactiveStep");
            m_StepText = overlays->createOverlayElement(type, "activeStep");
            for (Ogre::OverlayElement* text : {m_StepTitle, m_StepText}) {
                text->setMetricsMode(Ogre::GMM_RELATIVE);
                text->setDimensions(0.18f / layout.m, 0.0f);
                text->setParameter("font_name", "Dauphin");
                text->setParameter("char_height", "0.025");
                if (haveText) {
                    text->setParameter("spacing_offset", "0");
                    text->setParameter("line_spacing", "1");
                    static_cast<cl_RuvoTextAreaOverlayElement*>(text)->SetShrinkingMaxWidth(false);
                }
                text->show();
                m_StepPanel->addChild(text);
            }
            m_StepTitle->setPosition(0.05f / m_Aspect, 0.048667f);
            m_StepTitle->setColour(Ogre::ColourValue(0, 0, 0, 0.5f));
            m_StepText->setPosition(0.05f / m_Aspect, 0.077f);
            m_StepText->setColour(Ogre::ColourValue::Black);
        } catch (const Ogre::Exception& error) {
            LOG_ERROR("Minigame '%s': its step texts cannot be made: %s", name.c_str(), error.getDescription().c_str());
        }
    }

    Restart();
    // Through SetStep, so the log shows the intro and a step 0 only once the shelf is in.
    SetStep(-2);
    // Set last, so the three seconds hold whatever Restart and SetStep do to the timer. Update
    // counts it down.
    m_StepTimer = 3.0f;
}

// Fills m_Ingredients from the shelf table. An ingredient whose icon cannot be made stays in the
// list, as Pick goes by position and size and not by the icon.
void cl_MGAlchemy::CreateIngredients()
{
    cl_GameComponents* game = cl_GameComponents::GetSingleton();
    if (cl_Character* avatar = game ? game->GetAvatar() : nullptr)
        avatar->RemoveIdleBlock();
    m_Ingredients.clear();
    const st_AlchemyLayout layout(m_Aspect);
    Ogre::OverlayManager* overlays = Overlays();
    int index = 0;
    for (const st_ShelfSlot& slot : kShelf) {
        // The number goes into the element's name and keeps it unique, as in
        // "1_items_geisterpilze".
        ++index;
        st_Ingredient ingredient;
        ingredient.id = *slot.id;
        ingredient.x = slot.x / layout.m;
        ingredient.y = slot.y;
        ingredient.height = slot.size;
        // Dividing by the aspect makes the icon square in pixels. On 1024 x 768 a size of 0.2475
        // is 190 pixels high, and the width of 0.1856 is 190 pixels too.
        ingredient.width = slot.size / m_Aspect;
        if (overlays && m_ShelfPanel) {
            try {
                Ogre::OverlayElement* icon =
                    overlays->createOverlayElement("Panel", string_format("%i_%s", index, ingredient.id.c_str()));
                icon->setMetricsMode(Ogre::GMM_RELATIVE);
                icon->setMaterialName(GetMaterialnameOfItem(ingredient.id));
                icon->show();
                m_ShelfPanel->addChild(icon);
                ingredient.icon = icon;
            } catch (const Ogre::Exception& error) {
                LOG_ERROR("The cauldron's icon of '%s' cannot be made: %s", ingredient.id.c_str(),
                          error.getDescription().c_str());
            }
        }
        PlaceIcon(ingredient);
        m_Ingredients.push_back(ingredient);
    }
}

// Serves both the shelf icon and the picture at the mouse pointer while the ingredient is held.
std::string cl_MGAlchemy::GetMaterialnameOfItem(const std::string& id)
{
    cl_ItemManager* items = cl_ItemManager::GetSingleton();
    return items ? items->GetIconMaterialName(id, "mpt") : std::string();
}

// Scales around the centre, so a hovered icon grows evenly on all sides. With x 0.105 and width
// 0.1856, the left edge moves from 0.012 at scale 1 to -0.016 at scale 1.3.
void cl_MGAlchemy::PlaceIcon(st_Ingredient& ingredient)
{
    if (!ingredient.icon)
        return;
    const float s = ingredient.scale;
    ingredient.icon->setPosition(ingredient.x - ingredient.width * 0.5f * s, ingredient.y - ingredient.height * 0.5f * s);
    ingredient.icon->setDimensions(ingredient.width * s, ingredient.height * s);
}

// Finds the visible ingredient under a screen position and copies it to out, which stays untouched
// on a miss. The box uses the current scale, so a grown icon also has a larger target. Changes to
// the copy do not reach the list; SetIngredientState makes those by id.
bool cl_MGAlchemy::Pick(float x, float y, st_Ingredient& out) const
{
    for (auto it = m_Ingredients.rbegin(); it != m_Ingredients.rend(); ++it) {
        if (!it->visible)
            continue;
        const float w = it->width * it->scale;
        const float h = it->height * it->scale;
        const float left = m_PanelX + it->x - w * 0.5f;
        const float top = m_ShelfY + it->y - h * 0.5f;
        if (x >= left && x <= left + w && y >= top && y <= top + h) {
            out = *it;
            return true;
        }
    }
    return false;
}

// Normal and hovered ingredients are shown; in other states they are hidden. The remaining
// ingredients lose a hover or grab unless they are the one in m_Grabbed, while used ones stay
// used. An id that matches nothing therefore just clears the hover.
void cl_MGAlchemy::SetIngredientState(const std::string& id, en_IngredientState state)
{
    for (st_Ingredient& ingredient : m_Ingredients) {
        if (ingredient.id == id) {
            ingredient.visible = state == IS_NORMAL || state == IS_HOVER;
            if (ingredient.icon) {
                if (ingredient.visible)
                    ingredient.icon->show();
                else
                    ingredient.icon->hide();
            }
            ingredient.state = state;
        } else if ((ingredient.state == IS_HOVER || ingredient.state == IS_GRABBED) && ingredient.id != m_Grabbed) {
            // Changes the state but not the visibility, so a grabbed ingredient is put back on the
            // shelf by naming its own id, as MouseUp does.
            ingredient.state = IS_NORMAL;
        }
    }
}

// The horizontal distance is scaled by the aspect so that the area is a true circle with a radius
// of 0.4 screen heights. At 4:3 with the centre at 0.3725, x 0.6 gives 0.303 and is inside, while
// x 0.7 gives 0.437 and is outside.
bool cl_MGAlchemy::InsideMixture(float x, float y) const
{
    const float dx = (x - m_Centre.x) * m_Aspect;
    const float dy = y - m_Centre.y;
    return std::sqrt(dx * dx + dy * dy) < 0.4f;
}

// Numbers the sectors clockwise from straight up, from 0 to sectorCount - 1. With eight sectors, a
// point to the right is at 90 degrees in sector 2, and one to the left is at 270 degrees in sector
// 6. The centre itself counts as sector 0.
int cl_MGAlchemy::SectorOf(const Ogre::Vector2& pos, const Ogre::Vector2& centre, int sectorCount)
{
    Ogre::Vector2 v = pos - centre;
    if (v.isZeroLength())
        return 0;
    v.normalise();
    // Screen y grows downwards, so -v.y is the cosine of the angle to straight up. The clamp keeps
    // rounding errors from giving acos a value outside its range.
    float angle = Ogre::Math::RadiansToDegrees(std::acos(Ogre::Math::Clamp(-v.y, -1.0f, 1.0f)));
    if (v.x < 0.0f)
        angle = 360.0f - angle;
    // A point a hair left of straight up can round to 360, which would give the sector
    // sectorCount, one too many.
    if (angle >= 360.0f)
        angle -= 360.0f;
    return int(angle / 360.0f * float(sectorCount));
}

int cl_MGAlchemy::GetSector(const Ogre::Vector2& pos) const
{
    return SectorOf(pos, m_Centre, m_SectorCount);
}

// Intersects the view ray with the horizontal plane at y -10. On failure point keeps its value,
// and MouseUp relies on that for its default position.
bool cl_MGAlchemy::RayToLiquid(float x, float y, Ogre::Vector3& point) const
{
    if (!m_Camera)
        return false;
    const Ogre::Ray ray = m_Camera->getCameraToViewportRay(x, y);
    const std::pair<bool, Ogre::Real> hit = ray.intersects(Ogre::Plane(Ogre::Vector3::UNIT_Y, Ogre::Vector3(0, -10, 0)));
    if (!hit.first)
        return false;
    point = ray.getPoint(hit.second);
    return true;
}

// Icons take precedence over the cauldron, so pointing at one counts as leaving the liquid. The
// mixture hears of entering and leaving just when m_StirrerInside changes, not on each movement.
void cl_MGAlchemy::MouseMoved(float x, float y)
{
    if (!m_Mixture)
        return;
    std::string text;
    st_Ingredient picked;
    if (Pick(x, y, picked)) {
        SetIngredientState(picked.id, IS_HOVER);
        cl_PoolManager* pools = cl_PoolManager::GetSingleton();
        cl_AssetPool* items = pools ? static_cast<cl_AssetPool*>(pools->GetItemPool()) : nullptr;
        // A non-null item implies that pools is set, because items is taken from it.
        if (auto* item = dynamic_cast<cl_ItemAsset*>(items ? items->GetAsset(picked.id) : nullptr))
            text = pools->GetTextById(item->GetCurrentMouseOverTextId(nullptr));
        if (m_StirrerInside) {
            m_StirrerInside = false;
            m_Mixture->StirrerLeaved();
        }
    } else {
        SetIngredientState("", IS_NORMAL);
        if (InsideMixture(x, y)) {
            Ogre::Vector3 point;
            // The position is passed on before StirrerEntered, so the mixture already has it when
            // the stirring begins.
            if (RayToLiquid(x, y, point))
                m_Mixture->SetStirrerPosition(point);
            SetNewSector(GetSector(Ogre::Vector2(x, y)));
            m_Mixture->SetMainRadius(2.0f * std::sqrt((x - m_Centre.x) * (x - m_Centre.x) + (y - m_Centre.y) * (y - m_Centre.y)));
            if (!m_StirrerInside) {
                m_StirrerInside = true;
                m_Mixture->StirrerEntered();
            }
        } else if (m_StirrerInside) {
            m_StirrerInside = false;
            m_Mixture->StirrerLeaved();
        }
    }
    // Also called with no text, which replaces the label of an ingredient the mouse has left.
    if (cl_IngameMenu* hud = Hud())
        hud->SetMouseOverText(text);
}

// Works by two clicks, not by dragging: one release over an icon takes the ingredient, and the
// next release away from the icons drops it. At step 28 a release anywhere ends the game with
// "right".
void cl_MGAlchemy::MouseUp(float x, float y, int)
{
    if (!m_Mixture)
        return;
    if (m_Step == 28) {
        SendToCaller("right");
        return;
    }
    st_Ingredient picked;
    if (Pick(x, y, picked)) {
        // Puts the previously held ingredient back on the shelf before m_Grabbed is overwritten;
        // afterwards nothing would make its icon visible again.
        SetIngredientState(m_Grabbed, IS_NORMAL);
        m_Grabbed = picked.id;
        SetIngredientState(picked.id, IS_GRABBED);
        if (cl_IngameMenu* hud = Hud())
            hud->SetMousePointerTag(GetMaterialnameOfItem(picked.id));
        return;
    }
    const std::string held = m_Grabbed;
    // The ingredient returns to the shelf first. AddIngredient hides it again if it was the
    // expected one, so a wrong drop or a drop beside the cauldron leaves it available.
    SetIngredientState(m_Grabbed, IS_NORMAL);
    if (InsideMixture(x, y)) {
        Ogre::Vector3 point(348, -10, -274);
        RayToLiquid(x, y, point);
        AddIngredient(held, point);
    }
    if (cl_IngameMenu* hud = Hud())
        hud->SetMousePointerTag("");
    m_Grabbed.clear();
}

// Compares the drop with m_Expected. An empty id means that nothing was held, and the click is
// ignored.
void cl_MGAlchemy::AddIngredient(const std::string& id, const Ogre::Vector3& pos)
{
    if (id.empty())
        return;
    // Set before either outcome, because a correct drop stays here when CheckList runs.
    m_Dropped = id;
    if (id != m_Expected) {
        Fail();
        CheckList();
        // The failed drop is over: left as dropped, it would count once its step came.
        if (m_Dropped == id)
            m_Dropped.clear();
        return;
    }
    SetIngredientState(id, IS_USED);
    // For three seconds the potion's light flickers brighter, between 0.2 and 0.5, and faster.
    // Update then returns it to its calm range.
    m_SplashTimer = 3.0f;
    if (m_MixtureNoise) {
        m_MixtureNoise->SetBounds(0.2f, 0.5f);
        m_MixtureNoise->SetFrequency(5.0f);
    }
    m_Mixture->PourColor(Ogre::ColourValue::White, 2.0f, pos);
    PlayEffect(SOUND_ALCHEMY_ZUTAT);
    PlayEffect(SOUND_ALCHEMY_ZISCHEN);
    CheckList();
}

// Can be called at any time: with -1 there is nothing to stop. Clearing m_StirringSoundMissing
// lets the next stirring ask for the sound again.
void cl_MGAlchemy::StopStirringSound()
{
    if (m_StirringSound != -1) {
        cl_SoundMixer* mixer = Mixer();
        if (mixer && mixer->HasPlayback(m_StirringSound))
            mixer->SoftStopSoundEffect(m_StirringSound, 2.0f, en_FadeType(1), false);
    }
    m_StirringSound = -1;
    m_StirringSoundMissing = false;
}

// Always returns true; the game ends through SendToCaller and not through this result.
bool cl_MGAlchemy::Update(float dt)
{
    cl_Minigame::Update(dt);
    if (!m_Mixture)
        return true;
    // Moves the noise sources on, which the two light patches take their alpha from.
    if (cl_ValueSourceManager* sources = cl_ValueSourceManager::GetSingleton())
        sources->Update(dt);
    m_Mixture->Update(dt);
    if (m_StepTimer > 0.0f)
        m_StepTimer -= dt;
    if (m_SplashTimer > 0.0f) {
        m_SplashTimer -= dt;
        // True just in the step in which the timer runs out, so the calm values are set once per
        // splash.
        if (m_SplashTimer <= 0.0f && m_MixtureNoise) {
            m_MixtureNoise->SetBounds(0.0f, 0.2f);
            m_MixtureNoise->SetFrequency(3.0f);
        }
    }

    // Read after the mixture's own update, so material and light show the colour of this step.
    const Ogre::ColourValue colour = m_Mixture->GetCurrentColor();
    SetMaterialColour(colour, m_Mixture->GetCummulativeAngle());
    if (m_PotionLight)
        m_PotionLight->SetLightColor(colour);

    for (st_Ingredient& ingredient : m_Ingredients) {
        if (ingredient.state == IS_HOVER)
            ingredient.scale += 10.0f * dt;
        else if (ingredient.scale > 1.0f)
            ingredient.scale -= 10.0f * dt;
        // Growing takes 0.03 seconds. At 60 steps a second the scale goes from 1 to 1.167 and then
        // to 1.3, where the clamp cuts off the excess.
        ingredient.scale = Ogre::Math::Clamp(ingredient.scale, 1.0f, 1.3f);
        PlaceIcon(ingredient);
    }

    // Hysteresis: the sound starts above 0.5 and keeps playing down to 0.4.
    const float speed = std::fabs(m_Mixture->GetVortexSpeed());
    // A missing sound counts as playing; otherwise it would be requested again in each step of the
    // stirring.
    const bool playing = m_StirringSound != -1 || m_StirringSoundMissing;
    if (m_StirrerInside && ((!playing && speed > 0.5f) || (playing && speed >= 0.4f))) {
        if (!playing) {
            const int id = PlayEffect(SOUND_ALCHEMY_RUEHREN);
            // A sound without a definition gets id 0: that is silence, not a playing sound.
            if (id > 0)
                m_StirringSound = id;
            else
                m_StirringSoundMissing = true;
        }
    } else {
        StopStirringSound();
    }

    // Comes last, so that it sees this step's timers and mixture.
    CheckList();
    return true;
}

// Moves both side panels together with m_PanelX, which keeps Pick in line with the icons on
// screen. The end screen stays where it is.
void cl_MGAlchemy::MovePanels(float x)
{
    m_PanelX = x;
    if (m_StepPanel)
        m_StepPanel->setPosition(x, m_StepPanel->getTop());
    if (m_ShelfPanel)
        m_ShelfPanel->setPosition(x, m_ShelfPanel->getTop());
}

// Works from the inside out: icons and texts are detached from their panels, then the panels from
// the overlay, then the overlay goes. Without an overlay manager the pointers are just dropped.
void cl_MGAlchemy::DestroyOverlays()
{
    Ogre::OverlayManager* overlays = Overlays();
    if (overlays) {
        for (st_Ingredient& ingredient : m_Ingredients) {
            if (!ingredient.icon)
                continue;
            if (m_ShelfPanel)
                m_ShelfPanel->removeChild(ingredient.icon->getName());
            overlays->destroyOverlayElement(ingredient.icon);
            ingredient.icon = nullptr;
        }
        for (Ogre::OverlayElement* text : {m_StepTitle, m_StepText}) {
            if (!text)
                continue;
            // If OnStart failed between creating a text and attaching it, the text has no parent,
            // and removeChild would throw for an unknown name.
            if (m_StepPanel && text->getParent() == m_StepPanel)
                m_StepPanel->removeChild(text->getName());
            overlays->destroyOverlayElement(text);
        }
        for (Ogre::OverlayContainer* panel : {m_StepPanel, m_EndPanel, m_ShelfPanel}) {
            if (!panel)
                continue;
            if (m_Overlay)
                m_Overlay->remove2D(panel);
            overlays->destroyOverlayElement(panel);
        }
        if (m_Overlay) {
            m_Overlay->clear();
            overlays->destroy(m_Overlay);
        }
    }
    m_Ingredients.clear();
    m_StepTitle = m_StepText = nullptr;
    m_StepPanel = m_EndPanel = m_ShelfPanel = nullptr;
    m_Overlay = nullptr;
}

// Everything that lives in the scene goes before the base class is called, as that destroys the
// scene manager.
void cl_MGAlchemy::OnAbort()
{
    cl_SoundMixer* mixer = Mixer();
    if (mixer && m_WaterSound > 0 && mixer->HasPlayback(m_WaterSound))
        mixer->StopSoundEffect(m_WaterSound);
    m_WaterSound = 0;
    StopStirringSound();
    if (cl_IngameMenu* hud = Hud()) {
        hud->EnableInventoryBar(true);
        hud->SetPillarboxByAspectRatio(1.3333334f, 1.6f);
        hud->SetMousePointerTag("");
    }
    if (m_Base && m_SceneManager)
        m_SceneManager->destroyEntity(m_Base);
    m_Base = nullptr;
    DestroyOverlays();
    // The backdrop goes before the noise sources are deleted, since its light patches use them.
    // The patch pointers are cleared along with it.
    m_Backdrop.reset();
    m_GlowPatch = m_PotionLight = nullptr;
    if (cl_ValueSourceManager* sources = cl_ValueSourceManager::GetSingleton()) {
        // Both sources are added together in OnStart, so this one pointer tells whether either has
        // to be deleted.
        if (m_MixtureNoise) {
            sources->Delete(kMixtureNoise);
            sources->Delete(kPotNoise);
        }
    }
    m_MixtureNoise = nullptr;
    if (m_Mixture) {
        // DeInit gets the scene manager and so has to run while that still exists. The reset
        // afterwards marks the game as over.
        m_Mixture->DeInit(m_SceneManager);
        m_Mixture.reset();
    }
    m_MixtureNode = nullptr;
    m_StirrerInside = false;
    m_Grabbed.clear();
    cl_FullscreenMinigame::OnAbort();
}
