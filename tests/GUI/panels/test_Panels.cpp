// The HUD's panels on a GL window (Xvfb) with the fake hub: the dialogue choices, the party
// portraits and the inventory icons.
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreResourceGroupManager.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>
#include <Overlay/OgreOverlayContainer.h>
#include "GUI/IDialogChoicePanel.h"
#include "GUI/hud/PanelLayout.h"
#include "GUI/hud/cl_DialogGui.h"
#include "GUI/hud/cl_InventoryGui.h"
#include "GUI/hud/cl_PartyGui.h"
#include "GUI/text/cl_RuvoTextAreaOverlayElement.h"
#include "assets/cl_ItemAsset.h"
#include "support/HudWorld.h"

namespace {

using Panels = HudTest;

// ---- Dialogue choices ----

TEST_F(Panels, ChoiceListWrapsALongLineMovesTheFollowingDownAndRollsUpFromTheBottom)
{
    // The fake hub is fed by hand in each test: lists and flags are set on world.hub, and the
    // panels are then driven through their callbacks and Update with chosen time steps.
    HudWorld world;
    cl_IngameMenu& hud = world.Hud();
    cl_DialogGui& dialog = *hud.GetDialogGui();
    EXPECT_EQ(cl_Seam<IDialogChoicePanel>::Get(), &dialog) << "installed while initialised";
    ASSERT_EQ(world.hub.dialogListeners.size(), 1u);
    world.hub.choices = {"Do you have a room?",
                         "Tell me everything you know about the old key, the cellar, the lantern that nobody "
                         "lights any more and the people who came before me.",
                         "I have to go."};
    // The flag is set before OnDialogStart, so the first Update finds a running sequence and must
    // leave the list unbuilt. Clearing it lets the next Update build without a second start call.
    world.hub.sequenceActive = true;
    dialog.OnDialogStart();
    EXPECT_TRUE(dialog.IsActive());
    dialog.Update(0.1f);
    EXPECT_TRUE(dialog.GetLines().empty()) << "no list while a foreground sequence runs";
    world.hub.sequenceActive = false;
    // The update that builds the list does not roll it as well. If these 0.1 s counted, the
    // following 0.125 s would bring the panel to 0.225 / 0.25 = 90 % of its height instead of the
    // half expected below.
    dialog.Update(0.1f);
    const auto& lines = dialog.GetLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1]->getName(), "choice1");
    const float one = lines[0]->getHeight(), two = lines[1]->getHeight();
    EXPECT_GT(one, 0.0f);
    EXPECT_GT(two, 1.5f * one) << "the long choice wraps";
    // The column has a margin of 0.02 above the first and below the last line and a gap of 0.01
    // between lines. For three lines the target height is therefore the sum of their heights plus
    // 0.06.
    EXPECT_FLOAT_EQ(lines[0]->getTop(), 0.02f);
    EXPECT_NEAR(lines[1]->getTop(), lines[0]->getTop() + one + 0.01f, 1e-6f);
    EXPECT_NEAR(lines[2]->getTop(), lines[1]->getTop() + two + 0.01f, 1e-6f) << "moved down by its full height";
    EXPECT_NEAR(dialog.GetTargetHeight(), lines[2]->getTop() + lines[2]->getHeight() + 0.02f, 1e-6f);

    // A quarter second rolls it up, its bottom edge on the screen's bottom edge (4:3, no bars).
    dialog.Update(0.125f);
    // The roll is linear over 0.25 s, so 0.125 s gives half the target height and another 0.125 s
    // the whole of it.
    EXPECT_NEAR(dialog.GetCurrentHeight(), dialog.GetTargetHeight() / 2, 1e-5f);
    dialog.Update(0.125f);
    EXPECT_FLOAT_EQ(dialog.GetCurrentHeight(), dialog.GetTargetHeight());
    Ogre::OverlayContainer* panel = dialog.GetPanel();
    EXPECT_NEAR(panel->getTop() + panel->getHeight(), 1.0f, 1e-5f);
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(Panels, HoverHighlightsTheLineUnderTheMouseInTheSpeakersColourAndTheGapIsNone)
{
    HudWorld world;
    cl_IngameMenu& hud = world.Hud();
    cl_DialogGui& dialog = *hud.GetDialogGui();
    world.hub.choices = {"Hello!", "Heard any rumours?", "Goodbye."};
    dialog.OnDialogStart();
    EXPECT_EQ(dialog.GetHoverColour(), Ogre::ColourValue::Green) << "no character asset: green";
    // The first update builds the list in no time; the second lasts longer than the whole roll.
    // The panel must stand still at full height before positions are read from it, or the mouse
    // would miss the lines.
    dialog.Update(0.0f);
    dialog.Update(1.0f);
    ASSERT_EQ(dialog.GetLines().size(), 3u);
    Ogre::OverlayContainer* panel = dialog.GetPanel();
    // Lines are placed relative to their panel, while the mouse comes in screen units, so the
    // panel's own corner is added. The result goes into x and y.
    auto middleOf = [&](int i, float& x, float& y) {
        cl_RuvoTextAreaOverlayElement* line = dialog.GetLines()[i];
        x = panel->getLeft() + line->getLeft() + line->getWidth() / 2;
        y = panel->getTop() + line->getTop() + line->getHeight() / 2;
    };
    float x = 0, y = 0;
    middleOf(1, x, y);
    // The mouse goes in through the HUD, which passes it on to the dialogue panel; the test calls
    // no hover method of the panel itself.
    hud.MouseMoved(x, y);
    EXPECT_EQ(dialog.GetSelectedIndex(), 1);
    EXPECT_TRUE(dialog.Inside());
    EXPECT_EQ(dialog.GetLines()[1]->getColour(), Ogre::ColourValue::Green);
    EXPECT_EQ(dialog.GetLines()[0]->getColour(), Ogre::ColourValue::White);
    // The seam hands out the same panel as an interface, so a reader that knows only
    // IDialogChoicePanel must see the same selection.
    IDialogChoicePanel* seam = cl_Seam<IDialogChoicePanel>::Get();
    ASSERT_NE(seam, nullptr);
    EXPECT_EQ(seam->GetSelectedIndex(), 1);

    // Between the first and the second line.
    cl_RuvoTextAreaOverlayElement* first = dialog.GetLines()[0];
    // The gap is 0.01 high, so 0.005 below the first line's bottom edge is its middle and belongs
    // to neither line.
    hud.MouseMoved(x, panel->getTop() + first->getTop() + first->getHeight() + 0.005f);
    EXPECT_EQ(dialog.GetSelectedIndex(), -1);
    EXPECT_TRUE(dialog.Inside());
    EXPECT_EQ(dialog.GetLines()[1]->getColour(), Ogre::ColourValue::White) << "the old line loses its colour";
    // Being inside the panel is not enough to choose: in the gap Inside() is true but the index is
    // -1, so a caller has to ask for both.
    EXPECT_FALSE(seam->Inside() && seam->GetSelectedIndex() >= 0);

    // With three lines the valid indices are 0 to 2; an index beyond them must end as no selection
    // and not as a read past the list.
    dialog.SetSelectedIndex(5);
    EXPECT_EQ(dialog.GetSelectedIndex(), -1);
    hud.MouseMoved(0.5f, 0.2f);
    EXPECT_FALSE(dialog.Inside());

    // A topic chosen: it rolls down and is rebuilt once the topic's sequence has ended.
    world.hub.sequenceActive = true;
    // The sequence flag is raised first, so the panel can roll down but cannot be rebuilt yet. It
    // stays active at height 0 through the next update, waiting for the flag to clear.
    dialog.OnDialogChanged();
    dialog.Update(1.0f);
    EXPECT_FLOAT_EQ(dialog.GetCurrentHeight(), 0.0f);
    dialog.Update(0.1f);
    EXPECT_TRUE(dialog.IsActive());
    // The hub's list is replaced while the panel is down. The rebuild reads the choices afresh, so
    // one line appears and not the three old ones.
    world.hub.choices = {"Goodbye."};
    world.hub.sequenceActive = false;
    dialog.Update(0.1f);
    EXPECT_EQ(dialog.GetLines().size(), 1u);

    // The exit: down, then inactive.
    dialog.OnDialogExit();
    // One second is more than the roll needs, so the panel is down after this step; the short
    // update after it lets the panel have turned inactive, hidden and empty.
    dialog.Update(1.0f);
    dialog.Update(0.1f);
    EXPECT_FALSE(dialog.IsActive());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(dialog.GetLines().empty());
}

TEST_F(Panels, ABuildWithoutTextsEndsTheDialogueAndAChoiceQueryWaitsForTheSequences)
{
    HudWorld world;
    cl_DialogGui& dialog = *world.Hud().GetDialogGui();
    // No choices are set here, so the first update has nothing to list. The dialogue is closed at
    // once with the height still 0, and by the next update the panel is inactive.
    dialog.OnDialogStart();
    dialog.Update(0.1f);
    EXPECT_FALSE(dialog.IsDialogOpen());
    EXPECT_FLOAT_EQ(dialog.GetCurrentHeight(), 0.0f);
    dialog.Update(0.1f);
    EXPECT_FALSE(dialog.IsActive());

    world.hub.choices = {"Yes", "No"};
    world.hub.sequenceActive = true;
    // Unlike OnDialogStart, which leaves the list to Update, a query builds its lines inside this
    // call. Only showing them waits for the sequence flag.
    dialog.OnQueryChoiceStarted();
    EXPECT_EQ(dialog.GetLines().size(), 2u) << "built at once";
    dialog.Update(0.1f);
    EXPECT_FALSE(dialog.IsActive()) << "shown only when the sequences allow interaction";
    world.hub.sequenceActive = false;
    dialog.Update(0.1f);
    EXPECT_TRUE(dialog.IsActive());
    // The lines go as soon as the query is answered, but the panel itself needs further updates to
    // roll down before it counts as inactive.
    dialog.OnQueryChoosen();
    EXPECT_TRUE(dialog.GetLines().empty());
    dialog.Update(1.0f);
    dialog.Update(0.1f);
    EXPECT_FALSE(dialog.IsActive());
}

TEST_F(Panels, FontSizeChangeReformatsTheChoiceLines)
{
    HudWorld world;
    cl_IngameMenu& hud = world.Hud();
    world.hub.choices = {"Hello!"};
    // The query path is used because it makes the line without an Update, so there is an existing
    // line for the new font size to reach.
    hud.GetDialogGui()->OnQueryChoiceStarted();
    ASSERT_EQ(hud.GetDialogGui()->GetLines().size(), 1u);
    hud.SetFontSize(0.05f);
    // The element returns its parameters as text, so the height is parsed back to a number and
    // compared with a tolerance.
    EXPECT_NEAR(Ogre::StringConverter::parseReal(hud.GetDialogGui()->GetLines()[0]->getParameter("char_height")),
                0.05f, 1e-6f);
}

// ---- Party portraits ----

// Portrait images the data lacks are made in "GAMEDATA".
void EnsureGamedataGroup()
{
    // Creating a group that already exists is an error in OGRE, so it is looked up first and
    // several tests can call this.
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    if (!groups.resourceGroupExists("GAMEDATA"))
        groups.createResourceGroup("GAMEDATA");
}

TEST_F(Panels, PartyRowShowsFromTwoMembersWithTheActiveAndSelectedImages)
{
    HudWorld world;
    EnsureGamedataGroup();
    cl_IngameMenu& hud = world.Hud();
    cl_PartyGui& party = *hud.GetPartyGui();
    // Writing the list directly tells nobody, so PartyChanged is called by hand. JoinParty further
    // down needs no such call: the row reacts to it by itself.
    world.hub.party = {"characters_hero"};
    party.PartyChanged();
    world.hub.SwitchCharacter("characters_hero");
    EXPECT_FALSE(party.IsActive()) << "a party of one";
    EXPECT_FALSE(party.GetContainer()->isVisible());
    hud.Show();
    EXPECT_FALSE(party.IsActive()) << "showing the HUD does not show a party of one";
    // The point lies where the first portrait would be, from 0.02 to 0.0825 across. A hidden row
    // must not answer a pick.
    EXPECT_EQ(hud.Pick(0.03f, 0.05f), "");

    world.hub.JoinParty("characters_innkeeper");
    ASSERT_TRUE(party.IsActive());
    EXPECT_TRUE(party.GetContainer()->isVisible());
    const auto& members = party.GetMembers();
    ASSERT_EQ(members.size(), 2u);
    const cl_PartyGui::st_PartyMember& hero = members.front();
    const cl_PartyGui::st_PartyMember& keeper = members.back();
    // The material name is icon_ plus the character's id, with _active added for the character
    // being played and nothing for the others.
    EXPECT_EQ(hero.element->getMaterialName(), "icon_characters_hero_active");
    EXPECT_EQ(keeper.element->getMaterialName(), "icon_characters_innkeeper");
    // The left edge is relative to the row, so the second portrait starts one portrait width in,
    // at 1/16 = 0.0625.
    EXPECT_NEAR(keeper.element->getLeft(), 0.0625f, 1e-6f);

    // The row sits at (0.02, 0.02) on a 4:3 screen; portraits are 1/16 wide.
    const float heroX = 0.02f + 0.03f, keeperX = 0.02f + 0.0625f + 0.03f, y = 0.05f;
    // Pick does more than return an id: it also moves the selection and changes the images. heroX
    // is 0.05, inside 0.02 to 0.0825, and keeperX is 0.1125, inside 0.0825 to 0.145.
    EXPECT_EQ(hud.Pick(heroX, y), "characters_hero");
    EXPECT_TRUE(hero.selected);
    EXPECT_EQ(hero.element->getMaterialName(), "icon_characters_hero_active") << "active even when hovered";
    EXPECT_EQ(hud.Pick(keeperX, y), "characters_innkeeper");
    EXPECT_FALSE(hero.selected);
    EXPECT_EQ(keeper.element->getMaterialName(), "icon_characters_innkeeper_selected");
    // A pick that hits nothing must also take the highlight away, or the last portrait would stay
    // lit after the mouse has left.
    EXPECT_EQ(hud.Pick(0.5f, 0.5f), "");
    EXPECT_EQ(keeper.element->getMaterialName(), "icon_characters_innkeeper");

    // Switching swaps both images: the old character loses _active and the new one gains it.
    world.hub.SwitchCharacter("characters_innkeeper");
    EXPECT_EQ(hero.element->getMaterialName(), "icon_characters_hero");
    EXPECT_EQ(keeper.element->getMaterialName(), "icon_characters_innkeeper_active");

    // Reset hides the row without emptying the party, so Show brings it back for the two members
    // still in it.
    hud.Reset();
    EXPECT_FALSE(party.GetContainer()->isVisible());
    hud.Show();
    EXPECT_TRUE(party.GetContainer()->isVisible());
}

TEST_F(Panels, AMissingPortraitMaterialIsMadeOnceWithItsImage)
{
    HudWorld world;
    EnsureGamedataGroup();
    cl_PartyGui& party = *world.Hud().GetPartyGui();
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    // The material must not exist yet, otherwise the checks below would pass on one made
    // elsewhere.
    ASSERT_FALSE(materials.getByName("icon_characters_cook_wet_selected", Ogre::RGN_AUTODETECT));
    // The second text goes between the id and the ending. With the flags false and true the ending
    // is _selected.
    EXPECT_EQ(party.GetMaterialName("characters_cook", "wet", false, true), "icon_characters_cook_wet_selected");
    Ogre::MaterialPtr made = materials.getByName("icon_characters_cook_wet_selected", "GAMEDATA");
    ASSERT_TRUE(made);
    // The image is named after the material with .tga added. Lighting is off and the blend uses
    // the image's alpha, so the portrait keeps its own colours and its transparent parts.
    const Ogre::Pass* pass = made->getTechnique(0)->getPass(0);
    ASSERT_EQ(pass->getNumTextureUnitStates(), 1u);
    EXPECT_EQ(pass->getTextureUnitState(0)->getTextureName(), "icon_characters_cook_wet_selected.tga");
    EXPECT_FALSE(pass->getLightingEnabled());
    EXPECT_EQ(pass->getDestBlendFactor(), Ogre::SBF_ONE_MINUS_SOURCE_ALPHA);
    // This counts every material the manager holds, in all groups, so a second one made under some
    // other name or group would show up too.
    auto countMaterials = [&materials] {
        size_t n = 0;
        for (auto it = materials.getResourceIterator(); it.hasMoreElements(); it.moveNext())
            ++n;
        return n;
    };
    const size_t count = countMaterials();
    EXPECT_EQ(party.GetMaterialName("characters_cook", "wet", false, true), "icon_characters_cook_wet_selected");
    EXPECT_EQ(materials.getByName("icon_characters_cook_wet_selected", "GAMEDATA"), made) << "reused";
    EXPECT_EQ(countMaterials(), count);
}

// ---- Inventory icons ----

// An icon material as the item manager makes it: one texture unit, alpha blended.
void MakeIconMaterial(const std::string& name)
{
    // The lookup comes first because OGRE refuses a second material of the same name, and two
    // tests ask for inv_items_coins.
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    if (materials.getByName(name, Ogre::RGN_AUTODETECT))
        return;
    Ogre::MaterialPtr material = materials.create(name, Ogre::RGN_DEFAULT);
    material->setLightingEnabled(false);
    material->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
    // AlphaMode reads texture unit 0, so an icon material without a unit could not be checked.
    material->getTechnique(0)->getPass(0)->createTextureUnitState("mp_none.png");
}

// The material must exist. The returned reference points into its texture unit, so it may be used
// only while the manager keeps the material; the local pointer alone would not outlast the call.
const Ogre::LayerBlendModeEx& AlphaMode(const std::string& material)
{
    Ogre::MaterialPtr m = Ogre::MaterialManager::getSingleton().getByName(material, Ogre::RGN_AUTODETECT);
    // OGRE settles the best technique when the material is loaded, so this comes before asking for
    // it.
    m->load();
    return m->getBestTechnique()->getPass(0)->getTextureUnitState(0)->getAlphaBlendMode();
}

// A manual alpha is a fixed number multiplied into the icon's alpha, in place of the texture's
// value as first source. The exact comparison works because the tests use 0, 0.5 and 1, which a
// float holds without rounding.
bool IsManualAlpha(const std::string& material, float alpha)
{
    const Ogre::LayerBlendModeEx& mode = AlphaMode(material);
    return mode.operation == Ogre::LBX_MODULATE && mode.source1 == Ogre::LBS_MANUAL && mode.alphaArg1 == alpha;
}

TEST_F(Panels, TheHandItemsIconTurnsHalfTransparentOnItsOwnMaterialOnly)
{
    HudWorld world;
    // The icon materials are made before InventoryChanged, which builds the icons for the hub's
    // items.
    for (const char* name : {"inv_items_key", "inv_items_coins", "mpt_items_key"})
        MakeIconMaterial(name);
    cl_IngameMenu& hud = world.Hud();
    cl_InventoryGui& bar = *hud.GetInventoryGui();
    world.hub.items = {"items_coins", "items_key"};
    bar.InventoryChanged();
    cl_InventoryGui::st_InventoryItem* key = bar.GetItemById("items_key");
    ASSERT_NE(key, nullptr);
    ASSERT_FALSE(key->material.empty());
    // Each icon draws with a material of its own, named differently from the shared one. Changing
    // the alpha on the shared material would fade the key wherever else it is shown.
    EXPECT_NE(key->material, "inv_items_key");
    EXPECT_EQ(key->element->getMaterialName(), key->material);
    EXPECT_TRUE(IsManualAlpha(key->material, 1.0f));

    cl_ItemAsset keyAsset("items_key");
    // The bar learns of the hand item from the hub; the test makes no call to the bar between this
    // and the checks.
    world.hub.SetHandItem(&keyAsset);
    EXPECT_TRUE(key->inHand);
    EXPECT_TRUE(IsManualAlpha(key->material, 0.5f));
    // Everybody else who shows the key keeps it opaque: the shared icon, the cursor's tag.
    for (const char* shared : {"inv_items_key", "mpt_items_key"})
        EXPECT_EQ(AlphaMode(shared).source1, Ogre::LBS_TEXTURE) << shared;
    EXPECT_TRUE(IsManualAlpha(bar.GetItemById("items_coins")->material, 1.0f));

    // In hand it cannot be picked; the open bar's icons are found where they stand.
    hud.MouseMoved(0.5f, 0.995f);
    ASSERT_TRUE(bar.IsActive());
    for (int i = 0; i < 10; ++i)
        bar.Update(0.01f);
    Ogre::OverlayContainer* bg = bar.GetBackgroundPanel();
    // Icon positions are relative to the bar's background panel. Each centre is worked out before
    // the pick, because picking an icon moves it to the foreground panel.
    auto centre = [&](cl_InventoryGui::st_InventoryItem* item, float& x, float& y) {
        x = bg->getLeft() + item->element->getLeft() + item->element->getWidth() / 2;
        y = bg->getTop() + item->element->getTop() + item->element->getHeight() / 2;
    };
    float x = 0, y = 0;
    centre(key, x, y);
    EXPECT_EQ(hud.Pick(x, y), "");
    centre(bar.GetItemById("items_coins"), x, y);
    EXPECT_EQ(hud.Pick(x, y), "items_coins");
    EXPECT_TRUE(bar.GetItemById("items_coins")->hovered);
    EXPECT_EQ(bar.GetItemById("items_coins")->element->getParent(), bar.GetForegroundPanel());
    // The same x is kept and only y goes down to just above the screen edge, so an icon stays
    // picked when the mouse is pushed to the bottom.
    EXPECT_EQ(hud.Pick(x, 0.9999f), "items_coins") << "the strip under the bar counts as the bar";

    // Null empties the hand and makes the icon opaque again. It also comes before keyAsset goes
    // out of scope, which happens ahead of world.
    world.hub.SetHandItem(nullptr);
    EXPECT_FALSE(key->inHand);
    EXPECT_TRUE(IsManualAlpha(key->material, 1.0f));
}

TEST_F(Panels, GainedItemsArriveAndOtherCharactersItemsChangeNothing)
{
    HudWorld world;
    MakeIconMaterial("inv_items_letter");
    cl_IngameMenu& hud = world.Hud();
    cl_InventoryGui& bar = *hud.GetInventoryGui();

    world.hub.GiveItem("items_letter", false);
    EXPECT_TRUE(bar.GetItems().empty()) << "another character's item";

    // While closed: shown at scale 1 for 1.5 s, fading in and out, then gone.
    world.hub.GiveItem("items_letter");
    ASSERT_EQ(bar.GetItems().size(), 1u);
    cl_InventoryGui::st_InventoryItem* letter = bar.GetItemById("items_letter");
    EXPECT_FLOAT_EQ(letter->scale, 1.0f);
    EXPECT_TRUE(IsManualAlpha(letter->material, 0.0f));
    EXPECT_GT(letter->element->getWidth(), 0.0f);
    // Half of the 1.5 s has passed, the peak of the fade, so alpha has risen from 0 to 1.
    bar.Update(0.75f);
    EXPECT_FLOAT_EQ(letter->scale, 1.0f);
    EXPECT_TRUE(IsManualAlpha(letter->material, 1.0f));
    // The total is now 1.45 s, just short of the end, so the icon is still there. The next 0.1 s
    // makes 1.55 s, and the timer must stop at 0 rather than run to -0.05.
    bar.Update(0.7f);
    EXPECT_GT(letter->scale, 0.0f);
    bar.Update(0.1f);
    EXPECT_FLOAT_EQ(letter->fadeTimer, 0.0f);
    EXPECT_FLOAT_EQ(letter->scale, 0.0f);
    EXPECT_FLOAT_EQ(letter->element->getWidth(), 0.0f);
    // With the arrival over, the scale of 0 hides the icon and alpha is back at 1, so no leftover
    // fade would dim it later.
    EXPECT_TRUE(IsManualAlpha(letter->material, 1.0f));

    // A new icon tag replaces the icon at the end of the row, arriving again.
    MakeIconMaterial("inv_items_coins");
    world.hub.GiveItem("items_coins");
    // The name is copied because the change replaces the entry that letter points to. From here on
    // the test reads the icon through back() and not through letter.
    const std::string before = letter->material;
    bar.InventoryItemChanged("items_letter");
    ASSERT_EQ(bar.GetItems().size(), 2u);
    EXPECT_EQ(bar.GetItems().front().id, "items_coins");
    EXPECT_EQ(bar.GetItems().back().id, "items_letter");
    EXPECT_EQ(bar.GetItems().back().fadeTimer, kInventoryArrivalTime);
    EXPECT_NE(bar.GetItems().back().material, before);
    // The replaced icon's own material must be gone from the manager, or each change of an icon
    // would leave one behind.
    EXPECT_FALSE(Ogre::MaterialManager::getSingleton().getByName(before, Ogre::RGN_AUTODETECT));

    // Removed icons take their own materials along.
    const std::string gone = bar.GetItems().back().material;
    // The material's name was copied first, since the entry holding it disappears with the icon.
    bar.InventoryItemRemoved("items_letter", true);
    EXPECT_EQ(bar.GetItemById("items_letter"), nullptr);
    EXPECT_FALSE(Ogre::MaterialManager::getSingleton().getByName(gone, Ogre::RGN_AUTODETECT));
}

} // namespace
