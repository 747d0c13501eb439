/*
 * Shows a chapter's loading progress as four backdrop panels in an overlay with a mesh plane in
 * front of them, on which text and a bar appear through a render texture. OnStart builds the
 * overlay, camera, texture, material and plane in that order and then fills the table of
 * printables; OnStep rewrites the entries from m_Progress and prints the texture again. OnFinish
 * and the destructor both end in DestroyVisuals, which a flag keeps from running twice. Without a
 * scene manager just the overlay is shown.
 */
#include "graphics/sceneloading/cl_ChapterLoadingScreen.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <Ogre.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayContainer.h>
#include <Overlay/OgreOverlayManager.h>
#include "common/GameTime.h"
#include "common/Logger.h"
#include "common/cl_Localizer.h"

namespace {

const char* const kOverlayName = "ChapterLoadScreen";
const char* const kTextureName = "_LoadingBarRTTTexture";
const char* const kMaterialName = "_LoadingBarRTT";
const char* const kEntityName = "_ChapterLoadingPlaneEntity";
const char* const kMeshName = "ladeplane.mesh";
const char* const kGroup = "INTERFACEDATA";
const int kPanelCount = 4;

std::string PanelName(int index) { return "ChapterLoadScreen/Screen" + Ogre::StringConverter::toString(index); }

bool MaterialExists(const std::string& name)
{
    Ogre::MaterialManager* materials = Ogre::MaterialManager::getSingletonPtr();
    return materials && materials->getByName(name);
}

}  // namespace

cl_ChapterLoadingScreen::cl_ChapterLoadingScreen(Ogre::SceneManager* sceneManager, const std::string& titleToken,
                                                 const std::string& subtitle, const std::string& illustration)
    : m_SceneManager(sceneManager), m_TitleToken(titleToken), m_Subtitle(subtitle), m_Illustration(illustration)
{
    cl_Localizer* localizer = cl_Localizer::GetSingleton();
    m_Title = localizer ? localizer->ResolveToken(titleToken) : titleToken;
}

cl_ChapterLoadingScreen::~cl_ChapterLoadingScreen()
{
    // An owner that forgot Finish must not leave the plane and overlay behind.
    DestroyVisuals();
}

// The limits are exclusive: a progress of exactly 0.6 still gives 2, and just above 0.95 the last
// text appears.
int cl_ChapterLoadingScreen::GetFlavorNumber(float progress)
{
    if (progress > 0.95f)
        return 4;
    if (progress > 0.6f)
        return 3;
    if (progress > 0.3f)
        return 2;
    return 1;
}

std::string cl_ChapterLoadingScreen::GetPercentageText(float progress)
{
    std::array<char, 32> text;
    // The cast cuts off the fraction, so 0.999 shows as 99% and 100% appears no sooner than at a
    // full 1.0.
    std::snprintf(text.data(), text.size(), "%i%%", static_cast<int>(progress * 100.0f));
    return text.data();
}

std::string cl_ChapterLoadingScreen::GetFlavorText(int number) const
{
    std::array<char, 256> token;
    // Title token "ch1" and number 2 give "ch1_LoadingScreenFlavor2". snprintf cuts a longer
    // result to 255 characters, and the cut key is then what gets looked up.
    std::snprintf(token.data(), token.size(), "%s_LoadingScreenFlavor%i", m_TitleToken.c_str(), number);
    cl_Localizer* localizer = cl_Localizer::GetSingleton();
    return localizer ? localizer->ResolveToken(token.data()) : std::string(token.data());
}

void cl_ChapterLoadingScreen::OnStart()
{
    // Set before anything is built, so that DestroyVisuals also clears up after a start that
    // failed halfway.
    m_VisualsUp = true;
    CreateOverlay();
    if (m_SceneManager) {
        SetUpCamera();
        // The texture and material must exist before the plane, which takes the material only if
        // it finds it, and before the printer, which gets the texture by name.
        PrepareRenderTexture();
        CreatePlane();
        m_Printer.reset(new cl_TexturePrinter(m_SceneManager, kTextureName));
    } else {
        LOG_ERROR("Chapter loading screen without scene manager");
    }

    const Ogre::ColourValue brown(0.4f, 0.3f, 0.15f, 1.0f);
    st_Printable& info = m_Printables["info"];
    info.left = 0.5f;
    info.top = 0.858f;
    info.align = 1;
    info.charHeight = 0.042f;
    info.colour = brown;
    st_Printable& percentage = m_Printables["percentage"];
    percentage.left = 0.84375f;
    percentage.top = 0.89f;
    percentage.align = 2;
    percentage.charHeight = 0.055f;
    percentage.colour = brown;
    st_Printable& bar = m_Printables["bar"];
    bar.isImage = true;
    bar.text = "ChapterLoadScreen/ProgressBar";
    bar.left = 0.144531f;
    bar.top = 0.898f;
    bar.height = 0.7f;
    bar.params["uv_coords"] = "0 0 0 1";

    UpdateTexture();
}

void cl_ChapterLoadingScreen::OnStep()
{
    // The texture is refilled here because the base class redraws the window right after this
    // hook.
    UpdateTexture();
    if (cl_GameTime* time = cl_GameTime::GetSingleton())
        time->TriggerCriticalUpdates();
}

void cl_ChapterLoadingScreen::OnFinish()
{
    DestroyVisuals();
}

void cl_ChapterLoadingScreen::UpdateTexture()
{
    m_Printables["info"].text = GetFlavorText(GetFlavorNumber(m_Progress));
    m_Printables["percentage"].text = GetPercentageText(m_Progress);
    st_Printable& bar = m_Printables["bar"];
    // Width and right texture edge grow together, so the bar is uncovered rather than stretched:
    // at a progress of 0.5 it is 0.305175 wide and shows the texture from u 0 to 0.5.
    bar.width = m_Progress * 0.61035f;
    std::array<char, 64> uv;
    std::snprintf(uv.data(), uv.size(), "0 0 %f 1", m_Progress);
    bar.params["uv_coords"] = uv.data();

    if (!m_Printer)
        return;
    m_Printer->Start();
    for (auto& printable : m_Printables)
        m_Printer->Print(printable.second);
    m_Printer->Finish();
}

void cl_ChapterLoadingScreen::CreateOverlay()
{
    Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
    if (!overlays) {
        LOG_ERROR("Cannot create loading overlay");
        return;
    }
    float width = 0.0f;
    float height = 0.0f;
    if (m_Window) {
        Ogre::Viewport* viewport = m_Window->getNumViewports() > 0 ? m_Window->getViewport(0) : nullptr;
        width = float(viewport ? viewport->getActualWidth() : m_Window->getWidth());
        height = float(viewport ? viewport->getActualHeight() : m_Window->getHeight());
    }
    // Without a sized viewport, lay the backdrop out for 4:3.
    if (width <= 0.0f || height <= 0.0f) {
        width = 4.0f;
        height = 3.0f;
    }
    // Panels are square in pixels: the relative width 0.64 times the aspect ratio gives the
    // relative height. At 1920 by 1080 that is 1.138, and y0 is (1080 - 1440) / 2160 = -0.167. The
    // four panels thus lay out an area as wide as the screen and 4:3 in shape, centred vertically
    // and cut at top and bottom on wide screens; the right column starts at 0.64 and runs past the
    // screen edge.
    const float panelHeight = 0.64f * width / height;
    const float y0 = (height - 0.75f * width) / (2.0f * height);
    const std::array<float, kPanelCount> lefts = {0.0f, 0.64f, 0.0f, 0.64f};
    const std::array<float, kPanelCount> tops = {y0, y0, y0 + panelHeight, y0 + panelHeight};

    try {
        // A leftover overlay is taken over because creating one under a used name throws.
        m_Overlay = overlays->getByName(kOverlayName);
        if (m_Overlay)
            LOG_WARNING("Loading overlay '%s' was left behind; reusing it", kOverlayName);
        else
            m_Overlay = overlays->create(kOverlayName);
        m_Overlay->setZOrder(500);
        for (int i = 0; i < kPanelCount; ++i) {
            const std::string name = PanelName(i + 1);
            // Element names are unique in the manager, so an old panel has to go before its
            // successor is created.
            if (overlays->hasOverlayElement(name))
                overlays->destroyOverlayElement(name);
            Ogre::OverlayElement* panel = overlays->createOverlayElement("Panel", name);
            panel->setMetricsMode(Ogre::GMM_RELATIVE);
            panel->setDimensions(0.64f, panelHeight);
            panel->setPosition(lefts[i], tops[i]);
            const std::string material = "ChapterLoadScreen/BG" + Ogre::StringConverter::toString(i + 1);
            if (MaterialExists(material))
                panel->setMaterialName(material);
            else
                LOG_ERROR("Loading screen material '%s' is missing", material.c_str());
            // The cast holds because the "Panel" type is a container.
            m_Overlay->add2D(static_cast<Ogre::OverlayContainer*>(panel));
        }
        m_Overlay->show();
    } catch (const Ogre::Exception& e) {
        LOG_ERROR("Cannot create loading overlay: %s", e.getDescription().c_str());
    }
}

void cl_ChapterLoadingScreen::SetUpCamera()
{
    if (!m_SceneManager->hasCamera("loadingscreencam")) {
        LOG_ERROR("Loading scene has no camera 'loadingscreencam'");
    } else {
        Ogre::Camera* camera = m_SceneManager->getCamera("loadingscreencam");
        camera->setFOVy(Ogre::Radian(0.759237f));
        camera->setNearClipDistance(1.0f);
        Ogre::SceneNode* node = camera->getParentSceneNode();
        if (!node) {
            // Position and direction are set on the node, so a camera without one is given one
            // under the root.
            node = m_SceneManager->getRootSceneNode()->createChildSceneNode();
            node->attachObject(camera);
        }
        node->setFixedYawAxis(true);  // as a camera turns: no roll
        node->setPosition(41.65949f, 112.99934f, 72.61241f);
        node->lookAt(Ogre::Vector3(3.0113864f, 63.469692f, -13.605937f), Ogre::Node::TS_WORLD);
    }
    m_SceneManager->setAmbientLight(Ogre::ColourValue(1.0f, 1.0f, 1.0f, 1.0f));
}

void cl_ChapterLoadingScreen::PrepareRenderTexture()
{
    try {
        Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
        // createManual throws on a name in use, so a texture from an earlier run is reused.
        if (!textures.getByName(kTextureName, kGroup))
            textures.createManual(kTextureName, kGroup, Ogre::TEX_TYPE_2D, 1024, 1024, 0, Ogre::PF_A8R8G8B8,
                                  Ogre::TU_RENDERTARGET);
    } catch (const Ogre::Exception& e) {
        LOG_ERROR("Cannot create the loading screen texture: %s", e.getDescription().c_str());
    }

    // A missing illustration is only reported; the material is still set up with its name.
    if (!m_Illustration.empty() && !Ogre::TextureManager::getSingleton().getByName(m_Illustration, kGroup) &&
        !Ogre::ResourceGroupManager::getSingleton().resourceExistsInAnyGroup(m_Illustration))
        LOG_ERROR("Loading screen illustration '%s' is missing", m_Illustration.c_str());

    try {
        Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
        Ogre::MaterialPtr material = materials.getByName(kMaterialName, kGroup);
        if (material) {
            Ogre::Technique* technique = material->getNumTechniques() > 0 ? material->getTechnique(0) : nullptr;
            // Pass 1 carries the illustration, as in the material built below, so an existing
            // material needs just that texture swapped for this chapter's.
            Ogre::Pass* pass = technique && technique->getNumPasses() > 1 ? technique->getPass(1) : nullptr;
            if (pass && pass->getNumTextureUnitStates() > 0)
                pass->getTextureUnitState(0)->setTextureName(m_Illustration);
            else
                LOG_ERROR("Material '%s' has no illustration unit", kMaterialName);
            return;
        }
        // Pass 0 shows the printed texture and the added pass 1 blends the illustration over it. A
        // new material already has one technique and pass from Ogre's defaults, which the calls
        // with index 0 rely on.
        material = materials.create(kMaterialName, kGroup);
        Ogre::Pass* bar = material->getTechnique(0)->getPass(0);
        bar->setDepthCheckEnabled(false);
        bar->createTextureUnitState(kTextureName);
        bar->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
        Ogre::Pass* illustration = material->getTechnique(0)->createPass();
        illustration->createTextureUnitState(m_Illustration);
        illustration->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
    } catch (const Ogre::Exception& e) {
        LOG_ERROR("Cannot prepare material '%s': %s", kMaterialName, e.getDescription().c_str());
    }
}

void cl_ChapterLoadingScreen::CreatePlane()
{
    // Checked before a node is made, so a missing mesh leaves nothing behind.
    if (!Ogre::MeshManager::getSingleton().getByName(kMeshName, kGroup) &&
        !Ogre::ResourceGroupManager::getSingleton().resourceExistsInAnyGroup(kMeshName)) {
        LOG_ERROR("Loading screen mesh '%s' is missing", kMeshName);
        return;
    }
    try {
        m_Node = m_SceneManager->getRootSceneNode()->createChildSceneNode(Ogre::Vector3::ZERO);
        // An entity name can be used once per scene manager; a leftover would make createEntity
        // throw.
        if (m_SceneManager->hasEntity(kEntityName))
            m_SceneManager->destroyEntity(kEntityName);
        Ogre::Entity* entity = m_SceneManager->createEntity(kEntityName, kMeshName);
        if (MaterialExists(kMaterialName))
            entity->setMaterialName(kMaterialName);
        // Ogre draws overlays in group 100, so group 101 puts the plane in front of the backdrop
        // panels.
        entity->setRenderQueueGroup(101);
        m_Node->attachObject(entity);
        m_Node->setPosition(11.120811f, 75.945274f, 9.346225f);
        m_Node->setOrientation(Ogre::Quaternion(-0.983965f, -0.170230f, 0.052461f, 0.009076f));
    } catch (const Ogre::Exception& e) {
        LOG_ERROR("Cannot show loading screen mesh '%s': %s", kMeshName, e.getDescription().c_str());
    }
}

void cl_ChapterLoadingScreen::DestroyVisuals()
{
    // After Finish the loading scene may already be gone: touch it only while shown.
    if (!m_VisualsUp)
        return;
    // Cleared first, so the destructor does nothing after a regular OnFinish.
    m_VisualsUp = false;
    if (m_SceneManager && m_SceneManager->hasEntity(kEntityName)) {
        Ogre::Entity* entity = m_SceneManager->getEntity(kEntityName);
        if (entity->isAttached())
            entity->detachFromParent();
        m_SceneManager->destroyEntity(entity);
    }
    if (m_Node && m_SceneManager) {
        m_SceneManager->destroySceneNode(m_Node);
        m_Node = nullptr;
    }
    m_Printer.reset();
    Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
    if (!overlays || !m_Overlay)
        return;
    m_Overlay->hide();
    for (int i = 1; i <= kPanelCount; ++i) {
        const std::string name = PanelName(i);
        // A creation that broke off may have left fewer than four panels.
        if (!overlays->hasOverlayElement(name))
            continue;
        Ogre::OverlayElement* panel = overlays->getOverlayElement(name);
        // A panel is taken out of the overlay before it is destroyed, so that the overlay holds no
        // dangling pointer when its own turn comes.
        m_Overlay->remove2D(static_cast<Ogre::OverlayContainer*>(panel));
        overlays->destroyOverlayElement(panel);
    }
    overlays->destroy(m_Overlay);
    m_Overlay = nullptr;
}
