// The blend tree frame by frame: fades, normalisation, synced loops, events, root motion,
// slave windows, poses and the fallback animation.
#include <OgreAnimationState.h>
#include <OgreKeyFrame.h>
#include "graphics/scene/MeshPicking.h"
#include "graphics/puppet/cl_PuppetAnimWeight.h"
#include "graphics/puppet/cl_PuppetMainAnimation.h"
#include "graphics/puppet/cl_PuppetPose.h"
#include "graphics/puppet/cl_PuppetSlaveAnimation.h"
#include "graphics/puppet/PuppetTestSupport.h"

namespace {

class BlendTreeTest : public PuppetTest {
protected:
    void SetUp() override
    {
        PuppetTest::SetUp();
        m_Hero = MakeHero();
    }
    cl_PuppetAnimWeight* Node(const std::string& path) { return m_Hero->ResolveAnimPath(path); }
    cl_PuppetMainAnimation* Main(const std::string& path) { return Node(path)->GetMainAnimation(); }
    // Sets the weight of every node along the path to 1 at once.
    void Open(const std::string& path)
    {
        std::string prefix;
        std::string rest = path;
        while (!rest.empty()) {
            std::string name = string_split(rest, "/", rest);
            if (name.empty()) {
                name = rest;
                rest.clear();
            }
            prefix += (prefix.empty() ? "" : "/") + name;
            Node(prefix)->SetWeight(1.0f, 0.0f);
        }
    }
    cl_Puppet* m_Hero = nullptr;
};

TEST_F(BlendTreeTest, FadeFrames)
{
    cl_PuppetAnimWeight* jump = Node("skeletal/special/jump");
    Open("skeletal/special");
    jump->SetWeight(1.0f, 1.0f);
    const float expected[] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (float w : expected) {
        m_Hero->Update(0.25f);
        EXPECT_FLOAT_EQ(w, jump->GetWeight());
        EXPECT_FLOAT_EQ(w, Main("skeletal/special/jump")->GetAnimationState()->getWeight());
    }
    EXPECT_FALSE(jump->IsFading());

    // A negative time uses the node's own fade times; towards the current weight nothing starts.
    cl_PuppetAnimWeight* special = Node("skeletal/special");  // in 0.3, out 0.3
    special->SetWeight(1.0f, -1.0f);
    EXPECT_FALSE(special->IsFading());
    special->SetWeight(0.0f, -1.0f);
    EXPECT_TRUE(special->IsFading());
    EXPECT_FLOAT_EQ(0.3f, special->GetFadeOutTime());
    EXPECT_FLOAT_EQ(0.3f, m_Hero->GetAnimTreeFadeOutTime());
    m_Hero->Update(0.1f);
    EXPECT_NEAR(2.0f / 3.0f, special->GetWeight(), 1e-5f);
    EXPECT_NEAR(0.2f, m_Hero->GetAnimTreeFadeOutTime(), 1e-5f);
    // With fade-in time 0 a rising weight arrives at the next update.
    jump->SetWeight(0.0f, 0.0f);
    jump->SetWeight(0.5f, -1.0f);
    EXPECT_FLOAT_EQ(0.0f, jump->GetWeight());
    m_Hero->Update(0.01f);
    EXPECT_FLOAT_EQ(0.5f, jump->GetWeight());
    // The finish-fades request ends every fade in the next frame.
    m_Hero->RequestFinishFades();
    m_Hero->Update(0.0f);
    EXPECT_FLOAT_EQ(0.0f, special->GetWeight());
    EXPECT_FALSE(special->IsFading());
    EXPECT_FALSE(Main("skeletal/special/jump")->IsActive());
}

TEST_F(BlendTreeTest, NormalisationWithinOneRoot)
{
    Open("skeletal/walk/loop/straight_fast");
    Open("skeletal/walk/loop/left");
    m_Hero->Update(0.1f);
    EXPECT_FLOAT_EQ(0.5f, Main("skeletal/walk/loop/straight_fast")->GetAnimationState()->getWeight());
    EXPECT_FLOAT_EQ(0.5f, Main("skeletal/walk/loop/left")->GetAnimationState()->getWeight());
    Node("skeletal/walk/loop/left")->SetWeight(3.0f, 0.0f);
    m_Hero->Update(0.1f);
    EXPECT_FLOAT_EQ(0.25f, Main("skeletal/walk/loop/straight_fast")->GetAnimationState()->getWeight());
    EXPECT_FLOAT_EQ(0.75f, Main("skeletal/walk/loop/left")->GetAnimationState()->getWeight());

    // One group across two roots: the sums are reset per root, so each plays at full weight.
    cl_Puppet* p = MakeFromText(
        "<puppet><submeshes><submesh name='body' meshfile='hero_body.mesh'/></submeshes><animations>"
        "<weight name='a' value='1'><weight name='x' value='1' normalization='g'><animation name='idle_look'/></weight></weight>"
        "<weight name='b' value='1'><weight name='y' value='1' normalization='g'><animation name='idle_breathe'/></weight></weight>"
        "</animations></puppet>");
    p->Update(0.1f);
    EXPECT_FLOAT_EQ(1.0f, p->ResolveAnimPath("a/x")->GetMainAnimation()->GetAnimationState()->getWeight());
    EXPECT_FLOAT_EQ(1.0f, p->ResolveAnimPath("b/y")->GetMainAnimation()->GetAnimationState()->getWeight());
}

TEST_F(BlendTreeTest, SyncedWalkLoopsStartInStep)
{
    Open("skeletal/walk/loop/straight_fast");
    m_Hero->Update(0.4f);
    EXPECT_FLOAT_EQ(0.4f, Main("skeletal/walk/loop/straight_fast")->GetTime());
    // The left loop joins the group at the time of the running one, before its first step.
    Node("skeletal/walk/loop/left")->SetWeight(1.0f, 0.0f);
    const float frames[][3] = {{0.1f, 0.5f, 0.5f}, {0.3f, 0.8f, 0.8f}, {0.3f, 0.1f, 0.1f}};
    for (const auto& f : frames) {
        m_Hero->Update(f[0]);
        EXPECT_NEAR(f[1], Main("skeletal/walk/loop/straight_fast")->GetTime(), 1e-5f);
        EXPECT_NEAR(f[2], Main("skeletal/walk/loop/left")->GetTime(), 1e-5f);
    }
    // The run is no part of the synced group: it starts at 0.
    Open("skeletal/walk/run/run");
    m_Hero->Update(0.1f);
    EXPECT_NEAR(0.1f, Main("skeletal/walk/run/run")->GetTime(), 1e-5f);
}

struct st_EventFrame {
    float dt;
    std::vector<std::string> events;  // what the puppet-level listener hears in this frame
};

TEST_F(BlendTreeTest, LoopEventsAcrossTheWrap)
{
    cl_EventRecorder rec;
    for (const char* e : {"footstep", "activated", "deactivated"})
        m_Hero->AddEventListener(&rec, e);
    Open("skeletal/walk/loop/straight_fast");
    // Footsteps at 0.5 and at the very end (1.0) of the loop: the end one fires once per pass.
    const st_EventFrame frames[] = {
        {0.25f, {"activated"}},           // [0, 0.25)
        {0.25f, {}},                      // [0.25, 0.5): 0.5 is not yet due
        {0.25f, {"footstep"}},            // [0.5, 0.75)
        {0.5f, {"footstep"}},             // 0.75 -> the end (1.0), wrap, [0, 0.25)
        {0.0f, {}},
        {0.75f, {"footstep", "footstep"}},  // [0.25, 1.0) and reaching the end exactly; wraps to 0
        {0.5f, {}},                         // [0, 0.5)
        {1.0f, {"footstep", "footstep"}},   // [0.5, end] then [0, 0.5)
        {2.5f, {"footstep", "footstep", "footstep", "footstep"}},  // wraps once, clamps at the end
    };
    for (size_t i = 0; i < sizeof(frames) / sizeof(frames[0]); ++i) {
        rec.events.clear();
        m_Hero->Update(frames[i].dt);
        EXPECT_EQ(frames[i].events, rec.events) << "frame " << i;
    }
    Node("skeletal/walk/loop/straight_fast")->SetWeight(0.0f, 0.0f);
    rec.events.clear();
    m_Hero->Update(0.1f);
    m_Hero->Update(0.1f);
    EXPECT_EQ((std::vector<std::string>{"deactivated"}), rec.events);
    Node("skeletal/walk/loop/straight_fast")->SetWeight(1.0f, 0.0f);
    rec.events.clear();
    m_Hero->Update(0.1f);
    m_Hero->Update(0.1f);
    EXPECT_EQ((std::vector<std::string>{"activated"}), rec.events);
}

TEST_F(BlendTreeTest, OneShotEndEventAndWeakAnimations)
{
    cl_EventRecorder done, any;
    m_Hero->AddEventListener(&done, "skeletal/special/wave#done");
    m_Hero->AddEventListener(&any, "done");
    Open("skeletal/special/wave");
    // The wave is 1.5 s long, its "done" sits at the very end.
    for (int i = 0; i < 3; ++i)
        m_Hero->Update(0.5f);
    EXPECT_EQ(1u, done.events.size());
    EXPECT_TRUE(Main("skeletal/special/wave")->HasEnded());
    m_Hero->Update(0.5f);
    m_Hero->Update(0.5f);
    EXPECT_EQ(1u, done.events.size());

    // At weight 0.5 or less no event fires, but root motion still moves the puppet, weighted.
    done.events.clear();
    any.events.clear();
    Node("skeletal/special/wave")->SetWeight(0.0f, 0.0f);
    Node("skeletal/special/nod")->SetWeight(0.5f, 0.0f);
    Open("skeletal/turn/90");
    Node("skeletal/turn/90")->SetWeight(0.5f, 0.0f);
    for (int i = 0; i < 4; ++i)
        m_Hero->Update(0.25f);
    EXPECT_TRUE(any.events.empty());
    // The 90-degree turn goes clockwise (towards -x), half of it at half weight.
    const Ogre::Radian yaw = m_Hero->GetSceneNode()->getOrientation().getYaw();
    EXPECT_NEAR(-45.0f, Ogre::Degree(yaw).valueDegrees(), 0.5f);
}

// Root motion: the puppet follows the motion bone, turning with it. Within one frame the
// moves add up before the node turns, so a frame that wraps the loop in its middle moves
// its second part a little off the curve; frames that end on the wrap stay exact.
TEST_F(BlendTreeTest, RootMotionOverLoopsWithATurn)
{
    const struct {
        float step;
        float tolerance;
    } cases[] = {{0.1f, 0.05f}, {0.25f, 0.05f}, {0.5f, 0.05f}, {0.3f, 1.5f}, {0.7f, 8.0f}};
    for (const auto& c : cases) {
        const float step = c.step;
        m_Hero->GetSceneNode()->setPosition(Ogre::Vector3::ZERO);
        m_Hero->GetSceneNode()->setOrientation(Ogre::Quaternion::IDENTITY);
        cl_PuppetMainAnimation* left = Main("skeletal/walk/loop/left");
        Node("skeletal/walk/loop/left")->SetWeight(0.0f, 0.0f);
        m_Hero->Update(0.0f);
        left->SetTime(0.0f);
        Open("skeletal/walk/loop/left");
        // Two loops of 1 s: each walks 100 forward while turning 30 degrees left.
        float t = 0.0f;
        while (t < 2.0f - 1e-4f) {
            const float dt = std::min(step, 2.0f - t);
            m_Hero->Update(dt);
            t += dt;
        }
        const Ogre::Quaternion turn(Ogre::Degree(30), Ogre::Vector3::UNIT_Y);
        const Ogre::Vector3 expected = Ogre::Vector3(0, 0, 100) + turn * Ogre::Vector3(0, 0, 100);
        EXPECT_TRUE(m_Hero->GetSceneNode()->getPosition().positionEquals(expected, c.tolerance))
            << "step " << step << ": " << m_Hero->GetSceneNode()->getPosition();
        EXPECT_NEAR(60.0f, Ogre::Degree(m_Hero->GetSceneNode()->getOrientation().getYaw()).valueDegrees(), 0.05f)
            << "step " << step;
    }

    // Change flags keep the rotation and drop the translation.
    m_Hero->GetSceneNode()->setPosition(Ogre::Vector3::ZERO);
    m_Hero->GetSceneNode()->setOrientation(Ogre::Quaternion::IDENTITY);
    Node("skeletal/walk")->SetWeight(0.0f, 0.0f);
    m_Hero->Update(0.0f);
    Open("skeletal/turn/walk/270");
    Main("skeletal/turn/walk/270")->SetChangeFlags(true, true, false);
    for (int i = 0; i < 5; ++i)
        m_Hero->Update(0.25f);
    EXPECT_TRUE(m_Hero->GetSceneNode()->getPosition().positionEquals(Ogre::Vector3::ZERO, 1e-3f));
    EXPECT_NEAR(90.0f, Ogre::Degree(m_Hero->GetSceneNode()->getOrientation().getYaw()).valueDegrees(), 0.05f);
}

TEST_F(BlendTreeTest, StopRequestAndFrozenSpeed)
{
    Open("skeletal/walk/loop/straight_fast");
    cl_PuppetMainAnimation* walk = Main("skeletal/walk/loop/straight_fast");
    m_Hero->Update(0.6f);
    EXPECT_FALSE(walk->HasEnded());
    walk->RequestStop();
    m_Hero->Update(0.3f);
    EXPECT_FALSE(walk->HasEnded());
    m_Hero->Update(0.3f);  // finishes the cycle and holds its last frame
    EXPECT_TRUE(walk->HasEnded());
    EXPECT_FLOAT_EQ(1.0f, walk->GetTime());
    m_Hero->Update(0.3f);
    EXPECT_FLOAT_EQ(1.0f, walk->GetTime());

    Open("skeletal/special/nod");
    m_Hero->Update(0.2f);
    Node("skeletal/special")->SetSpeed(0.0f);
    m_Hero->Update(5.0f);
    EXPECT_FLOAT_EQ(0.2f, Main("skeletal/special/nod")->GetTime());
    EXPECT_FALSE(Main("skeletal/special/nod")->HasEnded());
    Node("skeletal/special/nod")->SetWeight(0.0f, 0.0f);
    EXPECT_TRUE(Main("skeletal/special/nod")->HasEnded());
    Node("skeletal/special/nod")->SetWeight(1.0f, 0.5f);
    EXPECT_FALSE(Main("skeletal/special/nod")->HasEnded());
}

TEST_F(BlendTreeTest, SlaveShownInsideItsWindow)
{
    Open("skeletal/hat");
    Ogre::SceneNode* hat = m_Hero->GetSlaveObject("hat").node;
    // Show 0.5, hide 1.5: placed during [0.5, 1.5) of the slave animation's time.
    const struct {
        float dt;
        bool placed;
    } frames[] = {{0.25f, false}, {0.25f, true}, {0.5f, true}, {0.25f, true}, {0.25f, false}, {0.4f, false}};
    for (size_t i = 0; i < sizeof(frames) / sizeof(frames[0]); ++i) {
        m_Hero->Update(frames[i].dt);
        EXPECT_EQ(frames[i].placed ? m_Hero->GetSceneNode() : nullptr, hat->getParent()) << "frame " << i;
    }
    // A fixed time holds the state and the placement.
    cl_PuppetSlaveAnimation* tip = Node("skeletal/hat")->GetSlaveAnimation("hat");
    tip->SetFixedTime(1.0f);
    m_Hero->Update(0.3f);
    EXPECT_FLOAT_EQ(1.0f, tip->GetTime());
    EXPECT_EQ(m_Hero->GetSceneNode(), hat->getParent());
    cl_TestGameTime clock;
    m_Hero->SetActive(true);
    m_Hero->SetActive(false);
    EXPECT_EQ(nullptr, hat->getParent());
}

TEST_F(BlendTreeTest, PosesFadeAndDriveTheirKeyFrames)
{
    cl_PuppetPose* smile = m_Hero->GetPose("smile");
    const cl_PuppetPose::st_MeshPose& mp = smile->GetMeshPoses()[0];
    Ogre::AnimationState* poses = m_Hero->GetAnimationState(cl_Puppet::POSE_ANIMATION);
    m_Hero->Update(0.1f);
    EXPECT_FALSE(poses->getEnabled());
    smile->SetWeight(1.0f, 0.5f);
    // 0.5 s in steps of 0.2: 0.4, 0.8, the fade stops at its last value, the target follows.
    const float weights[] = {0.4f, 0.8f, 0.8f, 1.0f};
    for (float w : weights) {
        m_Hero->Update(0.2f);
        EXPECT_NEAR(w, smile->GetWeight(), 1e-5f);
        EXPECT_NEAR(w, mp.keyFrame->getPoseReferences()[mp.poseIndex].influence, 1e-5f);
    }
    EXPECT_TRUE(poses->getEnabled());
    smile->SetBaseWeight(0.25f);
    smile->SetWeight(0.0f, 0.0f);
    m_Hero->Update(0.1f);
    EXPECT_FLOAT_EQ(0.25f, mp.keyFrame->getPoseReferences()[mp.poseIndex].influence);
    EXPECT_TRUE(poses->getEnabled());
    smile->SetBaseWeight(0.0f);
    m_Hero->Update(0.1f);
    EXPECT_FALSE(poses->getEnabled());
    // The hat has no poses but its entity plays the pose animation state too.
    EXPECT_FALSE(m_Hero->GetSlaveObject("hat").entity->getAnimationState(cl_Puppet::POSE_ANIMATION)->getEnabled());
}

// OGRE applies the influences: the smile moves the mouth corners of the animated head.
TEST_F(BlendTreeTest, PoseInfluencesDeformTheMesh)
{
    Ogre::Entity* head = m_Hero->GetSubMesh("head").entity;
    auto positions = [&]() {
        m_Hero->Update(0.1f);
        head->_updateAnimation();
        size_t vertexCount = 0, indexCount = 0;
        Ogre::Vector3* vertices = nullptr;
        Ogre::uint32* indices = nullptr;
        GetMeshInformation(head, vertexCount, vertices, indexCount, indices, Ogre::Vector3::ZERO,
                           Ogre::Quaternion::IDENTITY, Ogre::Vector3::UNIT_SCALE, true);
        std::vector<Ogre::Vector3> result(vertices, vertices + vertexCount);
        delete[] vertices;
        delete[] indices;
        return result;
    };
    const std::vector<Ogre::Vector3> rest = positions();
    m_Hero->GetPose("smile")->SetWeight(1.0f, 0.0f);
    const std::vector<Ogre::Vector3> smiling = positions();
    ASSERT_EQ(rest.size(), smiling.size());
    ASSERT_FALSE(rest.empty());
    int moved = 0;
    float highest = 0.0f;
    for (size_t i = 0; i < rest.size(); ++i)
        if (!rest[i].positionEquals(smiling[i], 0.01f)) {
            ++moved;
            highest = std::max(highest, smiling[i].y - rest[i].y);
        }
    // The four front corners of the mouth rise by 2 (the converter may split shared corners).
    EXPECT_GE(moved, 4);
    EXPECT_NEAR(2.0f, highest, 0.01f);
    // A new influence while the pose state stays enabled still reaches the mesh.
    m_Hero->GetPose("smile")->SetWeight(0.5f, 0.0f);
    const std::vector<Ogre::Vector3> half = positions();
    highest = 0.0f;
    for (size_t i = 0; i < rest.size(); ++i)
        highest = std::max(highest, half[i].y - rest[i].y);
    EXPECT_NEAR(1.0f, highest, 0.01f);
    m_Hero->GetPose("smile")->SetWeight(0.0f, 0.0f);
    const std::vector<Ogre::Vector3> again = positions();
    for (size_t i = 0; i < rest.size(); ++i)
        EXPECT_TRUE(rest[i].positionEquals(again[i], 0.01f)) << i;
}

TEST_F(BlendTreeTest, FallbackPlaysWhileNothingElseDoes)
{
    m_Hero->SetFallbackEnabled(true);
    m_Hero->SetFallbackAnimation(Node("skeletal/idle/look"), -1.0f);
    Ogre::AnimationState* look = Main("skeletal/idle/look")->GetAnimationState();
    m_Hero->Update(0.3f);
    EXPECT_TRUE(m_Hero->IsFallbackPlaying());
    EXPECT_TRUE(look->getEnabled());
    EXPECT_FLOAT_EQ(1.0f, look->getWeight());
    EXPECT_FLOAT_EQ(0.3f, look->getTimePosition());
    EXPECT_FALSE(Main("skeletal/idle/look")->IsActive());
    Open("skeletal/special/nod");
    m_Hero->Update(0.1f);
    EXPECT_FALSE(m_Hero->IsFallbackPlaying());
    EXPECT_FALSE(look->getEnabled());
    // A fixed fallback time holds the pose.
    Node("skeletal/special/nod")->SetWeight(0.0f, 0.0f);
    m_Hero->SetFallbackAnimation(Node("skeletal/idle/look"), 1.25f);
    m_Hero->Update(0.1f);
    m_Hero->Update(0.1f);
    EXPECT_FLOAT_EQ(1.25f, look->getTimePosition());
    m_Hero->SetFallbackEnabled(false);
    m_Hero->Update(0.1f);
    EXPECT_FALSE(look->getEnabled());
}

TEST_F(BlendTreeTest, AnimationPaths)
{
    cl_PuppetAnimWeight* fresh = m_Hero->ResolveAnimPath("/skeletal//special/fresh/");
    ASSERT_NE(nullptr, fresh);
    EXPECT_EQ(fresh, Node("skeletal/special/fresh"));
    EXPECT_EQ("/special/fresh", fresh->GetPath());
    EXPECT_EQ(nullptr, fresh->GetMainAnimation());
    EXPECT_EQ(0, m_Log.Errors());
    EXPECT_EQ(nullptr, m_Hero->ResolveAnimPath("facial/mouth"));
    EXPECT_EQ(1, m_Log.Count("AnimPath 'facial/mouth' could not be resolved.", LOGTYPE_ERROR));
    EXPECT_EQ(nullptr, m_Hero->ResolveAnimPath(""));
    EXPECT_EQ(1, m_Log.Errors());
    EXPECT_TRUE(Node("skeletal/special")->RemoveChild("fresh"));
    EXPECT_FALSE(Node("skeletal/special")->RemoveChild("fresh"));

    // A second main animation in one node is refused with the node's path.
    Node("skeletal/special/nod")->AddMainAnimation(m_Hero);
    EXPECT_EQ(1, m_Log.Count("An MainAnimation allready exists in the weight-node '/special/nod'!", LOGTYPE_WARNING));

    TiXmlElement list("list");
    m_Hero->AddAnimationsToList(&list);
    int n = 0;
    for (TiXmlElement* e = list.FirstChildElement("anim"); e; e = e->NextSiblingElement("anim"))
        ++n;
    EXPECT_EQ(22, n);
    EXPECT_STREQ("skeletal/auto/scratch", list.FirstChildElement("anim")->Attribute("name"));
}

TEST_F(BlendTreeTest, TreeReadingMessages)
{
    cl_Puppet* p = MakeFromText(
        "<puppet><submeshes><submesh name='body' meshfile='hero_body.mesh'/></submeshes><animations>"
        "<weight name='r' value='1'>"
        "  <animation loop='true'/>"
        "  <animation name='nope'/>"
        "  <animation name='hat_tip' slave='ghost'/>"
        "  <weight value='1'/>"
        "</weight>"
        "<weight value='1'/>"
        "</animations></puppet>");
    EXPECT_EQ(1, m_Log.Count("Skipped Animation because it's definition lacks required attribute 'name'!", LOGTYPE_WARNING));
    EXPECT_EQ(1, m_Log.Count("Could not retrieve main animation 'nope'!", LOGTYPE_WARNING));
    EXPECT_EQ(1, m_Log.Count("Adding MainAnimation 'nope' failed!", LOGTYPE_WARNING));
    EXPECT_EQ(1, m_Log.Count("Could not retrieve slave animation 'hat_tip'!", LOGTYPE_WARNING));
    EXPECT_EQ(1, m_Log.Count("Loading and adding animation 'hat_tip' of slaveobject 'ghost' failed!", LOGTYPE_WARNING));
    cl_PuppetAnimWeight* r = p->GetRoot("r");
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(0, r->GetChildCount());
    // An animation without state never plays and answers -1.
    EXPECT_FLOAT_EQ(-1.0f, r->GetMainAnimation()->GetTime());
    EXPECT_FLOAT_EQ(-1.0f, r->GetMainAnimation()->GetDuration());
    p->Update(0.1f);
    EXPECT_FALSE(r->GetMainAnimation()->IsActive());

    cl_PuppetAnimWeight w;
    TiXmlElement wrong("weights");
    EXPECT_FALSE(w.FromXml(&wrong, p));
    EXPECT_EQ(1, m_Log.Count("Couldn't load weight from xml - weight node expected.", LOGTYPE_ERROR));
}

TEST_F(BlendTreeTest, StateDump)
{
    Open("skeletal/walk/loop/straight_fast");
    m_Hero->Update(0.25f);
    TiXmlElement dump("puppet");
    m_Hero->CurrentStateToXml(&dump);
    TiXmlElement* straight = dump.FirstChildElement("animtree")->FirstChildElement("weight");
    ASSERT_NE(nullptr, straight);
    EXPECT_STREQ("skeletal", straight->Attribute("name"));
    // Open nodes only, in name order: the turn and special groups are open as well, without
    // playing (their controls open only the leaves they play).
    auto child = [](TiXmlElement* parent, const std::string& name) -> TiXmlElement* {
        for (TiXmlElement* e = parent ? parent->FirstChildElement("weight") : nullptr; e; e = e->NextSiblingElement("weight"))
            if (name == e->Attribute("name"))
                return e;
        return nullptr;
    };
    EXPECT_NE(nullptr, child(straight, "turn"));
    EXPECT_NE(nullptr, child(straight, "special"));
    EXPECT_EQ(nullptr, child(straight, "idle"));
    straight = child(child(child(straight, "walk"), "loop"), "straight_fast");
    ASSERT_NE(nullptr, straight);
    TiXmlElement* main = straight->FirstChildElement("mainanim");
    ASSERT_NE(nullptr, main);
    EXPECT_STREQ("walk", main->Attribute("name"));
    EXPECT_STREQ("true", main->Attribute("looping"));
    EXPECT_STREQ("0.25", main->Attribute("time"));
    EXPECT_STREQ("1", straight->Attribute("value"));
}

}  // namespace
