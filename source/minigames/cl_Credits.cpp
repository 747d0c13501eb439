/*
 * Rolls a tall text texture up the screen over a slideshow of cross-fading pictures, with music,
 * until the text has run through or a key cancels it. FromXml reads the definition and decides
 * whether it is usable, and OnStart builds three overlay panels from it. Update then advances two
 * independent clocks: the picture's elapsed time, which drives SetAlpha and SetBackground, and the
 * text scroll, which alone decides when the credits end. Without overlays or panels both clocks
 * still run, so the caller still gets its answer. FromXml has to run before OnStart, and OnAbort
 * or the destructor takes the panels down.
 */
#include "minigames/cl_Credits.h"

#include <Ogre.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayContainer.h>
#include <Overlay/OgreOverlayManager.h>
#include <tinyxml.h>
#include "common/Logger.h"
#include "sound/Sound.h"
#include "sound/SoundMixer.h"

namespace {

const char* const kDataGroup = "GAMEDATA";
const char* const kOverlay = "credits_overlay";
// These three names serve twice: as the material's name and as the name of the panel that shows
// it.
const char* const kNextBackground = "credits_background_next";
const char* const kBackground = "credits_background";
const char* const kText = "credits_text";
const int kEscape = 1;

// Writes value only on success, so a member passed in keeps its earlier content when the attribute
// is missing or is not a number.
bool Number(TiXmlElement* element, const char* name, float& value)
{
    double number = 0.0;
    if (!element || element->QueryDoubleAttribute(name, &number) != TIXML_SUCCESS)
        return false;
    value = float(number);
    return true;
}

// Where players' reports and the end-to-end tests look.
void LogToFile(const std::string& line)
{
    if (Ogre::LogManager* logs = Ogre::LogManager::getSingletonPtr())
        logs->logMessage(line);
}

// The game data's group; a program without one (a test) uses OGRE's default group.
std::string Group()
{
    Ogre::ResourceGroupManager* groups = Ogre::ResourceGroupManager::getSingletonPtr();
    return groups && groups->resourceGroupExists(kDataGroup) ? kDataGroup
                                                             : Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME;
}

// Null when there is no sound system. Callers test for it and the credits then roll silently.
cl_SoundMixer* Mixer()
{
    cl_Sound* sound = cl_Sound::GetSingleton();
    return sound ? sound->GetSoundMixer() : nullptr;
}

// A failed load is logged and gives a null texture instead of an exception, so one bad picture
// does not stop the credits: MakeMaterial shows a blank unit in its place.
Ogre::TexturePtr LoadTexture(const std::string& name)
{
    Ogre::TextureManager* textures = Ogre::TextureManager::getSingletonPtr();
    if (!textures || name.empty())
        return Ogre::TexturePtr();
    try {
        Ogre::TexturePtr texture = textures->getByName(name, Group());
        if (!texture)
            texture = textures->load(name, Group(), Ogre::TEX_TYPE_2D, Ogre::MIP_DEFAULT, 1.0f);
        return texture;
    } catch (const Ogre::Exception& error) {
        LOG_ERROR("The credits picture '%s' cannot be loaded: %s", name.c_str(), error.getDescription().c_str());
        return Ogre::TexturePtr();
    }
}

// Gives null for a missing material or one without a technique or pass. A pass without texture
// units gets one here, so a freshly created material can be textured straight away.
Ogre::TextureUnitState* FirstUnit(const Ogre::MaterialPtr& material)
{
    if (!material || material->getNumTechniques() == 0)
        return nullptr;
    Ogre::Technique* technique = material->getTechnique(0);
    if (technique->getNumPasses() == 0)
        return nullptr;
    Ogre::Pass* pass = technique->getPass(0);
    return pass->getNumTextureUnitStates() ? pass->getTextureUnitState(0) : pass->createTextureUnitState();
}

// The material shows the texture, blended by its alpha times a manual value (the fade).
Ogre::MaterialPtr MakeMaterial(const std::string& name, const std::string& texture)
{
    Ogre::MaterialManager* materials = Ogre::MaterialManager::getSingletonPtr();
    if (!materials)
        return Ogre::MaterialPtr();
    Ogre::TexturePtr loaded = LoadTexture(texture);
    Ogre::MaterialPtr material = materials->getByName(name, Group());
    // DestroyOverlay leaves the materials alone, so a second start finds them here. Lighting and
    // depth check are set just on creation, while blending, alpha and texture below are set again
    // on each call.
    if (!material) {
        material = materials->create(name, Group());
        Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
        pass->setLightingEnabled(false);
        pass->setDepthCheckEnabled(false);
    }
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
    Ogre::TextureUnitState* unit = FirstUnit(material);
    // Resets the fade to fully opaque. A material that SetAlpha had faded out would otherwise show
    // its new picture at the old alpha.
    unit->setAlphaOperation(Ogre::LBX_MODULATE, Ogre::LBS_MANUAL, Ogre::LBS_TEXTURE, 1.0f);
    if (loaded)
        unit->setTexture(loaded);
    else
        unit->setBlank();
    return material;
}

}  // namespace

cl_Credits::~cl_Credits()
{
    DestroyOverlay();
}

// Reads what it can and logs what is missing instead of failing. The verdict is kept in m_Usable,
// which OnStart and Update consult before they touch the pictures.
void cl_Credits::FromXml(TiXmlElement* element)
{
    if (!element)
        return;
    bool complete = true;
    float duration = 0.0f;
    complete &= Number(element, "duration", duration) && duration > 0.0f;
    TiXmlElement* music = element->FirstChildElement("music");
    TiXmlElement* credits = element->FirstChildElement("credits");
    complete &= music && music->GetText();
    complete &= credits && credits->GetText();
    complete &= Number(credits, "width", m_CreditsWidth) && Number(credits, "height", m_CreditsHeight) &&
                Number(credits, "offset", m_ScrollOffset);
    if (music && music->GetText())
        m_Music = music->GetText();
    if (credits && credits->GetText())
        m_CreditsTexture = credits->GetText();
    // Scroll is counted in text heights, so the speed is one height per duration: 50 seconds give
    // 0.02 per second. The test also keeps a zero duration out of the division.
    if (duration > 0.0f)
        m_ScrollSpeed = 1.0f / duration;
    for (TiXmlElement* image = element->FirstChildElement("image"); image; image = image->NextSiblingElement("image")) {
        st_CreditsImage entry;
        // The positive height is required because the aspect below divides by it. A faulty picture
        // is skipped and the remaining ones still count.
        const bool read = image->GetText() && Number(image, "time", entry.time) &&
                          Number(image, "fadetime", entry.fadeTime) && Number(image, "width", entry.width) &&
                          Number(image, "height", entry.height) && entry.height > 0.0f;
        if (!read) {
            LOG_ERROR("The credits picture in row %i lacks its texture, time, fadetime, width or height; it is left out.",
                      image->Row());
            continue;
        }
        entry.texture = image->GetText();
        entry.aspect = entry.width / entry.height;
        m_Images.push_back(entry);
    }
    // Two pictures are the minimum because OnStart reads m_Images[0] and m_Images[1] without a
    // further check.
    m_Usable = complete && m_Images.size() >= 2;
    if (!complete)
        LOG_ERROR("The credits (row %i) lack a positive duration, the music or the credits text with its width, "
                  "height and offset; they will end at once.",
                  element->Row());
    else if (!m_Usable)
        LOG_ERROR("The credits (row %i) have %i pictures, they need two at least; they will end at once.",
                  element->Row(), int(m_Images.size()));
}

// Fits the picture inside the viewport without distortion and centres it. In 800 x 600 a picture
// of aspect 2 becomes 800 x 400 with top 100, and one of aspect 1 becomes 600 x 600 with left 100.
cl_Credits::st_Rect cl_Credits::PlacePicture(float aspect, float viewportWidth, float viewportHeight)
{
    const float screen = viewportHeight > 0.0f ? viewportWidth / viewportHeight : 1.0f;
    st_Rect rect;
    if (aspect > screen) {
        rect.width = viewportWidth;
        rect.height = viewportHeight * screen / aspect;
    } else {
        rect.width = viewportWidth * aspect / screen;
        rect.height = viewportHeight;
    }
    rect.left = (viewportWidth - rect.width) / 2.0f;
    rect.top = (viewportHeight - rect.height) / 2.0f;
    return rect;
}

// Decides from the time alone what happens to the current picture; alpha is written just for a
// fade step. With time 5 and fadeTime 2, 4 seconds hold, 6 seconds fade at alpha 0.5 and 7 seconds
// ask for the next picture.
cl_Credits::en_BackgroundStep cl_Credits::BackgroundStep(const st_CreditsImage& image, float elapsed, float& alpha)
{
    if (elapsed < image.time)
        return BACKGROUND_HOLD;
    // Tested before the division below, so a fadeTime of 0 switches at once and never divides by
    // zero.
    if (elapsed >= image.time + image.fadeTime)
        return BACKGROUND_NEXT;
    alpha = 1.0f - (elapsed - image.time) / image.fadeTime;
    return BACKGROUND_FADE;
}

void cl_Credits::OnStart(const std::string& name)
{
    cl_FullscreenMinigame::OnStart(name);
    // The running state is reset before the usability check, so the same object can be started
    // again.
    m_CurrentIndex = 0;
    m_Elapsed = 0.0f;
    m_Scroll = m_ScrollOffset;
    m_BackgroundAlpha = 1.0f;
    m_NextShown = false;
    m_MusicStarted = false;
    if (!m_Usable) {
        LOG_ERROR("The credits '%s' have no usable definition: they end at once.", name.c_str());
        return;
    }
    m_CurrentImage = m_Images[0];
    m_NextShown = true;

    Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
    // Without a usable viewport size the members keep the values they had, and the layout is
    // computed from those.
    if (overlays && overlays->getViewportWidth() > 0 && overlays->getViewportHeight() > 0) {
        m_ViewportWidth = float(overlays->getViewportWidth());
        m_ViewportHeight = float(overlays->getViewportHeight());
    }
    m_ViewportAspect = m_ViewportWidth / m_ViewportHeight;

    if (overlays && Ogre::MaterialManager::getSingletonPtr()) {
        try {
            // The materials come first because the panels look them up by name in setMaterialName.
            MakeMaterial(kNextBackground, m_Images[1].texture);
            MakeMaterial(kBackground, m_Images[0].texture);
            Ogre::MaterialPtr text = MakeMaterial(kText, m_CreditsTexture);
            if (Ogre::TextureUnitState* unit = FirstUnit(text)) {
                // The panel is as high as the viewport, so this scale keeps the text at its own
                // height in pixels. A text of 3000 on a viewport of 600 gives 5, and the panel
                // shows a fifth of it at a time.
                unit->setTextureVScale(m_CreditsHeight / m_ViewportHeight);
                unit->setTextureVScroll(m_ScrollOffset);
            }
            m_Overlay = overlays->create(kOverlay);
            // The order is the stacking order, bottom to top: the next picture lies under the
            // current one and appears as that one fades, with the text above both.
            const char* names[] = {kNextBackground, kBackground, kText};
            Ogre::OverlayElement** panels[] = {&m_NextBackgroundPanel, &m_BackgroundPanel, &m_TextPanel};
            for (int i = 0; i < 3; ++i) {
                // The pointer is stored in its member at once, so DestroyOverlay finds the panel
                // even if a later call in this block throws.
                Ogre::OverlayElement* panel = overlays->createOverlayElement("Panel", names[i]);
                *panels[i] = panel;
                panel->setMetricsMode(Ogre::GMM_PIXELS);
                panel->setMaterialName(names[i]);
                panel->show();
                m_Overlay->add2D(static_cast<Ogre::OverlayContainer*>(panel));
            }
            const st_Rect next = PlacePicture(m_Images[1].aspect, m_ViewportWidth, m_ViewportHeight);
            m_NextBackgroundPanel->setDimensions(next.width, next.height);
            m_NextBackgroundPanel->setPosition(next.left, next.top);
            const st_Rect current = PlacePicture(m_Images[0].aspect, m_ViewportWidth, m_ViewportHeight);
            m_BackgroundPanel->setDimensions(current.width, current.height);
            m_BackgroundPanel->setPosition(current.left, current.top);
            m_TextPanel->setDimensions(m_CreditsWidth, m_ViewportHeight);
            m_TextPanel->setPosition((m_ViewportWidth - m_CreditsWidth) / 2.0f, 0.0f);
            m_Overlay->show();
        } catch (const Ogre::Exception& error) {
            LOG_ERROR("The credits cannot be shown: %s", error.getDescription().c_str());
            // Removes whatever was built so far. The null panels then make Update run on time
            // alone.
            DestroyOverlay();
        }
    } else {
        LOG_ERROR("The credits '%s' have no overlays to be shown in; they roll unseen.", name.c_str());
    }
    StartMusicIfQuiet();
}

// Leaves music that is already playing alone. m_MusicStarted then stays false and Update tries
// again each frame until the mixer is free.
void cl_Credits::StartMusicIfQuiet()
{
    cl_SoundMixer* mixer = Mixer();
    if (!mixer || mixer->GetMusicPlayback())
        return;
    mixer->PlayMusic(m_Music, 0.0f, true, false);
    m_MusicStarted = true;
    LogToFile("Credits music '" + m_Music + "' starts");
}

void cl_Credits::FadeOutMusic()
{
    if (cl_SoundMixer* mixer = Mixer())
        mixer->PlayMusic("", 3.0f, true, false);
}

// Remembers the alpha even when nothing is shown, because Update starts from m_BackgroundAlpha.
void cl_Credits::SetAlpha(float alpha)
{
    m_BackgroundAlpha = alpha;
    Ogre::MaterialManager* materials = Ogre::MaterialManager::getSingletonPtr();
    // Without panels there are no materials of ours either.
    if (!materials || !m_BackgroundPanel)
        return;
    if (Ogre::TextureUnitState* unit = FirstUnit(materials->getByName(kBackground, Group())))
        unit->setAlphaOperation(Ogre::LBX_MODULATE, Ogre::LBS_MANUAL, Ogre::LBS_TEXTURE, alpha);
}

// Makes picture index the current one and prepares its successor underneath. With three pictures,
// index 2 hides the lower panel, and index 3 leaves the current picture and its clock as they are,
// so Update keeps arriving here harmlessly until the text ends.
void cl_Credits::SetBackground(int index)
{
    const int count = int(m_Images.size());
    if (index < count) {
        const st_CreditsImage& image = m_Images[index];
        if (m_BackgroundPanel)
            MakeMaterial(kBackground, image.texture);
        // The upper panel takes over the picture and place the lower one just had, at full alpha,
        // so the switch is not visible.
        SetAlpha(1.0f);
        if (m_BackgroundPanel) {
            const st_Rect rect = PlacePicture(image.aspect, m_ViewportWidth, m_ViewportHeight);
            m_BackgroundPanel->setDimensions(rect.width, rect.height);
            m_BackgroundPanel->setPosition(rect.left, rect.top);
        }
        // Each picture's time counts from its own start, not from the start of the credits.
        m_Elapsed = 0.0f;
        m_CurrentImage = image;
        m_CurrentIndex = index;
    }
    if (index + 1 >= count) {
        if (m_NextBackgroundPanel)
            m_NextBackgroundPanel->hide();
        m_NextShown = false;
        return;
    }
    if (m_NextBackgroundPanel) {
        MakeMaterial(kNextBackground, m_Images[index + 1].texture);
        const st_Rect rect = PlacePicture(m_Images[index + 1].aspect, m_ViewportWidth, m_ViewportHeight);
        m_NextBackgroundPanel->setDimensions(rect.width, rect.height);
        m_NextBackgroundPanel->setPosition(rect.left, rect.top);
    }
    m_NextShown = true;
}

// Returns true while the credits roll and false once the caller has been told "done".
bool cl_Credits::Update(float seconds)
{
    if (!m_Usable) {
        SendToCaller("done");
        return false;
    }
    if (!m_MusicStarted)
        StartMusicIfQuiet();
    m_Elapsed += seconds;
    float alpha = m_BackgroundAlpha;
    // After the last picture has faded the background keeps the alpha of its last fade step.
    switch (BackgroundStep(m_CurrentImage, m_Elapsed, alpha)) {
    case BACKGROUND_HOLD:
        break;
    case BACKGROUND_FADE:
        SetAlpha(alpha);
        break;
    case BACKGROUND_NEXT:
        SetBackground(m_CurrentIndex + 1);
        break;
    }
    // The text travels exactly one height from its offset: with -0.2 it runs from -0.2 to 0.8. The
    // step that passes the limit still returns true, and the following call ends the credits.
    if (m_Scroll < 1.0f + m_ScrollOffset) {
        m_Scroll += seconds * m_ScrollSpeed;
        Ogre::MaterialManager* materials = Ogre::MaterialManager::getSingletonPtr();
        if (m_TextPanel && materials)
            if (Ogre::TextureUnitState* unit = FirstUnit(materials->getByName(kText, Group())))
                unit->setTextureVScroll(m_Scroll);
        return true;
    }
    FadeOutMusic();
    SendToCaller("done");
    return false;
}

// Cancelling fades the music and reports to the caller; the panels stay until OnAbort or the
// destructor.
void cl_Credits::KeyPressed(int key)
{
    if (key != kEscape)
        return;
    FadeOutMusic();
    SendToCaller("cancel");
}

// May be called repeatedly or on a half-built overlay, since each pointer is tested and then
// cleared.
void cl_Credits::DestroyOverlay()
{
    Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
    Ogre::OverlayElement** panels[] = {&m_NextBackgroundPanel, &m_BackgroundPanel, &m_TextPanel};
    for (Ogre::OverlayElement** panel : panels) {
        if (*panel && overlays) {
            // The overlay keeps plain pointers to its panels, so a panel is detached before it is
            // destroyed.
            if (m_Overlay)
                m_Overlay->remove2D(static_cast<Ogre::OverlayContainer*>(*panel));
            overlays->destroyOverlayElement(*panel);
        }
        *panel = nullptr;
    }
    if (m_Overlay && overlays)
        overlays->destroy(m_Overlay);
    m_Overlay = nullptr;
}

void cl_Credits::OnAbort()
{
    // Our panels go first; the base class then restores the camera, the HUD and the time flow.
    DestroyOverlay();
    cl_FullscreenMinigame::OnAbort();
}
