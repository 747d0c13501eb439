// Puppet controls: arbitration between controls over several frames, recorded tree
// changes undone on deactivation, results to the owner.
#include <map>
#include <sstream>
#include "graphics/puppet/cl_ControlledPuppet.h"
#include "graphics/puppet/cl_PuppetAnimWeight.h"
#include "graphics/puppet/cl_PuppetMainAnimation.h"
#include "graphics/puppet/cl_PuppetPose.h"
#include "graphics/puppet/PuppetTestSupport.h"

namespace {

// Collects results as "name:result" in the order they arrive.
class cl_ResultLog : public IPuppetControlListener {
public:
    void OnPuppetControlResult(cl_PuppetControl* control, en_PuppetControlResult result) override
    {
        std::ostringstream s;
        s << (names.count(control) ? names[control] : "?") << ":" << static_cast<int>(result);
        text += (text.empty() ? "" : " ") + s.str();
    }
    std::string Take()
    {
        std::string t;
        t.swap(text);
        return t;
    }
    std::map<cl_PuppetControl*, std::string> names;
    std::string text;
};

// Asks for the puppet while it wants it and opens its own node while it holds it.
class cl_WantingControl : public cl_PuppetControl {
public:
    cl_WantingControl(int priority, int mask, std::string path) : m_Priority(priority), m_Mask(mask), m_Path(path)
    {
        SetRestoreFadeTime(0.0f);
    }
    bool OnUpdate(float dt) override
    {
        if (!IsActive()) {
            if (want)
                TryToActivate(m_Priority, m_Mask);
            return true;
        }
        return want && cl_PuppetControl::OnUpdate(dt);
    }
    void OnActivated(const ActivationRequest&) override { SetWeight(m_Path, 1.0f, 0.0f); }
    // Exposed for the tests of recorded changes.
    using cl_PuppetControl::CheckActive;
    using cl_PuppetControl::SetPoseWeight;
    using cl_PuppetControl::SetSpeed;
    using cl_PuppetControl::SetWeight;
    bool want = false;

private:
    int m_Priority;
    int m_Mask;
    std::string m_Path;
};

class ControlsTest : public PuppetTest {
protected:
    void SetUp() override
    {
        PuppetTest::SetUp();
        m_Hero = MakeControlledHero();
    }
    cl_WantingControl* Add(const std::string& name, int priority, int mask, const std::string& path)
    {
        auto control = std::make_unique<cl_WantingControl>(priority, mask, path);
        cl_WantingControl* c = control.get();
        EXPECT_TRUE(m_Hero->AddControl(name, std::move(control)));
        c->SetResultListener(&m_Results);
        m_Results.names[c] = name;
        return c;
    }
    std::string ActiveNames() const
    {
        std::list<std::string> names;
        m_Hero->GetControlNameList(names);
        std::string active;
        for (const std::string& n : names)
            if (m_Hero->GetControl(n)->IsActive())
                active += (active.empty() ? "" : " ") + n;
        return active;
    }
    float Weight(const std::string& path) { return m_Hero->ResolveAnimPath(path)->GetWeight(); }

    cl_TestGameTime m_Clock;
    cl_ResultLog m_Results;
    cl_ControlledPuppet* m_Hero = nullptr;
};

TEST_F(ControlsTest, ArbitrationOverSeveralFrames)
{
    // The priorities and masks the engine's controls use.
    std::map<std::string, cl_WantingControl*> c;
    c["face"] = Add("face", 0, 50, "skeletal/turn/0");
    c["focus"] = Add("focus", 8, 50, "skeletal/turn/90");
    c["idle"] = Add("idle", 3, 0, "skeletal/idle");
    c["move"] = Add("move", 3, 500, "skeletal/walk/loop");
    c["special"] = Add("special", 3, 500, "skeletal/special");
    m_Hero->SetActive(true);

    struct st_Frame {
        const char* wanting;  // the controls that want the puppet from this frame on
        const char* active;   // who holds it after the frame
        const char* results;  // what the owners heard during the frame, in order
    };
    const st_Frame frames[] = {
        // Movement and idle do not conflict (mask 0).
        {"idle move", "idle move", "idle:0 move:0"},
        // A face request (0) does not disturb the movement.
        {"face idle move", "idle move", ""},
        // Focus (8) displaces the movement; the movement lets go in the next control pass
        // and the focus, asking again, is granted in the same frame. The face stays out.
        {"face focus idle move", "focus idle", "move:5 focus:0"},
        // A special animation of priority 3 cannot displace the focus.
        {"face focus idle move special", "focus idle", ""},
        // Focus lets go: of the two equal-priority movement and special requests the one
        // made first (name order) wins; the face conflicts with it.
        {"face idle move special", "idle move", "focus:5 move:0"},
        // Movement lets go: the special animation follows in the same frame.
        {"face idle special", "idle special", "move:5 special:0"},
        {"face idle", "face idle", "special:5 face:0"},
        {"", "", "face:5 idle:5"},
    };
    const float before[] = {Weight("skeletal/walk/loop"), Weight("skeletal/special"), Weight("skeletal/turn/90")};
    int n = 0;
    for (const st_Frame& f : frames) {
        const std::string wanting = std::string(" ") + f.wanting + " ";
        for (auto& entry : c)
            entry.second->want = wanting.find(" " + entry.first + " ") != std::string::npos;
        m_Hero->Update(0.05f);
        EXPECT_EQ(f.active, ActiveNames()) << "frame " << n;
        EXPECT_EQ(f.results, m_Results.Take()) << "frame " << n;
        // Every grant in the list belongs to an active control, once.
        for (const ActivationRequest& granted : m_Hero->GetGrantedRequests()) {
            EXPECT_TRUE(granted.control->IsActive()) << "frame " << n;
            int copies = 0;
            for (const ActivationRequest& other : m_Hero->GetGrantedRequests())
                copies += other.control == granted.control ? 1 : 0;
            EXPECT_EQ(1, copies) << "frame " << n;
        }
        ++n;
    }
    EXPECT_FLOAT_EQ(before[0], Weight("skeletal/walk/loop"));
    EXPECT_FLOAT_EQ(before[1], Weight("skeletal/special"));
    EXPECT_FLOAT_EQ(before[2], Weight("skeletal/turn/90"));
    EXPECT_EQ(2, m_Log.Count("ON: 'move' of 'hero'", 132));
    EXPECT_EQ(2, m_Log.Count("OFF: 'move' of 'hero'", 132));
    // Activation lines are information of their own switchable group, nothing else.
    for (const auto& line : m_Log.lines) {
        if (line.first.compare(0, 3, "ON:") == 0 || line.first.compare(0, 4, "OFF:") == 0) {
            EXPECT_EQ(132, line.second) << line.first;
        }
    }
}

TEST_F(ControlsTest, ChangesAreRecordedOnceAndRestored)
{
    cl_WantingControl* c = Add("c", 3, 500, "skeletal/walk/run");
    c->SetRestoreFadeTime(-1.0f);
    m_Hero->SetActive(true);
    cl_PuppetAnimWeight* walk = m_Hero->ResolveAnimPath("skeletal/walk/loop");
    walk->SetWeight(0.25f, 0.0f);
    cl_PuppetAnimWeight* jump = m_Hero->ResolveAnimPath("skeletal/special/jump");
    jump->SetSpeed(1.0f);
    cl_PuppetPose* pose = m_Hero->GetPose("smile");
    ASSERT_NE(nullptr, pose);

    // Refused while inactive, with the error line.
    c->SetWeight("skeletal/walk/loop", 0.9f, 0.0f);
    EXPECT_FLOAT_EQ(0.25f, walk->GetWeight());
    EXPECT_EQ(1, m_Log.Count("The inactive control 'c' tried to change the animation tree!", LOGTYPE_ERROR));

    c->want = true;
    m_Hero->Update(0.0f);
    ASSERT_TRUE(c->IsActive());
    c->SetWeight("skeletal/walk/loop", 0.9f, 0.0f);
    c->SetWeight("skeletal/walk/loop", 0.6f, 0.0f);  // the first saved weight stays
    c->SetSpeed("skeletal/special/jump", 0.5f);  // runs at full speed, not half
    EXPECT_FLOAT_EQ(1.0f, jump->GetSpeed());
    c->SetSpeed("skeletal/special/jump", 0.0f);
    EXPECT_FLOAT_EQ(0.0f, jump->GetSpeed());
    c->SetPoseWeight(pose, 0.7f, 0.0f);
    EXPECT_FLOAT_EQ(0.7f, pose->GetWeight());

    c->want = false;
    m_Hero->Update(0.0f);
    EXPECT_FALSE(c->IsActive());
    // The node fades back with its own fade time to the weight it had before the first change.
    EXPECT_TRUE(walk->IsFading());
    EXPECT_FLOAT_EQ(0.25f, walk->GetFadeTarget());
    EXPECT_FLOAT_EQ(1.0f, jump->GetSpeed());
    EXPECT_FLOAT_EQ(0.0f, pose->GetWeight());
    // The run node opened on activation goes back as well.
    EXPECT_FLOAT_EQ(0.0f, m_Hero->ResolveAnimPath("skeletal/walk/run")->GetFadeTarget());
}

TEST_F(ControlsTest, ResultsToTheListener)
{
    cl_WantingControl* c = Add("c", 3, 500, "skeletal/walk/run");
    cl_ResultLog other;
    other.names[c] = "other";
    m_Hero->SetActive(true);

    // 1 to 4 only while a result is pending; 1, 2 and 4 end the pending state.
    c->NotifyStarted();
    c->NotifySuccess();
    c->NotifyError();
    c->NotifyCancelled();
    EXPECT_EQ("", m_Results.Take());
    c->SetResultPending(true);
    c->NotifyStarted();
    c->NotifyStarted();
    c->NotifySuccess();
    c->NotifySuccess();
    EXPECT_EQ("c:3 c:3 c:1", m_Results.Take());
    c->SetResultPending(true);
    c->NotifyError();
    c->SetResultPending(true);
    c->NotifyCancelled();
    EXPECT_EQ("c:2 c:4", m_Results.Take());

    // Reset answers a pending result with 4 and restores at once; without one it says nothing.
    c->want = true;
    m_Hero->Update(0.0f);
    EXPECT_EQ("c:0", m_Results.Take());
    c->SetResultPending(true);
    c->Reset();
    EXPECT_EQ("c:4", m_Results.Take());
    EXPECT_FLOAT_EQ(0.0f, m_Hero->ResolveAnimPath("skeletal/walk/run")->GetWeight());
    c->Reset();
    EXPECT_EQ("", m_Results.Take());

    // The replaced listener hears 6, pending or not.
    c->SetResultListener(&other);
    EXPECT_EQ("c:6", m_Results.Take());
    c->SetResultListener(nullptr);
    EXPECT_EQ("other:6", other.Take());
}

TEST_F(ControlsTest, RegistrationAndState)
{
    cl_WantingControl* c = Add("c", 3, 500, "skeletal/walk/run");
    auto twin = std::unique_ptr<cl_PuppetControl>(new cl_WantingControl(3, 500, "skeletal/walk/run"));
    EXPECT_FALSE(m_Hero->AddControl("c", std::move(twin)));
    ASSERT_NE(nullptr, twin);  // the caller keeps a control that was refused
    EXPECT_EQ(1, m_Log.Count("A PuppetControl with this name is allready registered!", LOGTYPE_WARNING));
    EXPECT_EQ("unknown", m_Hero->GetControlName(twin.get()));
    EXPECT_EQ("c", m_Hero->GetControlName(c));
    EXPECT_EQ(c, m_Hero->GetControl("c"));
    EXPECT_EQ(nullptr, m_Hero->GetControl("d"));

    TiXmlElement state("control");
    c->CurrentStateToXml(&state);
    EXPECT_STREQ("true", state.Attribute("enabled"));
    EXPECT_STREQ("false", state.Attribute("active"));
    EXPECT_EQ(nullptr, state.Attribute("callback"));
    c->SetResultPending(true);
    c->CurrentStateToXml(&state);
    EXPECT_STREQ("requested", state.Attribute("callback"));

    // A disabled control asks nothing; loading state enables only on "true".
    // (Activating the puppet resets its controls, which enables them.)
    m_Hero->SetActive(true);
    TiXmlElement saved("c");
    saved.SetAttribute("enabled", "TRUE");
    c->LoadControlState(&saved);
    EXPECT_FALSE(c->IsEnabled());
    c->want = true;
    m_Hero->Update(0.0f);
    EXPECT_FALSE(c->IsActive());
    saved.SetAttribute("enabled", "true");
    c->LoadControlState(&saved);
    m_Hero->Update(0.0f);
    EXPECT_TRUE(c->IsActive());
    // Disabling an active control asks it to step back.
    c->SetEnabled(false);
    EXPECT_TRUE(c->IsDeactivationRequested());
    m_Hero->Update(0.0f);
    EXPECT_FALSE(c->IsActive());
    c->SaveControlState(&saved);
    EXPECT_STREQ("false", saved.Attribute("enabled"));
}

TEST_F(ControlsTest, PuppetMadeInactiveResetsEveryControl)
{
    cl_WantingControl* a = Add("a", 3, 500, "skeletal/walk/run");
    cl_WantingControl* b = Add("b", 3, 0, "skeletal/idle");
    a->want = b->want = true;
    m_Hero->SetActive(true);
    m_Hero->Update(0.0f);
    ASSERT_EQ("a b", ActiveNames());
    a->SetResultPending(true);
    m_Results.Take();
    m_Hero->SetActive(false);
    EXPECT_EQ("", ActiveNames());
    EXPECT_EQ("a:4", m_Results.Take());  // no 5: a reset is not a deactivation
    EXPECT_TRUE(m_Hero->GetGrantedRequests().empty());
    EXPECT_TRUE(m_Hero->GetPendingRequests().empty());
    EXPECT_FLOAT_EQ(0.0f, m_Hero->ResolveAnimPath("skeletal/walk/run")->GetWeight());
    m_Hero->SetActive(true);
    EXPECT_TRUE(m_Hero->GetGrantedRequests().empty());
    m_Hero->Update(0.0f);
    EXPECT_EQ("a b", ActiveNames());
}

TEST_F(ControlsTest, RepeatedRequestOfAHolderLeavesNoStaleGrant)
{
    cl_WantingControl* a = Add("a", 3, 500, "skeletal/walk/run");
    cl_WantingControl* b = Add("b", 3, 500, "skeletal/walk/loop");
    a->want = true;
    m_Hero->SetActive(true);
    m_Hero->Update(0.0f);
    ASSERT_TRUE(a->IsActive());
    m_Results.Take();
    // The holder asks again: it is denied, lets go properly and asks anew later.
    a->TryToActivate(3, 500);
    m_Hero->UpdateActivationRequests();
    EXPECT_FALSE(a->IsActive());
    EXPECT_TRUE(m_Hero->GetGrantedRequests().empty());
    EXPECT_EQ("a:5", m_Results.Take());
    EXPECT_FLOAT_EQ(0.0f, m_Hero->ResolveAnimPath("skeletal/walk/run")->GetFadeTarget());
    // Nothing blocks another control now.
    a->want = false;
    b->want = true;
    m_Hero->Update(0.0f);
    EXPECT_TRUE(b->IsActive());
}

TEST_F(ControlsTest, RemovedControlIsNeverHandledAgain)
{
    cl_WantingControl* a = Add("a", 3, 500, "skeletal/walk/run");
    cl_WantingControl* b = Add("b", 3, 500, "skeletal/walk/loop");
    m_Hero->SetActive(true);
    a->TryToActivate(3, 500);
    b->TryToActivate(3, 500);
    EXPECT_TRUE(m_Hero->RemoveControl("a"));
    EXPECT_FALSE(m_Hero->RemoveControl("a"));
    ASSERT_EQ(1u, m_Hero->GetPendingRequests().size());
    m_Hero->UpdateActivationRequests();
    EXPECT_TRUE(b->IsActive());
    // Removing the holder removes its grant too; its changes go back at once.
    EXPECT_TRUE(m_Hero->RemoveControl(b));
    EXPECT_TRUE(m_Hero->GetGrantedRequests().empty());
    EXPECT_FLOAT_EQ(0.0f, m_Hero->ResolveAnimPath("skeletal/walk/loop")->GetWeight());
    EXPECT_TRUE(m_Hero->RemoveAllControls());
}

}  // namespace
