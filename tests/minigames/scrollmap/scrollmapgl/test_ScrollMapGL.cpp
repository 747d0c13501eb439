// The scroll map with a render system: the demo's sea chart builds its tile quads, route line
// and overlays, rebuilds the quads only when the view moves, places markers and leaves nothing
// behind when it ends.
#include <gtest/gtest.h>
#include <Ogre.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayManager.h>
#include "common/XmlParse.h"
#include "minigames/MinigameTestSupport.h"
#include "minigames/maps/cl_MGScrollMap.h"
#include "support/GLTestWorld.h"

namespace {

bool HasElement(const std::string& name)
{
    return Ogre::OverlayManager::getSingleton().hasOverlayElement(name);
}

TEST(ScrollMapGL, TheSeaChartDrawsScrollsAndCleansUp)
{
    if (!GLTestWorld::HasDisplay())
        GTEST_SKIP() << "no X display";
    cl_CapturingLogger log;
    st_EventCaller caller{log};
    GLTestWorld world(false);
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.createResourceGroup("GAMEDATA");
    groups.addResourceLocation(std::string(RUVO_BUNDLE_DIR) + "/gamedata/common/minigames", "FileSystem", "GAMEDATA");
    groups.initialiseResourceGroup("GAMEDATA");
    // One frame with overlays tells the overlay manager the window's size.
    Ogre::SceneManager* scene = world.CreateScene("gltest");
    world.root->renderOneFrame();
    ASSERT_GT(Ogre::OverlayManager::getSingleton().getViewportWidth(), 0);

    TiXmlDocument document;
    ASSERT_TRUE(ParseXmlFile(document, std::string(RUVO_SOURCE_DIR) + "/data/gamedata/chapter1/scrollmap.rvd"));
    cl_MGScrollMap chart;
    chart.FromXml(document.RootElement()->FirstChildElement("minigame"));

    for (int run = 0; run < 2; ++run) {
        chart.Start("mg_chart", &caller.logic);
        ASSERT_TRUE(chart.IsRunning());
        Ogre::SceneManager* own = chart.GetSceneManager();
        ASSERT_NE(own, nullptr);
        for (int part = 1; part <= 6; ++part)
            EXPECT_TRUE(own->hasManualObject("MGscrollmap_ManObj_part" + std::to_string(part))) << part;
        EXPECT_TRUE(own->hasManualObject("MGScrollMap_manLines"));
        EXPECT_TRUE(HasElement("_scrollmap_part5"));
        Ogre::Overlay* lines = Ogre::OverlayManager::getSingleton().getByName("mg_chart_lineoverlay");
        ASSERT_NE(lines, nullptr);
        EXPECT_TRUE(lines->isVisible());
        EXPECT_TRUE(groups.resourceGroupExists("MGScrollMap"));
        EXPECT_EQ(chart.GetQuadBuilds(), 1);
        const Ogre::ManualObject* quad = own->getManualObject("MGscrollmap_ManObj_part1");
        ASSERT_EQ(quad->getSections().size(), 1u);
        EXPECT_EQ(quad->getSections()[0]->getMaterial()->getName(), "scrollmap_part_00");

        // Away from the edges nothing is rebuilt; at the bottom edge every step is.
        chart.MouseMoved(0.5f, 0.5f);
        chart.Update(0.1f);
        EXPECT_EQ(chart.GetQuadBuilds(), 1);
        chart.MouseMoved(0.5f, 0.99f);
        chart.Update(0.1f);
        chart.Update(0.1f);
        EXPECT_EQ(chart.GetQuadBuilds(), 3);
        chart.MouseMoved(0.5f, 0.5f);

        // The harbour, where the tiles are now: a marker after the six tiles' materials.
        const auto& first = *chart.GetRules().tiles[0];
        chart.MouseUp(0.3f * 0.9f / chart.GetRules().aspect + first.x, 0.55f * 0.9f + first.y, 0);
        EXPECT_EQ(caller.Count("route_harbour"), run + 1);
        EXPECT_TRUE(HasElement("_line_part6"));
        EXPECT_FALSE(own->getManualObject("MGScrollMap_manLines")->getSections().empty());
        chart.Update(0.1f);
        world.root->renderOneFrame();

        chart.KeyPressed(cl_MGScrollMap::kKeyEscape);
        EXPECT_EQ(caller.Count("exit"), run + 1);
        chart.Abort();
        EXPECT_FALSE(HasElement("_scrollmap_part0"));
        EXPECT_FALSE(HasElement("_line_part6"));
        EXPECT_FALSE(HasElement("_scrollmap_lineover_bg"));
        EXPECT_EQ(Ogre::OverlayManager::getSingleton().getByName("mg_chart"), nullptr);
        EXPECT_FALSE(groups.resourceGroupExists("MGScrollMap"));
        EXPECT_FALSE(world.root->hasSceneManager("minigame_mg_chart"));
    }
    EXPECT_EQ(log.Errors(), 0) << log.All();
    world.DestroyScene(scene);
}

}  // namespace
