// The multi shot (best of several weighted shots) and the spline shot (shots blended along a
// chain of helper points), over the demo hero as the avatar.
#include <cmath>
#include "graphics/shots/cl_MultiShotGenerator.h"
#include "graphics/shots/cl_SplineShotGenerator.h"
#include "graphics/shots/TrackingShotsSupport.h"

namespace {

// ---- Multi ----

class MultiShotTest : public TrackingShotTest {
protected:
    void SetUp() override
    {
        TrackingShotTest::SetUp();
        Shot("left", Ogre::Vector3(0, 0, 0), 1.5f, 10.0f, "default");
        Shot("right", Ogre::Vector3(100, 0, 0), 2.5f, -10.0f, "hall");
    }
};

TEST_F(MultiShotTest, TheShotNearestTheObjectsImageWinsByWeight)
{
    const struct {
        const char* shots;
        Ogre::Vector3 hero;
        const char* expected;
    } cases[] = {
        {R"(<shot name="left"/><shot name="right"/>)", {0, 0, 0}, "left"},
        {R"(<shot name="left"/><shot name="right"/>)", {100, 0, 0}, "right"},
        // Seen from the eye at (0, 0, 100): the image of (30, 0, 50) is (60, 0, 0), nearer right.
        {R"(<shot name="left"/><shot name="right"/>)", {30, 0, 50}, "right"},
        {R"(<shot name="left"/><shot name="right"/>)", {30, 0, 0}, "left"},
        // Ratings 1 / 31 against 3 / 71: the weight outdoes the distance.
        {R"(<shot name="left"/><shot name="right" weight="3"/>)", {30, 0, 0}, "right"},
        {R"(<shot name="left" weight="0.1"/><shot name="right"/>)", {10, 0, 0}, "right"},
        // Equal ratings: the name that sorts first, whatever the document order.
        {R"(<shot name="right"/><shot name="left"/>)", {50, 0, 0}, "left"},
        {R"(<shot name="left"/><shot name="right"/>)", {50, 0, 0}, "left"},
        // A later entry of the same name replaces the earlier one.
        {R"(<shot name="left"/><shot name="right" weight="9"/><shot name="right" weight="1"/>)", {30, 0, 0}, "left"},
    };
    for (const auto& c : cases) {
        cl_MultiShotGenerator multi(Xml(std::string("<shotactivator type=\"multi\">") + c.shots + "</shotactivator>"));
        PlaceHero(c.hero);
        const st_Shot shot = multi.GetShot();
        const st_Shot expected = camera->GetShot(c.expected);
        EXPECT_TRUE(Near(shot.lookAt, expected.lookAt)) << c.shots << " hero " << c.hero;
        // The chosen shot unchanged, with its own backdrop.
        EXPECT_EQ(shot.zoom, expected.zoom) << c.shots;
        EXPECT_EQ(shot.rotation, expected.rotation) << c.shots;
        EXPECT_EQ(shot.backdrop, expected.backdrop) << c.shots;
    }
}

TEST_F(MultiShotTest, EntriesAreReadAndBadOnesReported)
{
    cl_MultiShotGenerator multi(Xml(R"(<shotactivator name="m"><shot name="b" weight="2.5"/><shot name="a"/>)"
                                    R"(<shot weight="4"/><shot name="" weight="3"/><shot name="c" weight="x"/>)"
                                    R"(<other name="d"/>)"
                                    R"(</shotactivator>)"));
    const std::map<std::string, float> expected{{"a", 1.0f}, {"b", 2.5f}, {"c", 1.0f}};
    EXPECT_EQ(multi.GetWeights(), expected);
    EXPECT_EQ(log.Count("Multi shot generator 'm': a shot without a name is skipped."), 2) << log.All();
    EXPECT_EQ(log.Count(LOGTYPE_WARNING, "'weight' is not a number"), 1) << log.All();
    multi.AddShot("a", 7.0f);
    EXPECT_EQ(multi.GetWeights().at("a"), 7.0f);

    // No entries: the default shot.
    log.lines.clear();
    cl_MultiShotGenerator empty(Xml(R"(<shotactivator name="e"/>)"));
    EXPECT_EQ(log.Count(LOGTYPE_WARNING, "'e' has no shots"), 1) << log.All();
    PlaceHero(Ogre::Vector3(100, 0, 0));
    const st_Shot shot = empty.GetShot();
    EXPECT_TRUE(Near(shot.lookAt, Ogre::Vector3::ZERO));
    EXPECT_EQ(shot.zoom, 1.0f);
    EXPECT_EQ(shot.backdrop, "current");
}

// ---- Spline ----

// Three points in a row along x, 100 apart, with shots that look at them at zooms 1, 2 and 4.
class SplineShotTest : public TrackingShotTest {
protected:
    void SetUp() override
    {
        TrackingShotTest::SetUp();
        Helper("p0", Ogre::Vector3(0, 0, 0));
        Helper("p1", Ogre::Vector3(100, 0, 0));
        Helper("p2", Ogre::Vector3(200, 0, 0));
        Helper("p1_twin", Ogre::Vector3(100, 0, 0));
        Shot("s0", Ogre::Vector3(0, 0, 0), 1.0f, 30.0f);
        Shot("s1", Ogre::Vector3(100, 0, 0), 2.0f, 30.0f);
        Shot("s2", Ogre::Vector3(200, 0, 0), 4.0f, 30.0f);
    }
    // Points as "helper shot threshold radius", separated by commas.
    std::unique_ptr<cl_SplineShotGenerator> Spline(const std::string& points)
    {
        std::string text = R"(<shotactivator type="spline" name="sp">)";
        std::string rest = points;
        while (!rest.empty()) {
            const std::string::size_type comma = rest.find(',');
            const std::string point = rest.substr(0, comma);
            rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
            char helper[32] = "", shot[32] = "";
            float threshold = 0.0f, radius = 0.0f;
            std::sscanf(point.c_str(), "%31s %31s %f %f", helper, shot, &threshold, &radius);
            text += std::string("<point helper=\"") + helper + "\" shot=\"" + shot + "\" threshold=\"" +
                    std::to_string(threshold) + "\" radius=\"" + std::to_string(radius) + "\"/>";
        }
        return std::make_unique<cl_SplineShotGenerator>(Xml(text + "</shotactivator>"), &scene);
    }
};

TEST_F(SplineShotTest, SegmentsBlendTheirShotsAndNearSegmentsDominate)
{
    const struct {
        const char* points;
        Ogre::Vector3 hero;
        Ogre::Vector3 lookAt;
        float zoom;
    } cases[] = {
        // Exactly on segment 0, halfway: that segment alone, no endless weight.
        {"p0 s0 0 0, p1 s1 0 0, p2 s2 0 0", {50, 0, 0}, {50, 0, 0}, 1.5f},
        {"p0 s0 0 0, p1 s1 0 0, p2 s2 0 0", {150, 0, 0}, {150, 0, 0}, 3.0f},
        // On the shared point: both segments show s1.
        {"p0 s0 0 0, p1 s1 0 0, p2 s2 0 0", {100, 0, 0}, {100, 0, 0}, 2.0f},
        // 10 off segment 0 (squared distance 100) and 2600 from segment 1: weights 26/27, 1/27.
        {"p0 s0 0 0, p1 s1 0 0, p2 s2 0 0", {50, 0, 10}, {1400.0f / 27.0f, 0, 0}, 41.0f / 27.0f},
        // Radii 20 at p0 and 30 at p1 leave 50 to blend over: 45 is halfway, so segment 0 blends
        // to (50, 0, 0) at squared distance 25 against 3025 for segment 1 (weights 121/122, 1/122).
        {"p0 s0 0 20, p1 s1 0 30, p2 s2 0 0", {45, 0, 0}, {6150.0f / 122.0f, 0, 0}, 183.5f / 122.0f},
        // Within p0's radius segment 0 holds s0 at squared distance 225, segment 1 s1 at 7225.
        {"p0 s0 0 20, p1 s1 0 30, p2 s2 0 0", {15, 0, 0}, {100.0f * 225.0f / 7450.0f, 0, 0}, 7675.0f / 7450.0f},
        // Within p1's radius both segments hold s1.
        {"p0 s0 0 0, p1 s1 0 30, p2 s2 0 0", {80, 0, 5}, {100, 0, 0}, 2.0f},
        {"p0 s0 0 0, p1 s1 0 30, p2 s2 0 0", {120, 0, -5}, {100, 0, 0}, 2.0f},
        // Threshold 0.1: segment 1's share of 1/27 is cut, segment 0 shows alone.
        {"p0 s0 0.1 0, p1 s1 0.1 0, p2 s2 0.1 0", {50, 0, 10}, {50, 0, 0}, 1.5f},
        // Threshold 1 cuts every share below the whole: the strongest segment shows alone.
        {"p0 s0 1 0, p1 s1 1 0, p2 s2 1 0", {50, 0, 10}, {50, 0, 0}, 1.5f},
        {"p0 s0 1 0, p1 s1 1 0, p2 s2 1 0", {50, 0, 0}, {50, 0, 0}, 1.5f},
        {"p0 s0 5 0, p1 s1 5 0, p2 s2 5 0", {150, 0, 10}, {150, 0, 0}, 3.0f},
        // Two points at one place: the empty segment gets no blend and no NaN.
        {"p0 s0 0 0, p1 s1 0 0, p1_twin s2 0 0", {100, 0, 0}, {100, 0, 0}, 2.0f},
        {"p0 s0 0 0, p1 s1 0 0, p1_twin s2 0 0", {50, 0, 10}, {1400.0f / 27.0f, 0, 0}, 41.0f / 27.0f},
    };
    for (const auto& c : cases) {
        auto spline = Spline(c.points);
        PlaceHero(c.hero);
        const st_Shot shot = spline->GetShot();
        ASSERT_TRUE(IsFiniteShot(shot)) << c.points << " hero " << c.hero;
        EXPECT_TRUE(Near(shot.lookAt, c.lookAt)) << c.points << " hero " << c.hero;
        EXPECT_NEAR(shot.zoom, c.zoom, 1e-4f) << c.points << " hero " << c.hero;
        EXPECT_EQ(shot.rotation, 0.0f);
        EXPECT_EQ(shot.backdrop, "current");
        float sum = 0.0f;
        for (size_t k = 0; k + 1 < spline->GetPoints().size(); ++k)
            sum += spline->GetPoints()[k].weight;
        EXPECT_NEAR(sum, 1.0f, 1e-5f) << c.points;
    }
    EXPECT_EQ(log.Errors(), 0) << log.All();
}

TEST_F(SplineShotTest, SegmentRecordsHoldThisFramesValues)
{
    auto spline = Spline("p0 s0 0.1 0, p1 s1 0.3 30, p2 s2 0 0");
    ASSERT_EQ(spline->GetPoints().size(), 3u);
    // Within p1's radius on segment 0, and 20 before p1 on segment 1.
    spline->UpdateSegments(Ogre::Vector3(80, 0, 5));
    spline->AssignWeights();
    const st_ShotSplineSegment& first = spline->GetPoints()[0];
    EXPECT_TRUE(Near(first.blendedShot.lookAt, Ogre::Vector3(100, 0, 0))) << "holds s1";
    EXPECT_FLOAT_EQ(first.blendedShot.zoom, 2.0f);
    EXPECT_NEAR(first.currentThreshold, 0.3f, 1e-6f);
    EXPECT_NEAR(first.squaredDistance, 425.0f, 1e-2f);
    const st_ShotSplineSegment& second = spline->GetPoints()[1];
    EXPECT_TRUE(Near(second.blendedShot.lookAt, Ogre::Vector3(100, 0, 0)));
    EXPECT_NEAR(second.squaredDistance, 425.0f, 1e-2f);
    EXPECT_NEAR(second.currentThreshold, 0.3f, 1e-6f);
    // Equal shares of 0.5 over thresholds of 0.3 stay equal.
    EXPECT_NEAR(first.weight, 0.5f, 1e-6f);
    EXPECT_NEAR(second.weight, 0.5f, 1e-6f);

    // Halfway along segment 1 beyond p1's radius the threshold is halfway between 0.3 and 0.
    spline->UpdateSegments(Ogre::Vector3(165, 0, 30));
    spline->AssignWeights();
    EXPECT_NEAR(spline->GetPoints()[1].currentThreshold, 0.15f, 1e-6f);
    // t = 0.5 puts segment 1's point at (150, 0, 0).
    EXPECT_NEAR(spline->GetPoints()[1].squaredDistance, 1125.0f, 1e-2f);
    // Segment 0 (at t = 1, squared distance 4225 + 900) keeps a share of 1125/6250 = 0.18,
    // below its threshold 0.3: it contributes nothing.
    EXPECT_EQ(spline->GetPoints()[0].weight, 0.0f);
    EXPECT_FLOAT_EQ(spline->GetPoints()[1].weight, 1.0f);
    // The last point's record stays idle.
    EXPECT_EQ(spline->GetPoints()[2].weight, 0.0f);

    // Copies carry every field.
    st_ShotSplineSegment copy = spline->GetPoints()[1];
    st_ShotSplineSegment assigned;
    assigned = copy;
    EXPECT_EQ(assigned.shotName, "s1");
    EXPECT_EQ(assigned.radius, 30.0f);
    EXPECT_EQ(assigned.threshold, 0.3f);
    EXPECT_EQ(assigned.weight, copy.weight);
    EXPECT_EQ(assigned.blendedShot.lookAt, copy.blendedShot.lookAt);
    EXPECT_EQ(assigned.squaredDistance, copy.squaredDistance);
}

TEST_F(SplineShotTest, PointsAreTakenOnceAndBadPointsAreLeftOut)
{
    const struct {
        const char* xml;
        size_t points;
        const char* logged;
    } cases[] = {
        {R"(<point helper="p0" shot="s0"/><point helper="p1" shot="s1"/>)", 2, nullptr},
        {R"(<point shot="s0"/><point helper="p0" shot="s0"/><point helper="p1" shot="s1"/>)", 2,
         "a point without 'helper' is skipped"},
        {R"(<point helper="p0"/><point helper="p0" shot="s0"/><point helper="p1" shot="s1"/>)", 2,
         "a point without 'shot' is skipped"},
        {R"(<point helper="" shot="s0"/><point helper="p0" shot="s0"/><point helper="p1" shot="s1"/>)", 2,
         "a point without 'helper' is skipped"},
        {R"(<point helper="p0" shot=""/><point helper="p0" shot="s0"/><point helper="p1" shot="s1"/>)", 2,
         "a point without 'shot' is skipped"},
        {R"(<point helper="nowhere" shot="s0"/><point helper="p0" shot="s0"/><point helper="p1" shot="s1"/>)", 2,
         "helper 'nowhere' is not in the scene"},
        {R"(<point helper="p0" shot="s0"/>)", 1, "has 1 usable points"},
        {"", 0, "has 0 usable points"},
    };
    for (const auto& c : cases) {
        log.lines.clear();
        cl_SplineShotGenerator spline(Xml(std::string(R"(<shotactivator name="sp">)") + c.xml + "</shotactivator>"),
                                      &scene);
        EXPECT_EQ(spline.GetPoints().size(), c.points) << c.xml;
        if (c.logged)
            EXPECT_EQ(log.Count(c.logged), 1) << c.xml << log.All();
        else
            EXPECT_EQ(log.Errors(), 0) << log.All();
    }
    // Named scene nodes that are not helpers count too.
    world.gameRoot->createChildSceneNode("plain_node", Ogre::Vector3(0, 0, 300));
    cl_SplineShotGenerator plain(Xml(R"(<shotactivator><point helper="plain_node" shot="s0"/></shotactivator>)"),
                                 &scene);
    ASSERT_EQ(plain.GetPoints().size(), 1u);
    EXPECT_TRUE(Near(plain.GetPoints()[0].position, Ogre::Vector3(0, 0, 300)));

    // The helpers' places are taken when the generator is made.
    auto spline = Spline("p0 s0 0 0, p1 s1 0 0");
    scene.GetHelper("p1")->setPosition(1000, 0, 0);
    EXPECT_TRUE(Near(spline->GetPoints()[1].position, Ogre::Vector3(100, 0, 0)));
    PlaceHero(Ogre::Vector3(50, 0, 0));
    EXPECT_NEAR(spline->GetShot().zoom, 1.5f, 1e-5f);
}

TEST_F(SplineShotTest, ShortChainsAndAMissingAvatarGiveADefinedShot)
{
    PlaceHero(Ogre::Vector3(150, 0, 10));
    // One point holds its shot; none gives the default shot.
    auto single = Spline("p1 s1 0 0");
    st_Shot shot = single->GetShot();
    EXPECT_TRUE(Near(shot.lookAt, Ogre::Vector3(100, 0, 0)));
    EXPECT_EQ(shot.zoom, 2.0f);
    EXPECT_EQ(shot.rotation, 0.0f);
    auto none = Spline("");
    shot = none->GetShot();
    EXPECT_TRUE(Near(shot.lookAt, Ogre::Vector3::ZERO));
    EXPECT_EQ(shot.zoom, 1.0f);
    // Without an avatar: the default shot, even for a good chain.
    auto chain = Spline("p1 s1 0 0, p2 s2 0 0");
    avatar.avatar = nullptr;
    shot = chain->GetShot();
    EXPECT_TRUE(Near(shot.lookAt, Ogre::Vector3::ZERO));
    EXPECT_EQ(shot.zoom, 1.0f);
    EXPECT_EQ(shot.backdrop, "current");
    // Without a scene no point can be placed.
    log.lines.clear();
    cl_SplineShotGenerator unplaced(Xml(R"(<shotactivator><point helper="p0" shot="s0"/></shotactivator>)"), nullptr);
    EXPECT_TRUE(unplaced.GetPoints().empty());
    EXPECT_EQ(log.Count("helper 'p0' is not in the scene"), 1) << log.All();
}

}  // namespace
