// The automatic animation control: loading the graph, route planning, repeat limits,
// visual-state changes and exits, on a puppet made of the innkeeper's mesh; and the
// innkeeper's own graph from its character file.
#include <deque>
#include <map>
#include <set>
#include <OgreSkeletonManager.h>
#include "graphics/puppet/cl_AutoAnimationControl.h"
#include "graphics/puppet/cl_PuppetAnimWeight.h"
#include "graphics/puppet/cl_PuppetMainAnimation.h"
#include "graphics/visualstates/cl_VisualStateHolder.h"
#include "graphics/puppet/CharacterControlElement.h"
#include "graphics/puppet/PuppetTestSupport.h"

namespace {

using Control = cl_AutoAnimationControl;

// Animation lengths in seconds: stand 2, look 1.5, to_work 1, wipe 2, polish 2.5,
// from_work 1, to_serve 1.2, pour 1.8, from_serve 1.2; "still" lasts 0 s and "back" less.
const char* const kLeaves[] = {"stand",     "look",     "to_work", "wipe",  "polish", "from_work",
                               "to_serve",  "pour",     "from_serve", "still", "back"};
// The path used by the tests is built from weight names, not animation names: "skeletal/c/look"
// plays look_around. Both parent weights are 1, so a leaf shows with just its own weight. The
// animations test_still and test_back are not in the skeleton's file; SetUp adds them.
const char* const kTestPuppet =
    "<puppet><submeshes><submesh name='body' meshfile='innkeeper_body.mesh'/></submeshes><animations>"
    "<weight name='skeletal' value='1'><weight name='c' value='1'>"
    "<weight name='stand'><animation name='stand'/></weight>"
    "<weight name='look'><animation name='look_around'/></weight>"
    "<weight name='to_work'><animation name='to_work'/></weight>"
    "<weight name='wipe'><animation name='wipe'/></weight>"
    "<weight name='polish'><animation name='polish'/></weight>"
    "<weight name='from_work'><animation name='from_work'/></weight>"
    "<weight name='to_serve'><animation name='to_serve'/></weight>"
    "<weight name='pour'><animation name='pour'/></weight>"
    "<weight name='from_serve'><animation name='from_serve'/></weight>"
    "<weight name='still'><animation name='test_still'/></weight>"
    "<weight name='back'><animation name='test_back'/></weight>"
    "</weight></weight></animations></puppet>";

// A group element: name, visual states as "name:flags" (e = enter, x = exit, u = unsupported),
// then animations as "leaf>next" with extra attributes after a space.
std::string Group(const std::string& name, std::initializer_list<const char*> states,
                  std::initializer_list<const char*> animations)
{
    // Group("s", {"both:ex"}, {"stand>x"}) gives a group "s" with a visualstate "both" that has
    // enter and exit set to 'true', and one animation with the path skeletal/c/stand and the next
    // group x.
    std::string xml = "<group name='" + name + "'>";
    for (const std::string state : states) {
        // Without a colon find returns npos: the flags are then empty and substr(0, npos) is the
        // whole name. A flag that is not given leaves its attribute out, so the control's own
        // default applies.
        const size_t colon = state.find(':');
        const std::string flags = colon == std::string::npos ? "" : state.substr(colon + 1);
        xml += "<visualstate name='" + state.substr(0, colon) + "'";
        if (flags.find('e') != std::string::npos)
            xml += " enter='true'";
        if (flags.find('x') != std::string::npos)
            xml += " exit='true'";
        if (flags.find('u') != std::string::npos)
            xml += " supported='false'";
        xml += "/>";
    }
    for (const std::string animation : animations) {
        const size_t arrow = animation.find('>');
        // For "look>y abortable='true'" the arrow is at 4 and the space at 6, so the next group is
        // the one character "y" and the rest is copied as attributes. Without a space the length
        // computed from npos is huge, and substr cuts it at the end of the text. Each entry needs
        // its '>'.
        const size_t space = animation.find(' ', arrow);
        xml += "<animation path='skeletal/c/" + animation.substr(0, arrow) + "' nextgroup='" +
               animation.substr(arrow + 1, space - arrow - 1) + "' " +
               (space == std::string::npos ? "" : animation.substr(space + 1)) + "/>";
    }
    return xml + "</group>";
}

// Drives one control on one puppet at a time. A test loads a graph with Load, calls Activate and
// then steps time with Run, which reports the animations that started. Choices are fixed through
// m_Randoms and m_Random, and the state of the character is set through m_States.
class AutoAnimationTest : public PuppetTest {
protected:
    void SetUp() override
    {
        PuppetTest::SetUp();
        // Animations no generated puppet has: one of no length and one of a negative length.
        Ogre::SkeletonPtr skeleton = Ogre::static_pointer_cast<Ogre::Skeleton>(
            Ogre::SkeletonManager::getSingleton().load("innkeeper.skeleton", "PuppetTest"));
        // The skeleton is a shared resource that stays loaded from one test to the next, and
        // createAnimation throws on a name that is taken. The animations are added before any
        // puppet is made, so that the weights "still" and "back" find them.
        if (!skeleton->hasAnimation("test_still"))
            skeleton->createAnimation("test_still", 0.0f);
        if (!skeleton->hasAnimation("test_back"))
            skeleton->createAnimation("test_back", -1.0f);
    }
    // Makes a new puppet with an empty control and points m_Puppet and m_Control at them. An
    // earlier puppet stays in m_Puppets until TearDown but is no longer updated. The control
    // refers to m_States, m_Results and this fixture; that holds because PuppetTest::TearDown
    // destroys the puppets before these members go.
    void MakePuppet(const char* xml = kTestPuppet)
    {
        auto puppet = std::make_unique<cl_ControlledPuppet>(m_Scene);
        m_Puppet = puppet.get();
        m_Puppets.push_back(std::move(puppet));
        TiXmlDocument doc;
        ParseXml(doc, xml, "auto animation test puppet");
        ASSERT_TRUE(m_Puppet->FromXml(doc.RootElement()));
        m_Puppet->SetName("innkeeper");
        m_Game->addChild(m_Puppet->GetSceneNode());
        auto control = std::make_unique<Control>();
        m_Control = control.get();
        m_Puppet->AddControl("autoanimctrl", std::move(control));
        m_Control->SetVisualStateHolder(&m_States);
        m_Control->SetResultListener(&m_Results);
        // Queued numbers are used up first, then m_Random is returned for ever. With m_Randoms {0}
        // and m_Random 1 the draws are 0, 1, 1, 1 and so on.
        m_Control->SetRandomSource([this] {
            if (m_Randoms.empty())
                return m_Random;
            const int r = m_Randoms.front();
            m_Randoms.pop_front();
            return r;
        });
    }
    void Load(const std::string& groups)
    {
        // An existing puppet is kept and its control gets the new graph in place of the old one. A
        // test that needs a fresh puppet for each case sets m_Puppet to null first.
        if (!m_Puppet)
            MakePuppet();
        TiXmlDocument doc;
        ParseXml(doc, "<autoanimctrl>" + groups + "</autoanimctrl>", "auto animation test");
        EXPECT_TRUE(m_Control->FromXml(doc.RootElement()));
    }
    void Activate()
    {
        m_Puppet->SetActive(true);
        // Results reported during activation are dropped, so a test sees those of its own steps
        // alone.
        m_Results.clear();
    }
    // The leaf name of an animation of the test puppet, or of the innkeeper's chores.
    std::string Leaf(const cl_PuppetAnimation* animation)
    {
        if (!animation)
            return "-";
        // Compares the animation objects themselves, so the answer is the weight's name, "look"
        // rather than look_around. "-" stands for no animation and "?" for one that is in neither
        // branch.
        for (const char* prefix : {"skeletal/c/", "skeletal/chores/"})
            for (const char* leaf : kLeaves)
                if (m_Puppet->GetRoot("skeletal") &&
                    m_Puppet->ResolveAnimPath(std::string(prefix) + leaf)->GetMainAnimation() == animation)
                    return leaf;
        return "?";
    }
    std::string Leaf(const Control::st_Animation* entry)
    {
        if (!entry)
            return "-";
        // For a path without a slash rfind gives npos, and npos + 1 is 0, so the whole path is
        // returned.
        const size_t slash = entry->path.rfind('/');
        return entry->path.substr(slash + 1);
    }
    // Frames of dt for the given time; every animation started on the way, with the time
    // after the frame that started it (a start is a new animation or one whose time went back).
    struct st_Start {
        std::string leaf;
        float at;
    };
    std::vector<st_Start> Run(float seconds, float dt = 0.1f)
    {
        std::vector<st_Start> starts;
        // The added half rounds to the nearest frame: 4.5 s at 0.1 s gives 45 frames even if the
        // float quotient comes out just below 45.
        const int frames = static_cast<int>(seconds / dt + 0.5f);
        for (int i = 0; i < frames; ++i) {
            m_Puppet->Update(dt);
            m_Now += dt;
            cl_PuppetAnimation* animation = m_Control->GetCurrentAnimation();
            const float time = animation ? animation->GetTime() : -1.0f;
            // A repeat keeps the same animation object, so it shows only by its time falling, say
            // from 1.9 to 0. The small tolerance keeps rounding from counting as a restart. Just
            // the animation current after the update is looked at, so a frame yields at most one
            // start.
            if (animation && (animation != m_Last || time < m_LastTime - 1e-4f))
                starts.push_back({Leaf(animation), m_Now});
            // Both values outlive the call, so an animation still running at the next Run is not
            // reported a second time. A gap without animation sets m_Last to null, and the same
            // animation then counts as a new start.
            m_Last = animation;
            m_LastTime = time;
        }
        return starts;
    }
    // Joins the names with spaces, up to count of them, so a whole sequence can be compared as one
    // text such as "wipe wipe stand".
    static std::string Leaves(const std::vector<st_Start>& starts, size_t count = 100)
    {
        std::string text;
        for (size_t i = 0; i < starts.size() && i < count; ++i)
            text += (text.empty() ? "" : " ") + starts[i].leaf;
        return text;
    }
    // Every animation of every group whose next group is the given one.
    Control::AnimationList LeadingTo(const std::string& group)
    {
        // The pointers lead into the control's own groups and are valid until the next Load. Their
        // order is that of the groups and then of the animations within each; route planning
        // breaks ties by it.
        Control::AnimationList list;
        for (const auto& g : m_Control->GetGroups())
            for (const auto& animation : g.second.animations)
                if (animation.nextGroup == group)
                    list.push_back(&animation);
        return list;
    }

    // Unlike cl_ResultText this puts no space between results: "50" is result 5 followed by result
    // 0.
    struct cl_Results : IPuppetControlListener {
        void OnPuppetControlResult(cl_PuppetControl*, en_PuppetControlResult result) override
        {
            text += std::to_string(static_cast<int>(result));
        }
        void clear() { text.clear(); }
        std::string text;
    } m_Results;
    cl_TestGameTime m_Clock;
    cl_VisualStateHolder m_States;
    cl_ControlledPuppet* m_Puppet = nullptr;
    Control* m_Control = nullptr;
    std::deque<int> m_Randoms;
    int m_Random = 0;
    float m_Now = 0.0f;
    cl_PuppetAnimation* m_Last = nullptr;
    float m_LastTime = 0.0f;
};

TEST_F(AutoAnimationTest, LoadsGroupsVisualStatesAndAnimations)
{
    // Covers each way an entry can be incomplete: a group without a name, a visualstate without a
    // name, an animation without a next group and one without a path. These are skipped with a
    // warning, and the rest of group "b" still loads, which leaves three animations. The name "c"
    // is used twice on purpose.
    Load("<group><animation path='a' nextgroup='b'/></group>"
         "<group name='b'><visualstate name='default' enter='true' exit='yes' supported='false'/>"
         "<visualstate enter='true'/>"
         "<animation path='skeletal/c/stand' nextgroup='b' frequency='3' minrepeat='2' maxrepeat='4' abortable='true'"
         " optional='true' fixedtime='0.5'/>"
         "<animation path='skeletal/c/look' nextgroup='a' frequency='x' fixedtime='end'/>"
         "<animation path='skeletal/c/wipe' nextgroup='a' fixedtime='max' abortable='TRUE'/>"
         "<animation path='skeletal/c/pour'/><animation nextgroup='b'/></group>"
         "<group name='c'><visualstate name='x'/><animation path='first' nextgroup='c'/></group>"
         "<group name='c'><visualstate name='y' exit='true'/><animation path='second' nextgroup='c'/></group>");
    EXPECT_EQ(1, m_Log.Count("Skipping group missing mandatory argument!", LOGTYPE_WARNING));
    EXPECT_EQ(1, m_Log.Count("Skipping visualstate missing mandatory argument!", LOGTYPE_WARNING));
    EXPECT_EQ(2, m_Log.Count("Skipping animation missing mandatory argument!", LOGTYPE_WARNING));
    const auto& groups = m_Control->GetGroups();
    ASSERT_EQ(2u, groups.size());
    const auto& b = groups.at("b");
    ASSERT_EQ(3u, b.animations.size());
    const Control::st_Animation& stand = b.animations[0];
    EXPECT_EQ(3, stand.frequency);
    EXPECT_EQ(2, stand.minRepeat);
    EXPECT_EQ(4, stand.maxRepeat);
    EXPECT_TRUE(stand.abortable);
    EXPECT_TRUE(stand.optional);
    EXPECT_FLOAT_EQ(0.5f, stand.fixedTime);
    const Control::st_Animation& look = b.animations[1];
    // A frequency that is no number counts as 1, and a repeat limit of -1 means that none was
    // given.
    EXPECT_EQ(1, look.frequency);
    EXPECT_EQ(-1, look.minRepeat);
    EXPECT_EQ(-1, look.maxRepeat);
    EXPECT_FALSE(look.abortable);
    EXPECT_FALSE(look.optional);
    // Both "end" and "max" load as -2. That differs from -1, the value of an animation without a
    // fixed time.
    EXPECT_FLOAT_EQ(-2.0f, look.fixedTime);
    EXPECT_EQ("a", look.nextGroup);
    EXPECT_FLOAT_EQ(-2.0f, b.animations[2].fixedTime);
    // Flags are compared exactly: 'TRUE' here and exit='yes' below both count as not set.
    EXPECT_FALSE(b.animations[2].abortable);
    const Control::st_VisualState& state = b.visualStates.at("default");
    EXPECT_TRUE(state.enter);
    EXPECT_FALSE(state.exit);
    EXPECT_FALSE(state.supported);
    // The second "c" replaced the first.
    const auto& c = groups.at("c");
    ASSERT_EQ(1u, c.animations.size());
    EXPECT_EQ("second", c.animations[0].path);
    EXPECT_EQ(0u, c.visualStates.count("x"));
    std::set<std::string> modes;
    // "default" is listed although group "b" marks it as not supported, while "x" went with the
    // replaced group.
    m_Control->GetIdleModes(modes);
    EXPECT_EQ((std::set<std::string>{"default", "y"}), modes);

    // Only an "autoanimctrl" element is read, and always successfully.
    TiXmlDocument doc;
    ParseXml(doc, "<other><group name='a'/></other>", "other");
    // An element of another name still empties the graph, and null is accepted as well.
    EXPECT_TRUE(m_Control->FromXml(doc.RootElement()));
    EXPECT_TRUE(m_Control->GetGroups().empty());
    EXPECT_TRUE(m_Control->FromXml(nullptr));
}

TEST_F(AutoAnimationTest, GroupFlagsPerVisualState)
{
    // The three arguments of the question are exit, enter and supported. For exit and enter, true
    // demands the flag and false does not ask: "both" passes with false for the two. supported
    // must match exactly, so "off" passes with false and fails with true. A state the group does
    // not list fails whatever is asked.
    Load(Group("g", {"both:ex", "plain", "off:u", "exitoff:xu"}, {}));
    const struct {
        const char* group;
        const char* state;
        bool exit, enter, supported, expected;
    } cases[] = {
        {"g", "both", false, false, true, true},      {"g", "both", true, true, true, true},
        {"g", "plain", true, false, false, false},    {"g", "plain", false, true, false, false},
        {"g", "plain", false, false, true, true},     {"g", "off", false, false, true, false},
        {"g", "off", false, false, false, true},      {"g", "exitoff", true, false, false, true},
        {"g", "exitoff", true, false, true, false},   {"g", "unknown", false, false, false, false},
        {"missing", "both", false, false, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, m_Control->IsGroupValid(c.group, c.state, c.exit, c.enter, c.supported))
            << c.group << " " << c.state << " " << c.exit << c.enter << c.supported;
    // Asking about a group that does not exist does not make one.
    EXPECT_TRUE(m_Control->ExtractAnimPtrs("missing").empty());
    EXPECT_EQ(1u, m_Control->GetGroups().size());
}

TEST_F(AutoAnimationTest, RoutePlanningTakesTheFastestRoute)
{
    // A route's time is the sum of its steps, with the start and the target included. In the first
    // case stand and to_work take 2 + 1 = 3 s, against 1.5 + 2.5 = 4 s through look. If look is
    // abortable it counts 0.25 s, so its route takes 2.75 s and wins. The negative length of
    // "back" must not shorten a route: still and to_work remain 0 + 1 = 1 s, and planning must end
    // although such loops could be walked for ever.
    const struct {
        const char* name;
        std::string groups;  // starts: the animations of group "s"; targets: those leading to "goal"
        const char* first;   // "-" for no route
        float seconds;       // of the route found
    } cases[] = {
        {"lengths add up", Group("s", {}, {"stand>x", "look>y"}) + Group("x", {}, {"to_work>goal"}) +
                               Group("y", {}, {"polish>goal"}),
         "stand", 3.0f},
        {"an abortable step costs a quarter second",
         Group("s", {}, {"stand>x", "look>y abortable='true'"}) + Group("x", {}, {"to_work>goal"}) +
             Group("y", {}, {"polish>goal"}),
         "look", 2.75f},
        {"fewer steps are not faster",
         Group("s", {}, {"to_work>a", "polish>goal"}) + Group("a", {}, {"from_work>b"}) + Group("b", {}, {"look>goal"}),
         "polish", 2.5f},
        {"more steps can be faster",
         Group("s", {}, {"to_work>a", "polish>b"}) + Group("a", {}, {"from_work>b"}) + Group("b", {}, {"stand>goal"}),
         "to_work", 4.0f},
        {"equal times: the earliest target (group x) wins",
         Group("s", {}, {"wipe>x", "stand>y"}) + Group("x", {}, {"from_work>goal"}) + Group("y", {}, {"to_work>goal"}),
         "wipe", 3.0f},
        {"equal times: the earliest target (group x) wins, other start",
         Group("s", {}, {"wipe>y", "stand>x"}) + Group("x", {}, {"to_work>goal"}) + Group("y", {}, {"from_work>goal"}),
         "stand", 3.0f},
        {"a start may be a target itself", Group("s", {}, {"wipe>goal", "look>x"}) + Group("x", {}, {"to_work>goal"}),
         "wipe", 2.0f},
        {"cycles of no length end", Group("s", {}, {"still>loop"}) + Group("loop", {}, {"still>loop", "back>s"}),
         "-", 0.0f},
        {"cycles of no length reach a goal",
         Group("s", {}, {"still>loop", "back>s"}) + Group("loop", {}, {"still>loop", "back>s", "to_work>goal"}),
         "still", 1.0f},
        {"a cycle of real lengths", Group("s", {}, {"stand>s", "look>s", "wipe>t"}) + Group("t", {}, {"pour>goal"}),
         "wipe", 3.8f},
        {"unresolved paths are skipped",
         Group("s", {}, {"nothing>goal", "stand>goal optional='true'", "ghost>x optional='true'"}) +
             Group("x", {}, {"look>goal"}),
         "stand", 2.0f},
        {"no group behind the next group", Group("s", {}, {"stand>nowhere"}) + Group("x", {}, {"look>goal"}), "-",
         0.0f},
    };
    for (const auto& c : cases) {
        Load(c.groups);
        const size_t groupCount = m_Control->GetGroups().size();
        // Both lists point into the graph, so they are taken again after each Load. The targets
        // are found by the name "goal" alone; no group of that name exists.
        const Control::AnimationList starts = m_Control->ExtractAnimPtrs("s");
        const Control::AnimationList targets = LeadingTo("goal");
        const Control::st_Animation* first = m_Control->GetExpedientAnimation(targets, starts);
        EXPECT_EQ(c.first, Leaf(first)) << c.name;
        if (first) {
            // GetExpedientAnimation returns the first step and not the time, so the distances are
            // built once more to check the time of the best target. count comes before the index,
            // because indexing a target that was not reached would add an entry for it.
            Control::DistanceMap distances;
            m_Control->BuildDistanceMap(starts, distances);
            float best = -1.0f;
            for (const auto* target : targets)
                if (distances.count(target) && (best < 0.0f || distances[target].seconds < best))
                    best = distances[target].seconds;
            EXPECT_NEAR(c.seconds, best, 1e-4f) << c.name;
        }
        // Planning towards next groups that do not exist, such as "goal" or "nowhere", must not
        // create them.
        EXPECT_EQ(groupCount, m_Control->GetGroups().size()) << c.name;
    }
    // The unresolved path of the last-but-one case is an error once per planning (planned twice
    // above), the optional ones are silent.
    EXPECT_EQ(2, m_Log.Count("AnimationPath 'skeletal/c/nothing' could not not be resolved to an animation!",
                             LOGTYPE_ERROR));
    EXPECT_EQ(0, m_Log.Count("skeletal/c/ghost' could not not"));
    // No starts or no targets: no route.
    Load(Group("s", {}, {"stand>goal"}));
    // An empty list on either side gives null.
    EXPECT_EQ(nullptr, m_Control->GetExpedientAnimation({}, m_Control->ExtractAnimPtrs("s")));
    EXPECT_EQ(nullptr, m_Control->GetExpedientAnimation(LeadingTo("goal"), {}));
}

TEST_F(AutoAnimationTest, RandomChoiceByFrequency)
{
    // The frequencies are 2, 1, 0 and 3, with a sum of 6. The random number is taken modulo 6 into
    // 0 to 5: 0 and 1 are stand, 2 is look, 3 to 5 are pour, and wipe is never hit. 6 wraps to 0
    // and gives stand; -1 wraps to 5 and gives pour.
    Load(Group("g", {}, {"stand>g frequency='2'", "look>g", "wipe>g frequency='0'", "pour>g frequency='3'"}));
    const Control::AnimationList list = m_Control->ExtractAnimPtrs("g");
    const struct {
        int random;
        const char* leaf;
    } cases[] = {{0, "stand"}, {1, "stand"}, {2, "look"}, {3, "pour"}, {5, "pour"}, {6, "stand"}, {-1, "pour"}};
    for (const auto& c : cases) {
        m_Random = c.random;
        EXPECT_EQ(c.leaf, Leaf(m_Control->GetRandomAnimation(list))) << c.random;
    }
    EXPECT_EQ(nullptr, m_Control->GetRandomAnimation({}));
    // A list of wipe alone has the sum 0, which is an error. The empty list above returns null
    // without one, so the log holds a single message.
    const Control::AnimationList zero = {&m_Control->GetGroups().at("g").animations[2]};
    EXPECT_EQ(nullptr, m_Control->GetRandomAnimation(zero));
    EXPECT_EQ(1, m_Log.Count("Chosing a random animation failed - sum of probabilities is zero!", LOGTYPE_ERROR));
}

TEST_F(AutoAnimationTest, RepeatLimits)
{
    // In the first case the draw 0 picks wipe, and its repeats take no draw, or the following 1
    // would pick stand too early. In the second, wipe repeats although its next group "h" does not
    // contain it, and only then does 1 pick pour. In the third every draw is 0, but stand is left
    // out right after itself, so look is the sole candidate.
    const struct {
        const char* name;
        std::string groups;
        std::deque<int> randoms;  // then always 1: the second of two candidates
        int always;
        const char* leaves;
    } cases[] = {
        {"minrepeat 3 plays three times in a row",
         Group("g", {"default:e"}, {"wipe>g minrepeat='3'", "stand>g"}), {0}, 1, "wipe wipe wipe stand stand"},
        {"minrepeat repeats whatever the next group holds",
         Group("g", {"default:e"}, {"wipe>h minrepeat='2'", "stand>g"}) + Group("h", {"default"}, {"look>h", "pour>h"}),
         {0}, 1, "wipe wipe pour pour pour"},
        {"maxrepeat 1 never chooses the same directly twice",
         Group("g", {"default:e"}, {"stand>g maxrepeat='1'", "look>g"}), {}, 0, "stand look stand look stand"},
        {"without maxrepeat the same may follow", Group("g", {"default:e"}, {"stand>g", "look>g"}), {}, 0,
         "stand stand stand"},
    };
    for (const auto& c : cases) {
        // Clearing m_Puppet makes Load build a new puppet, and clearing m_Last and m_Now lets its
        // first animation count as a start at a time measured from 0.
        m_Puppet = nullptr;
        m_Last = nullptr;
        m_Now = 0.0f;
        Load(c.groups);
        m_Randoms = c.randoms;
        m_Random = c.always;
        Activate();
        const std::vector<st_Start> starts = Run(10.0f);
        const std::string expected = c.leaves;
        // The number of expected names is the number of spaces plus one; starts beyond that are
        // ignored.
        EXPECT_EQ(expected, Leaves(starts, std::count(expected.begin(), expected.end(), ' ') + 1)) << c.name;
        // Every repeat plays to its end: starts are the lengths of the animations apart.
        for (size_t i = 1; i < starts.size() && i < 4; ++i) {
            const std::map<std::string, float> lengths = {{"wipe", 2.0f}, {"stand", 2.0f}, {"look", 1.5f}, {"pour", 1.8f}};
            const float length = lengths.at(starts[i - 1].leaf);
            // The tolerance is a little more than one frame of 0.1 s, since a start is seen at the
            // end of its frame.
            EXPECT_NEAR(starts[i - 1].at + length, starts[i].at, 0.15f) << c.name << " start " << i;
        }
    }
    EXPECT_EQ(0, m_Log.Errors()) << m_Log.All();
}

TEST_F(AutoAnimationTest, VisualStateChangeInterruptsOnlyAbortableAnimations)
{
    // The state changes after 0.5 s. An abortable look gives way in the next frame. A stand of 2 s
    // has 1.5 s left, which is 15 frames of 0.1 s. While the state is "default", to_serve is no
    // candidate, because group "b" does not support that state.
    const struct {
        const char* name;
        const char* current;
        int framesToSwitch;
    } cases[] = {{"abortable: at once", "look>a abortable='true'", 1},
                 {"not abortable: after its end (two seconds, half gone)", "stand>a", 15}};
    for (const auto& c : cases) {
        m_Puppet = nullptr;
        Load(Group("a", {"default:ex", "serving:u"}, {c.current, "to_serve>b"}) +
             Group("b", {"default:u", "serving"}, {"pour>b"}));
        Activate();
        Run(0.5f);
        ASSERT_TRUE(m_Control->IsActive()) << c.name;
        ASSERT_NE("to_serve", Leaf(m_Control->GetCurrentAnimation())) << c.name;
        m_States.SetVisualState("serving");
        int frames = 0;
        // The limit of 40 frames ends the loop if the switch never comes, and the comparison below
        // then fails.
        while (frames < 40 && Leaf(m_Control->GetCurrentAnimation()) != "to_serve") {
            m_Puppet->Update(0.1f);
            ++frames;
        }
        EXPECT_NEAR(c.framesToSwitch, frames, 1) << c.name;
        // to_serve lasts 1.2 s, so after 1.5 s the control has gone on to pour.
        Run(1.5f);
        EXPECT_EQ("pour", Leaf(m_Control->GetCurrentAnimation())) << c.name;
        // All cases share m_States, and the next puppet has to enter in "default".
        m_States.SetVisualState("default");
    }
    EXPECT_EQ(0, m_Log.Errors()) << m_Log.All();
}

TEST_F(AutoAnimationTest, DeactivationLeavesThroughAnExit)
{
    // At 4.5 s to_work (1 s) and one wipe (2 s) are over and the second wipe is running. It is not
    // abortable, so it ends first, and then the way out begins. The last to_work in each list is
    // the new start after the puppet was given back. With no way out, the puppet is given back as
    // soon as wipe ends, with a warning.
    const struct {
        const char* name;
        std::string groups;
        const char* leaves;  // started after the request, up to the new start after the hand-back
        const char* warning;
    } cases[] = {
        {"the direct way out", Group("stand", {"default:ex"}, {"to_work>work"}) +
                                   Group("work", {"default"}, {"wipe>work", "from_work>stand"}),
         "from_work to_work", nullptr},
        {"the fastest route out", Group("stand", {"default:ex"}, {"to_work>work"}) +
                                      Group("work", {"default"}, {"wipe>work", "polish>mid"}) +
                                      Group("mid", {"default"}, {"from_work>stand"}),
         "polish from_work to_work", nullptr},
        {"no way out", Group("stand", {"default:ex"}, {"to_work>work"}) + Group("work", {"default"}, {"wipe>work"}),
         "to_work",
         "Deactivation requested but no follow up to 'skeletal/c/wipe' found that leads to an exit supporting "
         "'default'!"},
    };
    for (const auto& c : cases) {
        m_Puppet = nullptr;
        m_Last = nullptr;
        m_Now = 0.0f;
        Load(c.groups);
        m_Random = 0;
        Activate();
        EXPECT_EQ("to_work wipe wipe", Leaves(Run(4.5f))) << c.name;
        m_Results.clear();
        m_Control->RequestDeactivation();
        // Given back (5), the control asks again and is granted within the same frame.
        std::vector<st_Start> after;
        // Runs one frame at a time, so the list ends with the frame of the hand-back. The 100 s
        // limit stops the loop if no 5 ever arrives.
        while (m_Results.text.find('5') == std::string::npos && m_Now < 100.0f)
            for (const st_Start& s : Run(0.1f))
                after.push_back(s);
        EXPECT_EQ(c.leaves, Leaves(after)) << c.name;
        EXPECT_EQ("50", m_Results.text) << c.name;
        const auto messages = m_Log.Messages();
        // The null test has to come first, because find must not be given a null text. A match at
        // position 0 means the message begins with the expected words.
        const int warnings = static_cast<int>(std::count_if(messages.begin(), messages.end(), [&](const auto& m) {
            return c.warning && m.first == (128 | LOGTYPE_WARNING) && m.second.find(c.warning) == 0;
        }));
        EXPECT_EQ(c.warning ? 1 : 0, warnings) << c.name << "\n" << m_Log.All();
        // Each case counts its own messages, so the log is emptied before the next.
        m_Log.ClearLogCache();
    }
}

TEST_F(AutoAnimationTest, NoWayToASupportingGroupGivesThePuppetUp)
{
    Load(Group("stand", {"default:e"}, {"stand>stand"}));
    Activate();
    Run(1.0f);
    ASSERT_TRUE(m_Control->IsActive());
    // No group supports this state and none is an exit. The stand that is playing is not abortable
    // and lasts 2 s, so 1 s before the change and 1.5 s after it reach past its end, where the
    // search for a follow-up fails.
    m_States.SetVisualState("nowhere");
    Run(1.5f);
    EXPECT_FALSE(m_Control->IsActive());
    const auto messages = m_Log.Messages();
    EXPECT_EQ(1, std::count_if(messages.begin(), messages.end(), [](const auto& m) {
                  return m.first == (128 | LOGTYPE_WARNING) &&
                         m.second.find("No follow up to 'skeletal/c/stand' found that leads to an exit or a group "
                                       "supporting 'nowhere'!") == 0;
              })) << m_Log.All();
    // A state without entry group: never asked for again.
    m_Results.clear();
    Run(3.0f);
    EXPECT_EQ("", m_Results.text);
}

TEST_F(AutoAnimationTest, EnteringChoosesAmongEntryGroupsOrTheFastestWayIn)
{
    // m_Random stays 0, so the first candidate would be stand. In the first case look is chosen,
    // since stand leads to a group that does not support the state. In the second neither fits,
    // and time decides: stand and to_work take 2 + 1 = 3 s to reach "d", while look, polish and
    // to_work take 1.5 + 2.5 + 1 = 5 s.
    const struct {
        const char* name;
        std::string groups;
        const char* state;
        const char* first;  // "-": no activation
    } cases[] = {
        {"entry animations whose next group fits",
         Group("a", {"default:e"}, {"stand>b", "look>a"}) + Group("b", {"default:u"}, {}), "default", "look"},
        {"none fits: the fastest way to one that does",
         Group("a", {"default:e"}, {"stand>b", "look>c"}) + Group("b", {"default:u"}, {"to_work>d"}) +
             Group("c", {"default:u"}, {"polish>b"}) + Group("d", {"default"}, {"wipe>d"}),
         "default", "stand"},
        {"no entry group for the state", Group("a", {"default:e"}, {"stand>a"}), "other", "-"},
        {"entry groups that lead nowhere", Group("a", {"default:e"}, {"stand>b"}) + Group("b", {"default:u"}, {}),
         "default", "-"},
    };
    for (const auto& c : cases) {
        m_Puppet = nullptr;
        m_Last = nullptr;
        Load(c.groups);
        m_States.SetVisualState(c.state);
        Activate();
        Control::AnimationList entries;
        // The search is asked directly before the first update, to show that its answer agrees
        // with what the control then does: a 0 among the results when an entry was found, silence
        // when not.
        const bool found = m_Control->FindEnterAnimations(entries);
        EXPECT_EQ(std::string(c.first) != "-", found) << c.name;
        m_Puppet->Update(0.1f);
        EXPECT_EQ(c.first, Leaf(m_Control->GetCurrentAnimation())) << c.name;
        EXPECT_EQ(std::string(c.first) == "-" ? "" : "0", m_Results.text) << c.name;
    }
}

TEST_F(AutoAnimationTest, FixedTimesEnableAndReset)
{
    // stand is 2 s long, so 'end' holds it at 2 and 7 is cut down to 2. The time must still be the
    // same after a second of updates, because the weight's speed is 0.
    const struct {
        const char* attribute;
        float time;
    } cases[] = {{"fixedtime='end'", 2.0f}, {"fixedtime='0.5'", 0.5f}, {"fixedtime='7'", 2.0f}};
    for (const auto& c : cases) {
        m_Puppet = nullptr;
        // The temporary string behind c_str() lives to the end of the whole statement, so Group
        // can still read it.
        Load(Group("a", {"default:ex"}, {(std::string("stand>a abortable='true' ") + c.attribute).c_str()}));
        Activate();
        Run(1.0f);
        cl_PuppetAnimWeight* stand = m_Puppet->ResolveAnimPath("skeletal/c/stand");
        EXPECT_NEAR(c.time, stand->GetMainAnimation()->GetTime(), 1e-4f) << c.attribute;
        EXPECT_FLOAT_EQ(0.0f, stand->GetSpeed()) << c.attribute;
    }

    // Disabled while active: the animation fades out and the puppet is given back.
    cl_PuppetAnimWeight* stand = m_Puppet->ResolveAnimPath("skeletal/c/stand");
    m_Control->SetEnabled(false);
    // The current animation is dropped at once, but the puppet is given back in the next update.
    // The speed that the fixed time had set to 0 returns to 1.
    EXPECT_EQ(nullptr, m_Control->GetCurrentAnimation());
    m_Results.clear();
    m_Puppet->Update(0.1f);
    EXPECT_FALSE(m_Control->IsActive());
    EXPECT_EQ("5", m_Results.text);
    EXPECT_FLOAT_EQ(1.0f, stand->GetSpeed());
    Run(1.0f);
    EXPECT_FALSE(m_Control->IsActive());  // a disabled control asks nothing

    // Enabled again: asks, starts; switched off and on within one frame: starts afresh.
    m_Control->SetEnabled(true);
    m_Puppet->Update(0.1f);
    ASSERT_TRUE(m_Control->IsActive());
    m_Control->SetEnabled(false);
    m_Control->SetEnabled(true);
    EXPECT_EQ("stand", Leaf(m_Control->GetCurrentAnimation()));
    m_Puppet->Update(0.1f);
    EXPECT_TRUE(m_Control->IsActive());

    // Reset: the weight goes at once.
    m_Control->Reset();
    // Reset does not wait for an update and does not fade: the weight is 0 and the puppet is free
    // when the call returns.
    EXPECT_FALSE(m_Control->IsActive());
    EXPECT_EQ(nullptr, m_Control->GetCurrentAnimation());
    EXPECT_FLOAT_EQ(0.0f, stand->GetWeight());
    EXPECT_FALSE(stand->IsFading());
}

TEST_F(AutoAnimationTest, InnkeeperGraphRuns)
{
    // MakePuppet takes text, so the file is parsed and printed back into a string; the document
    // itself can go at the end of the block.
    std::string puppetXml;
    {
        TiXmlDocument doc;
        ASSERT_TRUE(ParseXmlFile(doc, std::string(RUVO_BUNDLE_DIR) + "/gamedata/common/puppets/innkeeper.puppet.xml"));
        TiXmlPrinter printer;
        doc.RootElement()->Accept(&printer);
        puppetXml = printer.CStr();
    }
    MakePuppet(puppetXml.c_str());
    cl_CharacterControlElement element("innkeeper", "autoanimctrl");
    ASSERT_NE(nullptr, element.Element());
    ASSERT_TRUE(m_Control->FromXml(element.Element()));
    EXPECT_EQ(3u, m_Control->GetGroups().size());
    // A small generator with a fixed start value makes the long run the same every time. The
    // unsigned arithmetic wraps without harm, and the shift and mask give 0 to 32767. The control
    // refers to the local seed, so all updates have to happen within this test body.
    unsigned seed = 7;
    m_Control->SetRandomSource([&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) & 0x7fff);
    });
    Activate();

    // Behind the counter: the graph's own moves only, through the working cycle and back.
    const std::map<std::string, std::set<std::string>> follows = {
        {"stand", {"stand", "look", "to_work"}},         {"look", {"stand", "look", "to_work"}},
        {"to_work", {"wipe", "polish", "from_work"}},    {"wipe", {"wipe", "polish", "from_work"}},
        {"polish", {"wipe", "polish", "from_work"}},     {"from_work", {"stand", "look", "to_work"}},
        {"to_serve", {"pour", "from_serve"}},            {"pour", {"pour", "from_serve"}},
        {"from_serve", {"stand", "look", "to_serve"}}};
    std::vector<st_Start> starts = Run(120.0f);
    // By the lengths listed at the top no animation lasts longer than 2.5 s, so 120 s hold about
    // 48 starts at the least; far fewer would mean that the graph had stalled.
    ASSERT_GT(starts.size(), 20u);
    std::set<std::string> seen;
    for (size_t i = 0; i < starts.size(); ++i) {
        seen.insert(starts[i].leaf);
        if (i > 0) {
            EXPECT_EQ(1u, follows.at(starts[i - 1].leaf).count(starts[i].leaf))
                << starts[i - 1].leaf << " -> " << starts[i].leaf;
        }
        // Looks at the first wipe of a series, the one that does not follow another wipe; the
        // second may well be the last.
        if (i > 0 && starts[i].leaf == "wipe" && starts[i - 1].leaf != "wipe") {
            EXPECT_TRUE(i + 1 < starts.size() && starts[i + 1].leaf == "wipe") << "wipe plays at least twice";
        }
        // Stricter than the table above, which follows the groups and lets stand come after stand.
        // In play the two never meet directly.
        if (i > 0 && starts[i].leaf == "stand") {
            EXPECT_NE("stand", starts[i - 1].leaf);
        }
    }
    // Each move of the default state must have occurred, and none of the three serving moves.
    EXPECT_EQ((std::set<std::string>{"stand", "look", "to_work", "wipe", "polish", "from_work"}), seen);

    // Serving: the fastest way to the taps, then pouring.
    m_States.SetVisualState("serving");
    starts = Run(12.0f);
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ("pour", starts.back().leaf) << Leaves(starts);
    // from_work and to_serve take 2.2 s, and the 9.8 s that remain have room for six starts of
    // pour at 1.8 s, which makes 8. More would mean a detour.
    EXPECT_LE(starts.size(), 8u) << Leaves(starts);

    // Away: back to standing, then the puppet is given up and not asked for again.
    m_States.SetVisualState("away");
    starts = Run(10.0f);
    // from_serve is the one start in ten seconds: it ends in a group with an exit for this state,
    // so the puppet is handed back without a warning.
    EXPECT_EQ("from_serve", Leaves(starts)) << Leaves(starts);
    EXPECT_FALSE(m_Control->IsActive());
    EXPECT_EQ(0, m_Log.Errors()) << m_Log.All();
    EXPECT_EQ(0, m_Log.Count(LOGTYPE_WARNING)) << m_Log.All();
}

}  // namespace

// A fixed time that is no finite number of seconds at least 0 is reported and the animation plays.
TEST_F(AutoAnimationTest, FixedTimesThatAreNoNumberOfSecondsKeepTheDefault)
{
    // 1e39 is a proper number but too large for a float, so it is refused like "inf".
    const struct {
        const char* text;
        bool good;
    } cases[] = {{"nan", false}, {"inf", false}, {"1e39", false}, {"-3", false}, {"0.5", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Lines from the previous case would otherwise be counted again.
        m_Log.lines.clear();
        Load(std::string("<group name='a'><animation path='skeletal/c/stand' nextgroup='a' fixedtime='") + c.text +
             "'/></group>");
        const auto& animations = m_Control->GetGroups().at("a").animations;
        ASSERT_EQ(1u, animations.size());
        // A refused value leaves -1, the same as no fixedtime at all, and not the -2 of "end".
        EXPECT_FLOAT_EQ(c.good ? 0.5f : -1.0f, animations[0].fixedTime);
        EXPECT_EQ(c.good ? 0 : 1, m_Log.Count(LOGTYPE_WARNING, "finite")) << m_Log.All();
    }
}
