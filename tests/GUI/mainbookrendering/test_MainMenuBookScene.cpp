// The main menu's book in its own scene with the bundle's meshes and the demo's pages: what Show
// builds and Hide takes down, the opening click and its zoom, turns forward and back, and the
// entry under the mouse on the page textures (printed, so text widths are measured).
#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <Ogre.h>
#include "GUI/menu/BookLayout.h"
#include "support/CapturingLogger.h"
#include "support/MenuBookWorld.h"

namespace {

// The show and hide loops both walk this list, so a page entity missing from it would be checked
// neither after Show nor after Hide.
const char* const kBookEntities[] = {"_page1", "_page2", "_page3", "_page4", "_page5"};

// Each test builds its own MenuBookWorld in its body and not in SetUp, so the display check comes
// before anything that needs one.
class MainMenuBook : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip raised in SetUp also keeps the test body from running.
        if (!GLTestWorld::HasDisplay())
            GTEST_SKIP() << "no X display";
    }
};

// Where on the screen (viewport fractions) each entry of the shown spread lies: the middle of
// the grid points that highlight it.
std::map<std::string, Ogre::Vector2> EntryPositions(cl_MainMenu& menu)
{
    // Both maps are keyed by event, so two entries with the same event share one average, which
    // may lie between them and hit neither.
    std::map<std::string, Ogre::Vector2> sum;
    std::map<std::string, int> count;
    // The points run from 1/160 to 159/160 of the screen in both directions, which leaves the
    // borders out. An entry thinner than one step can slip between the points and be missing from
    // the result.
    const int steps = 160;
    for (int j = 1; j < steps; ++j)
        for (int i = 1; i < steps; ++i) {
            const float x = float(i) / steps, y = float(j) / steps;
            // Asks the menu's own hit test instead of computing a projection, so the result holds
            // only for the zoom and sheet pose of this moment. Callers let the book settle first.
            menu.MouseMoved(x, y, 0.0f);
            if (const st_PageEntry* entry = HighlightedEntry(menu)) {
                // Ogre's default Vector2 constructor leaves its members uninitialised, so the
                // first hit of an event has to set the sum to zero. The int count needs no such
                // step, as the map creates it as 0.
                if (!count[entry->event])
                    sum[entry->event] = Ogre::Vector2::ZERO;
                sum[entry->event] += Ogre::Vector2(x, y);
                ++count[entry->event];
            }
        }
    // Takes the mouse away from the last grid point, so the scan does not leave its final sample
    // as the mouse position.
    menu.MouseMoved(0.0f, 0.0f, 0.0f);
    // An event gets into the sum only together with a count of at least 1, so this never divides
    // by zero. Hits at x 0.25 and 0.5 give 0.375.
    for (auto& s : sum)
        s.second /= float(count[s.first]);
    return sum;
}

TEST_F(MainMenuBook, ShowBuildsTheClosedBookAndHideTakesItAllDown)
{
    MenuBookWorld w;
    cl_MainMenu& menu = w.Menu();
    // The second round finds leftovers: Ogre refuses a second entity or node of the same name in a
    // scene, so whatever Hide forgot would break the next Show.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first show" : "shown again");
        menu.Show("");
        ASSERT_TRUE(menu.IsShown());
        // The counter runs on over both rounds, so round + 1 means exactly one camera change for
        // each Show.
        EXPECT_EQ(w.app.cameraSets, round + 1);
        EXPECT_TRUE(menu.GetVisiblePages().empty());
        EXPECT_FLOAT_EQ(menu.GetZoom(), 0.79f);
        Ogre::SceneNode* root = w.scene->getRootSceneNode();
        EXPECT_EQ(w.scene->getSceneNode("_menu")->getParent(), root);
        EXPECT_EQ(w.scene->getSceneNode("_pages")->getParent(), w.scene->getSceneNode("_menu"));
        EXPECT_EQ(w.scene->getSceneNode("_pages2")->getPosition(), Ogre::Vector3(11.77f, 97.373f, -8.87f));
        EXPECT_TRUE(w.scene->hasSceneNode("_backdrop"));
        for (const char* name : kBookEntities) {
            // An ASSERT, because getEntity throws for an unknown name.
            ASSERT_TRUE(w.scene->hasEntity(name)) << name;
            EXPECT_EQ(w.scene->getEntity(name)->getRenderQueueGroup(), 80);
        }
        EXPECT_EQ(w.scene->getEntity("_page1")->getSubEntity(0)->getMaterialName(), "seite1_front");
        EXPECT_EQ(w.scene->getEntity("_page4")->getSubEntity(0)->getMaterialName(), "_MainMenuPage2");
        EXPECT_EQ(w.scene->getEntity("_page5")->getParentSceneNode()->getName(), "_pages2");
        // Closed: the cover's opening stands at its start and is not running.
        Ogre::AnimationState* opening = w.scene->getEntity("_page1")->getAnimationState(kBookOpenAnimation);
        EXPECT_TRUE(opening->getEnabled());
        EXPECT_EQ(opening->getTimePosition(), 0.0f);
        // Half a second would carry a running zoom to 0.645, as the click test below shows, so
        // unchanged values mean that neither zoom nor opening has started.
        menu.Update(0.5f);
        EXPECT_EQ(opening->getTimePosition(), 0.0f);
        EXPECT_FLOAT_EQ(menu.GetZoom(), 0.79f);
        for (const char* light : {"_Omni01", "_Omni02", "_Omni03"})
            EXPECT_TRUE(w.scene->hasLight(light)) << light;
        EXPECT_NE(w.sources.GetFloatSource("Omni03_source"), nullptr);
        EXPECT_NE(w.controllers.GetController("Omni03_controller"), nullptr);

        menu.Hide();
        EXPECT_FALSE(menu.IsShown());
        EXPECT_EQ(w.app.cameraRestores, round + 1);
        for (const char* name : kBookEntities)
            EXPECT_FALSE(w.scene->hasEntity(name)) << name;
        for (const char* node : {"_pages", "_pages2", "_backdrop"})
            EXPECT_FALSE(w.scene->hasSceneNode(node)) << node;
        // Unlike the nodes above, "_menu" is only detached: the scene still finds it by name, but
        // it has no parent.
        EXPECT_EQ(w.scene->getSceneNode("_menu")->getParent(), nullptr);
        EXPECT_FALSE(w.scene->hasLight("_Omni03"));
        // The source and the controller are looked up by name in managers outside the scene, so
        // they have to be taken down separately from the light.
        EXPECT_EQ(w.sources.GetFloatSource("Omni03_source"), nullptr);
        EXPECT_EQ(w.controllers.GetController("Omni03_controller"), nullptr);
        EXPECT_TRUE(w.scene->hasCamera("MenuCam")) << "the camera lives until DeInit";
    }
}

TEST_F(MainMenuBook, AClickOpensTheBookAtTheMainPageAndZoomsInOverASecond)
{
    MenuBookWorld w;
    cl_MainMenu& menu = w.Menu();
    menu.Show("");
    // No page is visible yet, so the click opens the main page instead of acting on an entry.
    menu.Click(0.5f, 0.5f, 0);
    EXPECT_EQ(menu.GetVisiblePages(), (std::vector<std::string>{"MainPage_left", "MainPage"}));
    Ogre::AnimationState* opening = w.scene->getEntity("_page2")->getAnimationState(kBookOpenAnimation);
    // The click only starts the opening; time moves on in Update.
    EXPECT_EQ(opening->getTimePosition(), 0.0f);
    menu.Update(0.5f);
    // The easing is half-way at half the time: 0.79 - 0.145 = 0.645.
    EXPECT_NEAR(menu.GetZoom(), 0.79f - 0.29f * 0.5f, 1e-4f);
    // The mesh decides how long the opening is. If it is shorter than half a second, the animation
    // must stop at its end.
    EXPECT_FLOAT_EQ(opening->getTimePosition(), std::min(0.5f, opening->getLength()));
    w.Settle();
    EXPECT_FLOAT_EQ(menu.GetZoom(), 0.5f);
    EXPECT_FLOAT_EQ(opening->getTimePosition(), opening->getLength());
    // A second click with nothing under the mouse only sounds the failure: the page stays.
    menu.Click(0.5f, 0.5f, 0);
    EXPECT_EQ(menu.GetVisiblePages().size(), 2u);
}

TEST_F(MainMenuBook, PagesTurnForwardAndBackOneSpread)
{
    MenuBookWorld w;
    cl_MainMenu& menu = w.Menu();
    menu.Show("MainPage");
    w.Settle();
    ASSERT_EQ(menu.GetVisiblePages().size(), 2u);
    menu.ShowPage("NewGame", true);
    ASSERT_EQ(menu.GetVisiblePages().size(), 4u);
    // This pointer is used through all the turns below, so it relies on ShowPage moving the same
    // entity and not building a new one.
    Ogre::AnimationState* turn = w.scene->getEntity("_page3")->getAnimationState(kBookTurnAnimation);
    EXPECT_TRUE(turn->getEnabled());
    EXPECT_EQ(turn->getTimePosition(), 0.0f);
    // The cover stays open: its opening has stopped and it holds its open pose in the turn.
    Ogre::Entity* cover = w.scene->getEntity("_page1");
    EXPECT_FALSE(cover->getAnimationState(kBookOpenAnimation)->getEnabled());
    ASSERT_TRUE(cover->hasAnimationState(kBookTurnAnimation));
    EXPECT_TRUE(cover->getAnimationState(kBookTurnAnimation)->getEnabled());
    w.Settle();
    EXPECT_FLOAT_EQ(turn->getTimePosition(), turn->getLength());

    // "last" is no page name but the request to turn back. The list drops from four pages to two
    // at once, while the sheet still has to run from its end to 0.
    menu.ShowPage("last", true);
    EXPECT_EQ(menu.GetVisiblePages(), (std::vector<std::string>{"MainPage_left", "MainPage"}));
    EXPECT_FLOAT_EQ(turn->getTimePosition(), turn->getLength()) << "turning back starts at the end";
    menu.Update(0.25f);
    EXPECT_LT(turn->getTimePosition(), turn->getLength());
    w.Settle();
    EXPECT_EQ(turn->getTimePosition(), 0.0f);
    // Without animation the end pose comes at once.
    menu.ShowPage("NewGame", false);
    EXPECT_FLOAT_EQ(turn->getTimePosition(), turn->getLength());
}

// The entry positions the end-to-end tests click: "MENU_<NAME>="x y"  # <page> <event>".
struct st_MenuPosition {
    std::string name, page, event;
    Ogre::Vector2 at;
};
std::vector<st_MenuPosition> E2EPositions()
{
    // A file that cannot be opened gives an empty list, which the caller has to check.
    std::vector<st_MenuPosition> positions;
    std::ifstream in(std::string(RUVO_SOURCE_DIR) + "/tests/e2e/menu_positions.txt");
    // The groups are name, x, y, page and event. MENU_NEW="0.6 0.4" # MainPage page:NewGame gives
    // NEW at (0.6, 0.4) on MainPage with the event page:NewGame. Lines of another form are skipped
    // silently, and text after the event is ignored.
    const std::regex line(R"re(^MENU_(\w+)="([0-9.]+) ([0-9.]+)"\s*#\s*(\S+)\s+(\S+))re");
    std::string text;
    std::smatch m;
    while (std::getline(in, text))
        if (std::regex_search(text, m, line))
            positions.push_back({m[1], m[4], m[5], Ogre::Vector2(std::stof(m[2]), std::stof(m[3]))});
    return positions;
}

TEST_F(MainMenuBook, TheMouseHighlightsTheEntryUnderItAndTheEndToEndPositionsHitTheirEntries)
{
    // Declared before the world, so it is there while the world is built and until it is gone.
    cl_CapturingLogger log;
    MenuBookWorld w;
    cl_MainMenu& menu = w.Menu();
    ASSERT_FALSE(w.pagesFile.empty()) << "the demo has no main menu pages";
    menu.Show("MainPage");
    w.Settle();

    std::map<std::string, Ogre::Vector2> found = EntryPositions(menu);
    std::ostringstream report;
    for (const auto& f : found)
        report << f.first << " at " << f.second.x << " " << f.second.y << "\n";
    std::cout << "MainPage spread:\n" << report.str();
    // Has to stop the test, since the first element is dereferenced next.
    ASSERT_FALSE(found.empty()) << "no entry of the main page can be hovered";

    // Hovering an entry highlights it (and only it); moving off takes the highlight away.
    const auto first = *found.begin();
    menu.MouseMoved(first.second.x, first.second.y, 0.0f);
    ASSERT_NE(HighlightedEntry(menu), nullptr);
    EXPECT_EQ(HighlightedEntry(menu)->event, first.first);
    menu.MouseMoved(0.01f, 0.01f, 0.0f);
    EXPECT_EQ(HighlightedEntry(menu), nullptr);

    // Every position the end-to-end tests click lies on its entry, on its page: a main page as
    // the book opens at it, the others turned to from the main page.
    const std::vector<st_MenuPosition> positions = E2EPositions();
    EXPECT_FALSE(positions.empty());
    std::string shown = "MainPage";
    for (const st_MenuPosition& p : positions) {
        SCOPED_TRACE(p.name);
        if (p.page == "closed")
            continue;
        // The book is set up again only when the page changes, so neighbouring positions on one
        // page share a setup.
        if (p.page != shown) {
            // Starting from a hidden book makes the way to a page independent of the position
            // tested before.
            menu.Hide();
            // rfind with start 0 tests for a prefix, so MainPageIngame counts as a main page too
            // and is opened directly.
            const bool mainPage = p.page.rfind("MainPage", 0) == 0;
            menu.Show(mainPage ? p.page : "MainPage");
            w.Settle();
            if (!mainPage) {
                menu.ShowPage(p.page, true);
                // Without this the sheet would still be turning and the entries would not be at
                // their final places.
                w.Settle();
            }
            shown = p.page;
            std::cout << p.page << " spread:\n";
            for (const auto& f : EntryPositions(menu))
                std::cout << f.first << " at " << f.second.x << " " << f.second.y << "\n";
        }
        // Must come after the scan above, which moves the mouse itself.
        menu.MouseMoved(p.at.x, p.at.y, 0.0f);
        const st_PageEntry* hovered = HighlightedEntry(menu);
        // A miss is compared as the word "nothing", which avoids reading through null and names
        // the problem in the failure text.
        EXPECT_EQ(hovered ? hovered->event : std::string("nothing"), p.event) << "at " << p.at.x << " " << p.at.y;
    }
    EXPECT_EQ(log.Count("Texture printer"), 0) << log.All();
}

TEST_F(MainMenuBook, AfterTurningBackTheShownSpreadIsHoveredAgain)
{
    MenuBookWorld w;
    cl_MainMenu& menu = w.Menu();
    menu.Show("MainPageIngame");
    w.Settle();
    const auto before = EntryPositions(menu);
    // Stops here if the entry was not found, because at() below would throw.
    ASSERT_TRUE(before.count("page:LoadGame"));
    menu.ShowPage("SaveGame", true);
    w.Settle();
    menu.ShowPage("last", true);
    w.Settle();
    // The position was measured before the turns. Hitting the same entry there shows that the
    // sheets are back in their pose and that the first spread's entries are searched again.
    const Ogre::Vector2 at = before.at("page:LoadGame");
    menu.MouseMoved(at.x, at.y, 0.0f);
    const st_PageEntry* hovered = HighlightedEntry(menu);
    EXPECT_EQ(hovered ? hovered->event : std::string("nothing"), "page:LoadGame");
}

}  // namespace
