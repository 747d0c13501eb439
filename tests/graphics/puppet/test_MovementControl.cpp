// The movement control walking the demo hero: along a navmesh path frame by frame, the
// steering blend, the run switch, path culling and replanning, and how a walk ends.
#include <cmath>
#include "graphics/puppet/HeroControlsSupport.h"

namespace {

const char* const kStraight = "skeletal/walk/loop/straight_fast";
const char* const kLeft = "skeletal/walk/loop/left";
const char* const kRight = "skeletal/walk/loop/right";
const char* const kLoop = "skeletal/walk/loop";
const char* const kRunGroup = "skeletal/walk/run";
const char* const kRun = "skeletal/walk/run/run";

class MovementTest : public HeroControlsTest {
protected:
    // Walks until the control reports success or the time runs out; returns the seconds walked.
    float WalkToTheEnd(float limit = 30.0f)
    {
        float t = 0.0f;
        while (t < limit && m_Results.text.find("move:1") == std::string::npos) {
            Frame();
            t += kFrame;
        }
        return t;
    }
};

TEST_F(MovementTest, DemoWalkStaysOnTheFloorRunsOnTheLongStretchAndEndsAtTheGoal)
{
    const Ogre::Vector3 start(-500, 0, -230), goal(480, 0, 220);
    std::list<PathNode> path;
    m_Nav.FindPath(start, goal, path);
    ASSERT_GE(path.size(), 3u) << "the path should bend around the pit";
    // Start a little above the floor and tilted, facing the first leg.
    const Ogre::Vector3 leg = std::next(path.begin())->position - start;
    Place(start + Ogre::Vector3(0, 6, 0), Ogre::Math::ATan2(leg.x, leg.z));
    Node()->pitch(Ogre::Degree(10));
    m_Move->SetStartingFeetPosition(0.3f);
    m_Move->SetResultPending(true);
    m_Move->WalkPath(path);

    struct st_Switch {
        bool running;
        float measure;   // the run decision's distance after the switching frame
        float expected;  // time the new gait should have after the frame
        float actual;
    };
    std::vector<st_Switch> switches;
    bool running = false;
    float t = 0.0f;
    while (t < 30.0f && m_Results.text.find("move:1") == std::string::npos) {
        const float loopBefore = Anim(kStraight)->GetTime();
        const float runBefore = Anim(kRun)->GetTime();
        Frame();
        t += kFrame;
        const Ogre::Vector3 p = Node()->getPosition();
        ASSERT_NEAR(0.0f, p.y, 1e-3f) << "t " << t;
        ASSERT_GE(m_Nav.Drop(p + Ogre::Vector3(0, 50, 0), Ogre::Vector3::NEGATIVE_UNIT_Y).triangle, 0)
            << "off the floor at " << p << ", t " << t;
        ASSERT_TRUE(Node()->getOrientation().yAxis().positionEquals(Ogre::Vector3::UNIT_Y, 1e-4f)) << "t " << t;
        if (m_Move->IsRunning() != running) {
            running = m_Move->IsRunning();
            // The new gait starts at the phase of the old one, then steps by the frame. (The
            // run starts in the very first frame, where the loop's start time is set.)
            const float expected = running ? std::fmod(loopBefore / 1.0f * 0.6f + kFrame, 0.6f)
                                           : std::fmod(runBefore / 0.6f * 1.0f + kFrame, 1.0f);
            const float actual = running ? Anim(kRun)->GetTime() : Anim(kStraight)->GetTime();
            switches.push_back({running, m_Move->GetDistanceToTarget(), expected, actual});
        }
    }
    EXPECT_LT(t, 30.0f) << m_Results.text;
    EXPECT_LT(Node()->getPosition().distance(goal), 1.5f * 25.0f + 5.0f) << Node()->getPosition();
    EXPECT_EQ("move:3 move:0 move:1 move:5", m_Results.Take());
    ASSERT_EQ(2u, switches.size());
    EXPECT_TRUE(switches[0].running);
    EXPECT_GT(switches[0].measure, 500.0f);
    EXPECT_NEAR(0.3f * 0.6f + kFrame, switches[0].actual, 1e-3f);
    EXPECT_FALSE(switches[1].running);
    EXPECT_LT(switches[1].measure, 220.0f);
    EXPECT_NEAR(switches[1].expected, switches[1].actual, 1e-3f);
    // Done: the walk and run groups fade out; the loops keep their blend.
    EXPECT_FLOAT_EQ(0.0f, Weight(kLoop)->GetFadeTarget());
    EXPECT_FLOAT_EQ(0.0f, Weight(kRunGroup)->GetWeight());
    EXPECT_EQ(0, m_Log.Errors()) << m_Log.All();
}

// One frame on a short straight path towards a bearing (degrees towards +x, the hero's left):
// the node turns by what lies beyond the walk mode's dead zone, the loops blend the rest.
TEST_F(MovementTest, SteeringByWalkMode)
{
    const struct {
        int mode;
        float bearing;
        float yaw;  // heading after the frame
        float straight, left, right;
    } cases[] = {
        {2, 10.0f, 0.0f, 0.6527f, 0.3473f, 0.0f},   // 2 sin 10
        {2, -10.0f, 0.0f, 0.6527f, 0.0f, 0.3473f},
        {2, 55.0f, 0.0f, 0.0f, 1.0f, 0.0f},         // within 60: the blend alone
        {2, 90.0f, 30.0f, 0.0f, 1.0f, 0.0f},
        {1, 5.0f, 0.0f, 0.6514f, 0.3486f, 0.0f},    // 4 sin 5
        {1, -90.0f, -60.0f, 0.0f, 0.0f, 1.0f},
        {0, 5.0f, 0.0f, 0.4771f, 0.5229f, 0.0f},    // 6 sin 5
        {0, -3.0f, 0.0f, 0.6860f, 0.0f, 0.3140f},
        {0, 45.0f, 25.0f, 0.0f, 1.0f, 0.0f},
        {0, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        m_Hero->ResetControls();
        Place(Ogre::Vector3(0, 0, 0), Ogre::Degree(0));
        m_Move->SetWalkMode(c.mode);
        const Ogre::Radian b = Ogre::Degree(c.bearing);
        m_Move->WalkPath(Flat({{0, 0, 0}, {200 * Ogre::Math::Sin(b), 0, 200 * Ogre::Math::Cos(b)}}));
        Frame(0.0f);
        ASSERT_TRUE(m_Move->IsActive());
        EXPECT_FALSE(m_Move->IsRunning());
        EXPECT_NEAR(c.yaw, Yaw(), 0.01f) << "mode " << c.mode << ", bearing " << c.bearing;
        EXPECT_NEAR(c.straight, Weight(kStraight)->GetWeight(), 1e-3f) << "mode " << c.mode << ", bearing " << c.bearing;
        EXPECT_NEAR(c.left, Weight(kLeft)->GetWeight(), 1e-3f) << "mode " << c.mode << ", bearing " << c.bearing;
        EXPECT_NEAR(c.right, Weight(kRight)->GetWeight(), 1e-3f) << "mode " << c.mode << ", bearing " << c.bearing;
    }
}

// The end distance follows the gait: 1.5 times the minimum walk distance with a foot down,
// half of it a quarter cycle later.
TEST_F(MovementTest, GoalCloseByEndsTheWalkByTheGaitPhase)
{
    const struct {
        float feet;
        float goal;
        bool walks;
    } cases[] = {{0.0f, 30.0f, false}, {0.5f, 36.0f, false}, {0.25f, 30.0f, true}, {0.0f, 40.0f, true}};
    for (const auto& c : cases) {
        m_Hero->ResetControls();
        m_Results.Take();
        Place(Ogre::Vector3(0, 0, 0), Ogre::Degree(0));
        m_Move->SetStartingFeetPosition(c.feet);
        m_Move->SetResultPending(true);
        m_Move->WalkPath(Flat({{0, 0, 0}, {0, 0, c.goal}}));
        Frame(0.0f);
        EXPECT_EQ(0.0f, Node()->getPosition().z) << "feet " << c.feet;
        if (c.walks) {
            EXPECT_EQ("move:3 move:0", m_Results.Take()) << "feet " << c.feet;
            EXPECT_TRUE(m_Move->IsActive());
        } else {
            EXPECT_EQ("move:3 move:0 move:1 move:5", m_Results.Take()) << "feet " << c.feet;
            EXPECT_FALSE(m_Move->IsActive());
        }
    }
    // No path at all: started, then done at the next update.
    m_Hero->ResetControls();
    m_Results.Take();
    m_Move->SetResultPending(true);
    m_Move->WalkPath({});
    Frame(0.0f);
    EXPECT_EQ("move:3 move:0 move:1 move:5", m_Results.Take());
}

TEST_F(MovementTest, ReplanningOnlyAlongTheCurrentLeg)
{
    Place(Ogre::Vector3(0, 0, 0), Ogre::Degree(0));
    m_Move->SetResultPending(true);
    m_Move->WalkPath(Flat({{0, 0, 0}, {0, 0, 300}}));
    Frame();
    ASSERT_TRUE(m_Move->IsActive());
    m_Results.Take();
    const struct {
        float bend;  // degrees between the first legs
        bool taken;
    } cases[] = {{0.0f, true}, {30.0f, true}, {36.0f, true}, {37.0f, false}, {90.0f, false}, {180.0f, false}};
    for (const auto& c : cases) {
        const Ogre::Vector3 from = Node()->getPosition();
        const Ogre::Radian b = Ogre::Degree(c.bend);
        const std::list<PathNode> next = Flat({from, from + Ogre::Vector3(Ogre::Math::Sin(b), 0, Ogre::Math::Cos(b)) * 250});
        const std::list<PathNode> before = m_Move->GetPath();
        EXPECT_EQ(c.taken, m_Move->TryUpdatePath(next)) << c.bend;
        const std::list<PathNode>& now = m_Move->GetPath();
        EXPECT_EQ((c.taken ? next : before).back().position, now.back().position) << c.bend;
        if (!c.taken)
            continue;
        // Back to the straight leg for the next case.
        EXPECT_TRUE(m_Move->TryUpdatePath(Flat({from, from + Ogre::Vector3(0, 0, 250)})));
    }
    // A path of one node is never taken, nor taken over.
    EXPECT_FALSE(m_Move->TryUpdatePath(Flat({{0, 0, 400}})));
    Frame();
    EXPECT_TRUE(m_Move->IsActive());
    EXPECT_EQ("", m_Results.Take()) << "no second activation, no result";
}

TEST_F(MovementTest, StopWalkingReportsOneCancel)
{
    Place(Ogre::Vector3(0, 0, 0), Ogre::Degree(0));
    m_Move->SetResultPending(true);
    m_Move->WalkPath(Flat({{0, 0, 0}, {0, 0, 300}}));
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ("move:3 move:0", m_Results.Take());
    m_Move->StopWalking();
    EXPECT_EQ("move:4", m_Results.Take());
    Frame();
    EXPECT_FALSE(m_Move->IsActive());
    EXPECT_TRUE(m_Move->GetPath().empty());
    EXPECT_EQ("move:5", m_Results.Take());
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ("", m_Results.Take());
}

TEST_F(MovementTest, NoRunWithoutPermissionOrRunLoop)
{
    for (int variant = 0; variant < 3; ++variant) {
        m_Hero->ResetControls();
        Place(Ogre::Vector3(0, 0, -250), Ogre::Degree(0));
        m_Move->SetRunAllowed(variant != 1);
        if (variant == 2) {
            ASSERT_TRUE(Weight(kRunGroup)->RemoveChild("run"));
        }
        m_Move->WalkPath(Flat({{0, 0, -250}, {0, 0, 1000}}));
        bool ran = false;
        for (int i = 0; i < 30; ++i) {
            Frame();
            ran = ran || m_Move->IsRunning();
        }
        // Only the first variant may run.
        EXPECT_EQ(variant == 0, ran) << "variant " << variant;
    }
}

// A running walker turns at most 90 degrees per second of game time, also when the wall
// clock says otherwise: a paused game turns nobody.
TEST_F(MovementTest, RunningTurnsFollowTheGameClock)
{
    Place(Ogre::Vector3(0, 0, 0), Ogre::Degree(0));
    m_Move->WalkPath(Flat({{0, 0, 0}, {0, 0, 3000}}));
    Frame();
    ASSERT_TRUE(m_Move->IsRunning());
    const struct {
        float dt;
        float wallMs;
        float turn;  // degrees the frame turns the runner back towards the path
    } cases[] = {{0.0f, 100.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.1f, 100.0f, 9.0f}, {0.05f, 500.0f, 4.5f}, {0.1f, 0.0f, 9.0f}};
    for (const auto& c : cases) {
        Node()->setOrientation(Ogre::Quaternion(Ogre::Degree(40), Ogre::Vector3::UNIT_Y));
        m_Clock.sinceLastUpdate = c.wallMs;
        Frame(c.dt);
        ASSERT_TRUE(m_Move->IsRunning());
        EXPECT_NEAR(40.0f - c.turn, Yaw(), 0.01f) << "dt " << c.dt << ", wall " << c.wallMs << " ms";
    }
}

// A reset (the puppet leaving the game) closes the walk blend at once and logs nothing; a
// normal end fades the walk group out and leaves the loops' blend.
TEST_F(MovementTest, ResetClosesTheWalkBlend)
{
    for (bool runFirst : {false, true}) {
        Place(Ogre::Vector3(0, 0, 0), Ogre::Degree(0));
        m_Move->SetResultPending(true);
        m_Move->WalkPath(Flat({{0, 0, 0}, {0, 0, runFirst ? 3000.0f : 240.0f}}));
        for (int i = 0; i < 20; ++i)
            Frame();
        ASSERT_EQ(runFirst, m_Move->IsRunning());
        m_Results.Take();
        m_Hero->SetActive(false);
        EXPECT_EQ("move:4", m_Results.Take());
        for (const char* path : {kLoop, kRunGroup, kStraight, kLeft, kRight}) {
            EXPECT_FLOAT_EQ(0.0f, Weight(path)->GetWeight()) << path;
            EXPECT_FALSE(Weight(path)->IsFading()) << path;
        }
        EXPECT_EQ(0, m_Log.Errors()) << m_Log.All();
        EXPECT_TRUE(m_Move->GetPath().empty());
        EXPECT_FALSE(m_Move->IsRunning());
        // Nothing plays on.
        const Ogre::Vector3 stopped = Node()->getPosition();
        m_Hero->cl_Puppet::Update(0.5f);
        EXPECT_TRUE(Node()->getPosition().positionEquals(stopped, 1e-4f));
        m_Hero->SetActive(true);
    }

    Place(Ogre::Vector3(0, 0, 0), Ogre::Degree(0));
    m_Move->SetResultPending(true);
    m_Move->WalkPath(Flat({{0, 0, 0}, {0, 0, 100}}));
    EXPECT_LT(WalkToTheEnd(5.0f), 5.0f);
    Frame();
    EXPECT_FALSE(m_Move->IsActive());
    EXPECT_TRUE(Weight(kLoop)->IsFading());
    EXPECT_FLOAT_EQ(0.0f, Weight(kLoop)->GetFadeTarget());
    EXPECT_FLOAT_EQ(1.0f, Weight(kStraight)->GetWeight() + Weight(kLeft)->GetWeight() + Weight(kRight)->GetWeight());
}

TEST_F(MovementTest, PathGeometry)
{
    const std::list<PathNode> path = Flat({{0, 0, 0}, {100, 0, 0}, {100, 0, 100}});
    EXPECT_FLOAT_EQ(200.0f, m_Move->GetPathLength(path));
    EXPECT_FLOAT_EQ(0.0f, m_Move->GetPathLength(Flat({{5, 0, 5}})));
    const struct {
        Ogre::Vector3 at;
        Ogre::Vector3 nearest;
        float ahead;
        Ogre::Vector3 aheadPoint;
        float toNext, toTarget;
    } cases[] = {
        {{50, 0, 10}, {50, 0, 0}, 30, {80, 0, 0}, 50, 250},
        {{50, 0, 10}, {50, 0, 0}, 80, {100, 0, 30}, 50, 250},
        {{50, 0, 10}, {50, 0, 0}, 500, {100, 0, 100}, 50, 250},
        {{100, 0, -10}, {100, 0, 0}, 20, {100, 0, 20}, 0, 200},    // at the corner
        {{-20, 0, 0}, {0, 0, 0}, 10, {10, 0, 0}, 100, 300},       // before the start
    };
    for (const auto& c : cases) {
        Node()->setPosition(c.at);
        EXPECT_TRUE(m_Move->GetPathPosition(path).positionEquals(c.nearest, 1e-3f)) << c.at;
        EXPECT_TRUE(m_Move->GetAheadPosition(path, c.ahead).positionEquals(c.aheadPoint, 1e-3f))
            << c.at << " " << c.ahead << ": " << m_Move->GetAheadPosition(path, c.ahead);
        m_Move->WalkPath(path);
        EXPECT_NEAR(c.toNext, m_Move->GetDistanceToNext(), 1e-3f) << c.at;
        EXPECT_NEAR(c.toTarget, m_Move->GetDistanceToTarget(), 1e-3f) << c.at;
    }
    Node()->setPosition(7, 0, 7);
    EXPECT_EQ(Ogre::Vector3(7, 0, 7), m_Move->GetPathPosition({}));
    EXPECT_EQ(Ogre::Vector3(3, 0, 3), m_Move->GetPathPosition(Flat({{3, 0, 3}})));
    EXPECT_EQ(Ogre::Vector3(3, 0, 3), m_Move->GetAheadPosition(Flat({{3, 0, 3}}), 50));
    m_Move->ClearPath();
    EXPECT_FLOAT_EQ(0.0f, m_Move->GetDistanceToNext());
}

TEST_F(MovementTest, ReadsItsElement)
{
    // The hero's own element.
    EXPECT_FLOAT_EQ(500.0f, m_Move->GetRunStartDistance());
    EXPECT_FLOAT_EQ(220.0f, m_Move->GetRunStopDistance());
    EXPECT_FLOAT_EQ(25.0f, m_Move->GetMinWalkDistance());
    const struct {
        const char* xml;
        float start, stop, walk;
    } cases[] = {
        {"<movectrl minstartrun='600' maxstoprun='100.5' stopwalk='10'/>", 600, 100.5f, 10},
        {"<movectrl minstartrun='far' maxstoprun='' stopwalk='nan'/>", 500, 220, 25},
        {"<movectrl minstartrun='1e39' maxstoprun='-1e39' stopwalk='inf'/>", 500, 220, 25},
        {"<movectrl/>", 500, 220, 25},
        {"<walkctrl minstartrun='600' maxstoprun='100' stopwalk='10'/>", 500, 220, 25},
    };
    for (const auto& c : cases) {
        cl_MovementControl control;
        TiXmlDocument doc;
        ASSERT_TRUE(ParseXml(doc, c.xml, "movectrl"));
        EXPECT_TRUE(control.FromXml(doc.RootElement())) << c.xml;
        EXPECT_FLOAT_EQ(c.start, control.GetRunStartDistance()) << c.xml;
        EXPECT_FLOAT_EQ(c.stop, control.GetRunStopDistance()) << c.xml;
        EXPECT_FLOAT_EQ(c.walk, control.GetMinWalkDistance()) << c.xml;
    }
    cl_MovementControl control;
    EXPECT_TRUE(control.FromXml(nullptr));
}

}  // namespace
