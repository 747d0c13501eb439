// The in-game HUD on OGRE's overlays: hot-spot markers and hints on SPACE, custom overlays, the
// inventory bar's edges, the cursor, and the texts and subtitles.
#include <gtest/gtest.h>
#include <OgreMaterialManager.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayContainer.h>
#include <Overlay/OgreOverlayElement.h>
#include "GUI/hud/cl_InventoryGui.h"
#include "support/CapturingLogger.h"
#include "support/HudWorld.h"

namespace {

class IngameMenu : public HudTest {};

// The same code as OIS::KC_SPACE (0x39); the HUD's key methods take it as a plain int.
const int kSpace = 57;

// A higher Z order is drawn later, so the mouse lies over its tag, the tag over the markers, and
// the markers over the pillarbox bars.
TEST_F(IngameMenu, InitBuildsTheOverlaysInTheirOrder)
{
    HudWorld world;
    const struct {
        const char* name;
        unsigned short z;
    } overlays[] = {{"_ingamemenu_bg", 600}, {"_ingamemenu", 601}, {"_ol_pillarbox", 630},
                    {"_ol_hotspots", 648},   {"_ol_mousetag", 649}, {"_ol_mouse", 650}};
    for (const auto& o : overlays) {
        Ogre::Overlay* overlay = Ogre::OverlayManager::getSingleton().getByName(o.name);
        // Fatal, because the next lines use the pointer.
        ASSERT_NE(overlay, nullptr) << o.name;
        EXPECT_EQ(overlay->getZOrder(), o.z) << o.name;
        EXPECT_TRUE(overlay->isVisible()) << o.name;
    }
    for (const char* element : {"_mousepointer", "_mousetag", "_mouseovertext", "_currenthint"})
        EXPECT_TRUE(Ogre::OverlayManager::getSingleton().hasOverlayElement(element)) << element;
    EXPECT_TRUE(world.Hud().IsVisible());
}

// "on" and "off" decide by themselves. An empty preference and "default" both leave it to the
// difficulty: 0 gives markers, 1 gives the hint.
TEST_F(IngameMenu, SpaceShowsMarkersOrTheHintByPreferenceAndDifficulty)
{
    struct st_Case {
        const char* preference;
        int difficulty;
        bool markers;
    };
    const st_Case cases[] = {{"", 0, true},     {"", 1, false},    {"default", 1, false},
                             {"on", 1, true},   {"off", 0, false}, {"default", 0, true}};
    for (const st_Case& c : cases) {
        SCOPED_TRACE(std::string("hotspots=") + c.preference + " difficulty=" + std::to_string(c.difficulty));
        HudWorld world;
        // Preference and difficulty are set after the HUD was built, so the HUD has to look them
        // up when asked and cannot keep what it found at its start.
        world.config.SetValue("hotspots", c.preference);
        world.SetDifficulty(c.difficulty);
        EXPECT_EQ(world.Hud().CanShowHotspots(), c.markers);
        world.Hud().KeyPressed(kSpace);
        EXPECT_EQ(world.Hud().AreHotspotsShown(), c.markers);
        // Exactly one of the two displays appears: markers, or the hint text together with its
        // fade overlay.
        EXPECT_EQ(world.Hud().IsTextVisible("hotspots_hint"), !c.markers);
        EXPECT_EQ(world.Hud().GetNamedElement("hotspot_hint_fade") != nullptr, !c.markers);
        // The release must clear whichever display the press opened, so the checks after it are
        // the same for both kinds of case.
        world.Hud().KeyReleased(kSpace);
        EXPECT_FALSE(world.Hud().AreHotspotsShown());
        EXPECT_FALSE(world.Hud().IsTextVisible("hotspots_hint"));
        EXPECT_EQ(world.Hud().GetNamedElement("hotspot_hint_fade"), nullptr);
    }
}

TEST_F(IngameMenu, MarkersFollowTheEntriesWhileSpaceIsHeld)
{
    HudWorld world;
    cl_FakeMinigame minigame;
    cl_IngameMenu& hud = world.Hud();
    // No scene and no minigame: SPACE shows nothing to mark.
    minigame.active = false;
    minigame.AddSpot("door", 0.2f, 0.5f, "leave");
    hud.KeyPressed(kSpace);
    EXPECT_TRUE(hud.GetHotspotMarkers().empty());
    // Ends the first display, so that the next press starts a new one with the minigame active.
    hud.KeyReleased(kSpace);

    minigame.active = true;
    hud.KeyPressed(kSpace);
    ASSERT_EQ(hud.GetHotspotMarkers().size(), 1u);
    // Refers to the marker held by the HUD. The next Update removes this entry, so door must not
    // be used after it.
    const cl_IngameMenu::st_HotSpot& door = hud.GetHotspotMarkers().at("door");
    EXPECT_EQ(door.element->getName(), "_olc_hotspot_door");
    // Checks the centre, since the pulse changes the left edge and the width.
    EXPECT_NEAR(door.element->getLeft() + door.element->getWidth() / 2, 0.2f, 1e-5f);

    // A new entry gets a marker at the next frame, a vanished one loses it.
    minigame.spots.clear();
    minigame.AddSpot("lamp", 0.7f, 0.3f);
    // One Update brings the markers in line with the entries and also advances the pulse, here to
    // 0.04 * 1.2 = 0.048.
    world.gui->Update(0.25f);
    ASSERT_EQ(hud.GetHotspotMarkers().size(), 1u);
    const cl_IngameMenu::st_HotSpot& lamp = hud.GetHotspotMarkers().at("lamp");
    EXPECT_NEAR(lamp.element->getWidth(), 0.04f * 1.2f, 1e-4f) << "a quarter second in: the pulse is at its widest";
    // The element must leave OGRE too and not just the HUD's list: element names are unique there,
    // and a later marker for "door" would need this one again.
    EXPECT_FALSE(Ogre::OverlayManager::getSingleton().hasOverlayElement("_olc_hotspot_door"));

    // A reset while SPACE is held ends the display; the release then only removes the hints.
    hud.Reset();
    EXPECT_FALSE(hud.AreHotspotsShown());
    EXPECT_TRUE(hud.GetHotspotMarkers().empty());
    hud.KeyReleased(kSpace);
    // The lamp is still among the minigame's spots, so this frame would bring its marker back if
    // the display were still on.
    world.gui->Update(0.1f);
    EXPECT_TRUE(hud.GetHotspotMarkers().empty());
}

// Adding a name that already exists moves, resizes and shows the old element; the material passed
// the second time is ignored.
TEST_F(IngameMenu, CustomOverlaysKeepTheirFirstMaterial)
{
    HudWorld world;
    // OGRE refuses a second material of the same name in a group, so each is created only if it is
    // missing.
    for (const char* name : {"test/first", "test/second"})
        if (!Ogre::MaterialManager::getSingleton().getByName(name))
            Ogre::MaterialManager::getSingleton().create(name, Ogre::RGN_DEFAULT);
    cl_IngameMenu& hud = world.Hud();
    hud.AddCustomOverlay("fade", "test/first", 0, 0, 1, 1);
    hud.AddCustomOverlay("fade", "test/second", 0.1f, 0.2f, 0.5f, 0.4f);
    Ogre::OverlayElement* fade = hud.GetNamedElement("fade");
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->getMaterialName(), "test/first");
    EXPECT_FLOAT_EQ(fade->getLeft(), 0.1f);
    EXPECT_FLOAT_EQ(fade->getHeight(), 0.4f);
    EXPECT_TRUE(fade->isVisible());
    hud.RemoveCustomOverlay("fade");
    // The name must be gone from the HUD's lookup and from OGRE's own table.
    EXPECT_EQ(hud.GetNamedElement("fade"), nullptr);
    EXPECT_FALSE(Ogre::OverlayManager::getSingleton().hasOverlayElement("fade"));
    hud.RemoveCustomOverlay("fade");  // twice: nothing
}

TEST_F(IngameMenu, TheBottomEdgeOpensTheInventoryBarAndMovingAboveItClosesIt)
{
    HudWorld world;
    cl_IngameMenu& hud = world.Hud();
    cl_InventoryGui& bar = *hud.GetInventoryGui();
    // An empty bar never opens.
    hud.MouseMoved(0.5f, 0.995f);
    EXPECT_FALSE(bar.IsActive());
    // The item is the only difference: the 0.995 that left the empty bar closed opens it in the
    // first step.
    world.hub.GiveItem("items_key");
    struct st_Step {
        bool enabled;
        float y;
        bool open;
    };
    // The bar is 0.125 high: it closes above 1 - font size - 0.125, and holds its state between.
    const st_Step steps[] = {{true, 0.995f, true},  {true, 0.9f, true},   {true, 0.5f, false},
                             {false, 0.995f, false}, {true, 0.9f, false}, {true, 0.9935f, true}};
    // The steps share one world because each result depends on the one before. With font size
    // 0.0375 the closing line is 1 - 0.0375 - 0.125 = 0.8375. So y = 0.9 lies between the two
    // limits: it keeps the bar open in the second step and closed in the fifth. A disabled bar
    // does not open even at the edge.
    for (const st_Step& s : steps) {
        hud.EnableInventoryBar(s.enabled);
        hud.MouseMoved(0.5f, s.y);
        EXPECT_EQ(bar.IsActive(), s.open) << "y=" << s.y << " enabled=" << s.enabled;
    }
}

TEST_F(IngameMenu, CursorLookFollowsTheFlagsAndThePlayState)
{
    HudWorld world;
    cl_IngameMenu& hud = world.Hud();
    EXPECT_EQ(hud.GetCursorMaterial(), "gui/mp_none");
    // Both flags are held at once and exit wins. Clearing it brings the busy look back without
    // setting busy again.
    hud.SetBusy(true);
    hud.SetExit(true);
    EXPECT_EQ(hud.GetCursorMaterial(), "gui/mp_leave");
    hud.SetExit(false);
    EXPECT_EQ(hud.GetCursorMaterial(), "gui/mp_wait");
    hud.SetBusy(false);
    world.hub.mayInteract = false;
    // mayInteract is a plain field that notifies nobody, so the cursor picks it up at the next
    // frame. A step of 0 seconds is enough.
    world.gui->Update(0.0f);
    EXPECT_EQ(hud.GetCursorMaterial(), "gui/mp_skip");
    // The HUD hears the hub's changes from Init on (after its inventory bar and party row).
    ASSERT_EQ(world.hub.listeners.size(), 3u);
    EXPECT_EQ(world.hub.listeners[2], &hud);

    Ogre::OverlayElement* pointer = Ogre::OverlayManager::getSingleton().getOverlayElement("_mousepointer");
    const float width = pointer->getWidth();
    // A press shrinks the pointer to nine tenths, and the release must restore the full width, or
    // it would get smaller with each click.
    hud.MousePressed(0.5f, 0.5f);
    EXPECT_NEAR(pointer->getWidth(), 0.9f * width, 1e-6f);
    hud.MouseReleased(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(pointer->getWidth(), width);
    hud.MouseMoved(0.3f, 0.4f);
    EXPECT_FLOAT_EQ(pointer->getLeft(), 0.3f);
    // The tag follows the pointer 0.01 to its right.
    EXPECT_FLOAT_EQ(Ogre::OverlayManager::getSingleton().getOverlayElement("_mousetag")->getLeft(), 0.31f);

    hud.HideMouse();
    world.gui->Update(0.0f);
    EXPECT_FALSE(Ogre::OverlayManager::getSingleton().getByName("_ol_mouse")->isVisible())
        << "the per-frame cursor update keeps a hidden mouse hidden";
}

// Counts the calls, so the tests can tell one notification from none or several.
class RecordingFormatListener : public ITextFormatListener {
public:
    void TextFormatChanged() override { ++calls; }
    int calls = 0;
};

// Texts are kept by id, and their elements carry the prefix "st_". For spoken texts the speaker is
// the id, so two speakers can have subtitles at the same time.
TEST_F(IngameMenu, SubtitlesPerSpeakerAndOnScreenTexts)
{
    HudWorld world;
    cl_IngameMenu& hud = world.Hud();
    hud.ShowSpokenText("Guten Abend!", "characters_hero");
    hud.ShowSpokenText("Willkommen.", "characters_innkeeper");
    EXPECT_TRUE(hud.IsTextVisible("characters_hero"));
    EXPECT_TRUE(hud.IsTextVisible("characters_innkeeper"));
    // A speaker that is not loaded keeps the place the element was made at.
    Ogre::OverlayElement* hero = hud.GetNamedElement("st_characters_hero");
    ASSERT_NE(hero, nullptr);
    EXPECT_FLOAT_EQ(hero->getLeft(), 0.05f);
    EXPECT_FLOAT_EQ(hero->getTop(), 0.2f);
    // A second line of the same speaker reuses the element and replaces its caption, which is why
    // hero can still be read afterwards.
    hud.ShowSpokenText("Noch ein Bier?", "characters_hero");
    EXPECT_EQ(hero->getCaption(), Ogre::DisplayString("Noch ein Bier?"));

    // Removing an id that was never shown must do nothing.
    hud.RemoveText("never_shown");
    // The name begins with the texts' prefix, so RemoveSpokenTexts meets an element that is not
    // one of its texts. The checks after it look at the two speakers.
    hud.AddCustomOverlay("st_like_a_text_but_custom", "BaseWhiteNoLighting", 0, 0, 1, 1);
    hud.RemoveSpokenTexts();
    EXPECT_FALSE(hud.IsTextVisible("characters_hero"));
    EXPECT_FALSE(hud.IsTextVisible("characters_innkeeper"));

    hud.ShowText("Die Tür ist zu.", "door");
    EXPECT_TRUE(hud.IsTextVisible("door"));
    hud.RemoveText("door");
    EXPECT_FALSE(hud.IsTextVisible("door"));

    hud.EnableSubtitles(false);
    // With subtitles off no element is made at all; it is not merely hidden.
    hud.ShowSpokenText("Psst.", "characters_sage");
    EXPECT_EQ(hud.GetNamedElement("st_characters_sage"), nullptr);
}

TEST_F(IngameMenu, FontSizeReachesEveryTextAndTheListeners)
{
    HudWorld world;
    cl_IngameMenu& hud = world.Hud();
    RecordingFormatListener listener;
    // The HUD is given a bare pointer, so the listener has to be removed again before it goes out
    // of scope.
    hud.AddListener(&listener);
    hud.ShowText("Hallo", "greeting");
    hud.SetFontSize(0.03375f);
    // The text box is 18 font sizes wide: 18 * 0.03375 = 0.6075.
    EXPECT_NEAR(hud.GetTextBoxWidth(), 0.6075f, 1e-5f);
    EXPECT_EQ(listener.calls, 1);
    // The greeting was shown before the size changed, so texts already on screen must be updated
    // too. OGRE returns the parameter as a string, hence the parsing.
    for (const char* name : {"st_greeting", "_mouseovertext", "_currenthint"}) {
        Ogre::OverlayElement* e = Ogre::OverlayManager::getSingleton().getOverlayElement(name);
        EXPECT_NEAR(Ogre::StringConverter::parseReal(e->getParameter("char_height")), 0.03375f, 1e-6f) << name;
    }
    hud.RemoveListener(&listener);
    // Another size than before, so that a listener still registered would be called.
    hud.SetFontSize(0.04f);
    EXPECT_EQ(listener.calls, 1);
}

// Puts each state in place first and then resets once, so that the checks show what the reset
// clears and what it leaves alone.
TEST_F(IngameMenu, ResetClearsTheTextsHintsAndPanels)
{
    HudWorld world;
    cl_IngameMenu& hud = world.Hud();
    hud.SetMouseOverText("Tür");
    hud.ShowText("Hallo", "1");
    hud.ShowSpokenText("Hallo", "characters_hero");
    world.hub.GiveItem("items_key");
    hud.GetInventoryGui()->SetActive(true);
    // Confirms the bar is open; otherwise finding it closed after the reset would prove nothing.
    ASSERT_TRUE(hud.GetInventoryGui()->IsActive());
    hud.HideMouse();
    // Set before the reset on purpose: it must survive, so the last check expects the busy look
    // and not gui/mp_none.
    hud.SetBusy(true);
    hud.Reset();
    EXPECT_EQ(hud.GetMouseOverText(), "");
    EXPECT_FALSE(hud.IsTextVisible("1"));
    EXPECT_FALSE(hud.IsTextVisible("characters_hero"));
    EXPECT_FALSE(hud.GetInventoryGui()->IsActive());
    EXPECT_FALSE(hud.IsMouseHidden());
    EXPECT_EQ(hud.GetCursorMaterial(), "gui/mp_wait") << "the cursor flags are not part of the reset";
}

} // namespace
