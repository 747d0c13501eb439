// The HUD's text side: the mouse-over line, hints, on-screen texts and subtitles.
#include <Overlay/OgreFontManager.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayContainer.h>
#include <Overlay/OgreOverlayManager.h>
#include <Overlay/OgrePanelOverlayElement.h>
#include "GUI/hud/cl_IngameMenu.h"
#include "GUI/text/cl_RuvoTextAreaOverlayElement.h"
#include "assets/cl_CharacterAsset.h"
#include "assets/cl_GameState.h"
#include "assets/cl_PoolManager.h"
#include "common/Logger.h"
#include "common/ScriptSystem.h"
#include "common/cl_Localizer.h"
#include "graphics/characters/cl_Character.h"
#include "graphics/characters/cl_CharacterManager.h"

namespace {

const char* const kFont = "FormalOutline";
const char* const kTextType = "RuvoTextArea";

// False too when there is no font manager, so callers can ask at any time.
bool HasFont()
{
    Ogre::FontManager* fonts = Ogre::FontManager::getSingletonPtr();
    return fonts && fonts->getByName(kFont);
}

// Checks that the text element type is registered, because OGRE throws when asked to create an
// element of an unknown type.
bool CanMakeTexts()
{
    Ogre::OverlayManager* om = Ogre::OverlayManager::getSingletonPtr();
    return om && om->getOverlayElementFactoryMap().count(kTextType) > 0;
}

// The type name is checked before the cast, so a plain panel stored under the same map gives null
// rather than a wrong pointer.
cl_RuvoTextAreaOverlayElement* AsText(Ogre::OverlayElement* element)
{
    return element && element->getTypeName() == kTextType ? static_cast<cl_RuvoTextAreaOverlayElement*>(element)
                                                          : nullptr;
}

// Tells texts from other named elements: "st_hotspots_hint" matches, "hotspot_hint_fade" does not.
bool IsTextKey(const std::string& key)
{
    return key.compare(0, 3, "st_") == 0;
}

} // namespace

void cl_IngameMenu::CreateTextElements()
{
    Ogre::OverlayManager& om = Ogre::OverlayManager::getSingleton();
    // A leftover of the same name has to go first, since OGRE refuses duplicate element names.
    if (om.hasOverlayElement("_ingamemenu_texts"))
        om.destroyOverlayElement("_ingamemenu_texts");
    auto* layer = static_cast<Ogre::PanelOverlayElement*>(om.createOverlayElement("Panel", "_ingamemenu_texts"));
    layer->setMetricsMode(Ogre::GMM_RELATIVE);
    layer->setPosition(0, 0);
    layer->setDimensions(1, 1);
    // The layer draws nothing itself; it is a full-screen parent, so its children's positions are
    // screen fractions.
    layer->setTransparent(true);
    m_OverlayFg->add2D(layer);
    layer->show();
    m_TextLayer = layer;
    // The layer exists but both text pointers stay null. The methods that use them test for this,
    // so the HUD runs on without texts.
    if (!CanMakeTexts()) {
        LOG_ERROR("The HUD cannot make its texts: the text element type '%s' is not registered.", kTextType);
        return;
    }
    if (!HasFont())
        LOG_ERROR("The HUD font '%s' is missing: its texts are not drawn.", kFont);
    m_MouseOverText = CreateTextOverlay("_mouseovertext", 0, 0, 0, m_FontSize);
    m_HintText = CreateTextOverlay("_currenthint", 0, 0, 0, m_FontSize);
    for (Ogre::OverlayElement* text : {m_MouseOverText, m_HintText}) {
        m_TextLayer->addChild(text);
        text->setCaption("");
        text->show();
    }
}

void cl_IngameMenu::DestroyTextElements()
{
    Ogre::OverlayManager& om = Ogre::OverlayManager::getSingleton();
    // Pointers to the members are used so that the members themselves end up null. The texts leave
    // the layer before it is destroyed below.
    for (Ogre::OverlayElement** text : {&m_MouseOverText, &m_HintText}) {
        if (!*text)
            continue;
        m_TextLayer->removeChild((*text)->getName());
        om.destroyOverlayElement(*text);
        *text = nullptr;
    }
    if (m_TextLayer) {
        m_OverlayFg->remove2D(m_TextLayer);
        om.destroyOverlayElement(m_TextLayer);
        m_TextLayer = nullptr;
    }
}

// ---- Format ----

void cl_IngameMenu::OnTextFormatChanged()
{
    m_TextFormatListeners.Notify([](ITextFormatListener* listener) { listener->TextFormatChanged(); });
}

// Returns a formatted element that has no parent yet, so the caller must attach it. An element of
// the same name is destroyed first, and the result is null when the text type is missing.
Ogre::OverlayElement* cl_IngameMenu::CreateTextOverlay(const std::string& name, float left, float top, float width,
                                                       float height)
{
    if (!CanMakeTexts())
        return nullptr;
    Ogre::OverlayManager& om = Ogre::OverlayManager::getSingleton();
    if (om.hasOverlayElement(name))
        om.destroyOverlayElement(name);
    Ogre::OverlayElement* element = om.createOverlayElement(kTextType, name);
    element->setMetricsMode(Ogre::GMM_RELATIVE);
    element->setDimensions(width, height);
    element->setPosition(left, top);
    FormatTextOverlay(element);
    return element;
}

void cl_IngameMenu::FormatTextOverlay(Ogre::OverlayElement* element)
{
    if (!element)
        return;
    // Without the font OGRE would throw; the text then keeps no font and draws nothing.
    if (HasFont())
        element->setParameter("font_name", kFont);
    // OGRE takes element parameters as strings, hence the conversions.
    element->setParameter("char_height", Ogre::StringConverter::toString(m_FontSize));
    element->setParameter("spacing_offset", Ogre::StringConverter::toString(m_SpacingOffset));
    element->setParameter("line_spacing", Ogre::StringConverter::toString(0.8f));
}

// Applies the size to existing texts and stores it for later ones. Panels in the map are passed
// through as well; OGRE's setParameter merely returns false for a parameter an element lacks.
void cl_IngameMenu::SetFontSize(float size)
{
    m_FontSize = size;
    const std::string height = Ogre::StringConverter::toString(size);
    auto apply = [&height](Ogre::OverlayElement* element) {
        if (!element)
            return;
        element->setParameter("char_height", height);
        element->setParameter("space_width", "0");
    };
    apply(m_MouseOverText);
    apply(m_HintText);
    for (auto& named : m_NamedElements)
        apply(named.second);
    // Same formula as in Init: raising the size from 0.04 to 0.05 widens the box from 0.72 to 0.9.
    m_TextBoxWidth = 0.3f * size * 60.0f;
    // Comes last, so that listeners read the new size and box width.
    OnTextFormatChanged();
}

// ---- Mouse-over line and hints ----

void cl_IngameMenu::SetTextCaption(Ogre::OverlayElement* element, const std::string& text)
{
    // UTF-8 in, OGRE's display string decodes it.
    element->setCaption(Ogre::DisplayString(text));
}

float cl_IngameMenu::TextWidth(Ogre::OverlayElement* element) const
{
    cl_RuvoTextAreaOverlayElement* text = AsText(element);
    return text ? text->GetStringWidth() : 0.0f;
}

void cl_IngameMenu::SetMouseOverText(const std::string& text)
{
    // Stored before the test, so the caption is remembered even when there is no element to show
    // it.
    m_MouseOverCaption = text;
    if (!m_MouseOverText)
        return;
    SetTextCaption(m_MouseOverText, text);
    // The width can be measured only after the caption is set. A width of 0.3 puts the left edge
    // at 0.35, which centres the line just above the bottom letterbox bar.
    const float w = TextWidth(m_MouseOverText);
    m_MouseOverText->setDimensions(w, m_FontSize);
    m_MouseOverText->setPosition((1.0f - w) / 2.0f, 1.0f - m_FontSize - m_Pillarbox.letterboxHeight);
}

// Centres the current hint at the top of the screen, below the letterbox bar. Without a game state
// the caption is empty.
void cl_IngameMenu::ShowGameHint()
{
    cl_GameState* state = cl_GameState::GetSingleton();
    if (!m_HintText)
        return;
    SetTextCaption(m_HintText, state ? state->GetCurrentHint() : std::string());
    const float w = TextWidth(m_HintText);
    m_HintText->setDimensions(w, m_FontSize);
    m_HintText->setPosition((1.0f - w) / 2.0f, m_Pillarbox.letterboxHeight);
}

void cl_IngameMenu::RemoveGameHint()
{
    if (m_HintText)
        SetTextCaption(m_HintText, "");
}

void cl_IngameMenu::ShowHotspotHint()
{
    cl_ScriptSystem* scripts = cl_ScriptSystem::GetSingleton();
    const int difficulty = scripts ? scripts->GetDifficulty() : 0;
    // Every difficulty other than 0 gets the hard wording. Without a localizer the bare token is
    // shown.
    const std::string token = difficulty != 0 ? "hotspot_hint_hard" : "hotspot_hint_normal";
    cl_Localizer* localizer = cl_Localizer::GetSingleton();
    ShowText(localizer ? localizer->ResolveToken(token) : token, "hotspots_hint");
    // The fade covers the whole screen. Its key lacks the "st_" prefix, so RemoveSpokenTexts does
    // not hide it and RemoveHotspotHint has to.
    AddCustomOverlay("hotspot_hint_fade", "dimout", 0, 0, 1, 1);
}

void cl_IngameMenu::RemoveHotspotHint()
{
    // The text is only hidden and kept for reuse, while the fade is destroyed.
    RemoveText("hotspots_hint");
    RemoveCustomOverlay("hotspot_hint_fade");
}

// ---- On-screen texts and subtitles ----

cl_RuvoTextAreaOverlayElement* cl_IngameMenu::TextElement(const std::string& key, bool& created)
{
    // Finds the text for this key or makes it. The created flag lets a caller do one-time setup.
    // The result is null before Init, without the text type, or when the key belongs to an element
    // that is not a text.
    created = false;
    if (Ogre::OverlayElement* existing = GetNamedElement(key))
        return AsText(existing);
    if (!m_Initialised || !m_TextLayer)
        return nullptr;
    Ogre::OverlayElement* element = CreateTextOverlay(key, 0.05f, 0.2f, m_TextBoxWidth, 0.5f);
    if (!element)
        return nullptr;
    // The parent set here is what later tells texts from custom overlays, which hang directly on
    // the foreground overlay.
    m_TextLayer->addChild(element);
    m_NamedElements[key] = element;
    created = true;
    return AsText(element);
}

void cl_IngameMenu::ShowText(const std::string& text, const std::string& id)
{
    bool created = false;
    cl_RuvoTextAreaOverlayElement* element = TextElement("st_" + id, created);
    // Looking up an unknown id adds an entry with default colour and position, so every shown id
    // has an owner.
    const st_OnscreenTextOwner& owner = m_TextOwners[id];
    if (!element)
        return;
    element->setColour(owner.colour);
    // The box width is renewed on each call, since SetFontSize may have changed it, and before
    // PlaceOnScreen measures the text.
    element->setDimensions(m_TextBoxWidth, 0.5f);
    SetTextCaption(element, text);
    PlaceOnScreen(element, owner.position);
    element->show();
}

void cl_IngameMenu::RemoveText(const std::string& id)
{
    if (Ogre::OverlayElement* element = GetNamedElement("st_" + id))
        element->hide();
}

bool cl_IngameMenu::IsTextVisible(const std::string& id) const
{
    Ogre::OverlayElement* element = GetNamedElement("st_" + id);
    return element && element->isVisible();
}

// Shows a line above its speaker. Each speaker has one element, so a new line replaces that
// speaker's previous one while other speakers' lines stay.
void cl_IngameMenu::ShowSpokenText(const std::string& text, const std::string& speakerId)
{
    if (!m_SubtitlesEnabled)
        return;
    bool created = false;
    cl_RuvoTextAreaOverlayElement* element = TextElement("st_" + speakerId, created);
    if (!element)
        return;
    // The colour is looked up once, when the element is made; an unknown character leaves it
    // unchanged.
    if (created) {
        cl_PoolManager* pools = cl_PoolManager::GetSingleton();
        cl_Asset* asset = pools && pools->GetCharacterPool() ? pools->GetCharacterPool()->GetAsset(speakerId) : nullptr;
        if (asset)
            element->setColour(static_cast<cl_CharacterAsset*>(asset)->GetColor());
    }
    element->setDimensions(m_TextBoxWidth, 0.5f);
    SetTextCaption(element, text);
    cl_CharacterManager* characters = cl_CharacterManager::GetSingleton();
    // A speaker who is not found leaves the text where it was, or at the starting place from
    // TextElement if it is new.
    if (cl_Character* speaker = characters ? characters->GetSpeaker(speakerId) : nullptr)
        PlaceOnScreen(element, speaker->GetSpeachPosition());
    else
        element->GetTextHeight();
    element->show();
}

// Hides everything with the "st_" prefix, so texts from ShowText go too. The elements stay in the
// map for reuse.
void cl_IngameMenu::RemoveSpokenTexts()
{
    for (auto& named : m_NamedElements)
        if (IsTextKey(named.first))
            named.second->hide();
}

void cl_IngameMenu::PlaceOnScreen(cl_RuvoTextAreaOverlayElement* element, const Ogre::Vector2& anchor)
{
    if (!element)
        return;
    const float h = element->GetTextHeight();
    // The string's width is capped at the box: 0.9 in a box of 0.72 counts as 0.72, while a short
    // line of 0.2 keeps its own width and is placed by that.
    const float w = std::min(element->GetStringWidth(), element->getWidth());
    st_TextPlacementArea area;
    area.fontSize = m_FontSize;
    area.margin = m_ScreenMargin;
    area.pillarWidth = m_Pillarbox.pillarWidth;
    area.letterboxHeight = m_Pillarbox.letterboxHeight;
    float left = 0.0f, top = 0.0f;
    PlaceTextAbove(anchor.x, anchor.y, w, h, area, left, top);
    element->setPosition(left, top);
}
