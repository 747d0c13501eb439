// The look-at control on the demo hero, read from the hero's character file: where the head
// and the eyes end up for targets around the hero, turn speeds, eye sweeps, results, limits.
#include <OgreAnimation.h>
#include <OgreBone.h>
#include <OgreSkeletonInstance.h>
#include <OgreSkeletonManager.h>
#include <cmath>
#include <random>
#include <set>
#include <sstream>
#include "graphics/puppet/cl_FocusTargetControl.h"
#include "graphics/puppet/cl_PuppetAnimWeight.h"
#include "graphics/puppet/CharacterControlElement.h"
#include "graphics/puppet/PuppetTestSupport.h"

namespace {

using Focus = cl_FocusTargetControl;

// A direction in the hero's own axes: yaw to its left (+x), pitch upwards; the hero faces +z.
Ogre::Vector3 Direction(float yaw, float pitch)
{
    // The result has length 1, so multiplying it by a distance gives a point that far away. Yaw 30
    // and pitch 0 give (0.5, 0, 0.866); a pitch of 90 gives straight up, whatever the yaw.
    const float y = Ogre::Degree(yaw).valueRadians(), p = Ogre::Degree(pitch).valueRadians();
    return Ogre::Vector3(std::sin(y) * std::cos(p), std::sin(p), std::cos(y) * std::cos(p));
}

// Angles measured with atan2, which stays precise near 0 where acos does not.
float DegreesBetween(const Ogre::Vector3& a, const Ogre::Vector3& b)
{
    // The lengths of both vectors cancel out between sine and cosine part, so callers may pass
    // plain differences of points without normalising them. The result lies between 0 and 180 and
    // has no sign. A zero vector would read as 0 degrees, so it must not be passed as an expected
    // direction.
    return Ogre::Math::ATan2(a.crossProduct(b).length(), a.dotProduct(b)).valueDegrees();
}

// Size of the turn between two orientations, 0 to 180 degrees, without axis or sign.
float TurnDegrees(const Ogre::Quaternion& from, const Ogre::Quaternion& to)
{
    const Ogre::Quaternion d = from.Inverse() * to;
    // The vector part has the length of the sine of half the angle and w is its cosine. For a
    // right angle both are 0.7071, atan2 gives 45 and doubling gives 90. The absolute value of w
    // makes q and -q, which are the same turn, measure alike; without it -q would give 360 minus
    // the angle.
    return 2.0f * Ogre::Math::ATan2(Ogre::Vector3(d.x, d.y, d.z).length(), std::abs(d.w)).valueDegrees();
}

// Use this rather than operator== where a value was computed: == compares the four components and
// would tell q from -q. The tests keep == for orientations that must be restored or left exactly
// as they were.
bool SameTurn(const Ogre::Quaternion& a, const Ogre::Quaternion& b, float degrees = 0.01f)
{
    return TurnDegrees(a, b) <= degrees;
}

// Fixture for the tests that need a whole hero. The helpers read poses back from the Ogre skeleton
// and scene node, so most expectations judge what the hero shows rather than what the control says
// about itself.
class FocusTest : public PuppetTest {
protected:
    // Both pointers are borrowed. The control belongs to the puppet once it has been added, so
    // focus must not be used after the puppet or its control is gone.
    struct st_Looker {
        cl_ControlledPuppet* puppet = nullptr;
        Focus* focus = nullptr;
    };
    // A hero with its focus control from the character file, active on the clock.
    st_Looker MakeLooker(const std::string& name = "hero", const char* xml = nullptr)
    {
        // Without xml the control reads the hero's own focusctrl element; with xml it reads the
        // root element of that text, which lets a test choose its own bones and limits.
        st_Looker l;
        l.puppet = MakeControlledHero(name);
        auto control = std::make_unique<Focus>();
        cl_CharacterControlElement heroElement("hero", "focusctrl");
        // Declared outside the branch because the document owns its elements: element would dangle
        // at FromXml if the document went away with the if block.
        TiXmlDocument doc;
        TiXmlElement* element = heroElement.Element();
        if (xml) {
            ParseXml(doc, xml, "focus test");
            element = doc.RootElement();
        }
        // These are EXPECT checks because the ASSERT macros return without a value, which a
        // function returning st_Looker does not allow. After a failure the setup therefore goes
        // on.
        EXPECT_NE(nullptr, element);
        EXPECT_TRUE(control->FromXml(element));
        // The plain pointer has to be taken before the move below, which leaves control empty.
        l.focus = control.get();
        EXPECT_TRUE(l.puppet->AddControl("focus", std::move(control)));
        l.puppet->SetActive(true);
        return l;
    }
    static void Run(cl_ControlledPuppet* p, float seconds, float dt = 1.0f / 30.0f)
    {
        // The time is rounded up to whole frames, so the puppet gets at least about the seconds
        // asked for and often a little more. Tests that depend on exact time call Update
        // themselves.
        for (float t = 0.0f; t < seconds; t += dt)
            p->Update(dt);
    }
    // Ogre throws for a name the skeleton does not have, so a misspelt bone ends the test instead
    // of returning null.
    static Ogre::Bone* Bone(cl_ControlledPuppet* p, const char* name) { return p->GetSkeleton()->getBone(name); }
    static Ogre::Quaternion WorldOrientation(cl_ControlledPuppet* p, const char* name)
    {
        Ogre::Bone* b = Bone(p, name);
        // Marks the cached derived transform as out of date, so that the next line works from the
        // bone's present local orientation and not from the last one computed.
        b->needUpdate(true);
        // The bone's derived orientation is relative to the skeleton, so the scene node's
        // orientation goes in front to reach world space.
        return p->GetSceneNode()->_getDerivedOrientation() * b->_getDerivedOrientation();
    }
    static Ogre::Vector3 WorldPosition(cl_ControlledPuppet* p, const char* name)
    {
        Ogre::Bone* b = Bone(p, name);
        b->needUpdate(true);
        Ogre::SceneNode* n = p->GetSceneNode();
        // Scale, then rotation, then translation, the order in which Ogre applies a node's
        // transform. Leaving out the scale would put the head of an enlarged hero too low.
        return n->_getDerivedOrientation() * (n->_getDerivedScale() * b->_getDerivedPosition()) +
               n->_getDerivedPosition();
    }
    // The head looks along its -z axis, the eyes along their x axis.
    static Ogre::Vector3 HeadForward(cl_ControlledPuppet* p)
    {
        return WorldOrientation(p, "head") * Ogre::Vector3::NEGATIVE_UNIT_Z;
    }
    static Ogre::Vector3 EyeForward(cl_ControlledPuppet* p, const char* eye)
    {
        return WorldOrientation(p, eye) * Ogre::Vector3::UNIT_X;
    }

    cl_TestGameTime m_Clock;
};

TEST_F(FocusTest, TheHeroReadsItsFocusControlFromItsCharacterFile)
{
    st_Looker hero = MakeLooker();
    ASSERT_TRUE(hero.focus->GetHead().bone);
    EXPECT_EQ("head", hero.focus->GetHead().bone->GetBoneName());
    // The type of the constraint tells which attributes were read: this one has a limit per side,
    // while the eyes' cl_Constraint, checked below, has one angle for every direction.
    auto* head = dynamic_cast<Focus::cl_ConstraintEx*>(hero.focus->GetHead().constraint.get());
    ASSERT_NE(nullptr, head);
    // Aiming works on an x axis, but the head looks along its -z axis. The correction bridges the
    // two, and the head's limits have to be measured in the same corrected space.
    EXPECT_TRUE(SameTurn(head->GetSpace(), Focus::HEAD_CORRECTION));
    ASSERT_TRUE(hero.focus->GetLeftEye().bone && hero.focus->GetRightEye().bone);
    EXPECT_EQ("eye_l", hero.focus->GetLeftEye().bone->GetBoneName());
    EXPECT_EQ("eye_r", hero.focus->GetRightEye().bone->GetBoneName());
    EXPECT_NE(nullptr, dynamic_cast<Focus::cl_Constraint*>(hero.focus->GetLeftEye().constraint.get()));
    // At rest the head and both eyes face where the hero faces.
    EXPECT_LT(DegreesBetween(Ogre::Vector3::UNIT_Z, HeadForward(hero.puppet)), 0.01f);
    EXPECT_LT(DegreesBetween(Ogre::Vector3::UNIT_Z, EyeForward(hero.puppet, "eye_l")), 0.01f);
    EXPECT_LT(DegreesBetween(Ogre::Vector3::UNIT_Z, EyeForward(hero.puppet, "eye_r")), 0.01f);
}

// The hero's head limits: 50 degrees to either side, 25 up, 35 down. It follows a target
// within 1.2 times its limits from rest, up to 1.4 times once turned, and gives up beyond 1.75.
TEST_F(FocusTest, TargetsAroundTheHeroAgainstWhereTheHeadEndsUp)
{
    struct st_Case {
        const char* name;
        float yaw, pitch;            // of the target, seen from the head
        float headYaw, headPitch;    // where the head ends up facing
        bool beyond;
        bool focused;
    };
    // Sideways the limit of 50 gives 60 from rest, 70 once turned and 87.5 before giving up. A
    // target at 65 is first held at 60 and then reached. At 74 the head stops at 70, 4 degrees
    // short, which still counts as focused; at 80 it is 10 short and does not. Upwards 25 gives 35
    // and 43.75, so 42 is held at 35 while 60 sends the head back to rest.
    const st_Case cases[] = {
        {"ahead", 0, 0, 0, 0, false, true},
        {"left, within reach from rest", 40, 0, 40, 0, false, true},
        {"right, within reach from rest", -40, 0, -40, 0, false, true},
        {"left, reached once turned", 65, 0, 65, 0, false, true},
        {"left, just past the turned limit", 74, 0, 70, 0, false, true},
        {"left, past the turned limit", 80, 0, 70, 0, false, false},
        {"right, past the turned limit", -85, 0, -70, 0, false, false},
        {"left, beyond reach", 95, 0, 0, 0, true, false},
        {"behind", 180, 0, 0, 0, true, false},
        {"above, within reach", 0, 20, 0, 20, false, true},
        {"above, past the turned limit", 0, 42, 0, 35, false, false},
        {"above, beyond reach", 0, 60, 0, 0, true, false},
        {"below, within reach", 0, -30, 0, -30, false, true},
        {"left and up", 30, 15, 30, 15, false, true},
    };
    for (const st_Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new hero for each case, since the reach depends on whether the head is already turned.
        st_Looker hero = MakeLooker(c.name);
        // Measured before the first update, while the head is at rest, because the head is aimed
        // from that point.
        const Ogre::Vector3 eyes = WorldPosition(hero.puppet, "head");
        const Ogre::Vector3 target = eyes + 5000.0f * Direction(c.yaw, c.pitch);
        // With a sweep of 0 the eyes hold still on the target, so their direction can be compared
        // closely.
        hero.focus->SetFocusTarget(target, Ogre::Degree(0));
        // Even at the slowest speed of 45 degrees per second the longest turn here, 70 degrees,
        // takes under 1.6 seconds, so the pose has settled.
        Run(hero.puppet, 5.0f);
        EXPECT_LT(DegreesBetween(Direction(c.headYaw, c.headPitch), HeadForward(hero.puppet)), 0.05f);
        EXPECT_EQ(c.beyond, hero.focus->IsHeadBeyondLimit());
        EXPECT_EQ(c.focused, hero.focus->IsFocused());
        // Giving up on a target brings the head to rest but does not end the control: it stays
        // active as long as the target is set.
        EXPECT_TRUE(hero.focus->IsActive());
        // The eyes follow wherever the head does; beyond reach they rest.
        for (const char* eye : {"eye_l", "eye_r"}) {
            // Measured from each eye's own present position, which moves as the head turns, and
            // not from the head.
            const Ogre::Vector3 expected = c.beyond ? Ogre::Vector3::UNIT_Z : target - WorldPosition(hero.puppet, eye);
            EXPECT_LT(DegreesBetween(expected, EyeForward(hero.puppet, eye)), 0.1f) << eye;
        }
    }
}

// Where the head stops short, the eyes make up the rest, as far as their own limit allows.
TEST_F(FocusTest, TheEyesStopAtTheirLimit)
{
    // The target at 82 degrees lies past the 70 the head can reach and short of the 87.5 where it
    // gives up, which leaves 12 degrees for the eyes. The left eye may add 5 and stops at 75; the
    // right one may add 30 and gets there. The eyes' limits are not stretched as the head's are.
    st_Looker hero = MakeLooker("short-sighted", R"(<focusctrl>
        <headbone boneref="head"><constraint left="50" right="50" up="25" down="35"/></headbone>
        <lefteyebone boneref="eye_l"><constraint maxangle="5"/></lefteyebone>
        <righteyebone boneref="eye_r"><constraint maxangle="30"/></righteyebone></focusctrl>)");
    const Ogre::Vector3 target = WorldPosition(hero.puppet, "head") + 5000.0f * Direction(-82, 0);
    hero.focus->SetFocusTarget(target, Ogre::Degree(0));
    Run(hero.puppet, 3.0f);
    EXPECT_LT(DegreesBetween(Direction(-70, 0), HeadForward(hero.puppet)), 0.05f);
    EXPECT_LT(DegreesBetween(Direction(-75, 0), EyeForward(hero.puppet, "eye_l")), 0.2f);  // 5 more, nearly level
    EXPECT_LT(DegreesBetween(target - WorldPosition(hero.puppet, "eye_r"), EyeForward(hero.puppet, "eye_r")), 0.1f);
}

// World and hero axes differ here, so a mix-up of the two, or a forgotten scale, shows up as a
// wrong direction.
TEST_F(FocusTest, ATurnedAndScaledHeroLooksAtThePoint)
{
    st_Looker hero = MakeLooker();
    Ogre::SceneNode* node = hero.puppet->GetSceneNode();
    node->setPosition(300, 0, -200);
    node->yaw(Ogre::Degree(90));
    node->setScale(1.5f, 1.5f, 1.5f);
    const Ogre::Vector3 head = WorldPosition(hero.puppet, "head");
    // Checks the helper before anything relies on it: the head sits 160 high in the unscaled hero,
    // and 160 times 1.5 is 240.
    ASSERT_TRUE(head.positionEquals(Ogre::Vector3(300, 240, -200), 1e-3f));
    // Far ahead and a little to the left and up, then close in front of the face, where the eyes
    // turn inwards.
    const Ogre::Vector3 targets[] = {head + node->getOrientation() * (400.0f * Direction(30, 7)),
                                     head + node->getOrientation() * Ogre::Vector3(0, 20, 90)};
    for (const Ogre::Vector3& target : targets) {
        SCOPED_TRACE(target);
        hero.focus->SetFocusTarget(target, Ogre::Degree(0));
        Run(hero.puppet, 4.0f);
        EXPECT_TRUE(hero.focus->IsFocused());
        // Aimed from where the head sits at rest.
        EXPECT_LT(DegreesBetween(target - head, HeadForward(hero.puppet)), 0.05f);
        for (const char* eye : {"eye_l", "eye_r"})
            EXPECT_LT(DegreesBetween(target - WorldPosition(hero.puppet, eye), EyeForward(hero.puppet, eye)), 0.1f)
                << eye;
    }
    // Close in front, the eyes do not look parallel.
    EXPECT_GT(DegreesBetween(EyeForward(hero.puppet, "eye_l"), EyeForward(hero.puppet, "eye_r")), 5.0f);
}

// Small turns are slow, turns of a right angle and more run at 200 degrees per second, and a
// turn that fits into one frame ends exactly on the target.
TEST_F(FocusTest, TheHeadTurnsFasterTheFurtherItHasToGo)
{
    struct st_Case {
        const char* name;
        float fromYaw;  // where the head looks first; 0: at rest
        float toYaw;
        float dt;
        float firstStep;  // degrees turned in the first frame
    };
    // The speed rises in a line from 45 degrees per second at 0 to 200 at 90 and stays there. With
    // 45.5 to go, 45 counts: 45 + 155 * 45 / 90 is 122.5, or 12.25 in 0.1 s. With 0.9 to go, 0
    // counts, so 45 per second gives 0.45 in 0.01 s. With 20 to go, about 79 per second would
    // overshoot in a whole second, so the step ends at 20.
    const st_Case cases[] = {
        {"a tiny turn from rest", 0, 0.9f, 0.01f, 0.45f},
        {"half a right angle", 0, 45.5f, 0.1f, 12.25f},  // whole degrees count
        {"a hundred degrees across", 55, -45, 0.1f, 20.0f},
        {"one frame is enough", 0, 20, 1.0f, 20.0f},
    };
    for (const st_Case& c : cases) {
        SCOPED_TRACE(c.name);
        st_Looker hero = MakeLooker(c.name);
        const Ogre::Vector3 head = WorldPosition(hero.puppet, "head");
        // The head's turn is written to the neck bone, so the neck's local orientation before and
        // after one frame gives the step.
        Ogre::Bone* neck = Bone(hero.puppet, "neck");
        // A start at 55 is within the 60 degrees allowed from rest, so the head really gets there
        // and the way to -45 is a full 100 degrees.
        if (c.fromYaw != 0.0f) {
            hero.focus->SetFocusTarget(head + 5000.0f * Direction(c.fromYaw, 0), Ogre::Degree(0));
            Run(hero.puppet, 3.0f);
        } else {
            hero.focus->SetFocusTarget(head + 5000.0f * Direction(c.toYaw, 0), Ogre::Degree(0));
            hero.puppet->Update(0.0f);  // granted; nothing turns without time
        }
        ASSERT_TRUE(hero.focus->IsActive());
        // For the cases from rest this sets the same target again; for the others it is the moment
        // the head has to turn round.
        hero.focus->SetFocusTarget(head + 5000.0f * Direction(c.toYaw, 0), Ogre::Degree(0));
        const Ogre::Quaternion before = neck->getOrientation();
        hero.puppet->Update(c.dt);
        EXPECT_NEAR(c.firstStep, TurnDegrees(before, neck->getOrientation()), 0.01f);
    }
    // The turn that fitted into its frame has arrived.
    st_Looker quick = MakeLooker("quick");
    quick.focus->SetFocusTarget(WorldPosition(quick.puppet, "head") + 5000.0f * Direction(20, 0), Ogre::Degree(0));
    quick.puppet->Update(1.0f);
    EXPECT_TRUE(quick.focus->IsFocused());
    EXPECT_NEAR(20.0f, quick.focus->GetHeadAngle().valueDegrees(), 1e-3f);
}

TEST_F(FocusTest, EyeSweepsFollowTheSeededSource)
{
    // The first two heroes draw from equal generators and the third from another. Each hero has
    // its own generator, since a shared one would hand the draws out among them and the sequences
    // could not match.
    std::mt19937 seeds[3] = {std::mt19937(7), std::mt19937(7), std::mt19937(8)};
    st_Looker heroes[3];
    for (int i = 0; i < 3; ++i) {
        heroes[i] = MakeLooker("hero" + std::to_string(i));
        std::mt19937* gen = &seeds[i];
        // The generator gives 32 bits; dropping one leaves a value that fits into an int without
        // becoming negative. The pointer is captured by value, so it does not depend on the loop
        // variable, but seeds has to stay in place while the heroes are updated.
        heroes[i].focus->SetRandomSource([gen] { return static_cast<int>((*gen)() >> 1); });
        const Ogre::Vector3 head = WorldPosition(heroes[i].puppet, "head");
        // At a distance of 100000 straight ahead the eyes look practically parallel, so what
        // remains of their angle to +z is the sweep alone.
        heroes[i].focus->SetFocusTarget(head + Ogre::Vector3(0, 0, 100000), Ogre::Degree(4));
    }
    const float dt = 0.01f;
    std::vector<float> changes;
    std::vector<float> intervals;
    Ogre::Quaternion last = heroes[0].focus->GetSweepTo();
    bool seedsDiffer = false;
    float largest = 0.0f;
    for (int frame = 1; frame <= 2000; ++frame) {
        const float now = frame * dt;
        for (st_Looker& h : heroes)
            h.puppet->Update(dt);
        Focus* focus = heroes[0].focus;
        // Exact comparison is enough to notice a new sweep, because the goal stays the same until
        // the next one is drawn. The interval is read in the same frame, which keeps changes and
        // intervals the same length and in step.
        if (!(focus->GetSweepTo() == last)) {
            last = focus->GetSweepTo();
            changes.push_back(now);
            intervals.push_back(focus->GetSweepInterval());
            Ogre::Radian size;
            Ogre::Vector3 axis;
            last.ToAngleAxis(size, axis);
            EXPECT_NEAR(4.0f, size.valueDegrees(), 1e-3f);
            EXPECT_NEAR(0.0f, axis.x, 1e-4f);  // the eye looks along x; sweeps tilt that line
        }
        // The same seed sweeps the same way; another seed does not.
        for (const char* eye : {"eye_l", "eye_r"}) {
            EXPECT_TRUE(Bone(heroes[0].puppet, eye)->getOrientation() == Bone(heroes[1].puppet, eye)->getOrientation());
            // One clear difference in 20 seconds is enough, since two seeds may well bring the
            // eyes close together for a while.
            seedsDiffer |= TurnDegrees(Bone(heroes[0].puppet, eye)->getOrientation(),
                                       Bone(heroes[2].puppet, eye)->getOrientation()) > 0.5f;
        }
        // The eyes never stray further than the sweep, and settle on it once blended in.
        const float off = DegreesBetween(Ogre::Vector3::UNIT_Z, EyeForward(heroes[0].puppet, "eye_l"));
        largest = std::max(largest, off);
        // Holds during the blend as well: between two goals that are each 4 degrees off centre the
        // eye stays within those 4 degrees.
        EXPECT_LE(off, 4.05f) << now;
        // A blend takes 0.3 s, and the extra frame allows for the change being noticed at the end
        // of its frame. After a change seen at 1.00 s the eye has to be settled from 1.31 s on.
        if (!changes.empty() && now - changes.back() >= 0.3f + dt) {
            EXPECT_NEAR(4.0f, off, 0.05f) << now;
        }
    }
    EXPECT_TRUE(seedsDiffer);
    EXPECT_GT(largest, 3.95f);
    // The run lasts 20 s and an interval at most 0.795 s plus a frame, which makes about 24
    // changes at the least.
    ASSERT_GE(changes.size(), 20u);
    std::set<float> distinct(intervals.begin(), intervals.end());
    EXPECT_GE(distinct.size(), 5u);
    for (size_t i = 0; i < intervals.size(); ++i) {
        // The shortest interval equals the blend time, so a sweep is fully reached before the next
        // one starts.
        EXPECT_GE(intervals[i], 0.3f);
        EXPECT_LE(intervals[i], 0.795f + 1e-4f);
        // The last interval has no following change to be measured against.
        if (i + 1 < changes.size()) {
            // An interval can end only on a frame, so the measured gap may differ by one dt; the
            // small rest covers rounding in the float times.
            EXPECT_NEAR(intervals[i], changes[i + 1] - changes[i], dt + 1e-3f);
        }
    }
}

TEST_F(FocusTest, TheSweepIsAtLeastTheDefaultSweep)
{
    struct st_Case {
        float sweep, defaultSweep, size;
    };
    // The larger of the two angles counts: 2 with a default of 6 gives 6, and 8 with the same
    // default stays 8. With both at 0 the eyes keep still.
    const st_Case cases[] = {{4, 0, 4}, {0, 3, 3}, {2, 6, 6}, {8, 6, 8}, {0, 0, 0}};
    for (const st_Case& c : cases) {
        SCOPED_TRACE(c.sweep);
        SCOPED_TRACE(c.defaultSweep);
        st_Looker hero = MakeLooker();
        std::mt19937 gen(1);
        hero.focus->SetRandomSource([&gen] { return static_cast<int>(gen() >> 1); });
        hero.focus->SetDefaultSweepAngle(Ogre::Degree(c.defaultSweep));
        hero.focus->SetFocusTarget(WorldPosition(hero.puppet, "head") + Ogre::Vector3(0, 0, 100000),
                                   Ogre::Degree(c.sweep));
        // The first sweep starts with the first step and is blended in after 0.3 s more.
        for (int i = 0; i < 31; ++i)
            hero.puppet->Update(0.01f);
        Ogre::Radian size;
        Ogre::Vector3 axis;
        hero.focus->GetSweepTo().ToAngleAxis(size, axis);
        EXPECT_NEAR(c.size, size.valueDegrees(), 1e-3f);
        EXPECT_NEAR(c.size, DegreesBetween(Ogre::Vector3::UNIT_Z, EyeForward(hero.puppet, "eye_r")), 0.05f);
    }
}

TEST_F(FocusTest, FocusedOnlyWithATargetWithinFiveDegreesOfTheHead)
{
    st_Looker hero = MakeLooker();
    // The same element is written three times, each call replacing the attributes of the one
    // before.
    TiXmlElement state("focus");
    EXPECT_EQ(Ogre::Vector3::ZERO, hero.focus->GetFocusTarget());
    EXPECT_FALSE(hero.focus->IsFocused());
    hero.focus->CurrentStateToXml(&state);
    EXPECT_STREQ("false", state.Attribute("focused"));

    const Ogre::Vector3 head = WorldPosition(hero.puppet, "head");
    const Ogre::Vector3 target = head + 1000.0f * Direction(40, 0);
    hero.focus->SetFocusTarget(target, Ogre::Degree(0));
    EXPECT_EQ(target, hero.focus->GetFocusTarget());
    // One step of 0.1 s turns the head by about 11 of the 40 degrees, far from the 5 that count as
    // focused.
    hero.puppet->Update(0.1f);
    EXPECT_FALSE(hero.focus->IsFocused());
    hero.focus->CurrentStateToXml(&state);
    EXPECT_STREQ("trying", state.Attribute("focused"));
    Run(hero.puppet, 3.0f);
    hero.focus->CurrentStateToXml(&state);
    EXPECT_STREQ("true", state.Attribute("focused"));
    EXPECT_STREQ("true", state.Attribute("active"));

    // Targets around the turned head: within five degrees or not.
    for (float off : {-4.5f, 4.5f, -5.5f, 5.5f, 0.0f}) {
        SCOPED_TRACE(off);
        hero.focus->SetFocusTarget(head + 1000.0f * Direction(40 + off, 0), Ogre::Degree(0));
        // No update lies between setting the target and asking, so the head still faces 40 degrees
        // and the answer compares that direction with the new target at once.
        EXPECT_EQ(std::abs(off) < 5.0f, hero.focus->IsFocused());
    }
    // The last offset was 0 and left the control focused, so the false below comes from clearing
    // the target. No update is needed for it either.
    hero.focus->ClearFocusTarget();
    EXPECT_FALSE(hero.focus->IsFocused());
    EXPECT_EQ(Ogre::Vector3::ZERO, hero.focus->GetFocusTarget());
}

TEST_F(FocusTest, LookingEndsWhenTheHeadIsBackAtRest)
{
    st_Looker hero = MakeLooker();
    // Take empties the text, so each comparison covers just the results since the call before it.
    cl_ResultText results;
    hero.focus->SetResultListener(&results);
    Ogre::Bone* neck = Bone(hero.puppet, "neck");
    Ogre::Bone* eye = Bone(hero.puppet, "eye_l");
    const Ogre::Vector3 head = WorldPosition(hero.puppet, "head");

    // Nothing happens without a target.
    Run(hero.puppet, 0.5f);
    EXPECT_FALSE(hero.focus->IsActive());
    EXPECT_FALSE(neck->isManuallyControlled());

    hero.focus->SetResultPending(true);
    hero.focus->SetFocusTarget(head + 1000.0f * Direction(-30, 10), Ogre::Degree(0));
    hero.puppet->Update(0.1f);
    EXPECT_EQ("0", results.Take());
    EXPECT_TRUE(hero.focus->IsActive());
    EXPECT_TRUE(neck->isManuallyControlled());
    EXPECT_TRUE(eye->isManuallyControlled());
    Run(hero.puppet, 2.0f);
    EXPECT_TRUE(hero.focus->IsFocused());
    EXPECT_EQ("", results.Take());

    // Cleared: the head comes back to rest, then the control reports success and lets go.
    hero.focus->ClearFocusTarget();
    // From about 31 degrees a frame of 0.1 s brings the head back by some 10, so the control has
    // to be still at work here.
    hero.puppet->Update(0.1f);
    EXPECT_TRUE(hero.focus->IsActive());
    EXPECT_GT(hero.focus->GetHeadAngle().valueDegrees(), 0.0f);
    Run(hero.puppet, 2.0f);
    EXPECT_EQ("1 5", results.Take());
    EXPECT_FALSE(hero.focus->IsActive());
    // Compared exactly: the last step of the way back must land on the rest pose and not merely
    // come close, or small errors would remain after every look.
    EXPECT_TRUE(neck->getOrientation() == neck->getInitialOrientation());
    EXPECT_EQ(0.0f, hero.focus->GetHeadAngle().valueRadians());
    EXPECT_FALSE(eye->isManuallyControlled());  // the eyes are given back ...
    EXPECT_TRUE(neck->isManuallyControlled());  // ... the neck stays with the control

    // Switched off while looking: the target goes, "cancelled", and it ends once at rest.
    hero.focus->SetResultPending(true);
    hero.focus->SetFocusTarget(head + 1000.0f * Direction(50, 0), Ogre::Degree(0));
    Run(hero.puppet, 1.0f);
    EXPECT_EQ("0", results.Take());
    // Switching off does not end the control at once. The next update reports the cancelling, and
    // the end follows only when the head has turned back.
    hero.focus->SetEnabled(false);
    hero.puppet->Update(0.1f);
    EXPECT_EQ("4", results.Take());
    EXPECT_FALSE(hero.focus->IsFocusTargetSet());
    Run(hero.puppet, 2.0f);
    // The 1 of the first look is missing here, because this look has already had its result.
    EXPECT_EQ("5", results.Take());
    EXPECT_TRUE(neck->getOrientation() == neck->getInitialOrientation());

    // A reset gives the eyes back at once and forgets the target.
    hero.focus->SetEnabled(true);
    hero.focus->SetFocusTarget(head + 1000.0f * Direction(10, 0), Ogre::Degree(0));
    Run(hero.puppet, 0.5f);
    ASSERT_TRUE(hero.focus->IsActive());
    // No update follows before the checks, so the reset must do its work within the call instead
    // of turning the head back over time.
    hero.focus->Reset();
    EXPECT_FALSE(hero.focus->IsFocusTargetSet());
    EXPECT_FALSE(eye->isManuallyControlled());
    EXPECT_TRUE(hero.focus->GetHeadOrientation() == Ogre::Quaternion::IDENTITY);
    // Drops whatever has been reported since the last comparison; the test makes no demand on it.
    results.Take();
    // results is a local of this test, while the control lives on in the puppet, so it must not
    // keep the address.
    hero.focus->SetResultListener(nullptr);
}

TEST_F(FocusTest, WithoutAHeadBoneTheControlIsAlwaysDone)
{
    // The control works through the head: with an eye bone alone it does not become active, holds
    // no request and leaves the eye to the animations, even with a target set.
    st_Looker hero = MakeLooker("eyes only", R"(<focusctrl><lefteyebone boneref="eye_l"/></focusctrl>)");
    hero.focus->SetFocusTarget(Ogre::Vector3(0, 160, 1000), Ogre::Degree(0));
    Run(hero.puppet, 1.0f);
    EXPECT_FALSE(hero.focus->IsActive());
    EXPECT_TRUE(hero.puppet->GetGrantedRequests().empty());
    // Called directly, past the puppet, to see the return value: false means there is nothing left
    // to do.
    EXPECT_FALSE(hero.focus->OnUpdate(0.1f));
    EXPECT_FALSE(Bone(hero.puppet, "eye_l")->isManuallyControlled());
}

// Bones and their limits as the element names them; what does not fit gives no bone or limit.
TEST_F(FocusTest, BonesAndLimitsFromTheElement)
{
    struct st_Case {
        const char* xml;
        const char* bone;   // "" for no head bone
        const char* slave;
        const char* limit;  // "none", "max <a>" or "sides <right> <left> <up> <down>"
    };
    // The bone's name comes from boneref or else from the element's text. maxangle wins over the
    // sides, and the sides need all four attributes: three of them give no limit. Values that are
    // no number, not finite, or too large for a float, such as 1e39, become 0. The sides are
    // printed right first, so left 1 and right 2 read as "sides 2 1".
    const st_Case cases[] = {
        {R"(<f><headbone boneref="head"><constraint maxangle="30"/></headbone></f>)", "head", "", "max 30"},
        {R"(<f><headbone>head<constraint maxangle="x"/></headbone></f>)", "head", "", "max 0"},
        {R"(<f><headbone boneref="head" slave="hat"/></f>)", "head", "hat", "none"},
        {R"(<f><headbone/></f>)", "", "", "none"},
        {R"(<f><headbone boneref="head"><constraint left="1" right="2" up="3" down="4"/></headbone></f>)", "head", "",
         "sides 2 1 3 4"},
        {R"(<f><headbone boneref="head"><constraint left="1" right="2" up="3"/></headbone></f>)", "head", "", "none"},
        {R"(<f><headbone boneref="head"><constraint left="1" right="2" up="3" down="nan"/></headbone></f>)", "head",
         "", "sides 2 1 3 0"},
        {R"(<f><headbone boneref="head"><constraint maxangle="9" left="1" right="2" up="3" down="4"/></headbone></f>)",
         "head", "", "max 9"},
        {R"(<f><headbone boneref="head"><constraint maxangle="1e39"/></headbone></f>)", "head", "", "max 0"},
        {R"(<f><headbone boneref="head"><constraint left="-1e39" right="inf" up="3" down="1e39"/></headbone></f>)",
         "head", "", "sides 0 0 3 0"},
    };
    for (const st_Case& c : cases) {
        SCOPED_TRACE(c.xml);
        TiXmlDocument doc;
        ParseXml(doc, c.xml, "focus test");
        // Reading the element needs no puppet: the names are kept, and the bones themselves are
        // not looked up here.
        Focus focus;
        ASSERT_TRUE(focus.FromXml(doc.RootElement()));
        const Focus::st_ConstrainedManualBone& head = focus.GetHead();
        EXPECT_EQ(c.bone, head.bone ? head.bone->GetBoneName() : std::string());
        EXPECT_EQ(c.slave, head.bone ? head.bone->GetSlaveName() : std::string());
        std::ostringstream limit;
        // A missing constraint fails both casts and ends as "none". The order matters: were
        // cl_ConstraintEx ever derived from cl_Constraint, this first cast would catch it too and
        // hide the sides.
        if (auto* max = dynamic_cast<Focus::cl_Constraint*>(head.constraint.get()))
            limit << "max " << max->GetMaxAngle();
        else if (auto* sides = dynamic_cast<Focus::cl_ConstraintEx*>(head.constraint.get()))
            limit << "sides " << sides->GetRight() << " " << sides->GetLeft() << " " << sides->GetUp() << " "
                  << sides->GetDown();
        else
            limit << "none";
        EXPECT_EQ(c.limit, limit.str());
    }
    Focus focus;
    EXPECT_FALSE(focus.FromXml(nullptr));
}

// Bones that are missing, or that sit on a slave's skeleton, do nothing harmful.
TEST_F(FocusTest, MissingAndSlaveBones)
{
    st_Looker nose = MakeLooker("nose", R"(<focusctrl><headbone boneref="nose"/></focusctrl>)");
    nose.focus->SetFocusTarget(Ogre::Vector3(0, 160, 1000), Ogre::Degree(0));
    Run(nose.puppet, 0.5f);
    // Differs from a control without a head bone: here one is named but not found in the skeleton,
    // so the control runs and has a target, yet there is nothing to seize or to turn.
    EXPECT_TRUE(nose.focus->IsActive());
    EXPECT_FALSE(nose.focus->GetHead().bone->IsSeized());
    EXPECT_FALSE(nose.focus->IsFocused());

    // The hat's own skeleton has one bone without parent: it is held, and nothing turns it.
    st_Looker hatted = MakeLooker(
        "hatted", R"(<focusctrl><headbone boneref="head"/><lefteyebone boneref="hat" slave="hat"/></focusctrl>)");
    hatted.focus->SetFocusTarget(WorldPosition(hatted.puppet, "head") + 1000.0f * Direction(20, 0), Ogre::Degree(0));
    Run(hatted.puppet, 2.0f);
    // The head does its work although the bone named as left eye is on another skeleton and cannot
    // be aimed.
    EXPECT_TRUE(hatted.focus->IsFocused());
    const Focus::cl_ManualBone* hat = hatted.focus->GetLeftEye().bone.get();
    ASSERT_NE(nullptr, hat->GetBone());
    EXPECT_EQ(nullptr, hat->GetParent());
    // The bone has to come from the slave entity's own skeleton, not from the hero's.
    Ogre::SkeletonInstance* hatSkeleton = hatted.puppet->GetSlaveObject("hat").entity->getSkeleton();
    EXPECT_EQ(hatSkeleton->getBone("hat"), hat->GetBone());
    EXPECT_TRUE(hat->GetBone()->isManuallyControlled());
    EXPECT_FALSE(hatSkeleton->getAnimation("hat_tip")->hasNodeTrack(hat->GetBone()->getHandle()));
}

// Taking the neck out of the animations changes this hero only, not another one made from the
// same files, nor the files' own skeleton.
TEST_F(FocusTest, AnotherHeroOnTheSameSkeletonIsUntouched)
{
    st_Looker looking = MakeLooker("looking");
    st_Looker other = MakeLooker("other");
    looking.focus->SetFocusTarget(WorldPosition(looking.puppet, "head") + 1000.0f * Direction(45, 0),
                                  Ogre::Degree(3));
    Run(looking.puppet, 2.0f);
    Run(other.puppet, 2.0f);
    ASSERT_TRUE(looking.focus->IsFocused());

    // Skeletons made from the same file number their bones alike, so one handle serves for both
    // heroes and for the file's skeleton.
    const unsigned short neck = Bone(looking.puppet, "neck")->getHandle();
    EXPECT_TRUE(Bone(looking.puppet, "neck")->isManuallyControlled());
    // The track has to go because Ogre applies tracks to manually controlled bones as well but
    // does not reset those bones first; a track left in place would add its turn on top of the
    // control's every frame.
    EXPECT_FALSE(looking.puppet->GetSkeleton()->getAnimation("scratch_head")->hasNodeTrack(neck));

    EXPECT_FALSE(other.focus->IsActive());
    for (const char* name : {"neck", "head", "eye_l", "eye_r"}) {
        Ogre::Bone* b = Bone(other.puppet, name);
        EXPECT_FALSE(b->isManuallyControlled()) << name;
        EXPECT_TRUE(b->getOrientation() == b->getInitialOrientation()) << name;
    }
    EXPECT_TRUE(other.puppet->GetSkeleton()->getAnimation("scratch_head")->hasNodeTrack(neck));
    // This is the loaded skeleton from which the heroes' instances are made. If it lost the track,
    // heroes created later would be without it too.
    Ogre::SkeletonPtr files = Ogre::SkeletonManager::getSingleton().getByName("hero.skeleton", "PuppetTest");
    ASSERT_TRUE(files);
    EXPECT_TRUE(files->getAnimation("scratch_head")->hasNodeTrack(neck));
    EXPECT_LT(DegreesBetween(Ogre::Vector3::UNIT_Z, HeadForward(other.puppet)), 0.01f);
}

// A bone whose track moves the whole puppet keeps that track, so the puppet still walks.
TEST_F(FocusTest, TheRootMotionTrackStays)
{
    // The left eye is deliberately the bone that carries the walk, so the control takes hold of it
    // like any eye bone and would normally remove its track.
    st_Looker hero =
        MakeLooker("walker", R"(<focusctrl><headbone boneref="head"/><lefteyebone boneref="motion"/></focusctrl>)");
    for (const char* path : {"skeletal", "skeletal/walk", "skeletal/walk/loop", "skeletal/walk/loop/straight_fast"})
        hero.puppet->ResolveAnimPath(path)->SetWeight(1.0f, 0.0f);
    Run(hero.puppet, 0.5f);
    const float walked = hero.puppet->GetSceneNode()->getPosition().z;
    EXPECT_GT(walked, 20.0f);
    // Far ahead on the hero's way, so the target stays in front while the hero walks towards it.
    hero.focus->SetFocusTarget(Ogre::Vector3(0, 160, 5000), Ogre::Degree(0));
    Run(hero.puppet, 0.5f);
    ASSERT_TRUE(hero.focus->IsActive());
    const unsigned short motion = Bone(hero.puppet, "motion")->getHandle();
    EXPECT_TRUE(hero.puppet->GetSkeleton()->getAnimation("walk")->hasNodeTrack(motion));
    // Another half second of walking must bring about as much as the first; without the track the
    // hero would stay where it is.
    EXPECT_GT(hero.puppet->GetSceneNode()->getPosition().z, walked + 20.0f);
}

TEST(FocusGearing, TheCorrectedForwardAxisPointsAtTheTarget)
{
    const Ogre::Quaternion orientations[] = {
        Ogre::Quaternion::IDENTITY, Ogre::Quaternion(Ogre::Degree(70), Ogre::Vector3(1, 2, 3).normalisedCopy()),
        Ogre::Quaternion(Ogre::Degree(200), Ogre::Vector3(0, 1, 0)),
        Ogre::Quaternion(Ogre::Degree(-30), Ogre::Vector3(1, 0, 1).normalisedCopy())};
    const Ogre::Vector3 targets[] = {{0, 0, 100}, {50, -20, 3}, {-7, 80, -40}, {1, 1, 1}};
    const Ogre::Vector3 position(2, 3, 4);
    // Two corrections, four orientations and four targets make 32 combinations, some with the
    // target behind the bone.
    for (const Ogre::Quaternion& correction : {Ogre::Quaternion::IDENTITY, Focus::HEAD_CORRECTION})
        for (const Ogre::Quaternion& q : orientations)
            for (const Ogre::Vector3& t : targets) {
                const Ogre::Quaternion aimed = Focus::GearTowards(q, position, t, correction);
                // Taking the correction off again leaves the axis that was aimed. With the
                // identity as correction that is the bone's own x axis.
                EXPECT_LT(DegreesBetween((aimed * correction.Inverse()).xAxis(), t - position), 0.01f)
                    << q << " " << t;
            }
    // The head correction aims the head's -z axis.
    const Ogre::Quaternion head = Focus::GearTowards(Ogre::Quaternion::IDENTITY, Ogre::Vector3::ZERO,
                                                     Ogre::Vector3(0, 0, -10), Focus::HEAD_CORRECTION);
    EXPECT_TRUE(SameTurn(head, Ogre::Quaternion::IDENTITY));
}

TEST(FocusLimits, OneLimitForTheAngle)
{
    const Ogre::Vector3 axis = Ogre::Vector3(1, 2, 2).normalisedCopy();
    struct st_Case {
        float angle;
        bool negated;  // the same turn written with negative w
        float factor;
        bool changed;
        float result;
    };
    // With a limit of 30 a turn of 40 becomes 30 around the same axis, and -40 becomes -30. A
    // factor of 1.5 raises the limit to 45, which lets 40 pass. With w negative a turn of 40 could
    // be misread as 320, so the negated cases must come out as the plain ones do.
    const st_Case cases[] = {
        {20, false, 1, false, 20}, {40, false, 1, true, 30}, {40, false, 1.5f, false, 40},
        {-40, false, 1, true, -30}, {40, true, 1, true, 30}, {20, true, 1, false, 20},
    };
    for (const st_Case& c : cases) {
        SCOPED_TRACE(c.angle);
        SCOPED_TRACE(c.negated);
        Focus::cl_Constraint limit(30);
        Ogre::Quaternion q(Ogre::Degree(c.angle), axis);
        if (c.negated)
            q = -q;
        const Ogre::Quaternion before = q;
        // Constrain works on q in place and returns whether it had to change it. Within the limit
        // q must keep even its sign, hence the exact comparison below.
        EXPECT_EQ(c.changed, limit.Constrain(q, c.factor));
        if (c.changed) {
            EXPECT_TRUE(SameTurn(q, Ogre::Quaternion(Ogre::Degree(c.result), axis))) << q;
        } else {
            EXPECT_TRUE(q == before);
        }
    }
}

TEST(FocusLimits, LimitsPerSide)
{
    const Ogre::Vector3 X = Ogre::Vector3::UNIT_X, Y = Ogre::Vector3::UNIT_Y, Z = Ogre::Vector3::UNIT_Z;
    auto rot = [](float deg, const Ogre::Vector3& axis) { return Ogre::Quaternion(Ogre::Degree(deg), axis); };
    struct st_Case {
        const char* name;
        Ogre::Quaternion q;
        float factor;
        bool changed;
        Ogre::Quaternion result;
    };
    // right 10, left 20 (around x), up 5, down 15 (around y)
    const st_Case cases[] = {
        {"left within", rot(15, X), 1, false, rot(15, X)},
        {"left past", rot(25, X), 1, true, rot(20, X)},
        {"right past", rot(-12, X), 1, true, rot(-10, X)},
        {"down within", rot(10, Y), 1, false, rot(10, Y)},
        {"up past", rot(-8, Y), 1, true, rot(-5, Y)},
        {"left past, doubled limits", rot(25, X), 2, false, rot(25, X)},
        {"within keeps the roll", rot(10, X) * rot(5, Z), 1, false, rot(10, X) * rot(5, Z)},
        {"clamped drops the roll", rot(30, X) * rot(5, Z), 1, true, rot(20, X)},
        {"both sides past", rot(-30, X) * rot(20, Y), 1, true, rot(-10, X) * rot(15, Y)},
    };
    for (const st_Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The arguments are right, left, up, down. Positive turns around x count as left and
        // around y as down, so 25 around x is cut to 20 and -8 around y to -5. Within the limits q
        // is left alone; past them it is rebuilt from the two clamped angles, first x and then y,
        // which is why a roll around z is lost.
        Focus::cl_ConstraintEx limit(10, 20, 5, 15);
        Ogre::Quaternion q = c.q;
        EXPECT_EQ(c.changed, limit.Constrain(q, c.factor));
        EXPECT_TRUE(SameTurn(q, c.result)) << q;
    }
}

}  // namespace
