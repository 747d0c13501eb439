// Characters in scenes: activation, placing by name with its fallbacks, the remembered location,
// entering through spawn points, timed scale, saved state round trips, the visual-state list and
// the debug dump.
#include <limits>
#include <OgreSceneNode.h>
#include <tinyxml.h>
#include "graphics/characters/CharacterTestSupport.h"
#include "common/XmlParse.h"

namespace {

// Drives the hero through the calls that place it, bring it into a scene, scale it, save it and
// load it, and reads the result back from its scene node, its state and the pooled log. Tests that
// need a current scene choose it first: UseScene takes the shared one, while UseSceneOf swaps in a
// second one that starts without the helpers set up here. Both work on the same Ogre scene
// manager, so nodes such as the bench exist either way. Actions are followed through a recording
// initiator whose log gains a start entry and a done entry with a result number.
class CharacterPresenceTest : public CharacterTest {
public:
    void SetUp() override
    {
        CharacterTest::SetUp();
        // The points lie at different positions, so a position check alone tells which of them was
        // used: (480, 0, 20) means the default spawn point, (10, 0, 10) the off position, (100, 0,
        // 250) the bench.
        Helper("sp_default", Ogre::Vector3(480, 0, 20));
        Helper("sp_cellar", Ogre::Vector3(20, 0, 280));
        Helper("sp_cellar_target", Ogre::Vector3(400, 0, 280));
        Helper("op_char_hero", Ogre::Vector3(10, 0, 10));
        Node("bench", Ogre::Vector3(100, 0, 250));
    }
    Ogre::SceneNode* Parent() const { return hero->GetSceneNode()->getParentSceneNode(); }
    // A detached node has no parent and gives "none", so a failed check prints a name instead of
    // crashing on a null pointer.
    std::string ParentName() const { return Parent() ? Parent()->getName() : "none"; }
    void UseSceneOf(const std::string& assetref)
    {
        TiXmlElement description("scene");
        description.SetAttribute("assetref", assetref);
        other.SetOgreSceneManager(ogre);
        other.SetSceneDescription(&description);
        scenes.SetCurrentScene(&other);
    }
    // A member, not a local of UseSceneOf, because the address handed to SetCurrentScene is still
    // used by the test after that method has returned.
    cl_Scene other;
};

TEST_F(CharacterPresenceTest, ActivationRegistersWithTheClockOnce)
{
    EXPECT_TRUE(pools.clock.IsRegistered(hero.get()));
    EXPECT_EQ(cl_Character::STATE_IDLE, hero->GetState());
    hero->SetActive(true);
    // Unregistering reports whether there was an entry to remove. After the second
    // SetActive(true), true followed by false shows that exactly one entry existed; a double
    // registration would give true twice.
    EXPECT_TRUE(pools.clock.UnregisterListener(hero.get()));
    EXPECT_FALSE(pools.clock.UnregisterListener(hero.get())) << "registered once only";
    hero->SetActive(false);
    EXPECT_FALSE(pools.clock.IsRegistered(hero.get()));
    EXPECT_EQ(cl_Character::STATE_INACTIVE, hero->GetState());
    // An inactive character's running action is left alone by a second deactivation.
    std::string log;
    cl_RecordingInitiator a("a", log);
    // The hero is already inactive here, yet the turn still starts. The next SetActive(false)
    // therefore finds nothing to switch off and must not end the action on the way.
    hero->TurnTo(Ogre::Vector3(0, 0, 300), Ogre::Degree(5), &a);
    hero->SetActive(false);
    EXPECT_EQ("", log);
    EXPECT_EQ(cl_Character::STATE_TURNING, hero->GetState());
    // The hero outlives this test body, so the turn is ended while the initiator it was given
    // still exists.
    hero->Stop(false);
}

TEST_F(CharacterPresenceTest, PlacingByName)
{
    // A saved location in this scene, on the bench.
    UseScene();
    hero->SetLocation(static_cast<const Ogre::SceneNode*>(ogre->getSceneNode("bench")));
    // The shift of 5 makes the saved location (105, 0, 250) differ from the bench at (100, 0,
    // 250). Without it the rows below could not tell a node found by name from the remembered
    // location.
    hero->GetSceneNode()->translate(5, 0, 0);
    hero->SaveCurrentLocation();
    EXPECT_EQ("scenes_hall", hero->GetSavedScene());
    EXPECT_EQ("_game", hero->GetSavedParent()) << "placing by node hangs the character from the game root";

    // A row gives the requested name, whether the current scene has an off position, and whether
    // that scene is the one the location was saved in. The usual order is named node, saved
    // location, off position, scene root. For "somewhere" with an off position but in the other
    // scene, no node matches and the saved scene differs, so (10, 0, 10) results. The
    // positions_inactive name puts the off position ahead of the saved location.
    const struct {
        const char* name;
        bool offPosition;
        bool sameScene;
        Ogre::Vector3 expected;
    } cases[] = {
        {"bench", true, true, {100, 0, 250}},                        // a scene node
        {"positions_inactive_pc_char_hero", true, true, {10, 0, 10}},  // off position first
        {"somewhere", true, true, {105, 0, 250}},                    // the saved location first
        {"", true, true, {105, 0, 250}},                             // no name: the same way
        {"somewhere", true, false, {10, 0, 10}},                     // then the off position
        {"somewhere", false, false, {0, 0, 0}},                      // then the scene root
        {"positions_inactive_pc_char_hero", false, true, {105, 0, 250}},
    };
    // The rows share one saved location. Placing by name must not overwrite it: the first row puts
    // the hero at 100 on x, and the third still expects 105.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.offPosition ? " with" : " without") + " an off position" +
                     (c.sameScene ? "" : ", saved elsewhere"));
        if (c.sameScene)
            UseScene();
        else
            UseSceneOf("scenes_yard");
        cl_Scene& current = *scenes.GetCurrentScene();
        // The entry is written for every row, with null where there is no off position, because
        // both scenes live through the whole loop and would otherwise keep the helper from an
        // earlier row.
        current.AddHelper("op_char_hero", c.offPosition ? ogre->getSceneNode("op_char_hero") : nullptr);
        // No row expects this position, so a match below proves that SetLocation moved the hero.
        hero->GetSceneNode()->setPosition(333, 0, 33);
        EXPECT_TRUE(hero->SetLocation(std::string(c.name)));
        EXPECT_EQ(c.expected, hero->GetScenePosition());
        // The parent is the game root even in the row that names the bench: the hero takes the
        // position of the node but does not become its child.
        EXPECT_EQ("_game", ParentName());
    }

    // Without a scene nothing changes.
    scenes.SetCurrentScene(nullptr);
    hero->GetSceneNode()->setPosition(333, 0, 33);
    EXPECT_FALSE(hero->SetLocation(std::string("somewhere")));
    EXPECT_EQ(Ogre::Vector3(333, 0, 33), hero->GetScenePosition());
    EXPECT_EQ(1, pools.log.Count(LOGTYPE_WARNING, "Location 'somewhere' could not be resolved! Nothing changed!"));
}

TEST_F(CharacterPresenceTest, PlacingWhileActingIsLogged)
{
    hero->TurnTo(Ogre::Vector3(0, 0, 300), Ogre::Degree(5), nullptr);
    // The running turn does not block the placement. The call succeeds and moves the hero, and the
    // warning is the one sign that it came at an unusual moment.
    EXPECT_TRUE(hero->SetLocation(static_cast<const Ogre::SceneNode*>(ogre->getSceneNode("bench"))));
    EXPECT_EQ(Ogre::Vector3(100, 0, 250), hero->GetScenePosition());
    EXPECT_EQ(1, pools.log.Count(LOGTYPE_WARNING, "External call to SetLocation while processing an action!"));
}

TEST_F(CharacterPresenceTest, EnteringTheScene)
{
    UseScene();
    scene.SetEnvironment(0, 0.0f, 0.0f, 0);
    std::string log;
    cl_RecordingInitiator a("a", log);

    // With a spawn target: placed on the spawn point, then walking to the target.
    hero->SetActive(false);
    // The name "cellar" leads to the helper sp_cellar, and sp_cellar_target beside it makes the
    // hero walk on. It was switched off just before, so being active afterwards is the work of
    // EnterScene.
    hero->EnterScene("cellar", "", true, &a);
    EXPECT_TRUE(hero->IsActive());
    EXPECT_EQ(Ogre::Vector3(20, 0, 280), hero->GetScenePosition());
    EXPECT_EQ(cl_Character::STATE_WALK_START_TURN, hero->GetState());
    EXPECT_EQ(&a, hero->GetActionInitiator());
    EXPECT_EQ(0, Move()->GetWalkMode());
    EXPECT_EQ(0, Turn()->GetWalkMode());
    EXPECT_FALSE(Move()->IsRunAllowed());
    // No clock runs here, so the test reports the parts of the walk as finished by hand: the first
    // turn, the movement, the closing turn. The order matters, as a walk passes through them one
    // after the other before its initiator gets done0.
    Turn()->NotifySuccess();
    Move()->NotifySuccess();
    Turn()->NotifySuccess();
    EXPECT_EQ("a:start;a:done0;", log);

    // Without a spawn target the character stands on the spawn point; the initiator hears so.
    log.clear();
    // There is no sp_hall, so the lookup falls back to sp_default at (480, 0, 20). With nowhere to
    // walk, the action is complete when the call returns and needs no notifications.
    hero->EnterScene("hall", "", true, &a);
    EXPECT_EQ(Ogre::Vector3(480, 0, 20), hero->GetScenePosition());
    EXPECT_EQ("a:start;a:done0;", log);

    // Without any spawn point: hidden, inactive, failed.
    log.clear();
    // The second scene has neither sp_hall nor sp_default, so the fallback fails too. The result
    // is 2 here, against 0 for an entry that succeeded.
    UseSceneOf("scenes_yard");
    hero->EnterScene("hall", "", true, &a);
    EXPECT_FALSE(hero->IsActive());
    EXPECT_EQ("a:start;a:done2;", log);

    // Without a scene likewise.
    log.clear();
    // The case before left the hero inactive. It is switched on again so that the check after
    // EnterScene can show a change.
    hero->SetActive(true);
    scenes.SetCurrentScene(nullptr);
    hero->EnterScene("hall", "", true, &a);
    EXPECT_FALSE(hero->IsActive());
    EXPECT_EQ("a:start;a:done2;", log);
}

TEST_F(CharacterPresenceTest, TimedScale)
{
    hero->SetScale(1.0f);
    // From 1 to 3 in 2 seconds: after 0.5 seconds a quarter of the way is done, 1 + 0.25 * 2 =
    // 1.5. The later step of 1.5 seconds reaches the full 2 seconds and ends the change.
    hero->SetScale(3.0f, 2.0f);
    hero->Update(0.5f);
    EXPECT_FLOAT_EQ(1.5f, hero->GetSceneNode()->getScale().x);
    EXPECT_TRUE(hero->IsScaleChanging());
    // Saved while it changes: the target.
    TiXmlElement saved("char_hero");
    hero->SaveState(&saved);
    // The query leaves its output untouched when the attribute is missing, so a scale that was not
    // saved would show up as 0.
    double scale = 0;
    saved.QueryDoubleAttribute("scale", &scale);
    EXPECT_EQ(3.0, scale);
    hero->Update(1.5f);
    EXPECT_FLOAT_EQ(3.0f, hero->GetSceneNode()->getScale().x);
    EXPECT_FALSE(hero->IsScaleChanging());

    // No time: the target on the first update with time in it.
    hero->SetScale(2.0f, 0.0f);
    // A step of zero length must neither finish the change nor divide zero by zero: the scale
    // stays at 3 and the change stays pending until a step with some time in it.
    hero->Update(0.0f);
    EXPECT_FLOAT_EQ(3.0f, hero->GetSceneNode()->getScale().x);
    EXPECT_TRUE(hero->IsScaleChanging());
    hero->Update(0.01f);
    EXPECT_FLOAT_EQ(2.0f, hero->GetSceneNode()->getScale().x);
    EXPECT_FALSE(hero->IsScaleChanging());

    // A plain scale stops a running change.
    hero->SetScale(5.0f, 1.0f);
    // Had the change towards 5 survived this call, the update below would overwrite 0.5 with a
    // value of its own.
    hero->SetScale(0.5f);
    hero->Update(0.5f);
    EXPECT_FLOAT_EQ(0.5f, hero->GetSceneNode()->getScale().x);
}

TEST_F(CharacterPresenceTest, SavedStateRoundTrip)
{
    UseScene();
    hero->SetLocation(static_cast<const Ogre::SceneNode*>(ogre->getSceneNode("bench")));
    // Ogre takes w, x, y, z, so this is a half turn about the y axis. The saved text "0 0 1 0"
    // keeps the same order.
    hero->GetSceneNode()->setOrientation(Ogre::Quaternion(0, 0, 1, 0));
    hero->SetScale(1.25f);
    hero->SetCustomOffpositionName("op_custom");
    // Zero stands for the default distance, which is why 280 and not 0 is expected in the saved
    // element.
    hero->SetExamineDistance(0);
    hero->SetFocusTarget("head", "");
    TiXmlElement saved("char_hero");
    hero->SaveState(&saved);
    EXPECT_STREQ("100 0 250", saved.Attribute("offset"));
    EXPECT_STREQ("0 0 1 0", saved.Attribute("rotation"));
    EXPECT_STREQ("_game", saved.Attribute("parent"));
    EXPECT_STREQ("scenes_hall", saved.Attribute("scene"));
    EXPECT_STREQ("op_custom", saved.Attribute("customOP"));
    EXPECT_STREQ("280", saved.Attribute("exDist"));
    ASSERT_NE(nullptr, saved.FirstChildElement("focus"));
    EXPECT_STREQ("head", saved.FirstChildElement("focus")->Attribute("bone"));
    TiXmlElement* controls = saved.FirstChildElement("controls");
    ASSERT_NE(nullptr, controls);
    for (const char* name : {"auto", "face", "focus", "move", "special", "turn"})
        EXPECT_NE(nullptr, controls->FirstChildElement(name)) << name;
    // Saving again reuses the children.
    hero->SaveState(&saved);
    int children = 0;
    for (TiXmlElement* e = saved.FirstChildElement("controls"); e; e = e->NextSiblingElement("controls"))
        ++children;
    EXPECT_EQ(1, children);

    // A character of the same id reads it back and stands where the first stood.
    hero.reset();
    hero = MakeCharacter("char_hero");
    // TinyXML inserts a copy, so passing a temporary is fine. The name matches no control: loading
    // logs an error for it but carries on and still returns true.
    controls->InsertEndChild(TiXmlElement("nothing"));
    EXPECT_TRUE(hero->LoadState(&saved));
    EXPECT_EQ(Ogre::Vector3(100, 0, 250), hero->GetScenePosition());
    EXPECT_EQ(Ogre::Quaternion(0, 0, 1, 0), hero->GetSceneNode()->getOrientation());
    EXPECT_FLOAT_EQ(1.25f, hero->GetSceneNode()->getScale().x);
    EXPECT_EQ("op_custom", hero->GetCustomOffpositionName());
    EXPECT_EQ(280.0f, hero->GetExamineDistance());
    EXPECT_EQ("head", hero->GetFocusTargetBoneName());
    EXPECT_EQ(1, pools.log.Count(LOGTYPE_ERROR, "Control 'nothing' not found in."));

    // Saved in another scene: the location is kept, but not applied here.
    TiXmlElement elsewhere(saved);
    elsewhere.SetAttribute("scene", "scenes_yard");
    elsewhere.RemoveAttribute("scale");
    hero->GetSceneNode()->setPosition(1, 2, 3);
    hero->LoadState(&elsewhere);
    EXPECT_EQ(Ogre::Vector3(1, 2, 3), hero->GetScenePosition());
    EXPECT_FLOAT_EQ(1.25f, hero->GetSceneNode()->getScale().x) << "no scale, no change";

    // Without offset and rotation: the origin of the saved parent.
    TiXmlElement bare("char_hero");
    bare.SetAttribute("parent", "bench");
    bare.SetAttribute("scene", "scenes_hall");
    // Text that is no number differs from a missing attribute: the element above without a scale
    // kept 1.25, this one sets 1.
    bare.SetAttribute("scale", "big");
    hero->LoadState(&bare);
    EXPECT_EQ("bench", ParentName());
    // The hero now hangs from the bench at (100, 0, 250) and still reports zero, so
    // GetScenePosition is relative to the parent node and is not a world position.
    EXPECT_EQ(Ogre::Vector3::ZERO, hero->GetScenePosition());
    EXPECT_FLOAT_EQ(1.0f, hero->GetSceneNode()->getScale().x) << "an unreadable scale is 1";
    EXPECT_EQ(280.0f, hero->GetExamineDistance());
}

// A saved offset or rotation that is not all finite numbers is reported and read as the parent's
// origin and no turn.
TEST_F(CharacterPresenceTest, SavedOffsetsAndRotationsThatAreNoNumbersAreRefused)
{
    UseScene();
    // The two attributes are judged separately, with one warning for each bad one, hence 2. The
    // value 1e39 is a valid double but lies beyond the float range of about 3.4e38, so it counts
    // as infinite. "1 2" and "0 0 1" are one number short. The last row is well formed and must
    // pass without a warning.
    const struct {
        const char* offset;
        const char* rotation;
        Ogre::Vector3 position;
        Ogre::Quaternion orientation;
        int warnings;
    } cases[] = {
        {"nan 0 0", "nan 0 0 0", Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY, 2},
        {"0 inf 0", "0 0 -inf 0", Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY, 2},
        {"0 0 1e39", "1e39 0 1 0", Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY, 2},
        {"1 2", "0 0 1", Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY, 2},
        {"1 2 3", "0 0 1 0", Ogre::Vector3(1, 2, 3), Ogre::Quaternion(0, 0, 1, 0), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.offset) + ", " + c.rotation);
        // The log collects over the whole test, so it is emptied to count the warnings of this row
        // alone.
        pools.log.lines.clear();
        TiXmlElement element("char_hero");
        element.SetAttribute("offset", c.offset);
        element.SetAttribute("rotation", c.rotation);
        // The parent is valid in all rows and must be applied even when offset and rotation are
        // refused.
        element.SetAttribute("parent", "bench");
        element.SetAttribute("scene", "scenes_hall");
        hero->LoadState(&element);
        EXPECT_EQ("bench", ParentName());
        EXPECT_EQ(c.position, hero->GetScenePosition());
        // Rotations are compared by angle, within 0.01 degree, since reading and normalising may
        // change the last digits of the components.
        EXPECT_TRUE(c.orientation.equals(hero->GetSceneNode()->getOrientation(), Ogre::Degree(0.01f)))
            << hero->GetSceneNode()->getOrientation();
        EXPECT_EQ(c.warnings, pools.log.Count(LOGTYPE_WARNING, "saved")) << pools.log.All();
    }
}

// A scale that is no finite number above 0 is refused with an error and the character keeps its
// size; a duration that is no finite number of seconds from 0 up is taken as 0, so the change
// ends on the next update. Saved state reads such a scale as 1 and such an examine distance as
// the default.
TEST_F(CharacterPresenceTest, ScalesAndDurationsThatAreNoNumbersAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The first four rows have a bad target and keep 1.5, even with a good duration. The last
    // three have a good target and a bad duration, so the hero reaches 2 at the first update.
    const struct {
        float target;
        float seconds;
        float scale;
    } changes[] = {{nan, 1.0f, 1.5f}, {inf, 1.0f, 1.5f},  {0.0f, 1.0f, 1.5f}, {-2.0f, 0.0f, 1.5f},
                   {2.0f, -1.0f, 2.0f}, {2.0f, nan, 2.0f}, {2.0f, inf, 2.0f}};
    for (const auto& c : changes) {
        SCOPED_TRACE(std::to_string(c.target) + " over " + std::to_string(c.seconds));
        hero->SetScale(1.5f);
        // Emptied after the reset to 1.5, so that the single message counted below belongs to the
        // call under test.
        pools.log.lines.clear();
        hero->SetScale(c.target, c.seconds);
        hero->Update(0.1f);
        EXPECT_FLOAT_EQ(c.scale, hero->GetSceneNode()->getScale().x);
        EXPECT_FALSE(hero->IsScaleChanging());
        EXPECT_EQ(1, pools.log.CountType(LOGTYPE_ERROR | LOGTYPE_WARNING)) << pools.log.All();
    }
    for (float bad : {nan, -inf, 0.0f, -1.0f}) {
        hero->SetScale(1.5f);
        hero->SetScale(bad);
        EXPECT_FLOAT_EQ(1.5f, hero->GetSceneNode()->getScale().x) << bad;
    }

    // In saved state a bad scale becomes 1 and does not keep the size the hero had. The row with
    // "-1" and "50" shows that a refused scale does not spoil the distance beside it, and a
    // distance of "0" again means 280.
    const struct {
        const char* scale;
        const char* distance;
        float scaleRead;
        float distanceRead;
    } saved[] = {{"nan", "nan", 1.0f, 280.0f}, {"inf", "-inf", 1.0f, 280.0f}, {"1e39", "1e39", 1.0f, 280.0f},
                 {"-1", "50", 1.0f, 50.0f},    {"0", "0", 1.0f, 280.0f},      {"2", "120", 2.0f, 120.0f}};
    for (const auto& c : saved) {
        SCOPED_TRACE(std::string(c.scale) + ", " + c.distance);
        TiXmlElement element("char_hero");
        element.SetAttribute("scale", c.scale);
        element.SetAttribute("exDist", c.distance);
        // No row expects 1.5, so the size found after loading was set by LoadState.
        hero->SetScale(1.5f);
        hero->LoadState(&element);
        EXPECT_FLOAT_EQ(c.scaleRead, hero->GetSceneNode()->getScale().x);
        EXPECT_FLOAT_EQ(c.distanceRead, hero->GetExamineDistance());
    }
}

TEST_F(CharacterPresenceTest, LoadingStopsWhatRuns)
{
    std::string log;
    cl_RecordingInitiator a("a", log);
    hero->StartTalking();
    hero->TurnTo(Ogre::Vector3(0, 0, 300), Ogre::Degree(5), &a);
    // Speech, a turn and a slow scale change now run at once, and loading has to end all three.
    hero->SetScale(4.0f, 10.0f);
    TiXmlElement saved("char_hero");
    saved.SetAttribute("scale", "2");
    hero->LoadState(&saved);
    // The result 3 sets an interrupted action apart from the 0 of a finished one and the 2 of a
    // failed one.
    EXPECT_EQ("a:start;a:done3;", log);
    EXPECT_FALSE(hero->IsTalking());
    // Five seconds would be half of the old change towards 4, so a change that was still running
    // would have moved the scale away from 2.
    hero->Update(5.0f);
    EXPECT_FLOAT_EQ(2.0f, hero->GetSceneNode()->getScale().x) << "the loaded scale stays";
}

TEST_F(CharacterPresenceTest, SpeechPosition)
{
    // In absolute mode the offset is itself the answer, which is why the position can be read with
    // no current scene set.
    hero->SetSpeachOffset(cl_Character::SPEACHOFFSET_ABSOLUTE, Ogre::Vector2(0.25f, 0.75f));
    EXPECT_EQ(Ogre::Vector2(0.25f, 0.75f), hero->GetSpeachPosition()) << "needs no scene";
}

TEST_F(CharacterPresenceTest, VisualStatesListEachModeOnce)
{
    TiXmlDocument doc;
    ParseXml(doc, R"(<autoactionctrl><action type="animation" path="skeletal/auto/scratch"/>
      <action type="animation" path="skeletal/auto/scratch" mode="sitting"/></autoactionctrl>)", "test");
    // "sitting" is now known as the mode of an action and, further down, as a visual state as
    // well; the list must merge the two. Its order differs from the one in the XML: "angry" comes
    // before "sitting", and "default" closes the list.
    ASSERT_TRUE(hero->GetAutoActionControl()->FromXml(doc.RootElement()));
    TiXmlDocument states;
    ParseXml(states, R"(<visualstates>
      <visualstate name="sitting"><emo name="happy"/></visualstate>
      <visualstate name="angry"><emo name="happy"/></visualstate></visualstates>)", "test");
    hero->LoadVisualStatesFromXml(states.RootElement());
    TiXmlElement list("list");
    hero->AddVisualStatesToList(&list);
    std::string names;
    for (TiXmlElement* vs = list.FirstChildElement("vs"); vs; vs = vs->NextSiblingElement("vs"))
        names += std::string(vs->Attribute("name")) + ";";
    EXPECT_EQ("angry;sitting;default;", names);
}

TEST_F(CharacterPresenceTest, DebugDump)
{
    std::string log;
    cl_RecordingInitiator a("walker", log);
    hero->Focus(Ogre::Vector3(1, 2, 3), false, Ogre::Degree(40), Ogre::Degree(0), nullptr);
    hero->TurnTo(Ogre::Vector3(0, 0, 300), Ogre::Degree(5), &a);
    // The step is 1.5 seconds, but the dump is expected to show a focus time of 1: the fraction is
    // dropped, not rounded up.
    hero->Update(1.5f);
    TiXmlElement dump("character");
    hero->CurrentStateToXml(&dump);
    TiXmlElement* state = dump.FirstChildElement("state");
    ASSERT_NE(nullptr, state);
    // The state is written as a number, so renumbering the states of cl_Character changes the dump
    // and breaks this check.
    EXPECT_STREQ("8", state->Attribute("value"));
    EXPECT_STREQ("performing", state->Attribute("cat"));
    TiXmlElement* caller = dump.FirstChildElement("caller");
    ASSERT_NE(nullptr, caller);
    EXPECT_STREQ("walker", caller->Attribute("name"));
    EXPECT_STREQ("unknown", caller->Attribute("type"));
    // The dump holds two focus children, and the target, lock and time are looked up in the
    // second. Writing them in another order would break this lookup.
    TiXmlElement* focus = dump.FirstChildElement("focus")->NextSiblingElement("focus");
    ASSERT_NE(nullptr, focus);
    EXPECT_STREQ("1 2 3", focus->Attribute("target"));
    EXPECT_STREQ("true", focus->Attribute("locked"));
    EXPECT_STREQ("1", focus->Attribute("time"));
    hero->Stop(false);
}

}  // namespace
