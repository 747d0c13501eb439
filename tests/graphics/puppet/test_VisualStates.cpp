// Visual states: kinds in their fixed order, "default", re-running, the first failing record.
#include "common/ScriptSystem.h"
#include "graphics/visualstates/IVisualStateTargets.h"
#include "graphics/visualstates/VisualStateActivators.h"
#include "graphics/visualstates/cl_VisualStateHolder.h"
#include "graphics/puppet/PuppetTestSupport.h"

namespace {

// Everything the states do, in order, as "kind:name=value".
std::vector<std::string> g_Calls;

// Takes the place of the script engine: nothing is interpreted, and each script text goes into
// g_Calls, where a test can compare it with the other calls in order. The global variable methods
// report failure or do nothing, so a script has no state to lean on here.
class cl_RecordingScripts : public cl_ScriptSystem {
public:
    // The argument list is dropped, so both overloads leave the same "script:" entry.
    bool ExecuteString(const std::string& script, cl_ArgList&) override { return ExecuteString(script); }
    // Always succeeds, so a script record can never be the one that stops its element.
    bool ExecuteString(const std::string& script) override
    {
        g_Calls.push_back("script:" + script);
        return true;
    }
    int GetDifficulty() override { return 0; }
    bool GetGlobal(const std::string&, cl_Argument&) override { return false; }
    bool SetGlobal(const std::string&, const cl_Argument&) override { return false; }
    void GlobalsToXml(TiXmlElement*) override {}
    void GlobalsFromXml(TiXmlElement*) override {}
};

// Knows the patch "door" (animated, frames of 0.1 s, 2 s long), effect "smoke", trigger
// "bell" and light "lamp".
class cl_RecordingWorld : public IVisualStateWorld {
public:
    // Both outputs are filled in even for an unknown name; only the return value tells the caller
    // whether they mean anything.
    bool GetAnimatedPatch(const std::string& name, float& frameDuration, float& length) override
    {
        frameDuration = 0.1f;
        length = 2.0f;
        return name == "door";
    }
    // Also accepts "window", which GetAnimatedPatch denies: a patch that exists but has no
    // animation. Only the visibility is recorded, so times and loop modes have to be checked on
    // st_PatchState itself.
    bool ApplyPatchState(const st_PatchState& s) override
    {
        return Record("patch", s.name, s.visible, s.name == "door" || s.name == "window");
    }
    bool SetEffectActive(const std::string& n, bool on) override { return Record("effect", n, on, n == "smoke"); }
    bool SetTriggerEnabled(const std::string& n, bool on) override { return Record("trigger", n, on, n == "bell"); }
    bool SetLightVisible(const std::string& n, bool on) override { return Record("light", n, on, n == "lamp"); }

private:
    // An unknown name leaves no entry and returns false. A name missing from g_Calls therefore
    // means that the call was refused or never made; the error log tells the two apart.
    bool Record(const char* kind, const std::string& name, bool on, bool known)
    {
        if (known)
            g_Calls.push_back(std::string(kind) + ":" + name + (on ? "=on" : "=off"));
        return known;
    }
};

// A scene object with the hero's puppet, the controls "idle" and "face" and a face.
class cl_TestObject : public cl_VisualStateHolder, public IVisualStateObject {
public:
    // Keeps a plain pointer and never deletes it, so the puppet has to outlive this object.
    explicit cl_TestObject(cl_Puppet* puppet) : m_Puppet(puppet) {}
    cl_Puppet* GetVisualStatePuppet() override { return m_Puppet; }
    std::string GetVisualStateObjectId() const override { return "hero"; }
    // Refuses every name but the two known ones, which gives the tests a failing control record,
    // such as "walk".
    bool SetVisualStateControlEnabled(const std::string& control, bool enabled) override
    {
        if (control != "idle" && control != "face")
            return false;
        g_Calls.push_back("ctrl:" + control + (enabled ? "=on" : "=off"));
        return true;
    }
    // %g drops trailing zeros, so strength 0.5 and fade 2 are recorded as "emo:sad=0.5/2".
    bool ActivateVisualStateEmotion(const std::string& emotion, float strength, float fade) override
    {
        if (!m_HasFace)
            return false;
        g_Calls.push_back(string_format("emo:%s=%g/%g", emotion.c_str(), strength, fade));
        return true;
    }
    // Public so that a test can take the face away and make every emotion fail.
    bool m_HasFace = true;

private:
    cl_Puppet* m_Puppet;
};

// Gives each test a fresh hero wrapped in a cl_TestObject, with the recording world installed
// behind the seam. Tests load states from XML text, switch to one, then compare g_Calls, the
// puppet's visibility and the log.
class VisualStateTest : public PuppetTest {
protected:
    void SetUp() override
    {
        PuppetTest::SetUp();
        // The list is global and outlives a test, so entries of an earlier one would otherwise
        // show up in the next comparison.
        g_Calls.clear();
        cl_Seam<IVisualStateWorld>::Install(&m_World);
        m_Object = std::make_unique<cl_TestObject>(MakeHero());
    }
    void TearDown() override
    {
        // The seam was given the address of a member, so it has to let go before the fixture is
        // destroyed. The object goes before the base teardown because it still points to the
        // puppet.
        cl_Seam<IVisualStateWorld>::Uninstall(&m_World);
        m_Object.reset();
        PuppetTest::TearDown();
    }
    // The document dies when this returns, so states that are set later can only work from what
    // the holder took out of it.
    void Load(const std::string& xml)
    {
        TiXmlDocument doc;
        ParseXml(doc, xml, "test visual states");
        m_Object->LoadVisualStatesFromXml(doc.RootElement());
    }
    bool Shown(const char* submesh) { return m_Object->GetVisualStatePuppet()->GetSubMesh(submesh).entity->isVisible(); }
    // Asks getVisible where Shown asks isVisible. In Ogre the first is the object's own flag,
    // while the second also takes rendering distance and visibility masks into account.
    bool SlaveShown(const char* slave)
    {
        return m_Object->GetVisualStatePuppet()->GetSlaveObject(slave).entity->getVisible();
    }

    cl_RecordingScripts m_Scripts;
    cl_RecordingWorld m_World;
    std::unique_ptr<cl_TestObject> m_Object;
};

TEST_F(VisualStateTest, KindsApplyInTheirFixedOrder)
{
    // The children in reverse order; they still apply slave, mesh, patch, effect, trigger,
    // light, ctrl, script, emo.
    Load("<visualstates><visualstate name='night'>"
         "<emo name='sad' strength='0.5' fade='2'/>"
         "<script>night()</script>"
         "<ctrl name='idle' enabled='false'/>"
         "<light name='lamp' enabled='true'/>"
         "<trigger name='bell' enabled='true'/>"
         "<effect name='smoke' enabled='false'/>"
         "<patch name='door' visible='true'/>"
         "<mesh name='torso' visible='false'/>"
         "<slave name='hat' visible='false'/>"
         "<script>late()</script>"
         "</visualstate></visualstates>");
    // Loading alone applies nothing; the torso disappears only once the state is set.
    EXPECT_TRUE(Shown("torso"));
    m_Object->SetVisualState("night");
    // Slaves and meshes change the puppet directly and leave no entry here, so their place in the
    // order is left to the next test. The two scripts run back to back in file order, although
    // seven other elements stand between them in the XML.
    EXPECT_EQ((std::vector<std::string>{"patch:door=on", "effect:smoke=off", "trigger:bell=on", "light:lamp=on",
                                        "ctrl:idle=off", "script:night()", "script:late()", "emo:sad=0.5/2"}),
              g_Calls);
    EXPECT_FALSE(Shown("torso"));
    EXPECT_FALSE(SlaveShown("hat"));
    EXPECT_EQ("night", m_Object->GetVisualState());
    EXPECT_EQ(0, m_Log.Errors());
}

TEST_F(VisualStateTest, SlavesBeforeMeshesWhateverTheFileSays)
{
    // The hero has neither of these parts, so each record logs one error, and the order of the
    // errors reveals the order of applying.
    Load("<visualstates><visualstate name='v'>"
         "<mesh name='cape' visible='true'/><slave name='scarf' visible='true'/>"
         "</visualstate></visualstates>");
    m_Log.lines.clear();
    m_Object->SetVisualState("v");
    // Has to be an ASSERT, since the lines below index both entries.
    ASSERT_EQ(2u, m_Log.lines.size());
    EXPECT_EQ(0u, m_Log.lines[0].first.find("The SlaveObject with the id 'scarf' could not be found!"));
    EXPECT_EQ(0u, m_Log.lines[1].first.find("The SubMesh with the id 'cape' could not be found!"));
}

TEST_F(VisualStateTest, DefaultRerunAndLeaving)
{
    Load("<visualstates>"
         "<visualstate name='default'><script>a()</script></visualstate>"
         "<visualstate name='bald'><slave name='hat' visible='false'/><mesh name='head' visible='false'/></visualstate>"
         "<visualstate name='default'><script>b()</script></visualstate>"
         "<visualstate><script>never()</script></visualstate>"
         "<other name='x'><script>never()</script></other>"
         "</visualstates>");
    // An empty name selects "default". Both elements of that name run, in file order, while the
    // nameless state and the foreign tag add nothing.
    m_Object->SetVisualState("");
    EXPECT_EQ("default", m_Object->GetVisualState());
    EXPECT_EQ((std::vector<std::string>{"script:a()", "script:b()"}), g_Calls);
    m_Object->SetVisualState("default");  // the current state runs again
    // Two entries from the first run and two from the second.
    EXPECT_EQ(4u, g_Calls.size());

    // Leaving a state undoes nothing.
    m_Object->SetVisualState("bald");
    EXPECT_FALSE(Shown("head"));
    m_Object->SetVisualState("default");
    EXPECT_FALSE(Shown("head"));
    EXPECT_FALSE(SlaveShown("hat"));
    // A name without elements is accepted (controls use it as a mode).
    m_Object->SetVisualState("sitting");
    EXPECT_EQ("sitting", m_Object->GetVisualState());

    TiXmlElement list("list"), dump("dump");
    m_Object->AddVisualStatesToList(&list);
    m_Object->CurrentStateToXml(&dump);
    // The list is ordered by name, not by file position: "bald" comes first although "default" was
    // loaded before it. The two "default" elements give one entry, and "sitting" gives none
    // because it has no elements.
    EXPECT_STREQ("bald", list.FirstChildElement("vs")->Attribute("name"));
    EXPECT_STREQ("default", list.FirstChildElement("vs")->NextSiblingElement("vs")->Attribute("name"));
    EXPECT_EQ(nullptr, list.FirstChildElement("vs")->NextSiblingElement("vs")->NextSiblingElement("vs"));
    EXPECT_STREQ("sitting", dump.Attribute("visualstate"));
}

TEST_F(VisualStateTest, FirstFailingRecordStopsItsElement)
{
    // In each kind but light and mesh's leading record, an unknown name precedes or interrupts
    // known ones, so a known name that stays unapplied proves that its element stopped there.
    Load("<visualstates><visualstate name='broken'>"
         "<mesh name='head' visible='false'/><mesh name='cape' visible='false'/><mesh name='torso' visible='false'/>"
         "<slave name='scarf' visible='true'/><slave name='hat' visible='false'/>"
         "<ctrl name='idle' enabled='false'/><ctrl name='walk' enabled='false'/><ctrl name='face' enabled='false'/>"
         "<effect name='fog' enabled='true'/><effect name='smoke' enabled='true'/>"
         "<trigger name='gong' enabled='true'/><trigger name='bell' enabled='true'/>"
         "<patch name='roof' visible='true'/><patch name='door' visible='true'/>"
         "<light name='torch' enabled='true'/><light name='lamp' enabled='true'/>"
         "<script>after()</script>"
         "</visualstate></visualstates>");
    m_Object->SetVisualState("broken");
    // Meshes: the first applies, the second is reported, the third skipped.
    EXPECT_FALSE(Shown("head"));
    EXPECT_TRUE(Shown("torso"));
    EXPECT_EQ(1, m_Log.Count("The SubMesh with the id 'cape' could not be found!", LOGTYPE_ERROR));
    // The hat was to be hidden, but the missing scarf came first and ended the slave element.
    EXPECT_TRUE(SlaveShown("hat"));
    EXPECT_EQ(1, m_Log.Count("The SlaveObject with the id 'scarf' could not be found!", LOGTYPE_ERROR));
    EXPECT_EQ(1, m_Log.Count("The Ctrl with the id 'walk' could not be found in 'hero'!", LOGTYPE_ERROR));
    EXPECT_EQ(1, m_Log.Count("The Effect with the id 'fog' could not be found!", LOGTYPE_ERROR));
    EXPECT_EQ(1, m_Log.Count("The Trigger with the id 'gong' could not be found!", LOGTYPE_ERROR));
    EXPECT_EQ(1, m_Log.Count("Patch with the id 'roof' could not be found!", LOGTYPE_ERROR));
    // A missing light is reported and the next one still switched.
    EXPECT_EQ(1, m_Log.Count("Light 'torch' could not be found.", LOGTYPE_ERROR));
    // Every other element of the state still ran.
    EXPECT_EQ((std::vector<std::string>{"light:lamp=on", "ctrl:idle=off", "script:after()"}), g_Calls);

    m_Object->m_HasFace = false;
    Load("<visualstates><visualstate name='moody'><emo name='sad'/><emo name='glad'/></visualstate></visualstates>");
    m_Object->SetVisualState("moody");
    EXPECT_EQ(1, m_Log.Count("The Emotion 'sad' could not be set because no FaceCtrl was found!", LOGTYPE_ERROR));
    // ~0 sets every type bit, so the message must be absent at any log level, not just among the
    // errors.
    EXPECT_EQ(0, m_Log.Count("The Emotion 'glad' could not be set because no FaceCtrl was found!", ~0));
}

TEST_F(VisualStateTest, RecordsThatFailToLoad)
{
    // None of these records has a name or content, so every kind but the script fails to load.
    Load("<visualstates><visualstate name='odd'>"
         "<slave/><mesh/><patch/><effect/><trigger/><light/><ctrl/><emo/><script/>"
         "</visualstate></visualstates>");
    const char* messages[] = {
        "Could not load a slavestate in vs 'odd'.",   "Could not load a meshstate in vs 'odd'.",
        "Could not load a patchstate in vs 'odd'.",   "Could not load an effectstate in vs 'odd'.",
        "Could not load an triggerstate in vs 'odd'.", "Could not load an lightstate in vs 'odd',",
        "Could not load a controlerstate in vs 'odd'.", "Could not load a emotion in vs 'odd'.",
    };
    // The texts are compared literally, so a change of wording in the loader has to be repeated in
    // this table.
    for (const char* m : messages)
        EXPECT_EQ(1, m_Log.Count(m, LOGTYPE_ERROR)) << m;
    // An empty script is no failure: it loads without a report and later runs as an empty text,
    // which gives the lone "script:" entry.
    EXPECT_EQ(0, m_Log.Count("Could not load a script in vs 'odd'.", ~0));
    // Each kind still became an element, even with all its records gone.
    EXPECT_EQ(9u, m_Object->GetElementCount("odd"));
    m_Object->SetVisualState("odd");
    EXPECT_EQ((std::vector<std::string>{"script:"}), g_Calls);

    TiXmlElement wrong("states");
    // A root with the wrong tag is reported and leaves the nine elements already loaded in place.
    m_Object->LoadVisualStatesFromXml(&wrong);
    EXPECT_EQ(1, m_Log.Count("Couldn't load visualstates from xml - visualstates node expected.", LOGTYPE_ERROR));
    EXPECT_EQ(9u, m_Object->GetElementCount("odd"));
    m_Object->ClearVisualStateElements();
    EXPECT_EQ(0u, m_Object->GetElementCount("odd"));
    // Clearing removes the elements but keeps the name of the current state.
    EXPECT_EQ("odd", m_Object->GetVisualState());
}

TEST_F(VisualStateTest, PatchRecordTimes)
{
    struct st_Case {
        const char* xml;
        float time;
        bool animated;
        en_PatchLoopMode mode;
        float delay;
    };
    // With frames of 0.1 s, frame 3 becomes 0.3 s, and "max" becomes the full 2 s in either
    // attribute. When both are given, time wins over frame. The window has no animation to place a
    // time in, so its 0.5 is replaced by -1.
    const st_Case cases[] = {
        {"<patch name='door'/>", 0.0f, false, PATCHLOOP_LOOP, 0.0f},
        {"<patch name='door' time='0.5' animated='true' mode='bounce' delay='1.5'/>", 0.5f, true, PATCHLOOP_BOUNCE, 1.5f},
        {"<patch name='door' frame='3' mode='none'/>", 0.3f, false, PATCHLOOP_NONE, 0.0f},
        {"<patch name='door' time='max' frame='3'/>", 2.0f, false, PATCHLOOP_LOOP, 0.0f},
        {"<patch name='door' frame='max'/>", 2.0f, false, PATCHLOOP_LOOP, 0.0f},
        {"<patch name='window' time='0.5'/>", -1.0f, false, PATCHLOOP_LOOP, 0.0f},
    };
    for (const st_Case& c : cases) {
        TiXmlDocument doc;
        ParseXml(doc, c.xml, "test patch state");
        // A new record for each case, so values left out of the XML show their defaults instead of
        // leftovers from the case before.
        st_PatchState s;
        ASSERT_TRUE(s.LoadFromXml(doc.RootElement())) << c.xml;
        // Compared with a margin because a frame number times 0.1 is not exact in floating point.
        EXPECT_NEAR(c.time, s.time, 1e-6f) << c.xml;
        EXPECT_EQ(c.animated, s.animated) << c.xml;
        EXPECT_EQ(c.mode, s.mode) << c.xml;
        EXPECT_FLOAT_EQ(c.delay, s.delay) << c.xml;
    }
}

TEST_F(VisualStateTest, HolderThatIsNoSceneObject)
{
    // This holder does not implement IVisualStateObject, so it has no puppet or controls to offer.
    // The mesh record reports its part as missing, the control record reaches nothing, and the
    // script still runs.
    cl_VisualStateHolder plain;
    TiXmlDocument doc;
    ParseXml(doc,
             "<visualstates><visualstate name='x'><mesh name='head' visible='false'/>"
             "<ctrl name='idle' enabled='false'/><script>s()</script></visualstate></visualstates>",
             "test visual states");
    plain.LoadVisualStatesFromXml(doc.RootElement());
    plain.SetVisualState("x");
    EXPECT_EQ(1, m_Log.Count("The SubMesh with the id 'head' could not be found!", LOGTYPE_ERROR));
    EXPECT_EQ(0, m_Log.Count("The Ctrl with the id 'idle' could not be found in 'hero'!", ~0));
    EXPECT_EQ((std::vector<std::string>{"script:s()"}), g_Calls);
}

}  // namespace
