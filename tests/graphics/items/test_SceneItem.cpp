// Scene items over the demo key's generated body: animation requests and how their
// initiators hear of them, the move to a play place and back, and the item element reader.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <OgreEntity.h>
#include "common/Interfaces/IActionInitiator.h"
#include "graphics/scene/cl_EventTrigger.h"
#include "graphics/items/cl_SceneItemLoader.h"
#include "graphics/puppet/cl_AutoActionControl.h"
#include "graphics/puppet/cl_AutoAnimationControl.h"
#include "graphics/puppet/cl_ControlledPuppet.h"
#include "graphics/puppet/cl_IdleAnimationControl.h"
#include "graphics/puppet/cl_SpecialAnimationControl.h"
#include "graphics/items/ItemsTestSupport.h"

namespace {

// Writes "<name>:start;" and "<name>:done<result>;" into a shared record.
class cl_Initiator : public ISyncedActionInitiator {
public:
    // The record is held by reference, so initiators given the same string leave their entries in
    // the order in which they were called. The string must outlive them all.
    cl_Initiator(const std::string& name, std::string& record) : m_Name(name), m_Record(record) {}
    void OnStart() override { m_Record += m_Name + ":start;"; }
    // The result is written as a plain number: in these tests 0 follows success, 1 an ended or
    // replaced request and 2 a failure. The entry is written before onDone runs, so whatever a
    // nested request records lands after it.
    void OnDone(en_ActionResult result) override
    {
        m_Record += m_Name + ":done" + std::to_string(int(result)) + ";";
        if (onDone)
            onDone();
    }
    void TimeOut(float) override {}

    // Runs after the record is written: a test can ask for the next request from inside.
    std::function<void()> onDone;

private:
    std::string m_Name;
    std::string& m_Record;
};

// The demo's own key element, as the game reads it.
std::string DemoKeyElement()
{
    // The document is local to this function, so the element is handed back as printed text; a
    // pointer into it would dangle after the return.
    TiXmlDocument doc;
    if (!ParseXmlFile(doc, std::string(RUVO_BUNDLE_DIR) + "/gamedata/common/items.rvd"))
        return "";
    // The attribute is tested for null first, since a std::string must not be built from a null
    // pointer.
    for (TiXmlElement* e = doc.RootElement()->FirstChildElement("item"); e; e = e->NextSiblingElement("item"))
        if (e->Attribute("assetref") && std::string(e->Attribute("assetref")) == "items_key") {
            TiXmlPrinter printer;
            e->Accept(&printer);
            return printer.Str();
        }
    return "";
}

// The nested weights give the animation the path "special/open". There is no controls element
// here, so an item built from this alone has no special control to play it with.
const char* kKeyPuppet =
    "<puppet><submeshes><submesh name=\"key\" meshfile=\"key.mesh\"/></submeshes><animations>"
    "<weight name=\"special\" value=\"1\"><weight name=\"open\"><animation name=\"open\"/></weight></weight>"
    "</animations></puppet>";

// Owns the items that the tests load and the record that their initiators write to. Tests work
// with borrowed pointers and step the puppet by hand, so no game time passes unless a test asks
// for it.
class SceneItemTest : public ItemTest {
protected:
    void TearDown() override
    {
        // The items go while the base fixture's set-up still stands. A request still pending here
        // would report to an initiator that was local to the test body and is already gone, so a
        // test has to end its requests itself.
        m_Items.clear();
        ItemTest::TearDown();
    }
    // Returns null when the loader refuses the element; otherwise m_Items owns the item and the
    // caller just borrows it.
    cl_SceneItem* Load(const std::string& xml)
    {
        TiXmlDocument doc;
        ParseXml(doc, xml, "item");
        cl_SceneItem* item = cl_SceneItemLoader::Load(m_Scene, doc.RootElement());
        if (item)
            m_Items.emplace_back(item);
        return item;
    }
    // The demo key standing on the shelf, inactive.
    cl_SceneItem* Key()
    {
        cl_SceneItem* key = Load(DemoKeyElement());
        if (key) {
            // Place and state form the baseline that later checks compare with: parent "shelf",
            // zero offset, inactive.
            key->SetLocation(st_SceneObjectLocation{m_Shelf, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY});
            key->SetActive(false);
        }
        return key;
    }
    // Steps the puppet until the record changes or two seconds of game time have passed.
    void RunUntilChange(cl_SceneItem* item)
    {
        const std::string before = m_Record;
        // 120 steps of 1/60 s make the two seconds. The loop stops at the first new entry, so one
        // call brings a fresh request to its start and a second call to its end. If nothing is
        // reported the loop runs out, and the caller's comparison fails instead of the test
        // hanging.
        for (int i = 0; i < 120 && m_Record == before; ++i)
            item->GetControlledPuppet()->Update(1.0f / 60.0f);
    }
    static std::string Parent(cl_SceneItem* item)
    {
        Ogre::SceneNode* parent = item->GetLocation().parent;
        // An item without a parent gives a readable "none" in a failed comparison instead of a
        // null access.
        return parent ? parent->getName() : "none";
    }

    // Declared before m_Items, so it is destroyed after the items, whose end may still write to
    // it.
    std::string m_Record;
    std::vector<std::unique_ptr<cl_SceneItem>> m_Items;
};

// ---- Animation requests ----

TEST_F(SceneItemTest, TheDemoKeyOpensAndReportsStartThenSuccess)
{
    cl_SceneItem* key = Key();
    ASSERT_NE(nullptr, key);
    ASSERT_NE(nullptr, key->GetSpecialControl());
    EXPECT_FALSE(key->IsActive());
    cl_Initiator a("a", m_Record);
    // A true result means the request was accepted, not that it has started. The start notice
    // comes from a later puppet update; had it come during this call, the first run below would
    // have gone on to the done entry.
    EXPECT_TRUE(key->PlayAnimation("special/open", &a));
    EXPECT_TRUE(key->IsActive()) << "active while the animation plays";
    RunUntilChange(key);
    EXPECT_EQ("a:start;", m_Record);
    RunUntilChange(key);
    EXPECT_EQ("a:start;a:done0;", m_Record);
    EXPECT_FALSE(key->IsActive()) << "back to its state before the request";
    EXPECT_EQ("shelf", Parent(key)) << "played where it stands";
    EXPECT_EQ(0, m_Log.Errors()) << m_Log.All();
}

TEST_F(SceneItemTest, AnActiveItemStaysActiveAfterItsAnimation)
{
    cl_SceneItem* key = Key();
    ASSERT_NE(nullptr, key);
    // The counterpart of the test above: the end of a request restores the earlier state, which
    // here is active, and does not simply switch the item off.
    key->SetActive(true);
    cl_Initiator a("a", m_Record);
    key->PlayAnimation("special/open", &a);
    RunUntilChange(key);
    RunUntilChange(key);
    EXPECT_EQ("a:start;a:done0;", m_Record);
    EXPECT_TRUE(key->IsActive());
}

TEST_F(SceneItemTest, RequestsThatCannotPlayFailAtOnce)
{
    // Without a special control, at an unknown place, with an unknown animation.
    cl_SceneItem* bare = Load(std::string("<item assetref=\"bare\">") + kKeyPuppet + "</item>");
    ASSERT_NE(nullptr, bare);
    cl_Initiator a("a", m_Record);
    // A refused request returns false and also reports result 2 before returning, so an action
    // that waits for OnDone is not left hanging.
    EXPECT_FALSE(bare->PlayAnimation("special/open", &a));
    EXPECT_EQ("a:done2;", m_Record);
    EXPECT_FALSE(bare->PlayAnimation("special/open", nullptr));  // no initiator: no crash

    cl_SceneItem* key = Key();
    ASSERT_NE(nullptr, key);
    m_Record.clear();
    // Neither name leads to a place in this scene. The warning contains the name, so each pass
    // expects a count of one for its own text.
    for (const char* position : {"avatar", "nowhere"}) {
        EXPECT_FALSE(key->PlayAnimation("special/open", position, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY, &a));
        EXPECT_EQ(1, m_Log.Count(LOGTYPE_WARNING, std::string("PlayAnimation couldn't find the position '") +
                                                      position + "' to play animation 'special/open' at!"));
    }
    EXPECT_EQ("a:done2;a:done2;", m_Record);

    m_Record.clear();
    // Here the item has its control and stays where it is, so the animation path is the sole
    // reason to fail. The item must not be left active by the attempt.
    key->PlayAnimation("special/nothing", &a);
    EXPECT_EQ("a:done2;", m_Record);
    EXPECT_FALSE(key->IsActive());
}

TEST_F(SceneItemTest, ANewRequestSupersedesThePendingOne)
{
    cl_SceneItem* key = Key();
    ASSERT_NE(nullptr, key);
    // Both write to one record, so the order of their notices is checked along with their content.
    cl_Initiator a("a", m_Record), b("b", m_Record);
    key->PlayAnimation("special/open", &a);
    key->PlayAnimation("special/open", &b);
    // There is no "a:start;" because no update ran between the two requests.
    EXPECT_EQ("a:done1;", m_Record) << "the first hears at once that it was replaced";
    RunUntilChange(key);
    EXPECT_EQ("a:done1;b:start;", m_Record);
    RunUntilChange(key);
    EXPECT_EQ("a:done1;b:start;b:done0;", m_Record);
    // The state to restore is the inactive one from before the first request. If the second
    // request had saved the active state that the first one caused, the item would stay active
    // here.
    EXPECT_FALSE(key->IsActive());
}

TEST_F(SceneItemTest, DeactivatingOrStoppingEndsTheRequest)
{
    cl_SceneItem* key = Key();
    ASSERT_NE(nullptr, key);
    cl_Initiator a("a", m_Record);
    key->PlayAnimation("special/open", &a);
    RunUntilChange(key);
    // Deactivating in mid-play counts as ending the request, so the initiator hears result 1
    // during this very call.
    key->SetActive(false);
    EXPECT_EQ("a:start;a:done1;", m_Record);
    // Two more seconds of updates give a late success notice time to show up. An initiator must
    // get one end notice per request, not a second one when the animation would have run out.
    for (int i = 0; i < 120; ++i)
        key->GetControlledPuppet()->Update(1.0f / 60.0f);
    EXPECT_EQ("a:start;a:done1;", m_Record) << "nothing more after the end";

    m_Record.clear();
    // The same item and initiator are used again, which also shows that a deactivation leaves the
    // item able to take new requests.
    key->PlayAnimation("special/open", &a);
    RunUntilChange(key);
    key->StopAnimation();
    EXPECT_EQ("a:start;a:done1;", m_Record);
    EXPECT_FALSE(key->IsActive());
}

// An initiator that asks for another animation from inside its OnDone(1): that request is
// ended too, whether a newer request or a deactivation ended the first.
TEST_F(SceneItemTest, ARequestMadeFromAnEndNoticeIsAnsweredToo)
{
    cl_SceneItem* key = Key();
    ASSERT_NE(nullptr, key);
    cl_Initiator a("a", m_Record), b("b", m_Record), c("c", m_Record);
    bool once = true;
    // The exchange clears the flag while reading it, so the nested request is made once each time
    // the flag is set. Without it, every end notice to the first initiator would ask again.
    a.onDone = [&] {
        if (std::exchange(once, false))
            key->PlayAnimation("special/open", &c);
    };
    key->PlayAnimation("special/open", &a);
    key->PlayAnimation("special/open", &b);
    // The second request ends the first, whose notice asks for the third while the second call is
    // still under way. The outer request wins, so the nested one is ended before it starts, and
    // its initiator is told.
    EXPECT_EQ("a:done1;c:done1;", m_Record);
    RunUntilChange(key);
    RunUntilChange(key);
    EXPECT_EQ("a:done1;c:done1;b:start;b:done0;", m_Record);

    m_Record.clear();
    once = true;
    key->PlayAnimation("special/open", &a);
    RunUntilChange(key);
    // The nested request arrives in the middle of the deactivation and would make the item active
    // again. It has to be ended as well, or the caller would find the item active after
    // SetActive(false).
    key->SetActive(false);
    EXPECT_EQ("a:start;a:done1;c:done1;", m_Record);
    EXPECT_FALSE(key->IsActive());
}

TEST_F(SceneItemTest, DestroyingTheItemReleasesTheWaitingAction)
{
    cl_SceneItem* key = Key();
    ASSERT_NE(nullptr, key);
    cl_Initiator a("a", m_Record);
    key->PlayAnimation("special/open", &a);
    // The initiator is declared in the test body and so is still alive while the item's
    // destruction reports to it.
    m_Items.clear();
    EXPECT_EQ("a:done1;", m_Record);
}

// ---- The play place ----

TEST_F(SceneItemTest, PlayingElsewhereMovesTheItemThereAndBack)
{
    cl_SceneItem* key = Key();
    ASSERT_NE(nullptr, key);
    cl_Initiator a("a", m_Record);
    // The offset differs from the shelf's zero, so both the parent and the offset show whether the
    // item moved and came back.
    const st_SceneObjectLocation table{m_Table, Ogre::Vector3(0, 5, 0), Ogre::Quaternion::IDENTITY};
    key->PlayAnimation("special/open", table, &a);
    EXPECT_EQ("shelf", Parent(key)) << "moves when the animation starts, not before";
    RunUntilChange(key);
    EXPECT_EQ("table", Parent(key));
    EXPECT_EQ(Ogre::Vector3(0, 5, 0), key->GetLocation().offset);
    RunUntilChange(key);
    EXPECT_EQ("a:start;a:done0;", m_Record);
    EXPECT_EQ("shelf", Parent(key));
    EXPECT_EQ(Ogre::Vector3::ZERO, key->GetLocation().offset);

    // Under the node it already hangs from, an offset does not move it.
    m_Record.clear();
    // The place is compared by its node: the shelf is already the parent, so (9, 9, 9) is not
    // applied. The first check is made after the start notice, when a move would have happened.
    key->PlayAnimation("special/open", st_SceneObjectLocation{m_Shelf, Ogre::Vector3(9, 9, 9), Ogre::Quaternion::IDENTITY},
                       &a);
    RunUntilChange(key);
    EXPECT_EQ(Ogre::Vector3::ZERO, key->GetLocation().offset);
    RunUntilChange(key);
    EXPECT_EQ("a:start;a:done0;", m_Record);
    EXPECT_EQ("shelf", Parent(key));
}

TEST_F(SceneItemTest, AMoveFromOutsideDuringARequestIsKept)
{
    cl_SceneItem* key = Key();
    ASSERT_NE(nullptr, key);
    cl_Initiator a("a", m_Record);
    key->PlayAnimation("special/open", st_SceneObjectLocation{m_Table, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY},
                       &a);
    RunUntilChange(key);
    ASSERT_EQ("table", Parent(key));
    // The outside call succeeds in spite of the warning. It also cancels the planned return:
    // otherwise the end of the animation would put the item back on the shelf.
    EXPECT_TRUE(key->SetLocation(std::string("_game")));
    EXPECT_EQ(1, m_Log.Count(LOGTYPE_WARNING, "External call to SetLocation while processing an action!"));
    RunUntilChange(key);
    EXPECT_EQ("a:start;a:done0;", m_Record);
    EXPECT_EQ("_game", Parent(key)) << "not moved back over the outside move";
}

TEST_F(SceneItemTest, ControlResultsMapToActionResults)
{
    // Results as the special control reports them; the others through the listener itself.
    using Report = void (*)(cl_SceneItem*);
    // The reports are lambdas without captures, so they convert to plain function pointers and get
    // the item as an argument. The last three results are neither a start nor an end, so they must
    // leave the record empty.
    struct {
        const char* name;
        Report report;
        const char* record;
    } const cases[] = {
        {"succeeded", [](cl_SceneItem* i) { i->GetSpecialControl()->NotifySuccess(); }, "a:done0;"},
        {"failed", [](cl_SceneItem* i) { i->GetSpecialControl()->NotifyError(); }, "a:done2;"},
        {"cancelled", [](cl_SceneItem* i) { i->GetSpecialControl()->NotifyCancelled(); }, "a:done1;"},
        {"started", [](cl_SceneItem* i) { i->GetSpecialControl()->NotifyStarted(); }, "a:start;"},
        {"activated", [](cl_SceneItem* i) { i->OnPuppetControlResult(i->GetSpecialControl(), PUPPETCONTROL_ACTIVATED); }, ""},
        {"deactivated", [](cl_SceneItem* i) { i->OnPuppetControlResult(i->GetSpecialControl(), PUPPETCONTROL_DEACTIVATED); }, ""},
        {"detached", [](cl_SceneItem* i) { i->OnPuppetControlResult(i->GetSpecialControl(), PUPPETCONTROL_LISTENER_DETACHED); }, ""},
    };
    cl_SceneItem* key = Key();
    ASSERT_NE(nullptr, key);
    cl_Initiator a("a", m_Record);
    for (const auto& c : cases) {
        key->PlayAnimation("special/open", &a);
        // Clearing after the request removes what the previous round's clean-up wrote, such as the
        // "a:done1;" that follows the "started" case.
        m_Record.clear();
        c.report(key);
        EXPECT_EQ(c.record, m_Record) << c.name;
        // Cases that reported no end leave the request open. It must be closed before the next
        // round, and before the initiator goes out of scope while the item lives on.
        key->SetActive(false);  // ends what is left of the request
    }
}

// ---- The item element ----

TEST_F(SceneItemTest, LoaderRefusesWhatIsNoSceneItem)
{
    // Both the element name and the attribute count: the first has the right name without
    // "assetref", the other two have the attribute under a wrong name.
    for (const char* xml : {"<item/>", "<patchitem assetref=\"candle\"/>", "<thing assetref=\"x\"/>"}) {
        EXPECT_EQ(nullptr, Load(xml)) << xml;
    }
    EXPECT_EQ(3, m_Log.Count("Couldn't load sceneitem from xml - item node including 'assetref' expected."));
    EXPECT_EQ(nullptr, cl_SceneItemLoader::Load(m_Scene, nullptr));
    // Taken after the call with the null element, so whatever that call logs does not disturb the
    // comparison below.
    const int errors = m_Log.Errors();
    TiXmlDocument doc;
    ParseXml(doc, "<item assetref=\"x\"/>", "item");
    // The element is valid, which leaves the missing scene manager as the reason for the refusal.
    EXPECT_EQ(nullptr, cl_SceneItemLoader::Load(nullptr, doc.RootElement()));
    EXPECT_EQ(errors, m_Log.Errors()) << "without a scene manager nothing is logged";
    cl_SceneItemLoader::Unload(nullptr);
}

TEST_F(SceneItemTest, ControlsAreMadeByTypeAndReusedByNameOnReload)
{
    // Four known control types, one unknown type with a name, and one known type without a name;
    // the last two must add no control.
    const std::string xml = std::string("<item assetref=\"box\">") + kKeyPuppet +
                            "<controls><idlectrl name=\"idle\"><idle path=\"special/open\" mode=\"calm\"/></idlectrl>"
                            "<specialctrl name=\"special\"/><autoactionctrl name=\"action\"/>"
                            "<autoanimctrl name=\"auto\"/><wobblectrl name=\"wobble\"/><specialctrl/></controls></item>";
    cl_SceneItem* box = Load(xml);
    ASSERT_NE(nullptr, box);
    cl_ControlledPuppet* puppet = box->GetControlledPuppet();
    EXPECT_EQ(box->GetIdleControl(), puppet->GetControl("idle"));
    EXPECT_EQ(box->GetSpecialControl(), puppet->GetControl("special"));
    EXPECT_EQ(box->GetAutoActionControl(), puppet->GetControl("action"));
    EXPECT_EQ(box->GetAutoAnimationControl(), puppet->GetControl("auto"));
    // The getters return different types, and the braced list needs a common one, hence the casts.
    // The null check matters because the comparisons above would also hold if both sides were
    // null. The item being the listener is what brings control results to its
    // OnPuppetControlResult.
    for (cl_PuppetControl* c : {static_cast<cl_PuppetControl*>(box->GetIdleControl()),
                                static_cast<cl_PuppetControl*>(box->GetSpecialControl()),
                                static_cast<cl_PuppetControl*>(box->GetAutoActionControl()),
                                static_cast<cl_PuppetControl*>(box->GetAutoAnimationControl())}) {
        ASSERT_NE(nullptr, c);
        EXPECT_EQ(box, c->GetResultListener());
    }
    EXPECT_EQ(nullptr, puppet->GetControl("wobble"));
    EXPECT_EQ(1, m_Log.Count("A control type was unknown and couldn't be added!"));
    std::list<std::string> names;
    puppet->GetControlNameList(names);
    EXPECT_EQ(4u, names.size()) << "the nameless element is skipped";

    // The idle modes are visual states as well, after the item's own.
    TiXmlElement list("list");
    // This item declares no visual states of its own, so the idle mode comes first in the list.
    box->AddVisualStatesToList(&list);
    ASSERT_NE(nullptr, list.FirstChildElement("vs"));
    EXPECT_STREQ("calm", list.FirstChildElement("vs")->Attribute("name"));

    // Kept from before the reset, so that the comparison after the reload can tell the same object
    // from a new one under the same name.
    cl_SpecialAnimationControl* special = box->GetSpecialControl();
    TiXmlDocument doc;
    ParseXml(doc, xml, "item");
    box->Reset();
    EXPECT_TRUE(cl_SceneItemLoader::Reload(box, doc.RootElement()));
    EXPECT_EQ(special, puppet->GetControl("special")) << "kept, not made again";
    names.clear();
    puppet->GetControlNameList(names);
    EXPECT_EQ(4u, names.size());
}

// A state read again replaces what the earlier reading gave it, so its scripts do not run
// once per reading.
TEST_F(SceneItemTest, ReadingAgainDoesNotDoubleVisualStates)
{
    const std::string xml = std::string("<item assetref=\"box\">") + kKeyPuppet +
                            "<visualstates><visualstate name=\"open\"><script>x = 1</script></visualstate>"
                            "<visualstate name=\"shut\"><script>x = 2</script><ctrl name=\"idle\" enabled=\"false\"/>"
                            "</visualstate></visualstates></item>";
    TiXmlDocument doc;
    ParseXml(doc, xml, "item");
    // The box is loaded through the manager instead of Load, so that redefining and reloading by
    // its name reach this same scene item.
    Define(xml);
    cl_Item* item = m_Manager->LoadItem("box");
    ASSERT_NE(nullptr, item);
    cl_SceneItem* box = item->GetSceneItem();
    ASSERT_NE(nullptr, box);
    // "open" holds one script; "shut" holds a script and a control entry, hence 1 and 2.
    const size_t open = box->GetElementCount("open");
    const size_t shut = box->GetElementCount("shut");
    EXPECT_EQ(1u, open);
    EXPECT_EQ(2u, shut);
    const std::function<void()> rereads[] = {
        [&] { Define(xml, "GAMEDATA", true); },
        [&] { m_Manager->ReloadItem("box"); },
        [&] { cl_SceneItemLoader::Reload(box, doc.RootElement()); },
        [&] { cl_SceneItemLoader::LoadSceneInclude(box, doc.RootElement()); },
    };
    // The rereads run one after another on the same box, so a doubling would show at the index of
    // the path that caused it.
    for (size_t i = 0; i < sizeof(rereads) / sizeof(rereads[0]); ++i) {
        rereads[i]();
        EXPECT_EQ(open, box->GetElementCount("open")) << i;
        EXPECT_EQ(shut, box->GetElementCount("shut")) << i;
    }
}

TEST_F(SceneItemTest, LoaderReadsDistancePickFlagAndFocusTarget)
{
    // Fractions are cut towards zero: 12.7 gives 12 and -3.9 gives -3, not -4. Empty or
    // non-numeric text, infinity and values beyond a 32-bit int, such as 1e10, give 0. A missing
    // element is kept apart from these as -1.
    struct {
        const char* inner;
        int distance;
        const char* bone;
        const char* slave;
    } const cases[] = {
        {"<examinedistance>12.7</examinedistance>", 12, "", ""},
        {"<examinedistance>-3.9</examinedistance>", -3, "", ""},
        {"<examinedistance></examinedistance>", 0, "", ""},
        {"<examinedistance>far</examinedistance>", 0, "", ""},
        {"<examinedistance>1e10</examinedistance>", 0, "", ""},
        {"<examinedistance>-1e10</examinedistance>", 0, "", ""},
        {"<examinedistance>inf</examinedistance>", 0, "", ""},
        {"", -1, "", ""},
        {"<focustarget bone=\"bit\" slave=\"ring\"/>", -1, "bit", "ring"},
        {"<focustarget bone=\"bit\"/>", -1, "bit", ""},
    };
    for (const auto& c : cases) {
        cl_SceneItem* item = Load(std::string("<item assetref=\"k\" pickable=\"true\">") + kKeyPuppet + c.inner + "</item>");
        ASSERT_NE(nullptr, item) << c.inner;
        EXPECT_EQ(c.distance, item->GetExamineDistance()) << c.inner;
        EXPECT_EQ(c.bone, item->GetFocusTargetBoneName()) << c.inner;
        EXPECT_EQ(c.slave, item->GetFocusTargetSlaveName()) << c.inner;
        EXPECT_EQ(1u, item->GetPuppet()->GetSubMesh("key").entity->getQueryFlags()) << c.inner;
    }
    // The puppet's own focus target names the bone in an element.
    cl_SceneItem* inner = Load(
        "<item assetref=\"k\"><puppet><submeshes><submesh name=\"key\" meshfile=\"key.mesh\"/></submeshes>"
        "<focustarget><bone>bit</bone></focustarget></puppet></item>");
    ASSERT_NE(nullptr, inner);
    EXPECT_EQ("bit", inner->GetFocusTargetBoneName());

    // The trigger's scripts.
    cl_SceneItem* triggered = Load(std::string("<item assetref=\"k\">") + kKeyPuppet +
                                   "<trigger><script event=\"turned\">x = 1</script></trigger></item>");
    ASSERT_NE(nullptr, triggered);
    ASSERT_NE(nullptr, triggered->GetPuppetEventTrigger());
    EXPECT_TRUE(triggered->GetPuppetEventTrigger()->HasScript("turned"));

    // Without "pickable" the item cannot be picked, on reload too.
    TiXmlDocument doc;
    ParseXml(doc, std::string("<item assetref=\"k\" persistent=\"true\">") + kKeyPuppet + "</item>", "item");
    // Starts out pickable, with query flags of 1, so the 0 after the reload shows that a missing
    // attribute clears the flag instead of leaving the old value.
    cl_SceneItem* item = Load(std::string("<item assetref=\"k\" pickable=\"true\">") + kKeyPuppet + "</item>");
    ASSERT_NE(nullptr, item);
    EXPECT_TRUE(cl_SceneItemLoader::Reload(item, doc.RootElement()));
    EXPECT_EQ(0u, item->GetPuppet()->GetSubMesh("key").entity->getQueryFlags());
    EXPECT_TRUE(item->IsPersistent());
}

}  // namespace
