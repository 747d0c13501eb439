// The map game on a GL window (Xvfb) with the HUD: its overlays, highlights, events and its end.
#include <gtest/gtest.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayElement.h>
#include <Overlay/OgreOverlayManager.h>
#include "minigames/MinigameTestSupport.h"
#include "minigames/cl_MinigameManager.h"
#include "minigames/maps/cl_MGMap.h"
#include "support/HudWorld.h"

namespace {

// A map 0.9 high and 1.2 wide in height units (0.9 of the width on a 4:3 window), centred:
// picture fractions become screen x = 0.05 + 0.9 fx, y = 0.05 + 0.9 fy.
const char* const kMapXml = R"(
  <minigame name="worldmap" type="map" mainpicture="dimout.png" ElseEvent="nowhere" SizeX="1.2" SizeY="0.9" U="1" V="1">
    <part ID="inn"><event>go_inn</event><condition>true</condition>
      <image posx="0" posy="0" U0="0" V0="0" U1="0.5" V1="0.5" Width="0.5" Height="0.5">dimout.png</image></part>
    <part ID="tower"><event>go_tower</event><condition>_globals.tower_known</condition>
      <image posx="0.25" posy="0.25" U0="0" V0="0" U1="1" V1="1" Width="0.5" Height="0.5">dimout.png</image></part>
    <part ID="cave"><event>go_cave</event><condition>_globals.cave_known</condition>
      <image posx="0.5" posy="0.5" Width="0.5" Height="0.5">dimout.png</image></part>
    <picarea type="rect" ID="inn"><upperleft>0 0</upperleft><bottomright>0.5 0.5</bottomright></picarea>
    <picarea type="rect" ID="tower"><upperleft>0.25 0.25</upperleft><bottomright>0.75 0.75</bottomright></picarea>
    <picarea type="circle" ID="cave"><center>0.9 0.9</center><radius>0.05</radius></picarea>
  </minigame>)";

float ScreenX(float fraction) { return 0.05f + 0.9f * fraction; }
float ScreenY(float fraction) { return 0.05f + 0.9f * fraction; }

class MapGLTest : public HudTest {};

}  // namespace

TEST_F(MapGLTest, PartsHighlightAndSendTheirEventsAndEscapeLeavesNothing)
{
    cl_CapturingLogger log;
    HudWorld world;
    cl_HandClock clock;
    cl_MinigameManager manager;
    st_EventCaller caller{log};
    Ogre::SceneManager* scene = world.gl.CreateScene("maptest");
    world.scripts.ExecuteString("_globals = { tower_known = true, cave_known = false }");
    auto* map = dynamic_cast<cl_MGMap*>(manager.AddNewMinigameByType("worldmap", "map"));
    ASSERT_NE(map, nullptr);
    map->FromXml(ParseElement(kMapXml).get());
    cl_IngameMenu& hud = world.Hud();
    const std::string plainCursor = hud.GetCursorMaterial();

    manager.StartMinigame("worldmap", &caller.logic);
    Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
    ASSERT_NE(overlays.getByName("worldmap"), nullptr);
    ASSERT_NE(overlays.getByName("worldmap_grey"), nullptr);
    EXPECT_EQ(overlays.getByName("worldmap")->getZOrder(), 500);
    EXPECT_EQ(overlays.getByName("worldmap_grey")->getZOrder(), 450);
    EXPECT_TRUE(Ogre::ResourceGroupManager::getSingleton().resourceGroupExists("MGMap"));
    EXPECT_NEAR(map->GetAspect(), 4.0f / 3.0f, 1e-4f);
    Ogre::OverlayElement* background = map->GetBackground();
    ASSERT_NE(background, nullptr);
    EXPECT_NEAR(background->getWidth(), 0.9f, 1e-4f);
    EXPECT_NEAR(background->getLeft(), 0.05f, 1e-4f);
    EXPECT_FALSE(map->AreAreasRelative());
    // The parts share one picture and so one material; the cave's condition fails.
    const MapParts& parts = map->GetParts();
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0]->material, "map_part_00");
    EXPECT_EQ(parts[1]->material, "map_part_00");
    ASSERT_NE(parts[0]->element, nullptr);
    ASSERT_NE(parts[1]->element, nullptr);
    EXPECT_EQ(parts[2]->element, nullptr);
    EXPECT_EQ(parts[1]->element->getName(), "_map_part1");
    EXPECT_NEAR(parts[1]->element->getLeft(), 0.25f * 0.9f, 1e-4f);
    EXPECT_FALSE(parts[0]->element->isVisible());
    EXPECT_NEAR(parts[0]->areas[0].bottomRightX, ScreenX(0.5f), 1e-4f);

    // Hover: the inn, then straight onto the tower (where the inn does not reach), then off the map.
    map->MouseMoved(ScreenX(0.1f), ScreenY(0.1f));
    EXPECT_TRUE(parts[0]->element->isVisible());
    EXPECT_NE(hud.GetCursorMaterial(), plainCursor);
    const std::string exitCursor = hud.GetCursorMaterial();
    map->MouseMoved(ScreenX(0.7f), ScreenY(0.7f));
    EXPECT_FALSE(parts[0]->element->isVisible());
    EXPECT_TRUE(parts[1]->element->isVisible());
    EXPECT_EQ(hud.GetCursorMaterial(), exitCursor);
    // Where both lie, the inn (first in the data) wins.
    map->MouseMoved(ScreenX(0.4f), ScreenY(0.4f));
    EXPECT_EQ(map->GetHoveredPart(), parts[0].get());
    map->MouseMoved(0.01f, 0.01f);
    EXPECT_FALSE(parts[0]->element->isVisible());
    EXPECT_EQ(hud.GetCursorMaterial(), plainCursor);

    // Clicks: either button; the cave is out of this run, so its place sends the else event.
    map->MouseUp(ScreenX(0.4f), ScreenY(0.4f), 0);
    map->MouseUp(ScreenX(0.7f), ScreenY(0.7f), 1);
    map->MouseUp(ScreenX(0.9f), ScreenY(0.9f), 0);
    EXPECT_EQ(caller.Events(), (std::vector<std::string>{"go_inn", "go_tower", "nowhere"}));

    // No cheat; Escape ends it without an event and leaves no overlay, material or group.
    for (int i = 0; i < 3; ++i)
        map->KeyReleased(cl_Minigame::kCheatKey);
    map->KeyPressed(cl_MGMap::kKeyEscape);
    EXPECT_FALSE(manager.IsGameActive());
    EXPECT_EQ(caller.Events().size(), 3u);
    EXPECT_EQ(overlays.getByName("worldmap"), nullptr);
    EXPECT_EQ(overlays.getByName("worldmap_grey"), nullptr);
    EXPECT_FALSE(overlays.hasOverlayElement("_map_bg"));
    EXPECT_FALSE(overlays.hasOverlayElement("_map_part0"));
    EXPECT_FALSE(Ogre::ResourceGroupManager::getSingleton().resourceGroupExists("MGMap"));
    EXPECT_FALSE(Ogre::MaterialManager::getSingleton().getByName("map_main_material"));

    // The next start sees the cave; the areas keep their screen places.
    world.scripts.ExecuteString("_globals.cave_known = true");
    manager.StartMinigame("worldmap", &caller.logic);
    ASSERT_NE(parts[2]->element, nullptr);
    EXPECT_NEAR(parts[0]->areas[0].bottomRightX, ScreenX(0.5f), 1e-4f);
    map->MouseUp(ScreenX(0.9f), ScreenY(0.9f), 0);
    EXPECT_EQ(caller.Events().back(), "go_cave");
    manager.StopMinigame();
    EXPECT_FALSE(Ogre::ResourceGroupManager::getSingleton().resourceGroupExists("MGMap"));

    // New data: the areas are placed anew at the next start.
    manager.LoadFromXml(ParseElement(kMapXml).get(), "chapter1", false);
    EXPECT_TRUE(map->AreAreasRelative());
    EXPECT_EQ(map->GetParts().size(), 3u);
    EXPECT_EQ(log.Errors(), 0) << log.All();
    world.gl.DestroyScene(scene);
}
