/*
 * Runs a placeholder minigame: a text overlay lists named events, and pressing the key beside one
 * sends its name to the caller. FromXml fills the title and the event list, OnStart draws the text
 * and switches to the game's backdrop and camera shot, KeyPressed looks up the key, and OnAbort
 * puts the former view back. The overlay pointers are shared by CreateText, HideText and
 * DestroyText, and are null whenever no text exists. DestroyText accepts any half-built state, so
 * starting, aborting, a failed creation and the destructor can all rely on it.
 */
#include "minigames/cl_MGDummy.h"

#include <Ogre.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayContainer.h>
#include <Overlay/OgreOverlayManager.h>
#include <tinyxml.h>
#include "GUI/cl_GUISystem.h"
#include "GUI/hud/cl_IngameMenu.h"
#include "common/Logger.h"
#include "graphics/scene/cl_Backdrop.h"
#include "graphics/scene/cl_Camera.h"
#include "graphics/scene/cl_Scene.h"
#include "graphics/sceneloading/cl_SceneManager.h"

namespace {

cl_IngameMenu* Hud()
{
    cl_GUISystem* gui = cl_GUISystem::GetSingleton();
    return gui ? gui->GetIngameMenu() : nullptr;
}

cl_Scene* CurrentScene()
{
    cl_SceneManager* scenes = cl_SceneManager::GetSingleton();
    return scenes ? scenes->GetCurrentScene() : nullptr;
}

// The HUD's text settings, numbers as OGRE writes a float.
void SetTextParameters(Ogre::OverlayElement* text, bool centred)
{
    // Relative mode comes first, so that the positions and sizes set on the element afterwards
    // count as fractions of the screen and not as pixels.
    text->setMetricsMode(Ogre::GMM_RELATIVE);
    text->setParameter("font_name", "FormalOutline");
    if (centred)
        text->setParameter("alignment", "center");
    text->setParameter("char_height", Ogre::StringConverter::toString(0.0275f));
    text->setParameter("spacing_offset", Ogre::StringConverter::toString(-0.002f));
    text->setParameter("line_spacing", Ogre::StringConverter::toString(1.0f));
    text->setColour(Ogre::ColourValue::White);
}

}  // namespace

cl_MGDummy::~cl_MGDummy()
{
    DestroyText();
}

// Must stay in step with GetStringForIndex, since the player presses the key that the label names.
// Index 0 gives code 2 and label "1", index 8 gives 10 and "9", and index 9 gives 11 and "0".
int cl_MGDummy::GetKeycodeForIndex(int index)
{
    if (index >= 0 && index < 9)
        return 2 + index;
    if (index == 9)
        return 11;
    LOG_WARNING("Max events for dummy-minigame reachd!");
    return 0;
}

std::string cl_MGDummy::GetStringForIndex(int index)
{
    if (index >= 0 && index < 9)
        return std::string(1, char('1' + index));
    if (index == 9)
        return "0";
    LOG_WARNING("Max events for dummy-minigame reachd!");
    // This string holds one NUL character: its length is 1, and empty() is false.
    return std::string(1, '\0');
}

// Attributes that are absent leave the earlier values in place, and the event list is replaced
// only if an "events" element exists.
void cl_MGDummy::FromXml(TiXmlElement* element)
{
    if (!element)
        return;
    if (const char* backdrop = element->Attribute("backdrop"))
        m_Backdrop = backdrop;
    if (const char* shot = element->Attribute("shot"))
        m_Shot = shot;
    if (TiXmlElement* title = element->FirstChildElement("name"))
        m_Title = title->GetText() ? title->GetText() : "";
    TiXmlElement* events = element->FirstChildElement("events");
    if (!events)
        return;
    m_Events.clear();
    int index = 0;
    // The position among the children decides the key, whatever their tags are. An eleventh child
    // is still listed, but with key code 0, so no key press can choose it.
    for (TiXmlElement* child = events->FirstChildElement(); child; child = child->NextSiblingElement(), ++index) {
        st_Event event;
        event.name = child->GetText() ? child->GetText() : "";
        event.keyCode = GetKeycodeForIndex(index);
        event.label = GetStringForIndex(index);
        m_Events.push_back(event);
    }
}

std::string cl_MGDummy::GetHeaderCaption() const
{
    return "Minigame - " + m_Title + "\n WORK IN PROGRESS";
}

std::string cl_MGDummy::GetBodyCaption() const
{
    std::string caption = "Press one of the following keys:\n";
    for (const st_Event& event : m_Events)
        caption += "(" + event.label + ") - " + event.name + "\n";
    return caption + "Press TAB to hide this text";
}

// The text is made before the early return, so a game without a backdrop or shot still shows its
// event list. In that case m_PreviousBackdrop is not set here, and the view stays as it is.
void cl_MGDummy::OnStart(const std::string& name)
{
    if (cl_IngameMenu* hud = Hud())
        hud->EnableInventoryBar(false);
    CreateText(name);
    cl_Scene* scene = CurrentScene();
    cl_Camera* camera = cl_Camera::GetSingleton();
    if (m_Backdrop.empty() || m_Shot.empty() || !scene || !camera)
        return;
    cl_Backdrop* active = scene->GetCurrentBackdrop();
    // The old view has to be read before the two activations below replace it. If no backdrop is
    // active, the scene's own backdrop name is kept instead.
    m_PreviousBackdrop = active ? active->GetName() : scene->GetBackdropName();
    m_PreviousShot = camera->GetShot("current");
    scene->ActivateBackdrop(m_Backdrop);
    camera->Activate(m_Shot);
}

void cl_MGDummy::OnAbort()
{
    if (cl_IngameMenu* hud = Hud())
        hud->EnableInventoryBar(true);
    DestroyText();
    // An empty name means that OnStart switched no view, so there is nothing to put back.
    if (m_PreviousBackdrop.empty())
        return;
    cl_Scene* scene = CurrentScene();
    cl_Camera* camera = cl_Camera::GetSingleton();
    if (scene)
        scene->ActivateBackdrop(m_PreviousBackdrop);
    if (camera)
        camera->SetShot(m_PreviousShot);
    // Clearing the name keeps a second abort from forcing the old backdrop on the scene again.
    m_PreviousBackdrop.clear();
}

void cl_MGDummy::KeyPressed(int key)
{
    if (key == kKeyTab) {
        HideText(!m_TextHidden);
        return;
    }
    // Keys of events past the tenth are 0, which no key press carries.
    if (key == 0)
        return;
    // The first ten events have distinct codes, so at most one of them can match; a key without an
    // event is ignored.
    for (const st_Event& event : m_Events) {
        if (event.keyCode == key) {
            SendToCaller(event.name);
            return;
        }
    }
}

void cl_MGDummy::CreateText(const std::string& name)
{
    // The element names depend only on the given name, and OGRE throws on a duplicate, so the text
    // of an earlier start must go first.
    DestroyText();
    m_TextHidden = false;
    Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
    if (!overlays)
        return;
    // OGRE throws when asked for an unregistered element type. Asking beforehand gives a clear log
    // entry and leaves nothing half built.
    const bool haveTextType = overlays->getOverlayElementFactoryMap().count("RuvoTextArea") > 0;
    if (!haveTextType) {
        LOG_ERROR("Minigame '%s' cannot show its event list: the text element type is not registered.", name.c_str());
        return;
    }
    try {
        m_Overlay = overlays->create("mg_dummy_overlay_" + name);
        m_Panel = overlays->createOverlayElement("Panel", "mg_dummy_overlay_container_" + name);
        m_Panel->setMetricsMode(Ogre::GMM_RELATIVE);
        m_Panel->setPosition(0.0f, 0.0f);
        m_Panel->setDimensions(0.5f, 0.5f);
        m_Header = overlays->createOverlayElement("RuvoTextArea", "mg_dummy_overlay_textheader_" + name);
        SetTextParameters(m_Header, true);
        m_Header->setPosition(0.5f, 0.0f);
        m_Header->setDimensions(1.0f, 1.0f);
        m_Header->setCaption(GetHeaderCaption());
        m_Body = overlays->createOverlayElement("RuvoTextArea", "mg_dummy_overlay_text_" + name);
        SetTextParameters(m_Body, false);
        m_Body->setPosition(0.01f, 0.1f);
        m_Body->setDimensions(1.0f, 1.0f);
        m_Body->setCaption(GetBodyCaption());
        Ogre::OverlayContainer* panel = static_cast<Ogre::OverlayContainer*>(m_Panel);
        panel->addChild(m_Header);
        panel->addChild(m_Body);
        m_Overlay->add2D(panel);
        m_Overlay->show();
    } catch (const Ogre::Exception& error) {
        LOG_ERROR("Minigame '%s' cannot show its event list: %s", name.c_str(), error.getDescription().c_str());
        // The exception may come after some of the elements exist; the members already set tell
        // DestroyText which ones to remove.
        DestroyText();
    }
}

void cl_MGDummy::DestroyText()
{
    Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
    if (overlays) {
        // Detached first, so no container keeps a pointer to a destroyed element.
        Ogre::OverlayContainer* panel = static_cast<Ogre::OverlayContainer*>(m_Panel);
        for (Ogre::OverlayElement* text : {m_Header, m_Body}) {
            if (!text)
                continue;
            // A text has no parent yet if creation failed before addChild, so the parent is
            // checked before it is removed.
            if (panel && text->getParent() == panel)
                panel->removeChild(text->getName());
            overlays->destroyOverlayElement(text);
        }
        if (panel) {
            // The panel leaves the overlay before it is destroyed, and the overlay goes last, so
            // neither refers to something already gone.
            if (m_Overlay)
                m_Overlay->remove2D(panel);
            overlays->destroyOverlayElement(panel);
        }
        if (m_Overlay)
            overlays->destroy(m_Overlay);
    }
    m_Header = m_Body = m_Panel = nullptr;
    m_Overlay = nullptr;
}

// The wish is stored even without an overlay, because KeyPressed toggles from m_TextHidden.
// CreateText sets it back to false, so new text starts visible.
void cl_MGDummy::HideText(bool hide)
{
    m_TextHidden = hide;
    if (!m_Overlay)
        return;
    if (hide)
        m_Overlay->hide();
    else
        m_Overlay->show();
}
