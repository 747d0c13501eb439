// The turn control turning the demo hero: stand turns blending the bracketing pair, walk
// turns handing over to the walk, the morph and exact match at the end, overrides, and
// turn lists it cannot play.
#include <algorithm>
#include <cmath>
#include "graphics/puppet/HeroControlsSupport.h"

namespace {

class TurnTest : public HeroControlsTest {
protected:
    void SetUp() override
    {
        HeroControlsTest::SetUp();
        Place(Ogre::Vector3(-300, 0, 100), Ogre::Degree(0));
        // What the character sets before a turn towards a point.
        m_Turn->SetNoAnimationThresholds(Ogre::Degree(3), 5.0f);
    }
    // A point at the given clockwise angle (seen from above) from the hero's heading.
    Ogre::Vector3 PointAt(float clockwise, float distance = 200.0f) const
    {
        const Ogre::Quaternion turn(Ogre::Degree(Yaw() - clockwise), Ogre::Vector3::UNIT_Y);
        return Node()->getPosition() + turn * Ogre::Vector3(0, 0, distance);
    }
    // Runs frames until the turn control reports a result that ends it; returns the seconds.
    float TurnToTheEnd(float limit = 5.0f)
    {
        float t = 0.0f;
        while (t < limit && !Ended()) {
            Frame();
            t += kFrame;
        }
        return t;
    }
    bool Ended() const
    {
        for (const char* end : {"turn:1", "turn:2", "turn:4"})
            if (m_Results.text.find(end) != std::string::npos)
                return true;
        return false;
    }
};

// Each angle ends within the tolerance, and the animations, not the morph, do the turning:
// half a second in, the hero has turned a good part of the way, clockwise.
TEST_F(TurnTest, StandTurnsEndAtTheAskedAngle)
{
    const struct {
        float angle;
        const char* results;
        float halfwayMin, halfwayMax;  // clockwise degrees turned after 0.5 s
    } cases[] = {
        {0.0f, "turn:1", 0.0f, 0.0f},  // already facing it: done at once
        {45.0f, "turn:3 turn:0 turn:1 turn:5", 10.0f, 30.0f},
        {90.0f, "turn:3 turn:0 turn:1 turn:5", 20.0f, 60.0f},
        {180.0f, "turn:3 turn:0 turn:1 turn:5", 40.0f, 120.0f},
        {270.0f, "turn:3 turn:0 turn:1 turn:5", 60.0f, 180.0f},
    };
    for (const auto& c : cases) {
        const float startYaw = Yaw();
        const Ogre::Vector3 start = Node()->getPosition();
        m_Turn->SetResultPending(true);
        m_Turn->TurnTo(PointAt(c.angle), TURNTYPE_STAND, Ogre::Degree(2));
        float t = 0.0f;
        float halfway = 0.0f;
        while (t < 5.0f && !Ended()) {
            Frame();
            t += kFrame;
            if (std::fabs(t - 0.5f) < kFrame / 2)
                halfway = Wrap(startYaw - Yaw());
        }
        EXPECT_EQ(c.results, m_Results.Take()) << c.angle;
        EXPECT_NEAR(0.0f, Wrap(startYaw - c.angle - Yaw()), 2.0f) << c.angle;
        EXPECT_TRUE(Node()->getPosition().positionEquals(start, 1e-3f)) << c.angle;
        if (c.angle > 0.0f) {
            EXPECT_GE(halfway, c.halfwayMin) << c.angle;
            EXPECT_LE(halfway, c.halfwayMax) << c.angle;
        }
        EXPECT_FALSE(m_Turn->IsTurnPending());
        Frame();
        EXPECT_FALSE(m_Turn->IsActive());
    }
    EXPECT_EQ(0, m_Log.Errors()) << m_Log.All();
}

// The two stand turns whose angles bracket the needed one, weighted by nearness.
TEST_F(TurnTest, StandTurnBlendsTheBracketingPair)
{
    const struct {
        float angle;
        const char* first;
        float firstWeight;
        const char* second;
        float secondWeight;
    } cases[] = {
        {90.0f, "skeletal/turn/180", 0.0f, "skeletal/turn/90", 1.0f},
        {135.0f, "skeletal/turn/180", 0.5f, "skeletal/turn/90", 0.5f},
        {45.0f, "skeletal/turn/90", 0.5f, "skeletal/turn/0", 0.5f},
        {300.0f, "skeletal/turn/360", 1.0f / 3.0f, "skeletal/turn/270", 2.0f / 3.0f},
        {200.0f, "skeletal/turn/270", 2.0f / 9.0f, "skeletal/turn/180", 7.0f / 9.0f},
    };
    for (const auto& c : cases) {
        m_Hero->ResetControls();
        Place(Ogre::Vector3(-300, 0, 100), Ogre::Degree(0));
        m_Turn->TurnTo(PointAt(c.angle), TURNTYPE_STAND, Ogre::Degree(2));
        Frame(0.0f);
        ASSERT_TRUE(m_Turn->IsActive());
        ASSERT_NE(nullptr, m_Turn->GetFirstAnimation());
        ASSERT_NE(nullptr, m_Turn->GetSecondAnimation());
        EXPECT_EQ(Weight(c.first), m_Turn->GetFirstAnimation()->GetWeightNode()) << c.angle;
        EXPECT_EQ(Weight(c.second), m_Turn->GetSecondAnimation()->GetWeightNode()) << c.angle;
        // Faded in over 0.2 s, from the start.
        for (auto w : {std::make_pair(c.first, c.firstWeight), std::make_pair(c.second, c.secondWeight)}) {
            EXPECT_TRUE(Weight(w.first)->IsFading()) << c.angle << " " << w.first;
            EXPECT_NEAR(w.second, Weight(w.first)->GetFadeTarget(), 1e-4f) << c.angle << " " << w.first;
            EXPECT_FLOAT_EQ(0.0f, Anim(w.first)->GetTime()) << c.angle << " " << w.first;
        }
        EXPECT_FLOAT_EQ(0.2f, m_Turn->GetRestoreFadeTime());
    }
}

// Within the no-animation thresholds the morph alone turns, for a quarter second, and no
// start is reported.
TEST_F(TurnTest, SmallTurnIsMorphedWithoutAnimation)
{
    m_Turn->SetResultPending(true);
    m_Turn->TurnTo(PointAt(2.5f), TURNTYPE_STAND, Ogre::Degree(1));
    const float t = TurnToTheEnd();
    EXPECT_EQ("turn:0 turn:1 turn:5", m_Results.Take());
    EXPECT_NEAR(0.25f, t, 2 * kFrame);
    EXPECT_NEAR(-2.5f, Yaw(), 1.0f);
    // Without tolerance the exact match at the end leaves it facing the point.
    const float before = Yaw();
    m_Turn->SetResultPending(true);
    m_Turn->TurnTo(PointAt(2.0f), TURNTYPE_STAND, Ogre::Degree(0));
    TurnToTheEnd();
    EXPECT_EQ("turn:0 turn:1 turn:5", m_Results.Take());
    EXPECT_NEAR(before - 2.0f, Yaw(), 0.01f);
}

// Onto a spot facing a direction: the turn ends exactly there, whatever the animations did.
TEST_F(TurnTest, TurnOntoASpot)
{
    const struct {
        Ogre::Vector3 offset;
        float facing;  // yaw to face at the end
    } cases[] = {{{20, 0, 0}, -90.0f}, {{0, 0, -15}, 180.0f}, {{3, 0, 3}, 0.0f}};
    for (const auto& c : cases) {
        const Ogre::Vector3 spot = Node()->getPosition() + c.offset;
        const Ogre::Vector3 direction = Ogre::Quaternion(Ogre::Degree(c.facing), Ogre::Vector3::UNIT_Y) * Ogre::Vector3::UNIT_Z;
        m_Turn->SetResultPending(true);
        m_Turn->TurnTo(spot, direction, TURNTYPE_STAND, Ogre::Degree(0), 0.0f);
        TurnToTheEnd();
        EXPECT_NE(std::string::npos, m_Results.Take().find("turn:1")) << c.facing;
        EXPECT_TRUE(Node()->getPosition().positionEquals(spot, 1e-3f)) << Node()->getPosition() << " " << spot;
        EXPECT_NEAR(0.0f, Wrap(c.facing - Yaw()), 0.05f) << c.facing;
        Frame();
    }
}

// A second request while a turn runs fades the running animations out over 0.1 s and
// starts the new turn without a new activation.
TEST_F(TurnTest, NewRequestOverridesTheRunningTurn)
{
    const float startYaw = Yaw();
    m_Turn->SetResultPending(true);
    m_Turn->TurnTo(PointAt(90.0f), TURNTYPE_STAND, Ogre::Degree(2));
    for (int i = 0; i < 18; ++i)
        Frame();
    EXPECT_EQ("turn:3 turn:0", m_Results.Take());
    // Back past the start, to 30 degrees anticlockwise of it: the pair 270/360 takes over.
    const Ogre::Vector3 target = Node()->getPosition() +
                                 Ogre::Quaternion(Ogre::Degree(startYaw + 30.0f), Ogre::Vector3::UNIT_Y) * Ogre::Vector3(0, 0, 200);
    m_Turn->TurnTo(target, TURNTYPE_STAND, Ogre::Degree(2));
    EXPECT_EQ("turn:3", m_Results.Take());
    for (const char* old : {"skeletal/turn/90", "skeletal/turn/180"}) {
        EXPECT_FLOAT_EQ(0.0f, Weight(old)->GetFadeTarget()) << old;
    }
    EXPECT_TRUE(Weight("skeletal/turn/90")->IsFading());
    EXPECT_NEAR(0.1f, Weight("skeletal/turn/90")->GetFadeOutTime(), 1e-5f);
    ASSERT_NE(nullptr, m_Turn->GetFirstAnimation());
    EXPECT_EQ(Weight("skeletal/turn/360"), m_Turn->GetFirstAnimation()->GetWeightNode());
    TurnToTheEnd();
    EXPECT_EQ("turn:1 turn:5", m_Results.Take());
    EXPECT_NEAR(0.0f, Wrap(startYaw + 30.0f - Yaw()), 2.0f);

    // Overridden by a request it already meets: it ends once the fades are done.
    m_Turn->SetResultPending(true);
    m_Turn->TurnTo(PointAt(90.0f), TURNTYPE_STAND, Ogre::Degree(2));
    for (int i = 0; i < 18; ++i)
        Frame();
    m_Turn->TurnTo(PointAt(0.0f), TURNTYPE_STAND, Ogre::Degree(2));
    EXPECT_EQ(nullptr, m_Turn->GetFirstAnimation());
    EXPECT_LT(TurnToTheEnd(), 0.15f);
    EXPECT_EQ("turn:3 turn:0 turn:1 turn:5", m_Results.Take());
}

// A walk turn plays the walk turn nearest the angle, then the walk starts at its final feet
// position, as a character starts it.
TEST_F(TurnTest, WalkTurnHandsOverToTheWalk)
{
    const struct {
        float angle;
        const char* animation;
        float feet;
    } cases[] = {
        {90.0f, "skeletal/turn/walk/90", 0.0f},
        {180.0f, "skeletal/turn/walk/180", 0.5f},
        {250.0f, "skeletal/turn/walk/270", 0.0f},
        {20.0f, "skeletal/turn/walk/0", 0.0f},
        {350.0f, "skeletal/turn/walk/0", 0.0f},  // listed again as 360
    };
    // Every walk goes along +x to the same goal; the hero starts turned away from it.
    const Ogre::Vector3 start(-450, 0, 150), goal(-50, 0, 150);
    for (const auto& c : cases) {
        Place(start, Ogre::Degree(90.0f + c.angle));
        std::list<PathNode> path;
        m_Nav.FindPath(Node()->getPosition(), goal, path);
        ASSERT_GE(path.size(), 2u);
        const Ogre::Vector3 ahead = m_Move->GetAheadPosition(path, 60.0f);
        m_Results.walkAfterTurn = path;
        m_Turn->SetResultPending(true);
        m_Turn->TurnTo(ahead, TURNTYPE_WALK, Ogre::Degree(10));
        Frame();
        ASSERT_NE(nullptr, m_Turn->GetFirstAnimation()) << c.angle;
        EXPECT_EQ(Weight(c.animation), m_Turn->GetFirstAnimation()->GetWeightNode())
            << c.angle << ": " << m_Turn->GetFirstAnimation()->GetWeightNode()->GetPath() << " at "
            << m_Turn->GetAngleToTarget().valueDegrees() << " path " << path.size();
        EXPECT_FLOAT_EQ(c.feet, m_Turn->GetFinalFeetPosition()) << c.angle;
        EXPECT_FLOAT_EQ(-1.0f, m_Turn->GetRestoreFadeTime());
        // Turn until the walk takes over.
        float t = 0.0f;
        float loopAtStart = -1.0f;
        while (t < 15.0f && m_Results.text.find("move:1") == std::string::npos) {
            Frame();
            t += kFrame;
            // Set for all three loops; those that play have taken one step.
            if (loopAtStart < 0.0f && m_Move->IsActive())
                for (const char* loop : {"straight_fast", "left", "right"})
                    loopAtStart = std::max(loopAtStart, Anim(std::string("skeletal/walk/loop/") + loop)->GetTime());
        }
        EXPECT_EQ("turn:3 turn:0 turn:1 turn:5 move:3 move:0 move:1 move:5", m_Results.Take()) << c.angle;
        EXPECT_NEAR(c.feet + kFrame, loopAtStart, 1e-3f) << c.angle;
        EXPECT_LT(Node()->getPosition().distance(goal), 1.5f * 25.0f + 5.0f) << c.angle;
        for (int i = 0; i < 60; ++i)
            Frame();
    }
    EXPECT_EQ(0, m_Log.Errors()) << m_Log.All();
}

// In tight and narrow places a walk turn ends facing its target exactly, and in tight ones
// the animation's own rotation is left out, so the morph does the turning; in open places
// an error within the tolerance stays.
TEST_F(TurnTest, WalkTurnByWalkMode)
{
    const struct {
        int mode;
        float turnedHalfway;  // clockwise degrees after 0.5 s, before the morph
        float endTolerance;
    } cases[] = {{0, 0.0f, 0.05f}, {1, 40.0f, 0.05f}, {2, 40.0f, 10.0f}};
    for (const auto& c : cases) {
        Place(Ogre::Vector3(-200, 0, 0), Ogre::Degree(0));
        const float startYaw = Yaw();
        m_Turn->SetWalkMode(c.mode);
        const Ogre::Vector3 target = PointAt(90.0f, 400.0f);
        m_Turn->SetResultPending(true);
        m_Turn->TurnTo(target, TURNTYPE_WALK, Ogre::Degree(10));
        float t = 0.0f;
        while (t < 5.0f && !Ended()) {
            Frame();
            t += kFrame;
            if (std::fabs(t - 0.5f) < kFrame / 2) {
                EXPECT_NEAR(c.turnedHalfway, Wrap(startYaw - Yaw()), c.mode == 0 ? 0.01f : 15.0f) << c.mode;
            }
        }
        EXPECT_EQ("turn:3 turn:0 turn:1 turn:5", m_Results.Take()) << c.mode;
        const Ogre::Vector3 toTarget = target - Node()->getPosition();
        const float facing = Ogre::Degree(Ogre::Math::ATan2(toTarget.x, toTarget.z)).valueDegrees();
        EXPECT_NEAR(0.0f, Wrap(facing - Yaw()), c.endTolerance) << c.mode;
        Frame();
    }
}

// Turn lists it cannot play: a logged error and a failed turn; the hero stays as it was.
TEST_F(TurnTest, UnplayableTurnListsFail)
{
    const struct {
        const char* turns;
        en_TurnType type;
        float angle;
        const char* error;
    } cases[] = {
        {"<turn type='walk' angle='90' anim='skeletal/turn/walk/90'/>", TURNTYPE_STAND, 90.0f, "at least two stand turns"},
        {"<turn type='stand' angle='0' anim='skeletal/turn/0'/>", TURNTYPE_STAND, 90.0f, "at least two stand turns"},
        {"", TURNTYPE_STAND, 45.0f, "at least two stand turns"},
        {"<turn type='stand' angle='0' anim='skeletal/turn/0'/><turn type='stand' angle='90' anim='skeletal/turn/none'/>",
         TURNTYPE_STAND, 45.0f, "names no animation"},
        {"<turn type='stand' angle='0' anim='skeletal/turn/0'/>", TURNTYPE_WALK, 90.0f, "has no walk turn"},
        {"<turn type='walk' angle='90' anim='nowhere/walk'/>", TURNTYPE_WALK, 90.0f, "names no animation"},
        {"<turn type='walk' angle='900' anim='skeletal/turn/walk/90'/>", TURNTYPE_WALK, 90.0f, "within a full turn"},
    };
    for (const auto& c : cases) {
        TiXmlDocument doc;
        ASSERT_TRUE(ParseXml(doc, std::string("<turnctrl>") + c.turns + "</turnctrl>", "turns"));
        ASSERT_TRUE(m_Turn->FromXml(doc.RootElement()));
        const float startYaw = Yaw();
        m_Log.ClearLogCache();
        m_Turn->SetResultPending(true);
        m_Turn->TurnTo(PointAt(c.angle), c.type, Ogre::Degree(2));
        Frame();
        EXPECT_EQ("turn:0 turn:2 turn:5", m_Results.Take()) << c.turns;
        EXPECT_EQ(1, m_Log.Count("cannot turn: ", LOGTYPE_ERROR)) << m_Log.All();
        EXPECT_EQ(1, m_Log.Count(c.error, LOGTYPE_ERROR)) << m_Log.All();
        EXPECT_FALSE(m_Turn->IsTurnPending());
        EXPECT_FALSE(m_Turn->IsActive());
        for (int i = 0; i < 30; ++i)
            Frame();
        EXPECT_FLOAT_EQ(startYaw, Yaw()) << c.turns;
        EXPECT_EQ("", m_Results.Take());
    }
}

TEST_F(TurnTest, ResetDropsTheTurn)
{
    m_Turn->SetResultPending(true);
    m_Turn->TurnTo(PointAt(135.0f), TURNTYPE_STAND, Ogre::Degree(2));
    for (int i = 0; i < 10; ++i)
        Frame();
    m_Results.Take();
    m_Hero->SetActive(false);
    EXPECT_EQ("turn:4", m_Results.Take());
    for (const char* path : {"skeletal/turn/90", "skeletal/turn/180"}) {
        EXPECT_FLOAT_EQ(0.0f, Weight(path)->GetWeight()) << path;
        EXPECT_FALSE(Weight(path)->IsFading()) << path;
    }
    EXPECT_FALSE(m_Turn->IsTurnPending());
    EXPECT_EQ(nullptr, m_Turn->GetFirstAnimation());
    EXPECT_FLOAT_EQ(0.2f, m_Turn->GetRestoreFadeTime());
    EXPECT_EQ(0, m_Log.Errors()) << m_Log.All();
    m_Hero->SetActive(true);
    Frame();
    EXPECT_FALSE(m_Turn->IsActive());
}

TEST_F(TurnTest, ReadsItsElement)
{
    // The hero's own list: stand turns first, each kind in file order.
    const cl_TurnControl::TurnList& turns = m_Turn->GetTurns();
    ASSERT_EQ(10u, turns.size());
    std::vector<std::string> order;
    for (const auto& t : turns)
        order.push_back((t.first == TURNTYPE_STAND ? "stand " : "walk ") + std::to_string(int(t.second.angle.valueDegrees() + 0.5f)));
    EXPECT_EQ((std::vector<std::string>{"stand 0", "stand 90", "stand 180", "stand 270", "stand 360", "walk 0", "walk 90",
                                        "walk 180", "walk 270", "walk 360"}),
              order);
    EXPECT_FLOAT_EQ(0.25f, m_Turn->GetMorphDuration());

    cl_TurnControl control;
    TiXmlDocument doc;
    ASSERT_TRUE(ParseXml(doc,
                         "<turnctrl morphduration='0.4'>"
                         "<turn type='walk' angle='90' anim='a' finalFeetPos='0.25'/>"
                         "<turn type='stand' angle='45.5' anim='b'/>"
                         "<turn type='run' angle='10' anim='c'/>"
                         "<turn type='stand' anim='d'/>"
                         "<turn type='stand' angle='10'/>"
                         "<turn type='walk' angle='180' anim='e' finalFeetPos='x'/>"
                         "</turnctrl>",
                         "turns"));
    EXPECT_TRUE(control.FromXml(doc.RootElement()));
    EXPECT_FLOAT_EQ(0.4f, control.GetMorphDuration());
    ASSERT_EQ(3u, control.GetTurns().size());
    auto it = control.GetTurns().begin();
    EXPECT_EQ("b", it->second.animation);
    EXPECT_NEAR(45.5f, it->second.angle.valueDegrees(), 1e-4f);
    ++it;
    EXPECT_EQ("a", it->second.animation);
    EXPECT_FLOAT_EQ(0.25f, it->second.finalFeetPosition);
    EXPECT_NEAR(Ogre::Math::HALF_PI, it->second.angle.valueRadians(), 1e-6f);
    ++it;
    EXPECT_EQ("e", it->second.animation);
    EXPECT_FLOAT_EQ(0.0f, it->second.finalFeetPosition);
    EXPECT_EQ(2, m_Log.Count("Skipped a turn", LOGTYPE_WARNING));
    EXPECT_FALSE(control.FromXml(nullptr));
    EXPECT_TRUE(control.GetTurns().empty());
}

// Numbers that are no finite float are reported: the morph duration keeps its default, a turn
// without a usable angle is skipped, a foot position that is no number is 0.
TEST_F(TurnTest, NumbersThatAreNoFiniteFloatAreRefused)
{
    const struct {
        const char* text;
        bool good;
    } cases[] = {{"nan", false}, {"inf", false}, {"1e39", false}, {"-1e39", false}, {"0.5", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        m_Log.lines.clear();
        const std::string v = c.text;
        cl_TurnControl control;
        TiXmlDocument doc;
        ASSERT_TRUE(ParseXml(doc,
                             "<turnctrl morphduration='" + v + "'><turn type='walk' angle='" + v +
                                 "' anim='a'/><turn type='stand' angle='90' anim='b' finalFeetPos='" + v +
                                 "'/></turnctrl>",
                             "turns"));
        EXPECT_TRUE(control.FromXml(doc.RootElement()));
        EXPECT_FLOAT_EQ(c.good ? 0.5f : 0.25f, control.GetMorphDuration());
        ASSERT_EQ(c.good ? 2u : 1u, control.GetTurns().size());
        const auto& stand = *std::find_if(control.GetTurns().begin(), control.GetTurns().end(),
                                          [](const auto& t) { return t.second.animation == "b"; });
        EXPECT_FLOAT_EQ(c.good ? 0.5f : 0.0f, stand.second.finalFeetPosition);
        // Morph duration, angle, the skipped turn, foot position.
        const int warnings = m_Log.Count(LOGTYPE_WARNING, "finite") + m_Log.Count("Skipped a turn", LOGTYPE_WARNING);
        EXPECT_EQ(c.good ? 0 : 4, warnings) << m_Log.All();
    }
}

// The angle grows clockwise seen from above; tolerances wrap around 360 degrees.
TEST_F(TurnTest, AnglesAndTolerances)
{
    EXPECT_FLOAT_EQ(0.0f, m_Turn->GetAngleToTarget().valueDegrees()) << "nothing pending";
    m_Turn->TurnTo(PointAt(0.0f), TURNTYPE_STAND, Ogre::Degree(5));
    const struct {
        float clockwise;
        bool within;
    } cases[] = {{0.0f, true}, {4.9f, true}, {5.1f, false}, {90.0f, false}, {180.0f, false}, {270.0f, false}, {356.0f, true}};
    for (const auto& c : cases) {
        const float angle = m_Turn->GetAngleToTarget(PointAt(c.clockwise)).valueDegrees();
        EXPECT_NEAR(c.clockwise, angle, 0.01f);
        EXPECT_EQ(c.within, m_Turn->IsAngleWithinTolerance(Ogre::Degree(angle), Ogre::Degree(5))) << c.clockwise;
    }
    // A point on the hero's left (+x) reads above 180.
    EXPECT_NEAR(270.0f, m_Turn->GetAngleToTarget(Node()->getPosition() + Ogre::Vector3(50, 0, 0)).valueDegrees(), 0.01f);
    EXPECT_FALSE(m_Turn->IsTurnRequired());
    for (int mode : {0, 1, 2}) {
        m_Turn->SetWalkMode(mode);
        m_Turn->TurnTo(PointAt(0.0f), TURNTYPE_WALK, Ogre::Degree(5));
        EXPECT_EQ(mode == 2, m_Turn->IsWithinTolerance()) << mode;
        EXPECT_TRUE(m_Turn->IsTurnRequired());
    }
}

}  // namespace
